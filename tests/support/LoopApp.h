// For tests of the event loop: an application object on a backend of the test's, and a
// backend whose descriptor never becomes readable, so that only a timer or input the backend
// says it holds ends the loop's sleep.
#ifndef OMBRIVANE_TESTS_SUPPORT_LOOPAPP_H
#define OMBRIVANE_TESTS_SUPPORT_LOOPAPP_H

#include <unistd.h>

#include <memory>
#include <utility>
#include <vector>

#include "Backend.h"
#include "ZApplication.h"

namespace testsupport {

// Owns a pipe whose reading end is its descriptor and whose writing end nobody writes.
// fds[0] is -1 when the pipe could not be made (a test asserts it is not).
class QuietBackend : public Backend {
  public:
    QuietBackend() {
        if (pipe(fds) != 0) fds[0] = fds[1] = -1;
    }
    ~QuietBackend() override {
        for (int fd : fds)
            if (fd >= 0) close(fd);
    }
    int inputFd() const override { return fds[0]; }
    bool inputQueued() override { return false; }
    bool readInput(std::vector<InputEvent>&) override { return true; }
    void draw(const Scene&) override {}

    int fds[2] = {-1, -1};
};

// The application the next ZApplication makes on BACKEND (which it owns from then on), with
// the command line it is given.
struct AppOn {
    explicit AppOn(std::unique_ptr<Backend> backend) {
        platform::setNextBackend(std::move(backend));
        app = std::make_unique<ZApplication>(argc, argv, ZApplication::GuiClient);
    }
    int argc = 1;
    char arg0[7] = "./prog";
    char* argv[2] = {arg0, nullptr};
    std::unique_ptr<ZApplication> app;
};

}  // namespace testsupport

#endif
