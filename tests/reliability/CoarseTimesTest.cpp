// The browser on file systems whose change times are coarse (whole seconds: ext4 with
// 128-byte inodes, as ext2 and ext3; two seconds: FAT, the phone's memory card), each a
// loop-mounted image: a change made within the span of the listing still shows when the
// kept parent comes back, and a row that has become something else since it was listed is
// not handed on as what it was. Skipped where images cannot be made or mounted.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ReliabilitySupport.h"

namespace {

using reliability::Tally;
using testsupport::AppDir;
using testsupport::HeadlessApp;
using testsupport::rowIndex;
using testsupport::rowsOf;
using testsupport::TempDir;
using Rows = std::vector<std::string>;

// Runs a command line quietly; whether it succeeded.
bool quietly(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

struct FileSystem {
    const char* name;
    const char* type;  // as /proc/filesystems names it
    const char* make;  // the command that makes an image of the file system at "$1"
    bool fifos;        // it can hold a FIFO
};

const FileSystem kFileSystems[] = {
    {"Ext4WithSmallInodes", "ext4", "mkfs.ext4 -q -F -I 128 \"$1\"", true},
    {"Vfat", "vfat", "mkfs.vfat \"$1\"", false},
};

// An image of the file system mounted on a folder of its own, for the life of the object;
// empty why when it is there.
class MountedImage {
  public:
    explicit MountedImage(const FileSystem& fs) {
        if (::geteuid() != 0) {
            why = "mounting needs root";
            return;
        }
        if (testsupport::readFile("/proc/filesystems").find(std::string("\t") + fs.type + "\n") ==
            std::string::npos) {
            why = std::string("this kernel has no ") + fs.type;
            return;
        }
        const std::string image = dir.path() + "/image";
        mountPoint = dir.path() + "/mnt";
        ::mkdir(mountPoint.c_str(), 0755);
        if (!quietly("truncate -s 8M '" + image + "'") ||
            !quietly("sh -c '" + std::string(fs.make) + "' sh '" + image + "'")) {
            why = std::string("cannot make the image (") + fs.make + ")";
            return;
        }
        if (!quietly("mount -o loop '" + image + "' '" + mountPoint + "'")) {
            why = "mount -o loop is not allowed here";
            return;
        }
        mounted = true;
    }
    ~MountedImage() {
        if (mounted) ::umount2(mountPoint.c_str(), MNT_DETACH);
    }
    std::string why, mountPoint;

  private:
    TempDir dir;
    bool mounted = false;
};

// Waits for the wall clock to begin a new span of two seconds, so that what follows falls in
// one span of the coarsest file system, as a quick user's changes do.
void waitForANewSpan() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const time_t span = now.tv_sec / 2;
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            ::clock_gettime(CLOCK_REALTIME, &now);
            return now.tv_sec / 2 != span;
        },
        5));
}

void makeFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    EXPECT_GE(fd, 0) << path;
    if (fd >= 0) ::close(fd);
}

class CoarseTimes : public ::testing::TestWithParam<FileSystem> {
  protected:
    void start(const std::string& dir) {
        appDir.installFakePlayer(testsupport::AtEndOfInput::Exits);
        appDir.writeSettings("[FILESELECT]\nLASTDIR = " + dir + "\n");
        app = std::make_unique<HeadlessApp>(appDir.program());
    }
    void choose(const std::string& row) {
        int index = rowIndex(rowsOf(app->window()), row);
        ASSERT_GE(index, 0) << row;
        app->backend().answer(0);  // for a message, should one come
        testsupport::listOf(app->window()).chooseRow(index);
    }
    // The messages shown since the last call.
    std::string told() {
        std::string text;
        for (const std::string& line : app->backend().effects())
            if (line.rfind("dialog ZMessageDlg", 0) == 0) text += line + "\n";
        app->backend().clearTranscript();
        return text;
    }

    testsupport::FakePlayerLog log;
    AppDir appDir;
    std::unique_ptr<HeadlessApp> app;
};

TEST_P(CoarseTimes, AChangeWithinTheListingsSpanShowsAndAChangedRowIsNotHandedOn) {
    const FileSystem& fs = GetParam();
    MountedImage image(fs);
    if (!image.why.empty()) GTEST_SKIP() << image.why;
    Tally tally("file-system-faults");
    const std::string music = image.mountPoint + "/Music";

    // Back to a parent that changed in the span of its listing: its new row shows.
    waitForANewSpan();
    ASSERT_EQ(::mkdir(music.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((music + "/Rock").c_str(), 0755), 0);
    makeFile(music + "/song.mp3");
    start(music);
    const Rows before = {"back ..", "folder Rock", "file song.mp3"};
    ASSERT_EQ(rowsOf(app->window()), before);
    choose("folder Rock");
    makeFile(music + "/new.mp3");
    choose("back ..");
    EXPECT_EQ(rowsOf(app->window()),
              (Rows{"back ..", "folder Rock", "file new.mp3", "file song.mp3"}));
    ++tally.inputs;

    // A folder's row whose folder has become a file: not played, and said.
    ASSERT_EQ(::rmdir((music + "/Rock").c_str()), 0);
    makeFile(music + "/Rock");
    told();
    choose("folder Rock");
    EXPECT_NE(told().find("Not a directory"), std::string::npos);
    ++tally.inputs;

    // A file's row whose file has become a FIFO: the player is not given it.
    if (fs.fifos) {
        ASSERT_EQ(::unlink((music + "/song.mp3").c_str()), 0);
        ASSERT_EQ(::mkfifo((music + "/song.mp3").c_str(), 0644), 0);
        choose("file song.mp3");
        EXPECT_NE(told().find("Invalid argument"), std::string::npos);
        ++tally.inputs;
    }
    EXPECT_TRUE(app->window().contentWidget()->isVisible()) << "playback started";
    EXPECT_EQ(log.runs(), std::vector<std::string>{}) << "the player was started";
    app.reset();
    tally.endOnlyCase();
}

INSTANTIATE_TEST_SUITE_P(FileSystems, CoarseTimes, ::testing::ValuesIn(kFileSystems),
                         reliability::CaseName());

}  // namespace
