// Long use in one process: 1,000 plays and stops with a fake player, then 1,000 listings
// of a directory of 10,000 entries. Descriptors and child processes must come back to
// what they were, and resident memory must not grow beyond a small bound.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "ReliabilitySupport.h"
#include "support/Emulator.h"

namespace {

using reliability::Holdings;
using reliability::Tally;
using testsupport::AppDir;
using testsupport::HeadlessApp;
using testsupport::ScopedEnv;
using testsupport::TempDir;

constexpr int kPlays = 1000;
constexpr int kListings = 1000;
constexpr int kFolders = 1000;
constexpr int kFiles = 9000;
// Growth of resident memory allowed over the whole run: the allocator may keep a few
// pages it has handed out, but a leak of a row or a stream per cycle would pass it soon.
constexpr long kRssSlackKb = 1024;

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer keeps freed memory in quarantine and has an allocator of its own, so
// neither resident memory nor the allocator's figures say anything here.
constexpr bool kMemoryMeaningful = false;
#else
constexpr bool kMemoryMeaningful = true;
#endif

void printFigures(const char* when, const Holdings& h) {
    std::printf("\nsoak %-16s descriptors %zu, child processes %zu, VmRSS %ld kB, heap %ld kB\n",
                when, h.fds.size(), h.children, h.rssKb, h.heapKb);
    std::fflush(stdout);
}

TEST(SoakTest, ThousandPlaysAndThousandListingsHoldNothingMore) {
    Tally tally("soak");
    testsupport::FakePlayerLog log;
    ScopedEnv tagEnv("RELIABILITY_TAG", log.path());
    AppDir appDir;
    appDir.installFakePlayer(testsupport::AtEndOfInput::Exits);

    TempDir tree;
    std::string media = tree.path() + "/media";
    ASSERT_EQ(mkdir(media.c_str(), 0755), 0);
    ::close(::open((media + "/clip.avi").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    std::string big = tree.path() + "/big";
    ASSERT_EQ(mkdir(big.c_str(), 0755), 0);
    for (int i = 0; i < kFolders; ++i)
        ASSERT_EQ(mkdir((big + "/d" + std::to_string(i)).c_str(), 0755), 0);
    for (int i = 0; i < kFiles; ++i)
        ::close(
            ::open((big + "/f" + std::to_string(i)).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    appDir.writeSettings("[FILESELECT]\nLASTDIR = " + media + "\n");

    auto app = std::make_unique<HeadlessApp>(appDir.program());
    app->backend().setRecording(false);
    ZFileSelectDialog& window = app->window();
    ZListBox& list = testsupport::listOf(window);
    const QString bigPath = QString::fromLocal8Bit(big.c_str());
    const QString mediaPath = QString::fromLocal8Bit(media.c_str());

    // One play: choose the file, stop at once (the stop waits for the player to end).
    int stopsWithoutList = 0;
    auto playOnce = [&] {
        list.chooseRow(1);
        testsupport::pressKey(window, Qt::Key_F2);
        stopsWithoutList += !window.contentWidget()->isVisible();
    };
    int wrongCounts = 0;
    auto listOnce = [&] {
        window.listDirectory(bigPath);
        wrongCounts += list.count() != 1 + kFolders + kFiles;
    };

    // A few rounds first, so that the allocator and the loop reach their working size.
    ASSERT_EQ(testsupport::rowsOf(window), (std::vector<std::string>{"back ..", "file clip.avi"}));
    for (int i = 0; i < 10; ++i) playOnce();
    for (int i = 0; i < 10; ++i) listOnce();
    window.listDirectory(mediaPath);
    const Holdings start = reliability::holdings();
    printFigures("at the start:", start);

    auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < kPlays; ++i) playOnce();
    const Holdings afterPlays = reliability::holdings();
    printFigures("after the plays:", afterPlays);
    for (int i = 0; i < kListings; ++i) listOnce();
    window.listDirectory(mediaPath);
    const Holdings end = reliability::holdings();
    printFigures("at the end:", end);
    std::printf("soak took %lld s\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(
                                           std::chrono::steady_clock::now() - begin)
                                           .count()));

    const int failedBefore = reliability::failedParts();
    EXPECT_EQ(stopsWithoutList, 0);
    EXPECT_EQ(wrongCounts, 0);
    std::string runs = testsupport::readFile(log.path() + "/runs");
    size_t quits = 0;
    for (size_t at = 0; (at = runs.find("quit\n", at)) != std::string::npos; ++at) ++quits;
    EXPECT_EQ(quits, 10u + kPlays) << "a player did not get its quit";
    EXPECT_EQ(afterPlays.fds, start.fds);
    EXPECT_EQ(end.fds, start.fds);
    EXPECT_EQ(end.children, 0u);
    EXPECT_TRUE(testsupport::noChildLeft());
    EXPECT_EQ(reliability::taggedProcesses(log.path()), std::vector<pid_t>{});
    if (kMemoryMeaningful) {
        EXPECT_LE(afterPlays.heapKb - start.heapKb, kRssSlackKb);
        EXPECT_LE(end.heapKb - start.heapKb, kRssSlackKb);
        // Under the emulator the resident memory is the emulator's, its translated code and
        // its own bookkeeping of the program's mappings included: the heap tells there.
        if (testsupport::emulatorWords().empty()) {
            EXPECT_LE(afterPlays.rssKb - start.rssKb, kRssSlackKb);
            EXPECT_LE(end.rssKb - start.rssKb, kRssSlackKb);
        }
    }
    // Every cycle is a case; a growth or a leftover counts as one loss for the run.
    tally.cases = kPlays + kListings;
    tally.lost = reliability::failedParts() > failedBefore ? 1 : 0;
    tally.print();
    app.reset();
}

}  // namespace
