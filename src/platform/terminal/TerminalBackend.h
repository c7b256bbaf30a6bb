// The ncurses backend: the program as a full-screen terminal application.
#ifndef OMBRIVANE_PLATFORM_TERMINAL_TERMINALBACKEND_H
#define OMBRIVANE_PLATFORM_TERMINAL_TERMINALBACKEND_H

#include <memory>

#include "Backend.h"

// A backend on the controlling terminal, or null when it cannot be set up.
std::unique_ptr<Backend> makeTerminalBackend();

#endif
