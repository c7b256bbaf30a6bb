// The two-way pipe to the player's shell: socketpair, fork, exec, drain and close.
#include "DuplexPipe.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "Deadline.h"
#include "StandardStreams.h"
#include "VisibleText.h"

namespace {

// The longest text writeDuplexPipe takes; a slave command is a few bytes.
constexpr size_t kLongestWrite = 256;

// How much of the command's error output is kept: enough for its last lines.
constexpr size_t kErrorTail = 1024;

// One open pipe; allocated with malloc, released with free.
struct DuplexPipeEntry {
    FILE* stream;
    pid_t pid;
    DuplexPipeEntry* next;  // the entry opened before this one
    // The rest of a write that the command's input took only in part: it goes first, so
    // that no command is cut into another.
    char pending[kLongestWrite];
    size_t pendingLength;
    bool stalled;  // the last write was dropped: the command is not reading
    long dropped;  // writes dropped so far
    // The reading end of the command's standard error, or -1 when it has the program's own.
    int errFd;
    // The last bytes the command wrote there, the newest last.
    char errTail[kErrorTail];
    size_t errTailLength;
    // Readable once the command's process has ended; -1 on kernels without such descriptors.
    int endFd;
};

// The open pipes, newest first. Each child closes the program's ends of all of them,
// so that closing one stream gives its command end of input even while others are open.
DuplexPipeEntry* duplexPipeList = nullptr;

// How long a command may take to end after SIGTERM before it is killed.
const int kTerminateGraceMs = 1000;
// The poll interval where the kernel cannot hand out a descriptor for a process.
constexpr std::chrono::milliseconds kPollInterval(10);
// Bytes read per drain call (handed to the caller, or dropped when it wants none); a chatty
// command then takes turns with the caller's other work instead of holding it.
const size_t kDrainChunk = 64 * 1024;

// A descriptor that becomes readable when the process ends, or -1 on kernels without one.
int openProcessFd(pid_t pid) {
#ifdef SYS_pidfd_open
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

// Whether the child pid has ended, without reaping it: 1 ended, 0 running, -1 waitid failed.
int hasEnded(pid_t pid, int options) {
    siginfo_t info = {};
    while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT | options) == -1)
        if (errno != EINTR) return -1;
    return info.si_pid == pid ? 1 : 0;
}

// Once the command itself has ended, whatever it started in its process group (a helper a
// wrapper script forked, say) goes too: left running, it would hold the pipes open and the
// end would never be seen. Its group is its own, so nothing of the program's is in it; while
// the ended command is not yet reaped its id cannot name another group.
void endRestOfGroup(pid_t pid) {
    int saved = errno;
    kill(-pid, SIGKILL);
    errno = saved;
}

// Ends the rest of pid's group and reaps pid, which has ended: 1 with *status set, or -1.
int reapEnded(pid_t pid, int* status) {
    endRestOfGroup(pid);
    pid_t got;
    while ((got = waitpid(pid, status, 0)) == -1 && errno == EINTR) {
    }
    return got == -1 ? -1 : 1;
}

// Reaps pid if it ends within timeoutMs (negative: no limit). 1 when reaped, with
// *status set; 0 when it is still running; -1 when waitpid failed, errno kept.
int reapWithin(pid_t pid, int timeoutMs, int* status) {
    if (timeoutMs < 0) return hasEnded(pid, 0) == 1 ? reapEnded(pid, status) : -1;
    const Deadline deadline(timeoutMs);
    int processFd = openProcessFd(pid);
    int result = 0;
    for (;;) {
        int ended = hasEnded(pid, WNOHANG);
        if (ended == 1) {
            result = reapEnded(pid, status);
            break;
        }
        if (ended == -1) {
            result = -1;
            break;
        }
        const int left = deadline.msLeft();
        if (left == 0) break;
        if (processFd >= 0) {
            pollfd ready = {processFd, POLLIN, 0};
            poll(&ready, 1, left);  // EINTR: look again
        } else {
            std::this_thread::sleep_for(std::min(std::chrono::milliseconds(left), kPollInterval));
        }
    }
    if (processFd >= 0) {
        int saved = errno;
        close(processFd);
        errno = saved;
    }
    return result;
}

// Waits for a child whose input has been closed, ending it if it does not end by itself
// within graceMs, and after SIGTERM within as long again (a second at most). A stopped
// group is continued first: stopped, it could neither end by itself nor act on SIGTERM.
// Returns the status word, or -1 with errno from waitpid.
int endChild(pid_t pid, int graceMs = kDuplexPipeCloseGraceMs) {
    kill(-pid, SIGCONT);
    int status = 0;
    int reaped = reapWithin(pid, graceMs, &status);
    // The whole group: the command and what it started.
    if (reaped == 0) {
        kill(-pid, SIGTERM);
        kill(-pid, SIGCONT);  // stopped again meanwhile, it would not see the SIGTERM
        reaped = reapWithin(pid, std::min(graceMs, kTerminateGraceMs), &status);
    }
    if (reaped == 0) {
        kill(-pid, SIGKILL);
        reaped = reapWithin(pid, -1, &status);
    }
    return reaped == 1 ? status : -1;
}

// Copies what is waiting on the non-blocking from to the program's standard error, until
// nothing more is waiting; what nobody takes there in time is dropped and counted.
void copyWaitingToStandardError(int from) {
    char buffer[4096];
    for (;;) {
        ssize_t got = read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
        platform::writeStandardStream(STDERR_FILENO, buffer, static_cast<size_t>(got));
    }
}

// Ends a child that will never be handed to closeDuplexPipe, keeping the caller's errno.
void abandonChild(pid_t pid) {
    int saved = errno;
    endChild(pid);
    errno = saved;
}

}  // namespace

FILE* openDuplexPipe(const char* command) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == -1) return nullptr;
    const int ours = ends[0];
    const int theirs = ends[1];
    // The command's error output comes back through a pipe of its own, so that the last
    // thing it said can be shown; without one it keeps the program's standard error.
    int errors[2] = {-1, -1};
    if (pipe2(errors, O_CLOEXEC) == 0) fcntl(errors[0], F_SETFL, O_NONBLOCK);

    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == -1) {
        int saved = errno;
        close(ours);
        close(theirs);
        for (int fd : errors)
            if (fd >= 0) close(fd);
        errno = saved;
        return nullptr;
    }
    if (pid == 0) {
        // Only async-signal-safe calls from here to the exec.
        // The player runs with -idle and ignores the end of its input, so a program that
        // is killed or crashes would leave it running for good: the kernel ends it when
        // the program goes. The request survives the exec; a program that died before it
        // was made has already given the child away to another parent.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) == -1 || getppid() != parent) _exit(127);
        // A process group of its own, which the close ends as a whole; and the signals that
        // keys typed at the terminal raise (Ctrl-C, Ctrl-\ and the like) are the program's
        // to answer, not the player's.
        if (setpgid(0, 0) == -1) _exit(127);
        close(ours);
        if (errors[1] >= 0 && (dup2(errors[1], 2) == -1 || close(errors[1]) == -1)) _exit(127);
        if (theirs != 0 && dup2(theirs, 0) == -1) _exit(127);
        if (theirs != 1 && dup2(theirs, 1) == -1) _exit(127);
        if (theirs != 0 && theirs != 1) close(theirs);
        // Both ends are close-on-exec, so that no other child (the probe, the power tool)
        // holds the player's socket; where no dup2 cleared it, it is cleared here.
        if ((theirs == 0 || theirs == 1) && fcntl(theirs, F_SETFD, 0) == -1) _exit(127);
        for (DuplexPipeEntry* e = duplexPipeList; e; e = e->next) {
            close(fileno(e->stream));
            if (e->errFd >= 0) close(e->errFd);
        }
        execl("/bin/sh", "sh", "-c", command, static_cast<char*>(nullptr));
        _exit(127);
    }

    // Made here too, so that the group exists before anything is sent to it.
    setpgid(pid, pid);
    close(theirs);
    if (errors[1] >= 0) close(errors[1]);
    FILE* stream = fdopen(ours, "r+");
    if (!stream) {
        int saved = errno;
        close(ours);
        if (errors[0] >= 0) close(errors[0]);
        errno = saved;
        abandonChild(pid);
        return nullptr;
    }
    auto* entry = static_cast<DuplexPipeEntry*>(std::malloc(sizeof(DuplexPipeEntry)));
    if (!entry) {
        int saved = errno;
        std::fclose(stream);
        if (errors[0] >= 0) close(errors[0]);
        errno = saved;
        abandonChild(pid);
        return nullptr;
    }
    entry->errFd = errors[0];
    entry->endFd = openProcessFd(pid);
    entry->errTailLength = 0;
    entry->stream = stream;
    entry->pid = pid;
    entry->pendingLength = 0;
    entry->stalled = false;
    entry->dropped = 0;
    entry->next = duplexPipeList;
    duplexPipeList = entry;
    return stream;
}

int closeDuplexPipe(FILE* stream, int graceMs) {
    DuplexPipeEntry** link = &duplexPipeList;
    while (*link && (*link)->stream != stream) link = &(*link)->next;
    if (!stream || !*link) {
        errno = EBADF;
        return -1;
    }
    DuplexPipeEntry* entry = *link;
    *link = entry->next;
    pid_t pid = entry->pid;
    const int errFd = entry->errFd;
    if (entry->endFd >= 0) close(entry->endFd);
    std::free(entry);

    // fclose releases the descriptor even when its last flush fails (a command that has
    // ended already): the child is still reaped, and the failure still reported.
    int result = -1;
    if (std::fclose(stream) != 0)
        abandonChild(pid);
    else
        result = endChild(pid, graceMs);
    // What the command wrote to its error output and nobody drained still reaches the
    // program's; without blocking, as something the command started may hold the pipe.
    if (errFd >= 0) {
        int saved = errno;
        copyWaitingToStandardError(errFd);
        close(errFd);
        errno = saved;
    }
    return result;
}

int shutdownDuplexPipeWrite(FILE* stream) {
    if (std::fflush(stream) == EOF) return -1;
    return shutdown(fileno(stream), SHUT_WR);
}

namespace {

// One non-blocking read of what is waiting on fd, appended to *kept unless that is null:
// 1 at end of file or on a broken socket, 0 when nothing more is waiting for now.
int discardWaiting(int fd, std::string* kept = nullptr) {
    static char buffer[kDrainChunk];
    // MSG_DONTWAIT keeps the socket blocking for the commands written to it.
    ssize_t got = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got > 0 && kept) kept->append(buffer, static_cast<size_t>(got));
    if (got > 0) return 0;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return 0;
    return 1;
}

}  // namespace

bool drainDuplexPipe(FILE* stream, std::string* read) {
    if (!stream) {
        errno = EBADF;
        return true;
    }
    return discardWaiting(fileno(stream), read) == 1;
}

bool drainDuplexPipeUntilEnd(FILE* stream, int timeoutMs) {
    if (!stream) {
        errno = EBADF;
        return true;
    }
    int fd = fileno(stream);
    // The error output is drained too: a command that fills it while it ends would block.
    const int errFd = duplexPipeErrorFd(stream);
    bool errorsOpen = errFd >= 0;
    // The command's own end is watched as well: what it started may hold the pipes open.
    int endFd = duplexPipeEndFd(stream);
    const Deadline deadline(timeoutMs);
    for (;;) {
        const int left = deadline.msLeft();
        if (left == 0) return false;
        pollfd ready[3] = {
            {fd, POLLIN, 0}, {endFd, POLLIN, 0}, {errorsOpen ? errFd : -1, POLLIN, 0}};
        int n = poll(ready, 3, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        if (ready[2].revents && drainDuplexPipeErrors(stream)) errorsOpen = false;
        if (ready[1].revents && duplexPipeCommandEnded(stream)) endFd = -1;
        if (ready[0].revents && discardWaiting(fd) == 1) return true;
    }
}

namespace {

DuplexPipeEntry* entryOf(FILE* stream) {
    for (DuplexPipeEntry* e = duplexPipeList; e; e = e->next)
        if (e->stream == stream) return e;
    return nullptr;
}

// Sends bytes until all are taken or the deadline passes; how many were taken, or -1 with
// errno when the socket failed (the command's end is gone).
ssize_t sendWithin(int fd, const char* bytes, size_t length, const Deadline& deadline) {
    return platform::writeWithin(fd, bytes, length, deadline.msLeft());
}

}  // namespace

int writeDuplexPipe(FILE* stream, const char* text, int timeoutMs) {
    DuplexPipeEntry* entry = stream ? entryOf(stream) : nullptr;
    const size_t length = text ? std::strlen(text) : 0;
    if (!entry || !text || length > kLongestWrite) {
        errno = entry && text ? EMSGSIZE : EBADF;
        return -1;
    }
    const int fd = fileno(stream);
    // Once the command has been found not reading, it is not waited for again until it
    // takes something: a held key does not stall the caller once per repeat.
    const Deadline deadline(entry->stalled ? 0 : timeoutMs);
    if (entry->pendingLength > 0) {
        ssize_t n = sendWithin(fd, entry->pending, entry->pendingLength, deadline);
        if (n < 0) return -1;
        entry->pendingLength -= static_cast<size_t>(n);
        std::memmove(entry->pending, entry->pending + n, entry->pendingLength);
    }
    ssize_t n = entry->pendingLength > 0 ? 0 : sendWithin(fd, text, length, deadline);
    if (n < 0) return -1;
    if (n > 0) {
        // Begun is as good as written: the rest follows before anything else.
        entry->pendingLength = length - static_cast<size_t>(n);
        std::memcpy(entry->pending, text + n, entry->pendingLength);
        entry->stalled = false;
        return 1;
    }
    entry->stalled = true;
    ++entry->dropped;
    std::string shown(text, length);
    if (!shown.empty() && shown.back() == '\n') shown.pop_back();
    platform::writeStandardStream(STDERR_FILENO,
                                  "ombrivane: the player is not reading its input; dropped \"" +
                                      platform::escapeControls(shown) + "\" (" +
                                      std::to_string(entry->dropped) + " dropped)\n");
    return 0;
}

int duplexPipeEndFd(FILE* stream) {
    DuplexPipeEntry* entry = stream ? entryOf(stream) : nullptr;
    if (!entry) errno = EBADF;
    return entry ? entry->endFd : -1;
}

bool duplexPipeCommandEnded(FILE* stream) {
    DuplexPipeEntry* entry = stream ? entryOf(stream) : nullptr;
    if (!entry) {
        errno = EBADF;
        return false;
    }
    if (hasEnded(entry->pid, WNOHANG) != 1) return false;
    endRestOfGroup(entry->pid);
    return true;
}

bool duplexPipeCommandStopped(FILE* stream) {
    DuplexPipeEntry* entry = stream ? entryOf(stream) : nullptr;
    if (!entry) return false;
    // The state follows the name in parentheses, which may itself hold any byte.
    const std::string path = "/proc/" + std::to_string(entry->pid) + "/stat";
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[512];
    ssize_t got = read(fd, buffer, sizeof buffer - 1);
    close(fd);
    if (got <= 0) return false;
    const std::string stat(buffer, static_cast<size_t>(got));
    const size_t paren = stat.rfind(')');
    return paren != std::string::npos && paren + 2 < stat.size() &&
           (stat[paren + 2] == 'T' || stat[paren + 2] == 't');
}

int duplexPipeErrorFd(FILE* stream) {
    DuplexPipeEntry* entry = stream ? entryOf(stream) : nullptr;
    if (!entry) errno = EBADF;
    return entry ? entry->errFd : -1;
}

bool drainDuplexPipeErrors(FILE* stream) {
    DuplexPipeEntry* entry = stream ? entryOf(stream) : nullptr;
    if (!entry || entry->errFd < 0) {
        errno = EBADF;
        return true;
    }
    char buffer[4096];
    ssize_t got = read(entry->errFd, buffer, sizeof buffer);
    if (got < 0) return errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
    if (got == 0) return true;
    // Where it went before: the program's own standard error (the log, on the terminal),
    // which nobody may be reading (a launcher, a stopped pager): bounded, never blocking.
    platform::writeStandardStream(STDERR_FILENO, buffer, static_cast<size_t>(got));
    const size_t length = static_cast<size_t>(got);
    if (length >= kErrorTail) {
        std::memcpy(entry->errTail, buffer + length - kErrorTail, kErrorTail);
        entry->errTailLength = kErrorTail;
    } else {
        size_t keep = std::min(entry->errTailLength, kErrorTail - length);
        std::memmove(entry->errTail, entry->errTail + entry->errTailLength - keep, keep);
        std::memcpy(entry->errTail + keep, buffer, length);
        entry->errTailLength = keep + length;
    }
    return false;
}

std::string duplexPipeLastErrorLine(FILE* stream) {
    DuplexPipeEntry* entry = stream ? entryOf(stream) : nullptr;
    if (!entry) return std::string();
    std::string tail(entry->errTail, entry->errTailLength);
    // The last line with something in it, a carriage return ending a line too (progress
    // lines are drawn over one another that way).
    size_t end = tail.find_last_not_of("\r\n \t");
    if (end == std::string::npos) return std::string();
    size_t start = tail.find_last_of("\r\n", end);
    start = start == std::string::npos ? 0 : start + 1;
    return platform::escapeControls(tail.substr(start, end + 1 - start));
}
