#include "Signals.h"

#include <csignal>

namespace {

// A handler rather than SIG_IGN: an ignored signal stays ignored across exec, and the
// shell, the player and the power tool should start with the usual disposition.
void onBrokenPipe(int) {}

}  // namespace

void ignoreBrokenPipe() {
    struct sigaction action = {};
    action.sa_handler = onBrokenPipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGPIPE, &action, nullptr);
}
