// Raising and restoring the processor's operating point through the power interface.
#include "CpuBoost.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "Deadline.h"
#include "QString.h"
#include "Signals.h"
#include "StandardStreams.h"
#include "VisibleText.h"

namespace device {

namespace {

constexpr int kReadLimit = 10;  // bytes of the first line read; more than is ever used
constexpr size_t kDigitsThatCount = 3;
// The look again where the kernel gives no descriptor for a process.
constexpr int kPollIntervalMs = 10;

// A descriptor that becomes readable when pid ends, or -1 on kernels without one.
int processFd(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

bool isExecutableFile(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode) && access(path, X_OK) == 0;
}

// Whether the power tool is there; a missing one is said once.
bool powerToolThere(DeviceIo& io) {
    if (io.present(kPowerTool)) return true;
    static bool told = false;
    if (!told) {
        told = true;
        platform::writeStandardStream(2, std::string("ombrivane: no power tool at ") + kPowerTool +
                                             "; the operating point is set without it\n");
    }
    return false;
}

}  // namespace

int runBounded(const char* command, int timeoutMs) {
    int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (input < 0) return -1;
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) {
        close(input);
        return -1;
    }
    if (pid == 0) {
        // Only async-signal-safe calls from here to the exec. A group of its own, so that
        // what the command started goes with it; and it goes with the program.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) == -1 || getppid() != parent) _exit(127);
        if (setpgid(0, 0) == -1 || dup2(input, STDIN_FILENO) == -1) _exit(127);
        execl("/bin/sh", "sh", "-c", command, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(input);
    setpgid(pid, pid);
    const int ended = processFd(pid);
    const Deadline deadline(timeoutMs);
    bool endedByItself = false, interrupted = false;
    for (;;) {
        // Not reaped yet, so that its group's id cannot name another group when it is killed.
        siginfo_t info = {};
        int got = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
        if (got == -1 && errno == EINTR) continue;
        if (got == -1 || info.si_pid == pid) {
            endedByItself = got == 0;
            break;
        }
        const int left = deadline.msLeft();
        if (left == 0) break;
        pollfd ready[] = {{ended, POLLIN, 0}, {platform::pendingSignalFd(), POLLIN, 0}};
        int n = poll(ready, 2, ended >= 0 ? left : std::min(left, kPollIntervalMs));
        if (n > 0 && ready[1].revents && platform::takeTerminationRequest()) {
            interrupted = true;
            break;
        }
    }
    if (ended >= 0) close(ended);
    platform::giveBackHeldSignals();
    // Whatever the command left behind in its group goes, and a command still running too.
    kill(-pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) == -1 && errno == EINTR) {
    }
    if (!endedByItself && !interrupted)
        platform::writeStandardStream(
            2, "ombrivane: " + platform::escapeControls(command) + " gave no answer within " +
                   std::to_string(timeoutMs / 1000) + " s and was ended\n");
    return endedByItself ? 0 : -1;
}

// "e": the file is open while the power tool runs, which must not inherit it.
DeviceIo& deviceIo() {
    static DeviceIo io{[](const char* command) { runBounded(command); }, isExecutableFile,
                       [](const char* path) { return std::fopen(path, "re"); }};
    return io;
}

int parseOperatingPoint(const std::string& text) {
    return QString::fromLatin1(text.substr(0, kDigitsThatCount).c_str()).toInt();
}

int raiseOperatingPoint() {
    DeviceIo& io = deviceIo();
    FILE* file = io.open(kOperatingPointFile);
    char buffer[kReadLimit + 1] = {};
    if (file && !std::fgets(buffer, sizeof buffer, file)) buffer[0] = 0;
    int saved = parseOperatingPoint(buffer);
    if (powerToolThere(io)) io.run(kPowerToolCommand);
    io.run(kRaiseCommand);
    if (file) std::fclose(file);
    return saved;
}

void restoreOperatingPoint(int saved) {
    DeviceIo& io = deviceIo();
    if (powerToolThere(io)) io.run(kPowerToolCommand);
    io.run(QString(kRestoreTemplate).arg(saved).latin1().c_str());
}

}  // namespace device
