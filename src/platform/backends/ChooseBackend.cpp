#include "ChooseBackend.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "GraphicalBackend.h"
#include "HeadlessBackend.h"
#include "TerminalBackend.h"

namespace platform {

namespace {

bool terminalAvailable() {
    int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    close(fd);
    return true;
}

}  // namespace

std::unique_ptr<Backend> chooseBackend() {
    if (auto handedOver = takeNextBackend()) return handedOver;
    const char* choice = std::getenv("OMBRIVANE_BACKEND");
    if (choice && std::strcmp(choice, "headless") == 0) return HeadlessBackend::fromEnvironment();
    if (choice && std::strcmp(choice, "graphical") == 0) {
        std::string error;
        if (auto graphical = makeGraphicalBackend(error)) return graphical;
        // Nothing has been read or written yet: the settings stay as they are.
        std::fprintf(stderr, "ombrivane: %s\n", error.c_str());
        std::exit(EXIT_FAILURE);
    }
    if (!choice && displayNamed() && !isatty(STDIN_FILENO)) {
        std::string error;
        if (auto graphical = makeGraphicalBackend(error)) return graphical;
    }
    if ((!choice || std::strcmp(choice, "terminal") == 0) && terminalAvailable()) {
        if (auto terminal = makeTerminalBackend()) return terminal;
    }
    return HeadlessBackend::fromEnvironment();
}

}  // namespace platform
