// Closed standard streams filled in at start, and bounded writes to them.
#include "StandardStreams.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>

#include "Deadline.h"

namespace {

std::atomic<unsigned long> dropped[3];
std::atomic<bool> stalled[3];

// Writes through a descriptor that never blocks (a socket through send with MSG_DONTWAIT,
// which leaves it as its owner set it, or a non-blocking description of our own), waiting
// for room up to the deadline: the bytes taken, or -1 when the first write failed.
ssize_t writeByDeadline(int fd, bool socket, const char* bytes, size_t length,
                        const Deadline& deadline) {
    size_t done = 0;
    while (done < length) {
        ssize_t n = socket ? send(fd, bytes + done, length - done, MSG_DONTWAIT | MSG_NOSIGNAL)
                           : write(fd, bytes + done, length - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return done ? ssize_t(done) : -1;
        const int left = deadline.msLeft();
        if (left == 0) break;
        pollfd ready = {fd, POLLOUT, 0};
        if (poll(&ready, 1, left) < 0 && errno != EINTR) break;
    }
    return static_cast<ssize_t>(done);
}

}  // namespace

namespace platform {

void reopenClosedStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free descriptor is this one, as the lower ones are open by now.
        int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) {
            dup2(null, fd);
            close(null);
        }
    }
}

ssize_t writeWithin(int fd, const char* bytes, size_t length, int timeoutMs) {
    struct stat st;
    if (fstat(fd, &st) != 0) return -1;
    const Deadline deadline(timeoutMs < 0 ? 0 : timeoutMs);
    if (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode)) {
        size_t done = 0;
        while (done < length) {
            ssize_t n = write(fd, bytes + done, length - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return done ? ssize_t(done) : -1;
            done += static_cast<size_t>(n);
        }
        return static_cast<ssize_t>(done);
    }
    if (S_ISSOCK(st.st_mode)) return writeByDeadline(fd, true, bytes, length, deadline);
    // A pipe, a FIFO or a terminal: the descriptor's own flags are shared with whoever else
    // holds it (the shell, the children), so a description of our own is opened on the same
    // file, non-blocking, for this write alone.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    int own = open(self.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (own < 0) {
        // Nobody reads a pipe that cannot be opened for writing: the write fails at once.
        // Elsewhere (no /proc) the wait for room is bounded, and one write of no more than
        // PIPE_BUF bytes then goes in whole.
        if (errno == ENXIO) {
            errno = EPIPE;
            return -1;
        }
        pollfd ready = {fd, POLLOUT, 0};
        int left = deadline.msLeft();
        if (poll(&ready, 1, left) <= 0 || !(ready.revents & POLLOUT)) return 0;
        ssize_t n = write(fd, bytes, length < PIPE_BUF ? length : PIPE_BUF);
        return n;
    }
    ssize_t n = writeByDeadline(own, false, bytes, length, deadline);
    int saved = errno;
    close(own);
    errno = saved;
    return n;
}

bool writeStandardStream(int fd, const char* bytes, size_t length) {
    if (fd < 1 || fd > 2) {
        errno = EBADF;
        return false;
    }
    // What was dropped before, on either stream, is said first where it can still be read.
    if (fd == 2) {
        const unsigned long lostOut = dropped[1].exchange(0), lostErr = dropped[2].exchange(0);
        if (lostOut + lostErr > 0) {
            char note[160];
            int n = std::snprintf(note, sizeof note,
                                  "ombrivane: %lu bytes of output were dropped: nobody read them "
                                  "in time\n",
                                  lostOut + lostErr);
            ssize_t took = writeWithin(2, note, static_cast<size_t>(n),
                                       stalled[2] ? 0 : kStandardWriteBoundMs);
            if (took != n) {
                dropped[1] += lostOut;
                dropped[2] += lostErr;
            }
        }
    }
    ssize_t took = writeWithin(fd, bytes, length, stalled[fd] ? 0 : kStandardWriteBoundMs);
    const size_t taken = took > 0 ? static_cast<size_t>(took) : 0;
    // A reader that is gone (EPIPE) is no reason to stop waiting for one that is slow.
    stalled[fd] = taken < length && took >= 0;
    if (taken < length) dropped[fd] += length - taken;
    return taken == length;
}

bool writeStandardStream(int fd, const std::string& text) {
    return writeStandardStream(fd, text.data(), text.size());
}

unsigned long droppedStandardBytes(int fd) {
    return fd >= 1 && fd <= 2 ? dropped[fd].load() : 0;
}

}  // namespace platform
