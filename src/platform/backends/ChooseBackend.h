// Which backend a program gets when nobody handed one over: the one OMBRIVANE_BACKEND names
// (headless, terminal or graphical); without it the graphical one when a display server is
// named and standard input is not a terminal (a desktop launcher started the program), else
// the terminal. The headless one runs only when asked for by name.
#ifndef OMBRIVANE_PLATFORM_BACKENDS_CHOOSEBACKEND_H
#define OMBRIVANE_PLATFORM_BACKENDS_CHOOSEBACKEND_H

#include <memory>

#include "Backend.h"

namespace platform {

// The backend set by setNextBackend, or else the one the environment selects. Never null:
// when no backend can run, or OMBRIVANE_BACKEND names none, the process ends with status 1
// after one line on standard error that names what is missing and how to run the program.
std::unique_ptr<Backend> chooseBackend();

}  // namespace platform

#endif
