// The frame reader against small streams written by the test: whole frames, the newest
// kept and the rest counted, and every way a stream can break ending it with a reason.
#include "FrameReader.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FramePipe.h"
#include "support/Files.h"
#include "support/HygieneTest.h"

namespace {

using testsupport::ProcessHygieneTest;
using testsupport::TempDir;

// A stream's header, and frames of one value each.
std::string header(int w, int h, const std::string& more = " F25:1 Ip A1:1") {
    return "YUV4MPEG2 W" + std::to_string(w) + " H" + std::to_string(h) + more + "\n";
}
std::string frame(int w, int h, char value) {
    return "FRAME\n" + std::string(VideoFrame::bytesFor(w, h), value);
}

bool feed(FrameReader& r, const std::string& bytes) {
    return r.feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST(FrameReaderTest, WholeFramesComeNewestFirstAndThoseNotTakenCountAsDropped) {
    FrameReader r;
    EXPECT_EQ(r.state(), FrameReader::Waiting);
    EXPECT_FALSE(feed(r, header(6, 4, " F30000:1001 It A64:45 C420jpeg XYSCSS=420JPEG")));
    EXPECT_EQ(r.state(), FrameReader::Reading);
    EXPECT_EQ(r.width(), 6);
    EXPECT_EQ(r.height(), 4);
    // Odd sides: the chroma planes are rounded up.
    EXPECT_EQ(VideoFrame::bytesFor(5, 3), 15u + 2 * 3 * 2);
    // Byte by byte, a frame is whole only at its last byte.
    std::string one = frame(6, 4, 'a');
    for (size_t i = 0; i + 1 < one.size(); ++i) EXPECT_FALSE(feed(r, one.substr(i, 1)));
    EXPECT_TRUE(feed(r, one.substr(one.size() - 1)));
    auto first = r.takeNewest();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->sequence, 1u);
    EXPECT_EQ(first->aspectNumerator, 64);
    EXPECT_EQ(first->aspectDenominator, 45);
    EXPECT_EQ(first->pixels, std::vector<uint8_t>(VideoFrame::bytesFor(6, 4), 'a'));
    EXPECT_FALSE(r.hasNewFrame());
    // Three at once: the newest is shown, the two before it were never taken.
    EXPECT_TRUE(feed(r, frame(6, 4, 'b') + frame(6, 4, 'c') + frame(6, 4, 'd')));
    auto newest = r.takeNewest();
    EXPECT_EQ(newest->sequence, 4u);
    EXPECT_EQ(newest->pixels[0], 'd');
    EXPECT_EQ(r.dropped(), 2u);
    EXPECT_EQ(r.frames(), 4u);
    // The frame the caller holds is never written into.
    EXPECT_EQ(first->pixels[0], 'a');
    r.endOfStream();
    EXPECT_EQ(r.state(), FrameReader::Ended);
    EXPECT_TRUE(r.failure().empty());
}

TEST(FrameReaderTest, ABrokenStreamEndsItWithAReason) {
    struct Case {
        const char* name;
        std::string bytes;
        bool endsHere;  // the stream's end follows the bytes
    };
    const Case cases[] = {
        {"torn frame", header(8, 8) + frame(8, 8, 'x') + frame(8, 8, 'y').substr(0, 40), true},
        {"torn frame line", header(8, 8) + "FRA", true},
        {"torn header", "YUV4MPEG2 W8 H", true},
        {"no such stream", "GIF89a...\n", false},
        {"a frame line that is none", header(8, 8) + "FRAMES\n", false},
        {"no size", "YUV4MPEG2 F25:1\n", false},
        {"zero width", header(0, 8), false},
        {"absurd width", header(100000, 8), false},
        {"absurd area", header(8192, 8192), false},
        {"a size that overflows", "YUV4MPEG2 W99999999999 H8\n", false},
        {"a negative size", "YUV4MPEG2 W-8 H8\n", false},
        {"4:4:4", header(8, 8, " C444"), false},
        {"a header without end", "YUV4MPEG2 " + std::string(5000, 'X'), false},
        {"a frame line without end", header(8, 8) + "FRAME " + std::string(5000, 'X'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameReader r;
        feed(r, c.bytes);
        if (c.endsHere) r.endOfStream();
        EXPECT_EQ(r.state(), FrameReader::Failed);
        EXPECT_FALSE(r.failure().empty());
        // Nothing more is taken once it has failed.
        EXPECT_FALSE(feed(r, frame(8, 8, 'z')));
        EXPECT_EQ(r.state(), FrameReader::Failed);
    }
    // Nothing at all, then the end: no picture, and no failure (a sound, a player that
    // could not open its file).
    FrameReader quiet;
    quiet.endOfStream();
    EXPECT_EQ(quiet.state(), FrameReader::Ended);
}

class FramePipeTest : public ProcessHygieneTest {};

// The real pipe: a writer that dies in the middle of a frame (a shell killed after part of
// one) ends the stream as failed, and readWaiting never blocks.
TEST_F(FramePipeTest, AWriterThatDiesMidFrameEndsTheStream) {
    FramePipe pipe;
    std::string why;
    ASSERT_TRUE(pipe.open(&why)) << why;
    struct stat folder;
    ASSERT_EQ(stat(pipe.path().substr(0, pipe.path().rfind('/')).c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    // No writer yet: the loop's poll sees nothing to read.
    pollfd ready = {pipe.fd(), POLLIN, 0};
    EXPECT_EQ(poll(&ready, 1, 0), 0);

    std::string bytes = header(16, 16) + frame(16, 16, 'p') + frame(16, 16, 'q').substr(0, 100);
    pid_t writer = fork();
    if (writer == 0) {
        int fd = open(pipe.path().c_str(), O_WRONLY);
        if (fd < 0) _exit(1);
        ssize_t n = write(fd, bytes.data(), bytes.size());
        _exit(n == static_cast<ssize_t>(bytes.size()) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    ASSERT_EQ(status, 0);
    while (!pipe.reader().finished()) pipe.reader().readWaiting();
    EXPECT_EQ(pipe.reader().frames(), 1u);
    EXPECT_EQ(pipe.reader().state(), FrameReader::Failed);
    std::string path = pipe.path();
    pipe.close();
    struct stat gone;
    EXPECT_NE(lstat(path.c_str(), &gone), 0);
}

// A FIFO is opened only where nothing of another user's can be: planted things are refused.
TEST_F(FramePipeTest, OnlyTheUsersOwnFifoInAFolderOfItsOwnIsOpened) {
    TempDir dir;
    const std::string d = dir.path();
    ASSERT_EQ(mkfifo((d + "/fifo").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((d + "/open-fifo").c_str(), 0600), 0);
    ASSERT_EQ(chmod((d + "/open-fifo").c_str(), 0622), 0);
    testsupport::writeFile(d + "/file", "YUV4MPEG2 W8 H8\n");
    ASSERT_EQ(symlink((d + "/fifo").c_str(), (d + "/link").c_str()), 0);
    ASSERT_EQ(mkdir((d + "/shared").c_str(), 0777), 0);
    ASSERT_EQ(chmod((d + "/shared").c_str(), 0777), 0);
    ASSERT_EQ(mkfifo((d + "/shared/fifo").c_str(), 0600), 0);
    struct Case {
        std::string path;
        bool opens;
    };
    std::vector<Case> cases = {
        {d + "/fifo", true},         {d + "/file", false},  // not a FIFO
        {d + "/link", false},                               // a link, even to the user's own FIFO
        {d + "/open-fifo", false},                          // others may write it
        {d + "/shared/fifo", false},                        // in a folder others may write
        {d + "/missing", false},     {d, false},
    };
    if (geteuid() == 0) {
        // Another user's FIFO, where the test may make one.
        ASSERT_EQ(mkfifo((d + "/theirs").c_str(), 0600), 0);
        ASSERT_EQ(chown((d + "/theirs").c_str(), 65534, 65534), 0);
        cases.push_back({d + "/theirs", false});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string why;
        int fd = openOwnFifo(c.path, &why);
        EXPECT_EQ(fd >= 0, c.opens) << why;
        if (fd >= 0) {
            EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, O_NONBLOCK);
            EXPECT_EQ(fcntl(fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
            close(fd);
        } else {
            EXPECT_FALSE(why.empty());
        }
    }
}

TEST(FramePipeOptionTest, ThePathIsGivenByItsLength) {
    EXPECT_EQ(frameOutputOption("/run/user/1000/a:b c/frames"),
              "-vo yuv4mpeg:file=%27%/run/user/1000/a:b c/frames ");
}

}  // namespace
