#include "TerminalLog.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace terminal {

namespace {

// Creates every missing directory of path (private to the user, as state should be).
void makeDirectories(const std::string& path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0700);
    mkdir(path.c_str(), 0700);
}

// /dev/tty is a device of its own that stands for the controlling terminal, so the
// device numbers of fd and ttyFd differ even when both are that terminal: ask whether fd
// is a controlling terminal, and ours, instead.
bool sameTerminal(int fd, int ttyFd) {
    if (!isatty(fd)) return false;
    pid_t session = tcgetsid(fd);
    return session != -1 && session == tcgetsid(ttyFd);
}

}  // namespace

std::string logFilePath(const char* stateHome, const char* home) {
    // Trailing slashes go, so that "/" and "/home/u/" join like the others.
    auto trimmed = [](std::string dir) {
        while (!dir.empty() && dir.back() == '/') dir.pop_back();
        return dir;
    };
    if (stateHome && stateHome[0] == '/') return trimmed(stateHome) + "/ombrivane/ombrivane.log";
    std::string base;
    if (home && home[0] == '/') {
        base = home;
    } else if (const passwd* user = getpwuid(getuid())) {
        if (user->pw_dir && user->pw_dir[0] == '/') base = user->pw_dir;
    }
    if (base.empty()) return std::string();
    return trimmed(base) + "/.local/state/ombrivane/ombrivane.log";
}

void OutputRedirect::begin(const std::string& path, int ttyFd) {
    if (savedErr >= 0) return;
    int log = -1;
    if (!path.empty()) {
        makeDirectories(path.substr(0, path.rfind('/')));
        log = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0600);
    }
    if (log < 0) log = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (log < 0) return;
    std::fflush(stdout);
    std::fflush(stderr);
    if (sameTerminal(STDOUT_FILENO, ttyFd)) {
        savedOut = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
        if (savedOut >= 0) dup2(log, STDOUT_FILENO);
    }
    savedErr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (savedErr >= 0) dup2(log, STDERR_FILENO);
    close(log);
}

void OutputRedirect::end() {
    std::fflush(stdout);
    std::fflush(stderr);
    endFromSignal();
    for (int* fd : {&savedOut, &savedErr}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
}

void OutputRedirect::endFromSignal() const {
    int saved = errno;
    if (savedOut >= 0) dup2(savedOut, STDOUT_FILENO);
    if (savedErr >= 0) dup2(savedErr, STDERR_FILENO);
    errno = saved;
}

}  // namespace terminal
