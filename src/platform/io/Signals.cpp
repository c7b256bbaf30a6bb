// Every signal disposition, the loop's self-pipe, and the fatal-signal and suspend hooks.
#include "Signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iterator>

namespace {

// A handler rather than SIG_IGN: an ignored signal stays ignored across exec, and the
// shell, the player and the power tool should start with the usual disposition.
void onBrokenPipe(int) {}

int signalPipe[2] = {-1, -1};
// Every signal whose default would end the program without a word and leave the terminal
// as the screen had it, but a fault: each is a request to end (modals closed, the player
// stopped, the folder saved, the terminal given back), and SIGWINCH a new size.
const int kLoopSignals[] = {SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2,
                            SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGWINCH};
struct sigaction previousLoopActions[std::size(kLoopSignals)];

void onLoopSignal(int signo, siginfo_t* info, void*) {
    int saved = errno;
    // The kernel sends SIGXFSZ to a process whose own write passed its file size limit: that
    // write fails with EFBIG, its writer says so, and the program goes on. Sent by anyone
    // else, it is a request to end like the others.
    bool ownWrite =
        signo == SIGXFSZ && info && info->si_code == SI_USER && info->si_pid == getpid();
    unsigned char byte = static_cast<unsigned char>(signo);
    if (!ownWrite && signalPipe[1] >= 0) (void)!write(signalPipe[1], &byte, 1);
    errno = saved;
}

const int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction previousFatalActions[std::size(kFatalSignals)];
void (*volatile restoreHook)() = nullptr;

// Restores, then lets the signal do what it did before: the default (a core dump) unless
// someone, a sanitizer say, had installed a handler.
void onFatalSignal(int signo, siginfo_t* info, void*) {
    if (void (*restore)() = restoreHook) restore();
    for (size_t i = 0; i < std::size(kFatalSignals); ++i)
        if (kFatalSignals[i] == signo) sigaction(signo, &previousFatalActions[i], nullptr);
    // A fault comes back by itself when the faulting instruction runs again; a signal that
    // was sent (kill, raise, abort) has to be sent once more.
    if (!info || info->si_code <= 0) raise(signo);
}

struct sigaction previousSuspendAction;
bool suspendCaught = false;
void (*volatile beforeSuspend)() = nullptr;
void (*volatile afterResume)() = nullptr;

// Ctrl-Z: the hook, then what SIGTSTP did before (ncurses' handler gives the shell its modes
// back, stops the process and takes the terminal again once it continues), then the hook.
void onSuspend(int signo) {
    int saved = errno;
    if (void (*hook)() = beforeSuspend) hook();
    const struct sigaction& before = previousSuspendAction;
    if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN &&
        !(before.sa_flags & SA_SIGINFO))
        before.sa_handler(signo);
    else if (before.sa_handler == SIG_DFL)
        kill(getpid(), SIGSTOP);
    if (void (*hook)() = afterResume) hook();
    errno = saved;
}

}  // namespace

void ignoreBrokenPipe() {
    struct sigaction action = {};
    action.sa_handler = onBrokenPipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGPIPE, &action, nullptr);
}

namespace platform {

int installSignalPipe() {
    if (signalPipe[0] >= 0) return signalPipe[0];
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        signalPipe[0] = signalPipe[1] = -1;
        return -1;
    }
    struct sigaction action = {};
    action.sa_sigaction = onLoopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_SIGINFO;
    for (size_t i = 0; i < std::size(kLoopSignals); ++i)
        sigaction(kLoopSignals[i], &action, &previousLoopActions[i]);
    return signalPipe[0];
}

void removeSignalPipe() {
    if (signalPipe[0] < 0) return;
    for (size_t i = 0; i < std::size(kLoopSignals); ++i)
        sigaction(kLoopSignals[i], &previousLoopActions[i], nullptr);
    for (int& fd : signalPipe) {
        close(fd);
        fd = -1;
    }
}

int pendingSignalFd() {
    return signalPipe[0];
}

namespace {

// Signals a wait outside the loop took off the pipe; a set, since one resize or one
// termination request says as much as several.
bool heldSignals[NSIG] = {};

}  // namespace

bool takeTerminationRequest() {
    bool terminate = false;
    while (int signo = takePendingSignal()) {
        if (signo <= 0 || signo >= NSIG) continue;
        heldSignals[signo] = true;
        if (signo != SIGWINCH) terminate = true;
    }
    return terminate;
}

void giveBackHeldSignals() {
    for (int signo = 1; signo < NSIG; ++signo) {
        if (!heldSignals[signo]) continue;
        heldSignals[signo] = false;
        onLoopSignal(signo, nullptr, nullptr);
    }
}

int takePendingSignal() {
    unsigned char byte;
    if (signalPipe[0] < 0 || read(signalPipe[0], &byte, 1) != 1) return 0;
    return byte;
}

void setFatalSignalHook(void (*restore)()) {
    restoreHook = restore;
    static bool installed = false;
    if (installed || !restore) return;
    installed = true;
    struct sigaction action = {};
    action.sa_sigaction = onFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    for (size_t i = 0; i < std::size(kFatalSignals); ++i) {
        sigaction(kFatalSignals[i], nullptr, &previousFatalActions[i]);
        // A signal the parent chose to ignore stays ignored.
        if (previousFatalActions[i].sa_handler != SIG_IGN)
            sigaction(kFatalSignals[i], &action, nullptr);
    }
}

}  // namespace platform

namespace platform {

void setSuspendHooks(void (*suspending)(), void (*resumed)()) {
    beforeSuspend = suspending;
    afterResume = resumed;
    if (suspending || resumed) {
        if (suspendCaught) return;
        struct sigaction action = {};
        action.sa_handler = onSuspend;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        suspendCaught = sigaction(SIGTSTP, &action, &previousSuspendAction) == 0;
    } else if (suspendCaught) {
        sigaction(SIGTSTP, &previousSuspendAction, nullptr);
        suspendCaught = false;
    }
}

}  // namespace platform
