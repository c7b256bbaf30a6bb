// The log file under the user's state folder, and the pump that carries stderr into it.
#include "TerminalLog.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>
#include <thread>

#include "Deadline.h"
#include "StandardStreams.h"
#include "UserDirs.h"
#include "VisibleText.h"

namespace terminal {

namespace {

// Bytes past which the next start begins a fresh log, keeping the old one as ".1".
constexpr off_t kLogLimit = 4 * 1024 * 1024;
// How long a start afresh waits for another copy of the program to finish its own.
constexpr int kRolloverLockWaitMs = 1000;
constexpr int kRolloverLockPollMs = 10;

// The lock that copies of the program sharing a log take to start it afresh: a file private
// to the user beside the log (nobody else can write the folder, so nobody else can hold
// it). Its descriptor, locked; -1 when it was not had in time.
int lockRollover(int dirFd, const std::string& name) {
    int lock = openat(dirFd, ("." + name + ".lock").c_str(),
                      O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (lock < 0) return -1;
    struct stat st;
    if (fstat(lock, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        close(lock);
        return -1;
    }
    const Deadline deadline(kRolloverLockWaitMs);
    while (flock(lock, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.passed()) {
            close(lock);
            return -1;
        }
        poll(nullptr, 0, kRolloverLockPollMs);
    }
    return lock;
}

// /dev/tty is a device of its own that stands for the controlling terminal, so the
// device numbers of fd and ttyFd differ even when both are that terminal: ask whether fd
// is our controlling terminal instead. Only that terminal tells its foreground group (any
// other says ENOTTY); its session would do as well, but qemu-user answers that question
// for 32-bit ARM without filling the answer in, so the emulated tests saw garbage.
bool sameTerminal(int fd, int ttyFd) {
    if (!isatty(fd)) return false;
    pid_t group = tcgetpgrp(fd);
    return group != -1 && group == tcgetpgrp(ttyFd);
}

}  // namespace

std::string logFilePath(const char* stateHome, const char* home) {
    const std::string base = userdirs::baseFolder(stateHome, home, "/.local/state");
    return base.empty() ? base : base + "/ombrivane/ombrivane.log";
}

std::string openLog(const std::string& path, int* fd) {
    *fd = -1;
    size_t slash = path.rfind('/');
    if (path.empty() || slash == std::string::npos) return "no place for a log is known";
    const std::string dir = path.substr(0, slash);
    const std::string name = path.substr(slash + 1);
    // A folder that cannot be made is named by the open below.
    userdirs::makePrivateFolders(dir);
    // Everything below goes through the folder's descriptor, so a folder swapped for
    // another after the checks changes nothing.
    int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0) return dir + ": " + std::strerror(errno);
    struct stat st;
    std::string refused = userdirs::whyNotPrivate(dirFd, dir);
    if (!refused.empty()) {
        close(dirFd);
        return refused;
    }
    // A log past its size gives way to a fresh one; the one before is kept. Copies of the
    // program share the log, so one at a time does it, and only while the name still holds
    // the full log: another copy's fresh log is never moved over the one kept. Without the
    // lock in time the log goes on as it is.
    const int lock = lockRollover(dirFd, name);
    if (lock >= 0 && fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(st.st_mode) && st.st_size > kLogLimit)
        renameat(dirFd, name.c_str(), dirFd, (name + ".1").c_str());
    // O_NONBLOCK: a FIFO in the log's place must not hang the start.
    int log = openat(dirFd, name.c_str(),
                     O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK,
                     0600);
    int saved = errno;
    if (lock >= 0) close(lock);
    close(dirFd);
    if (log < 0) return path + ": " + std::strerror(saved);
    // A hard link would make the log write into a file of someone else's choosing.
    if (fstat(log, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || st.st_nlink != 1)
        refused = path + " is not a file of this user's own";
    if (refused.empty() && fcntl(log, F_SETFL, O_APPEND) != 0)
        refused = path + ": " + std::strerror(errno);
    if (!refused.empty()) {
        close(log);
        return refused;
    }
    *fd = log;
    return std::string();
}

// Reads what the streams write and appends it to the log, a line at a time with its
// control bytes escaped, so that `cat` of the log cannot drive a terminal whatever a child
// printed (a player echoing a hostile file name, say). Its thread blocks every signal: they
// are the program's to handle.
class LogPump {
  public:
    // Takes over log; false when no pipe or thread could be had (log not taken then).
    bool start(int log, const std::string& path) {
        int pipeFds[2], stopFds[2];
        if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
        if (pipe2(stopFds, O_CLOEXEC) != 0) {
            close(pipeFds[0]);
            close(pipeFds[1]);
            return false;
        }
        in = pipeFds[0];
        writeEnd = pipeFds[1];
        stopIn = stopFds[0];
        stopOut = stopFds[1];
        out = log;
        logPath = path;
        sigset_t all, old;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &old);
        try {
            reader = std::thread([this] { run(); });
        } catch (...) {
        }
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
        if (reader.joinable()) return true;
        for (int fd : {in, writeEnd, stopIn, stopOut}) close(fd);
        return false;
    }
    // The end the streams are pointed at; the pump keeps it until stop().
    int writer() const { return writeEnd; }
    // Lets the thread take what is waiting, then ends it and closes everything.
    void stop() {
        if (!reader.joinable()) return;
        close(writeEnd);
        (void)!write(stopOut, "", 1);
        reader.join();
        for (int fd : {in, stopIn, stopOut, out}) close(fd);
    }

  private:
    // Bytes taken after the stop, at most: a child that keeps writing cannot hold the end.
    static constexpr size_t kDrainLimit = 1 << 20;
    // A line longer than this is written in pieces.
    static constexpr size_t kLongestLine = 4096;

    void run() {
        char buffer[4096];
        for (;;) {
            pollfd ready[2] = {{in, POLLIN, 0}, {stopIn, POLLIN, 0}};
            if (poll(ready, 2, -1) < 0) {
                if (errno == EINTR) continue;
                break;
            }
            if (ready[1].revents) break;
            ssize_t got = read(in, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            takeOrDrop(buffer, static_cast<size_t>(got));
        }
        // What the streams wrote before the stop is there to be read.
        fcntl(in, F_SETFL, O_NONBLOCK);
        size_t drained = 0;
        for (ssize_t got; drained < kDrainLimit && (got = read(in, buffer, sizeof buffer)) > 0;
             drained += static_cast<size_t>(got))
            takeOrDrop(buffer, static_cast<size_t>(got));
        try {
            if (!line.empty()) put(platform::escapeControls(line));
        } catch (const std::bad_alloc&) {
        }
    }

    // Out of memory, the line in hand is lost rather than the program: an exception that
    // left this thread would end the process.
    void takeOrDrop(const char* bytes, size_t n) {
        try {
            take(bytes, n);
        } catch (const std::bad_alloc&) {
            std::string().swap(line);
        }
    }

    void take(const char* bytes, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            if (bytes[i] == '\n') {
                put(platform::escapeControls(line) + "\n");
                line.clear();
            } else {
                line += bytes[i];
                if (line.size() >= kLongestLine) {
                    put(platform::escapeControls(line));
                    line.clear();
                }
            }
        }
    }

    void put(const std::string& text) {
        // The file's own size, which other copies of the program write to as well: once
        // one of them has started afresh, the file this one holds is past the limit too, and
        // this one follows at once instead of writing on into the one kept.
        struct stat st;
        if (fstat(out, &st) == 0 && st.st_size > kLogLimit && st.st_size >= retryAt)
            startAfresh(st);
        for (size_t done = 0; done < text.size();) {
            ssize_t n = write(out, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            done += static_cast<size_t>(n);
        }
    }

    // Through openLog, which starts the log afresh under the copies' lock, or finds that
    // another copy has; a log that cannot be started afresh goes on as it is for a while.
    void startAfresh(const struct stat& current) {
        int fresh = -1;
        struct stat st;
        if (openLog(logPath, &fresh).empty() && fstat(fresh, &st) == 0 &&
            (st.st_dev != current.st_dev || st.st_ino != current.st_ino)) {
            close(out);
            out = fresh;
            retryAt = 0;
            return;
        }
        if (fresh >= 0) close(fresh);
        retryAt = current.st_size + kRetryBytes;
    }

    // Bytes written past a failed start afresh before the next try.
    static constexpr off_t kRetryBytes = 64 * 1024;

    int in = -1, writeEnd = -1, stopIn = -1, stopOut = -1, out = -1;
    std::string logPath;
    off_t retryAt = 0;  // the size from which a start afresh is tried again
    std::string line;
    std::thread reader;
};

OutputRedirect::OutputRedirect() = default;

OutputRedirect::~OutputRedirect() {
    end();
}

void OutputRedirect::begin(const std::string& path, int ttyFd) {
    if (savedErr >= 0) return;
    int log = -1;
    refusal = openLog(path, &log);
    // Said while standard error is still the user's, before the screen takes it.
    if (!refusal.empty())
        platform::writeStandardStream(
            STDERR_FILENO, "ombrivane: not logging: " + platform::escapeControls(refusal) + "\n");
    if (log >= 0) {
        auto started = std::make_unique<LogPump>();
        if (started->start(log, path)) {
            pump = std::move(started);
            log = fcntl(pump->writer(), F_DUPFD_CLOEXEC, 3);
        }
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
    bool moved = savedErr >= 0;
    endFromSignal();
    for (int* fd : {&savedOut, &savedErr}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
    if (pump) pump->stop();
    pump.reset();
    // Once more where it stays readable: the screen has covered the first time.
    if (moved && !refusal.empty())
        platform::writeStandardStream(STDERR_FILENO, "ombrivane: nothing was logged: " +
                                                         platform::escapeControls(refusal) + "\n");
    refusal.clear();
}

void OutputRedirect::endFromSignal() const {
    int saved = errno;
    if (savedOut >= 0) dup2(savedOut, STDOUT_FILENO);
    if (savedErr >= 0) dup2(savedErr, STDERR_FILENO);
    errno = saved;
}

}  // namespace terminal
