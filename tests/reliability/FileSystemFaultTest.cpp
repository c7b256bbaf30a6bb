// The browser against a hostile file system, through the real window: names that are long,
// hold a line feed or bytes the locale cannot decode; symbolic-link loops; a directory of
// 100,000 entries; a directory that vanishes while it is being listed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ReliabilitySupport.h"
#include "ZConfig.h"

namespace {

using reliability::Tally;
using testsupport::AppDir;
using testsupport::HeadlessApp;
using testsupport::realPath;
using testsupport::rowIndex;
using testsupport::rowsOf;
using testsupport::ScopedEnv;
using testsupport::TempDir;
using Rows = std::vector<std::string>;

void makeFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    EXPECT_GE(fd, 0) << path;
    if (fd >= 0) ::close(fd);
}

void makeFolder(const std::string& path) {
    EXPECT_EQ(::mkdir(path.c_str(), 0755), 0) << path;
}

// A name of n digits, with leading zeros, so that byte order is number order.
std::string numbered(const char* prefix, int i, const char* suffix = "") {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%06d%s", prefix, i, suffix);
    return buf;
}

class FileSystemFaultTest : public testsupport::ProcessHygieneTest {
  protected:
    void SetUp() override {
        ProcessHygieneTest::SetUp();
        std::setlocale(LC_ALL, "C.UTF-8");
        appDir.installFakePlayer(testsupport::AtEndOfInput::Exits);
    }
    void TearDown() override {
        app.reset();
        std::setlocale(LC_ALL, "C");
        ProcessHygieneTest::TearDown();
    }

    // The window, started in dir with the given filter.
    void start(const std::string& dir, const std::string& filter = "") {
        appDir.writeSettings("[FILESELECT]\nLASTDIR = " + dir + "\n" +
                             (filter.empty() ? "" : "FILTER = " + filter + "\n"));
        app = std::make_unique<HeadlessApp>(appDir.program());
        // The rows are read from the list itself; a recording of every insert would only
        // take time and memory.
        app->backend().setRecording(false);
    }
    ZFileSelectDialog& window() { return app->window(); }
    void choose(const std::string& row) {
        int index = rowIndex(rowsOf(window()), row);
        ASSERT_GE(index, 0) << row;
        testsupport::listOf(window()).chooseRow(index);
    }
    // The directory on show, as quitting stores it.
    std::string currentDir() {
        QEvent close(QEvent::Close);
        QApplication::sendEvent(&window(), &close);
        ZConfig config(QString::fromLocal8Bit(appDir.settingsFile().c_str()), false);
        return config.readEntry("FILESELECT", "LASTDIR", "<absent>").local8Bit();
    }
    // Plays what the row names, stops, and returns the path that reached the player.
    std::string playedPath(const std::string& row) {
        std::remove((log.path() + "/played").c_str());
        choose(row);
        EXPECT_TRUE(app->serveUntil(
            [&] { return !testsupport::readFile(log.path() + "/played").empty(); }, 10000));
        testsupport::pressKey(window(), Qt::Key_F2);
        EXPECT_TRUE(window().contentWidget()->isVisible());
        return testsupport::readFile(log.path() + "/played");
    }

    testsupport::FakePlayerLog log;
    AppDir appDir;
    TempDir tree;
    std::unique_ptr<HeadlessApp> app;
};

TEST_F(FileSystemFaultTest, HostileNamesAreListedEnteredAndPlayedWithTheirOwnBytes) {
    Tally tally("file-system-faults");
    const std::string longest(254, 'n');  // 255 bytes with the leading "d" or "f"
    const std::string names[] = {
        longest,
        "line\nfeed",
        "\n",
        "bad \xff\xfe bytes",
        "lone lead \xc3 byte",
        "latin-1 \xe9t\xe9",
        "overlong \xc0\xaf slash",
        "surrogate \xed\xa0\x80 half",
        " leading blank",
        "-dash",
    };
    std::string dir = tree.path() + "/Music";
    makeFolder(dir);
    for (const std::string& name : names) {
        makeFolder(dir + "/d" + name);
        makeFile(dir + "/d" + name + "/inside.mp3");
        makeFile(dir + "/f" + name);
    }
    start(dir);
    const Rows top = rowsOf(window());
    const std::string canon = testsupport::realPath(dir);
    for (const std::string& name : names) {
        SCOPED_TRACE("name: " + name);
        int failedBefore = reliability::failedParts();
        // As a folder: listed, entered, and its file played.
        ASSERT_GE(rowIndex(top, "folder d" + name), 0);
        choose("folder d" + name);
        EXPECT_EQ(rowsOf(window()), (Rows{"back ..", "file inside.mp3"}));
        EXPECT_EQ(playedPath("file inside.mp3"), canon + "/d" + name + "/inside.mp3");
        choose("back ..");
        EXPECT_EQ(rowsOf(window()), top);
        // As a file: listed and played.
        ASSERT_GE(rowIndex(top, "file f" + name), 0);
        EXPECT_EQ(playedPath("file f" + name), canon + "/f" + name);
        tally.inputs += 2;
        tally.faults += reliability::failedParts() == failedBefore ? 1 : 0;
        tally.endCase(failedBefore);
    }
    EXPECT_EQ(top.size(), 1 + 2 * std::size(names));
    EXPECT_EQ(currentDir(), canon);
    tally.print();
}

TEST_F(FileSystemFaultTest, SymbolicLinkLoopsAreNeitherListedNorFollowedForever) {
    Tally tally("file-system-faults");
    std::string dir = tree.path() + "/loops";
    makeFolder(dir);
    makeFile(dir + "/x.mp3");
    struct Link {
        const char* name;
        const char* target;
    };
    const Link links[] = {
        {"a", "b"}, {"b", "a"}, {"me.mp3", "me.mp3"}, {"self", "."}, {"up", ".."}};
    for (const Link& l : links)
        ASSERT_EQ(::symlink(l.target, (dir + "/" + l.name).c_str()), 0) << l.name;
    tally.inputs += std::size(links);
    start(dir);
    const Rows rows = {"back ..", "folder self", "folder up", "file x.mp3"};
    int failedBefore = reliability::failedParts();
    EXPECT_EQ(rowsOf(window()), rows);
    // A link to its own folder, entered again and again, lists the same folder by its
    // canonical path: the path does not grow.
    for (int i = 0; i < 100; ++i) choose("folder self");
    EXPECT_EQ(rowsOf(window()), rows);
    EXPECT_EQ(currentDir(), testsupport::realPath(dir));
    tally.endCase(failedBefore);

    // A looping link given as the directory to list: unreadable, so the rows stay.
    failedBefore = reliability::failedParts();
    window().listDirectory(QString::fromLocal8Bit((dir + "/a").c_str()));
    EXPECT_EQ(rowsOf(window()), rows);
    EXPECT_EQ(currentDir(), testsupport::realPath(dir));
    tally.endCase(failedBefore);

    // The link to the parent leads out of the loop.
    failedBefore = reliability::failedParts();
    window().listDirectory(QString::fromLocal8Bit(dir.c_str()));
    choose("folder up");
    EXPECT_GE(rowIndex(rowsOf(window()), "folder loops"), 0);
    EXPECT_EQ(currentDir(), testsupport::realPath(tree.path()));
    tally.endCase(failedBefore);
    tally.faults = tally.cases - tally.lost;
    tally.print();
}

// A directory of folders and files, half of the files passing the filter "*.mp3".
struct Huge {
    int folders;
    int filesEach;  // of each kind, .mp3 and .txt

    void make(const std::string& dir) const {
        makeFolder(dir);
        for (int i = 0; i < folders; ++i) makeFolder(dir + "/" + numbered("d", i));
        for (int i = 0; i < filesEach; ++i) {
            makeFile(dir + "/" + numbered("f", i, ".mp3"));
            makeFile(dir + "/" + numbered("f", i, ".txt"));
        }
    }
    Rows rows() const {
        Rows out = {"back .."};
        for (int i = 0; i < folders; ++i) out.push_back("folder " + numbered("d", i));
        for (int i = 0; i < filesEach; ++i) out.push_back("file " + numbered("f", i, ".mp3"));
        return out;
    }
};

TEST_F(FileSystemFaultTest, DirectoryOf100000EntriesIsListedWhole) {
    Tally tally("file-system-faults");
    std::string dir = tree.path() + "/huge";
    const Huge huge{1000, 49500};
    huge.make(dir);
    start(dir, "*.mp3");
    int failedBefore = reliability::failedParts();
    const Rows rows = rowsOf(window());
    EXPECT_EQ(rows.size(), 1u + huge.folders + huge.filesEach);
    EXPECT_TRUE(rows == huge.rows()) << "rows missing, doubled or out of order";
    // The last row is as reachable as the first.
    EXPECT_EQ(playedPath(rows.back()), testsupport::realPath(dir) + "/" + rows.back().substr(5));
    tally.inputs = huge.folders + 2 * huge.filesEach;
    tally.endCase(failedBefore);
    tally.faults = tally.cases - tally.lost;
    tally.print();
}

// While the window lists a directory again and again, another thread takes it away and
// puts it back. Every listing must be one the window could make of one moment of the
// directory: whole, only a back row (it vanished between the readability check and the one
// reading that serves both passes), or the rows of the listing before with the directory on
// show unchanged (it was gone at the readability check). Folders without their files, or
// files without their folders, would mean the two passes saw two different moments. It must
// never crash or show part of a pass.
TEST_F(FileSystemFaultTest, DirectoryThatVanishesWhileListedLeavesAConsistentList) {
    Tally tally("file-system-faults");
    std::string dir = tree.path() + "/huge";
    std::string away = tree.path() + "/away";
    // Many folders make the time between the two passes (sorting them, adding their rows)
    // long enough to be hit now and then.
    const Huge huge{10000, 10000};
    huge.make(dir);
    const std::string canon = testsupport::realPath(dir);
    start(dir, "*.mp3");
    const Rows whole = rowsOf(window());
    ASSERT_EQ(whole, huge.rows());

    std::atomic<bool> stop{false};
    std::atomic<int> toggles{0};
    std::thread mover([&] {
        // Irregular times, so that the moves do not fall into step with the listings.
        unsigned seed = 12345;
        auto pause = [&seed](unsigned mask) {
            seed = seed * 1103515245u + 12345u;
            std::this_thread::sleep_for(std::chrono::microseconds(seed >> 16 & mask));
        };
        while (!stop) {
            if (::rename(dir.c_str(), away.c_str()) == 0) {
                pause(0x7ff);
                ::rename(away.c_str(), dir.c_str());
                ++toggles;
            }
            pause(0x3fff);
        }
    });
    std::map<std::string, int> outcomes;
    // A failed listing shows up in the recording as its message.
    app->backend().setRecording(true);
    auto toldOfFailure = [this] {
        for (const std::string& line : app->backend().effects())
            if (line.rfind("dialog ZMessageDlg", 0) == 0) return true;
        return false;
    };
    Rows shownRows = whole;
    for (int i = 0; i < 100; ++i) {
        int failedBefore = reliability::failedParts();
        app->backend().clearTranscript();
        window().listDirectory(QString::fromLocal8Bit(dir.c_str()));
        bool failed = toldOfFailure();
        Rows rows = rowsOf(window());
        std::string now = currentDir();
        std::string outcome = failed                    ? "kept"
                              : rows == whole           ? "whole"
                              : rows == Rows{"back .."} ? "back row only"
                                                        : "inconsistent";
        ++outcomes[outcome];
        EXPECT_NE(outcome, "inconsistent") << rows.size() << " rows";
        if (failed) {
            EXPECT_EQ(rows, shownRows) << "a failed listing changed the rows";
        }
        // Even a listing the directory vanished from knows the directory's path.
        EXPECT_EQ(now, canon);
        shownRows = rows;
        tally.endCase(failedBefore);
    }
    stop = true;
    mover.join();
    window().listDirectory(QString::fromLocal8Bit(dir.c_str()));
    EXPECT_EQ(rowsOf(window()), whole);
    EXPECT_EQ(currentDir(), canon);
    std::printf("vanishing directory: %d renames;", toggles.load());
    for (const auto& o : outcomes) std::printf(" %s %d,", o.first.c_str(), o.second);
    std::printf("\n");
    tally.inputs = toggles;
    tally.faults = tally.cases - tally.lost;
    tally.print();
}

}  // namespace
