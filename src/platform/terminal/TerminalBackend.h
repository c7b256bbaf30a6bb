// The ncurses backend: the program as a full-screen terminal application.
#ifndef OMBRIVANE_PLATFORM_TERMINAL_TERMINALBACKEND_H
#define OMBRIVANE_PLATFORM_TERMINAL_TERMINALBACKEND_H

#include <memory>
#include <string>

#include "Backend.h"

// A backend on the controlling terminal, or null, with what is missing in problem ("TERM is
// not set", "no controlling terminal", ...), when the program cannot run on it.
std::unique_ptr<Backend> makeTerminalBackend(std::string& problem);

#endif
