// The program's standard streams: closed ones are given /dev/null, and writes to a reader
// that has stopped reading return instead of holding the writer.
#include "StandardStreams.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>

#include "Signals.h"
#include "support/Files.h"
#include "support/ProcessCheck.h"

namespace {

// The two ends of something a reader has stopped reading, the writing one blocking as a
// standard stream is and already full.
struct Stalled {
    int reader = -1;
    int writer = -1;
};

// Fills writer until it takes no more, through a non-blocking pass, then leaves it blocking.
// A terminal moves what it was given on to its other side a little later, making room
// again: filled until no room comes back.
void fill(int writer) {
    int flags = fcntl(writer, F_GETFL);
    fcntl(writer, F_SETFL, flags | O_NONBLOCK);
    char block[4096] = {};
    pollfd room = {writer, POLLOUT, 0};
    do {
        while (write(writer, block, sizeof block) > 0) {
        }
        while (write(writer, block, 1) > 0) {
        }
        room.revents = 0;
    } while (poll(&room, 1, 200) > 0);
    fcntl(writer, F_SETFL, flags & ~O_NONBLOCK);
}

struct StallCase {
    const char* name;
    std::function<Stalled()> make;
};

const StallCase kStallCases[] = {
    {"Pipe",
     [] {
         int fds[2] = {-1, -1};
         EXPECT_EQ(pipe(fds), 0);
         return Stalled{fds[0], fds[1]};
     }},
    {"Socket",
     [] {
         int fds[2] = {-1, -1};
         EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
         return Stalled{fds[0], fds[1]};
     }},
    {"Terminal",
     [] {
         int master = -1, slave = -1;
         EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
         return Stalled{master, slave};
     }},
};

TEST(StandardStreamsTest, AWriteToAReaderThatStoppedReturnsAndLeavesTheStreamBlocking) {
    for (const StallCase& c : kStallCases) {
        SCOPED_TRACE(c.name);
        Stalled s = c.make();
        ASSERT_GE(s.writer, 0);
        fill(s.writer);
        const std::string text(1000, 'x');
        EXPECT_EQ(platform::writeWithin(s.writer, text.data(), text.size(), 50), 0);
        // Its flags are shared with whoever else holds it: they must be as they were.
        EXPECT_EQ(fcntl(s.writer, F_GETFL) & O_NONBLOCK, 0);
        close(s.reader);
        close(s.writer);
    }
}

TEST(StandardStreamsTest, WritesThatCanBeMadeAreMadeWhole) {
    testsupport::TempDir dir;
    const std::string path = dir.path("out");
    int file = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ASSERT_GE(file, 0);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    for (int fd : {file, fds[1]}) {
        SCOPED_TRACE(fd);
        EXPECT_EQ(platform::writeWithin(fd, "a line\n", 7, 50), 7);
    }
    close(file);
    close(fds[1]);
    EXPECT_EQ(testsupport::readFile(path), "a line\n");
    char got[16] = {};
    EXPECT_EQ(read(fds[0], got, sizeof got), 7);
    close(fds[0]);
    // Nobody left to read: a failure at once; the program catches the signal that comes with it.
    ignoreBrokenPipe();
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);
    errno = 0;
    EXPECT_EQ(platform::writeWithin(fds[1], "x", 1, 50), -1);
    EXPECT_EQ(errno, EPIPE);
    close(fds[1]);
}

TEST(StandardStreamsTest, WhatWasDroppedIsCountedAndToldOnceSomeoneReads) {
    std::string told = testsupport::inChild([] {
        int fds[2];
        if (pipe(fds) != 0 || dup2(fds[1], 2) != 2) return std::string("no pipe");
        fill(2);
        const std::string text(1000, 'x');
        if (platform::writeStandardStream(2, text)) return std::string("a full pipe took it");
        if (platform::droppedStandardBytes(2) != 1000) return std::string("not counted");
        // Once stalled, the next write does not wait either; it is counted too.
        platform::writeStandardStream(2, "y\n");
        char sink[65536];
        fcntl(fds[0], F_SETFL, O_NONBLOCK);
        while (read(fds[0], sink, sizeof sink) > 0) {
        }
        fcntl(fds[0], F_SETFL, 0);
        if (!platform::writeStandardStream(2, "next\n")) return std::string("not written");
        std::string out(4096, '\0');
        ssize_t n = read(fds[0], &out[0], out.size());
        out.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return out;
    });
    EXPECT_EQ(told,
              "ombrivane: 1002 bytes of output were dropped: nobody read them in time\nnext\n");
}

TEST(StandardStreamsTest, ClosedStandardDescriptorsGetTheNullDeviceAndNothingElse) {
    const int combinations[][3] = {{0, 1, 2}, {1, 2, -1}, {2, -1, -1}, {0, -1, -1}};
    for (const auto& closed : combinations) {
        SCOPED_TRACE(closed[0]);
        std::string said = testsupport::inChild([&closed] {
            for (int fd : closed)
                if (fd >= 0) close(fd);
            platform::reopenClosedStandardStreams();
            struct stat null, st;
            if (stat("/dev/null", &null) != 0) return std::string("no /dev/null");
            for (int fd : closed) {
                if (fd < 0) continue;
                if (fstat(fd, &st) != 0 || st.st_rdev != null.st_rdev)
                    return "descriptor " + std::to_string(fd) + " is not /dev/null";
            }
            int next = open("/dev/null", O_RDONLY);
            return next > 2 ? std::string()
                            : "the next file took descriptor " + std::to_string(next);
        });
        EXPECT_EQ(said, "");
    }
}

}  // namespace
