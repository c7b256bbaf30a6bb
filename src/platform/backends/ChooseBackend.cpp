#include "ChooseBackend.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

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
    if ((!choice || std::strcmp(choice, "terminal") == 0) && terminalAvailable()) {
        if (auto terminal = makeTerminalBackend()) return terminal;
    }
    return HeadlessBackend::fromEnvironment();
}

}  // namespace platform
