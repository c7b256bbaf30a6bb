// The duplex pipe: the command's status, both directions, its end and its children.
#include "DuplexPipe.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Deadline.h"
#include "support/Files.h"
#include "support/HygieneTest.h"
#include "support/ProcessCheck.h"
#include "support/Scoped.h"

namespace {

using testsupport::CapturedOutput;
using testsupport::openDescriptors;
using testsupport::ProcessHygieneTest;
using testsupport::readFile;
using testsupport::TempDir;

class DuplexPipeTest : public ProcessHygieneTest {};

// One line from the stream, empty at end of input.
std::string readLine(FILE* stream) {
    char buf[256];
    return std::fgets(buf, sizeof buf, stream) ? std::string(buf) : std::string();
}

std::string readAll(FILE* stream) {
    std::string out;
    for (int c; (c = std::fgetc(stream)) != EOF;) out += static_cast<char>(c);
    return out;
}

// Waits until the other end of the stream's socket has been closed by every holder.
bool waitForHangUp(FILE* stream) {
    pollfd p = {fileno(stream), POLLIN, 0};
    for (int i = 0; i < 100; ++i) {
        if (poll(&p, 1, 100) > 0 && (p.revents & POLLHUP)) return true;
    }
    return false;
}

int exitCode(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(DuplexPipeTest, StatusIsTheCommandsExitStatus) {
    struct Case {
        const char* command;
        bool exited;
        int code;  // exit code, or the signal when not exited
    };
    const Case cases[] = {
        {"exit 3", true, 3},
        {"exit 0", true, 0},
        {"ombrivane-no-such-command 2>/dev/null", true, 127},
        {"kill -USR1 $$", false, SIGUSR1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        FILE* stream = openDuplexPipe(c.command);
        ASSERT_NE(stream, nullptr);
        int status = closeDuplexPipe(stream);
        ASSERT_NE(status, -1);
        if (c.exited) {
            EXPECT_EQ(exitCode(status), c.code);
        } else {
            ASSERT_TRUE(WIFSIGNALED(status));
            EXPECT_EQ(WTERMSIG(status), c.code);
        }
    }
}

TEST_F(DuplexPipeTest, EchoedLineComesBackThroughTheStream) {
    FILE* stream = openDuplexPipe("exec cat");
    ASSERT_NE(stream, nullptr);
    for (const char* line : {"loadfile 'a b.avi'\n", "seek 30 0\n"}) {
        EXPECT_GE(std::fputs(line, stream), 0);
        EXPECT_EQ(std::fflush(stream), 0);
        EXPECT_EQ(readLine(stream), line);
    }
    EXPECT_EQ(closeDuplexPipe(stream), 0);
}

// The command's error output comes through a pipe of its own: drained, it reaches the
// program's standard error and its last line is kept; what is left at the close is copied too.
TEST_F(DuplexPipeTest, StandardErrorReachesTheProgramsOwnAndItsLastLineIsKept) {
    TempDir dir;
    CapturedOutput err(2, dir.path() + "/stderr");
    FILE* stream = openDuplexPipe("printf 'first\\nsecond\\r\\n\\n' >&2; echo to-out");
    ASSERT_NE(stream, nullptr);
    std::string fromStream = readAll(stream);
    ASSERT_GE(duplexPipeErrorFd(stream), 0);
    const Deadline deadline(10000);
    while (!drainDuplexPipeErrors(stream) && deadline.msLeft() > 0) {
        pollfd ready = {duplexPipeErrorFd(stream), POLLIN, 0};
        poll(&ready, 1, deadline.msLeft());
    }
    std::string last = duplexPipeLastErrorLine(stream);
    FILE* late = openDuplexPipe("echo unread >&2");
    ASSERT_NE(late, nullptr);
    ASSERT_EQ(readAll(late), "");
    int status = closeDuplexPipe(stream);
    EXPECT_EQ(closeDuplexPipe(late), 0);
    err.stop();
    EXPECT_EQ(fromStream, "to-out\n");
    EXPECT_EQ(last, "second");
    EXPECT_EQ(readFile(dir.path() + "/stderr"), "first\nsecond\r\n\nunread\n");
    EXPECT_EQ(status, 0);
}

// Waiting for a command's end drains its error output too: one that says more than a pipe
// holds while it ends would otherwise block and never end.
TEST_F(DuplexPipeTest, WaitingForTheEndDrainsAChattyErrorOutput) {
    TempDir dir;
    CapturedOutput err(2, dir.path() + "/stderr");
    FILE* stream = openDuplexPipe("head -c 300000 /dev/zero | tr '\\0' x >&2; echo done");
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(drainDuplexPipeUntilEnd(stream, 10000));
    EXPECT_EQ(closeDuplexPipe(stream), 0);
    err.stop();
    EXPECT_EQ(readFile(dir.path() + "/stderr"), std::string(300000, 'x'));
}

TEST_F(DuplexPipeTest, NewestChildHoldsNoneOfTheOlderEnds) {
    for (int count : {2, 3}) {
        SCOPED_TRACE(count);
        std::vector<FILE*> streams;
        std::string newestPid;
        for (int i = 0; i < count; ++i) {
            FILE* stream = openDuplexPipe("echo $$; exec cat");
            ASSERT_NE(stream, nullptr);
            streams.push_back(stream);
            newestPid = readLine(stream);
            newestPid.pop_back();
        }
        auto ours = openDescriptors();
        auto child = openDescriptors(newestPid);
        ASSERT_TRUE(child.count(0) && child.count(1));
        EXPECT_EQ(child[0], child[1]);
        EXPECT_EQ(child[0].rfind("socket:", 0), 0u) << child[0];
        for (FILE* stream : streams) {
            const std::string& end = ours[fileno(stream)];
            for (const auto& [fd, target] : child) EXPECT_NE(target, end) << "child fd " << fd;
        }
        // Closing the oldest ends its cat at once, though newer pipes are open: a
        // descriptor leaked into a newer child would hold it until it is killed.
        for (FILE* stream : streams) EXPECT_EQ(closeDuplexPipe(stream), 0);
    }
}

TEST_F(DuplexPipeTest, ClosingInAnyOrderFindsEachEntry) {
    const std::vector<std::vector<int>> orders = {{0, 1, 2}, {2, 1, 0}, {1, 0, 2}, {1, 2, 0}};
    for (const auto& order : orders) {
        SCOPED_TRACE(testing::PrintToString(order));
        std::vector<FILE*> streams;
        for (int i = 0; i < 3; ++i) {
            std::string command = "cat >/dev/null; exit " + std::to_string(11 + i);
            streams.push_back(openDuplexPipe(command.c_str()));
            ASSERT_NE(streams.back(), nullptr);
        }
        for (int i : order) EXPECT_EQ(exitCode(closeDuplexPipe(streams[size_t(i)])), 11 + i);
        for (FILE* stream : streams) {
            errno = 0;
            EXPECT_EQ(closeDuplexPipe(stream), -1);
            EXPECT_EQ(errno, EBADF);
        }
    }
}

TEST_F(DuplexPipeTest, UnknownStreamIsRefusedAndTheListKept) {
    errno = 0;
    EXPECT_EQ(closeDuplexPipe(nullptr), -1);  // empty list
    EXPECT_EQ(errno, EBADF);

    FILE* stream = openDuplexPipe("exec cat");
    ASSERT_NE(stream, nullptr);
    FILE* other = std::tmpfile();
    ASSERT_NE(other, nullptr);
    for (FILE* wrong : {static_cast<FILE*>(nullptr), other}) {
        errno = 0;
        EXPECT_EQ(closeDuplexPipe(wrong), -1);
        EXPECT_EQ(errno, EBADF);
    }
    EXPECT_GE(std::fputs("still open\n", other), 0);  // not closed by the refusal
    std::fclose(other);
    std::fputs("ping\n", stream);
    std::fflush(stream);
    EXPECT_EQ(readLine(stream), "ping\n");
    EXPECT_EQ(closeDuplexPipe(stream), 0);
}

TEST_F(DuplexPipeTest, StartedWithStandardInputAndOutputClosed) {
    std::fflush(nullptr);
    int savedIn = fcntl(0, F_DUPFD_CLOEXEC, 10);
    int savedOut = fcntl(1, F_DUPFD_CLOEXEC, 10);
    ASSERT_GE(savedIn, 0);
    ASSERT_GE(savedOut, 0);
    close(0);
    close(1);
    // Nothing may be printed until descriptors 0 and 1 are back.
    FILE* stream =
        openDuplexPipe("read line; echo \"got $line\"; readlink /proc/self/fd/0 /proc/self/fd/1");
    int programEnd = stream ? fileno(stream) : -1;
    std::string answer, in, out;
    int status = -1;
    if (stream) {
        std::fputs("ping\n", stream);
        std::fflush(stream);
        answer = readLine(stream);
        in = readLine(stream);
        out = readLine(stream);
        status = closeDuplexPipe(stream);
    }
    dup2(savedIn, 0);
    dup2(savedOut, 1);
    close(savedIn);
    close(savedOut);

    ASSERT_NE(stream, nullptr);
    EXPECT_LE(programEnd, 1);  // the pair took the free low descriptors
    EXPECT_EQ(answer, "got ping\n");
    EXPECT_EQ(in.rfind("socket:", 0), 0u) << in;
    EXPECT_EQ(in, out);
    EXPECT_EQ(status, 0);
}

TEST_F(DuplexPipeTest, ShutdownWriteLetsAReaderUntilEndAnswer) {
    FILE* stream = openDuplexPipe("sort");
    ASSERT_NE(stream, nullptr);
    std::fputs("pear\napple\n", stream);  // left in the buffer: the shutdown flushes it
    EXPECT_EQ(shutdownDuplexPipeWrite(stream), 0);
    EXPECT_EQ(readAll(stream), "apple\npear\n");
    EXPECT_EQ(closeDuplexPipe(stream), 0);
}

TEST_F(DuplexPipeTest, WriteAfterTheChildEndedFailsAndTheProgramLives) {
    FILE* stream = openDuplexPipe("exit 0");
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(waitForHangUp(stream));
    EXPECT_GE(std::fputs("quit\n", stream), 0);  // buffered
    errno = 0;
    EXPECT_EQ(std::fflush(stream), EOF);
    EXPECT_EQ(errno, EPIPE);
    EXPECT_TRUE(std::ferror(stream));
    EXPECT_EQ(closeDuplexPipe(stream), 0);  // the failed text was dropped: nothing to flush

    // Text still buffered at the close: fclose fails, the child is reaped all the same.
    stream = openDuplexPipe("exit 0");
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(waitForHangUp(stream));
    std::fputs("quit\n", stream);
    errno = 0;
    EXPECT_EQ(closeDuplexPipe(stream), -1);
    EXPECT_EQ(errno, EPIPE);

    stream = openDuplexPipe("exit 0");
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(waitForHangUp(stream));
    std::fputs("quit\n", stream);
    EXPECT_EQ(shutdownDuplexPipeWrite(stream), -1);
    EXPECT_EQ(closeDuplexPipe(stream), 0);
}

TEST_F(DuplexPipeTest, CloseEndsAChildThatDoesNotEndByItself) {
    struct Case {
        const char* command;
        int exitCode;  // -1: ended by the signal below
        int signal;
    };
    const Case cases[] = {
        {"cat >/dev/null; sleep 1; exit 4", 4, 0},  // slow but ends: left alone
        {"exec sleep 60", -1, SIGTERM},             // ignores end of input
        {"trap '' TERM; exec sleep 60", -1, SIGKILL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        FILE* stream = openDuplexPipe(c.command);
        ASSERT_NE(stream, nullptr);
        auto start = std::chrono::steady_clock::now();
        int status = closeDuplexPipe(stream);
        auto took = std::chrono::steady_clock::now() - start;
        ASSERT_NE(status, -1);
        if (c.exitCode >= 0) {
            EXPECT_EQ(exitCode(status), c.exitCode);
        } else {
            ASSERT_TRUE(WIFSIGNALED(status));
            EXPECT_EQ(WTERMSIG(status), c.signal);
        }
        EXPECT_LT(took, std::chrono::seconds(30)) << "close must not block for good";
    }
}

// Whether pid has ended and waits only to be reaped (by whoever it was handed to).
bool isZombie(pid_t pid) {
    std::string stat = testsupport::readFile("/proc/" + std::to_string(pid) + "/stat");
    size_t paren = stat.rfind(')');
    return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] == 'Z';
}

// A helper the command started (a wrapper's, say) that keeps the pipes open after the
// command has ended: the end is seen all the same, and nothing of the group is left.
TEST_F(DuplexPipeTest, WhatTheCommandStartedEndsWithItsGroup) {
    struct Case {
        const char* command;
        bool endsByItself;  // else it is told by the close
    };
    const Case cases[] = {
        {"sleep 600 & echo $! >&2; exit 3", true},
        {"(sleep 600; :) & echo $! >&2; exit 3", true},
        {"sleep 600 & echo $! >&2; read line; exit 3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        FILE* stream = openDuplexPipe(c.command);
        ASSERT_NE(stream, nullptr);
        std::string helper;
        ASSERT_TRUE(testsupport::waitFor(
            [&] {
                drainDuplexPipeErrors(stream);
                helper = duplexPipeLastErrorLine(stream);
                return !helper.empty();
            },
            10));
        const pid_t helperPid = std::atoi(helper.c_str());
        ASSERT_GT(helperPid, 0);
        if (c.endsByItself) {
            ASSERT_GE(duplexPipeEndFd(stream), 0) << "no process descriptors on this kernel";
            pollfd ended = {duplexPipeEndFd(stream), POLLIN, 0};
            ASSERT_EQ(poll(&ended, 1, 10000), 1);
            EXPECT_TRUE(duplexPipeCommandEnded(stream));
            EXPECT_TRUE(drainDuplexPipeUntilEnd(stream, 10000)) << "the end was not seen";
        } else {
            EXPECT_FALSE(duplexPipeCommandEnded(stream));
            std::fputs("quit\n", stream);
            std::fflush(stream);
            EXPECT_TRUE(drainDuplexPipeUntilEnd(stream, 10000)) << "the end was not seen";
        }
        EXPECT_EQ(exitCode(closeDuplexPipe(stream)), 3);
        EXPECT_TRUE(
            testsupport::waitFor([&] { return kill(helperPid, 0) != 0 || isZombie(helperPid); }, 5))
            << "the helper outlived the close";
    }
}

// Whether something is waiting to be read on the stream's socket right now.
bool somethingWaiting(FILE* stream) {
    pollfd p = {fileno(stream), POLLIN, 0};
    return poll(&p, 1, 0) > 0;
}

TEST_F(DuplexPipeTest, DrainThrowsAwayWhatIsWaitingWithoutBlocking) {
    // Still running, with nothing written: the drain returns at once, end not reached.
    FILE* stream = openDuplexPipe("cat >/dev/null");
    ASSERT_NE(stream, nullptr);
    EXPECT_FALSE(drainDuplexPipe(stream));

    // A line waits; the drain takes it and leaves nothing behind.
    FILE* talker = openDuplexPipe("echo hello; cat >/dev/null");
    ASSERT_NE(talker, nullptr);
    pollfd p = {fileno(talker), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 10000), 1);
    EXPECT_FALSE(drainDuplexPipe(talker));
    EXPECT_FALSE(somethingWaiting(talker));
    EXPECT_EQ(closeDuplexPipe(talker), 0);
    EXPECT_EQ(closeDuplexPipe(stream), 0);
}

TEST_F(DuplexPipeTest, DrainingInTurnsLetsAChattyCommandEndAndReportsItsEnd) {
    // Far more than a socket holds: the command ends only if its output is taken away.
    FILE* stream = openDuplexPipe("head -c 8000000 /dev/zero");
    ASSERT_NE(stream, nullptr);
    bool ended = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        pollfd p = {fileno(stream), POLLIN, 0};
        if (poll(&p, 1, 1000) == 1) ended = drainDuplexPipe(stream);
    }
    EXPECT_TRUE(ended);
    EXPECT_TRUE(drainDuplexPipe(stream)) << "the end stays reported";
    EXPECT_EQ(closeDuplexPipe(stream), 0);
}

TEST_F(DuplexPipeTest, DrainUntilEndWaitsForTheEndWithinTheBound) {
    struct Case {
        const char* command;
        int timeoutMs;
        bool ended;
    };
    const Case cases[] = {
        {"echo bye", 30000, true},
        {"head -c 8000000 /dev/zero", 30000, true},  // more than the socket holds
        {"exit 0", 30000, true},                     // ends without a word
        // Ends only once its input closes. On a loaded machine the bound can pass before the
        // shell has said its word, which then meets a closed socket: no SIGPIPE for that.
        {"trap '' PIPE; echo still here; cat >/dev/null", 200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        FILE* stream = openDuplexPipe(c.command);
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(drainDuplexPipeUntilEnd(stream, c.timeoutMs), c.ended);
        EXPECT_EQ(closeDuplexPipe(stream), 0);
    }
}

TEST_F(DuplexPipeTest, DrainingNoStreamReportsTheEnd) {
    errno = 0;
    EXPECT_TRUE(drainDuplexPipe(nullptr));
    EXPECT_EQ(errno, EBADF);
    errno = 0;
    EXPECT_TRUE(drainDuplexPipeUntilEnd(nullptr, 1000));
    EXPECT_EQ(errno, EBADF);
}

// A command that stops reading its input must not hold the writer: what it cannot take in
// time is dropped whole and said; what it took arrives whole and in order once it reads.
TEST_F(DuplexPipeTest, WritesToACommandThatDoesNotReadAreBoundedAndDroppedWhole) {
    TempDir dir;
    const std::string gate = dir.path("gate"), out = dir.path("out");
    ASSERT_EQ(mkfifo(gate.c_str(), 0600), 0);
    // Reads nothing until the gate opens, then everything into out.
    const std::string command = "read x <'" + gate + "'; exec cat >'" + out + "'";
    FILE* stream = openDuplexPipe(command.c_str());
    ASSERT_NE(stream, nullptr);

    CapturedOutput said(2, dir.path("stderr"));
    std::string taken;
    int written = 0, dropped = 0;
    for (int i = 0; i < 20000 && dropped < 5; ++i) {
        std::string line = "seek +" + std::to_string(i) + "\n";
        int r = writeDuplexPipe(stream, line.c_str(), 50);
        ASSERT_GE(r, 0) << std::strerror(errno);
        if (r == 1) {
            taken += line;
            ++written;
        } else {
            ++dropped;
        }
    }
    std::string text = said.text();
    said.stop();
    EXPECT_EQ(dropped, 5) << "the socket never filled";
    EXPECT_GT(written, 0);
    EXPECT_NE(text.find("the player is not reading its input; dropped \"seek +"), std::string::npos)
        << text;
    EXPECT_NE(text.find("(5 dropped)"), std::string::npos) << text;

    // The command reads again: the next write goes through, after whatever was begun.
    {
        int fd = open(gate.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, "go\n", 3), 3);
        close(fd);
    }
    EXPECT_TRUE(
        testsupport::waitFor([&] { return writeDuplexPipe(stream, "quit\n", 1000) == 1; }, 30));
    taken += "quit\n";
    ASSERT_EQ(shutdownDuplexPipeWrite(stream), 0);
    EXPECT_EQ(exitCode(closeDuplexPipe(stream)), 0);
    // Every command taken arrived whole and in order; none of the dropped ones did.
    EXPECT_EQ(readFile(out), taken);
}

TEST_F(DuplexPipeTest, WritesThatCannotBeMadeAreRefused) {
    FILE* ended = openDuplexPipe("exit 0");
    ASSERT_NE(ended, nullptr);
    EXPECT_TRUE(drainDuplexPipeUntilEnd(ended, 10000));
    struct Case {
        const char* what;
        FILE* stream;
        std::string text;
        int error;
    };
    FILE* unknown = std::tmpfile();
    const Case cases[] = {
        {"the command has ended", ended, "osd\n", EPIPE},
        {"no stream", nullptr, "osd\n", EBADF},
        {"a stream of no pipe", unknown, "osd\n", EBADF},
        {"longer than a command can be", ended, std::string(300, 'x'), EMSGSIZE},
    };
    for (const Case& c : cases) {
        errno = 0;
        EXPECT_EQ(writeDuplexPipe(c.stream, c.text.c_str(), 100), -1) << c.what;
        EXPECT_EQ(errno, c.error) << c.what;
    }
    std::fclose(unknown);
    closeDuplexPipe(ended);
}

}  // namespace
