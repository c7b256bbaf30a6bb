/*
 * Keeps two process-wide slots, the backend handed over for the next application and the one in
 * force, and picks a backend from the environment when none was handed over. Recording and notes
 * go to the backend in force, redraws and forgotten widgets to the application object; while the
 * one concerned is null, nothing is recorded, redrawn or forgotten.
 */
#include "Backend.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "QApplication.h"
#include "headless/HeadlessBackend.h"
#include "terminal/TerminalBackend.h"

namespace platform {

namespace {

std::unique_ptr<Backend>& nextBackend() {
    static std::unique_ptr<Backend> next;
    return next;
}

Backend* current = nullptr;

bool terminalAvailable() {
    int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    close(fd);
    return true;
}

}  // namespace

void setNextBackend(std::unique_ptr<Backend> backend) {
    nextBackend() = std::move(backend);
}

std::unique_ptr<Backend> takeNextBackend() {
    // Moving out leaves the slot null, so a backend handed over is taken once and the next call
    // goes by the environment.
    if (nextBackend()) return std::move(nextBackend());
    const char* choice = std::getenv("OMBRIVANE_BACKEND");
    if (choice && std::strcmp(choice, "headless") == 0) return HeadlessBackend::fromEnvironment();
    if ((!choice || std::strcmp(choice, "terminal") == 0) && terminalAvailable()) {
        // A null here falls through to the headless backend, which an unknown name in
        // OMBRIVANE_BACKEND also gets.
        if (auto terminal = makeTerminalBackend()) return terminal;
    }
    return HeadlessBackend::fromEnvironment();
}

Backend* backend() {
    return current;
}
void setCurrentBackend(Backend* b) {
    current = b;
}

bool recording() {
    return current && current->recording();
}

void note(const std::string& line) {
    if (current && current->recording()) current->note(line);
}

void requestRedraw() {
    if (qApp) qApp->requestRedraw();
}

void forgetWidget(QWidget* widget) {
    if (qApp) qApp->forget(widget);
}

}  // namespace platform
