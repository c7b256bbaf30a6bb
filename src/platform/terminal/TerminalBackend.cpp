#include "TerminalBackend.h"

// Replaced by the ncurses backend; until then the program falls back to headless.
std::unique_ptr<Backend> makeTerminalBackend() { return nullptr; }
