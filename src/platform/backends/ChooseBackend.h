// Which backend a program gets when nobody handed one over: the one OMBRIVANE_BACKEND names,
// else the terminal when one can be opened, else the headless one.
#ifndef OMBRIVANE_PLATFORM_BACKENDS_CHOOSEBACKEND_H
#define OMBRIVANE_PLATFORM_BACKENDS_CHOOSEBACKEND_H

#include <memory>

#include "Backend.h"

namespace platform {

// The backend set by setNextBackend, or else the one the environment selects. Never null.
std::unique_ptr<Backend> chooseBackend();

}  // namespace platform

#endif
