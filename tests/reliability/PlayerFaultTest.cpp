// Players that fail, through the real window on the headless backend: after each fault
// the window stops cleanly, shows its list again, plays the next file as usual, and leaves
// no child, no zombie, no stray process and no descriptor behind.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ReliabilitySupport.h"

namespace {

using reliability::Tally;
using testsupport::AppDir;
using testsupport::HeadlessApp;
using testsupport::ScopedEnv;
using testsupport::TempDir;
using Lines = std::vector<std::string>;

struct Fault {
    const char* name;
    const char* mode;     // FAKE_PLAYER_MODE of the faulty run
    bool missing;         // no player at all
    const char* reached;  // the word in "runs" that shows the fault has happened
};

const Fault kFaults[] = {
    {"Missing", "", true, nullptr},
    {"ExitsAtOnce", "exit-at-once", false, "exited"},
    {"CrashesWithSegv", "segv", false, "crashed"},
    {"IgnoresQuit", "ignore-quit", false, nullptr},
    {"Writes100MB", "chatty", false, "chatted"},
    {"ClosesItsInput", "close-input", false, "closed"},
};

// Keys sent into the faulty player: every command the window can send but the stop.
const int kKeysIntoTheFault[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Prior,
                                 Qt::Key_Next, Qt::Key_F1,    Qt::Key_F26,
                                 Qt::Key_F26,  Qt::Key_F28,   Qt::Key_F29};

int countOf(const Lines& lines, const std::string& word) {
    int n = 0;
    for (const std::string& line : lines) n += line == word;
    return n;
}

class PlayerFaultTest : public testsupport::ProcessHygieneTest,
                        public ::testing::WithParamInterface<Fault> {
  protected:
    void TearDown() override {
        app.reset();
        testsupport::ProcessHygieneTest::TearDown();
    }
    void installPlayer() const { appDir.installFakePlayer(testsupport::AtEndOfInput::Exits); }

    // What must hold whenever the window is idle again: the list as it was, the normal
    // layout, and nothing left of the player.
    void expectIdleAndClean(const Lines& rows, const reliability::Holdings& before,
                            const char* when) {
        SCOPED_TRACE(when);
        ZFileSelectDialog& window = app->window();
        EXPECT_TRUE(window.contentWidget()->isVisible());
        EXPECT_FALSE(window.isFullScreenMode());
        EXPECT_EQ(testsupport::rowsOf(window), rows);
        EXPECT_TRUE(testsupport::noChildLeft()) << "a child or a zombie is left";
        EXPECT_EQ(reliability::taggedProcesses(log.path()), std::vector<pid_t>{})
            << "a process of the player is still running";
        EXPECT_EQ(testsupport::openDescriptors(), before.fds) << "a descriptor was left open";
    }

    // Chooses the file's row as the user would.
    void chooseFile(const std::string& name) {
        int row = testsupport::rowIndex(testsupport::rowsOf(app->window()), "file " + name);
        ASSERT_GE(row, 0);
        testsupport::listOf(app->window()).chooseRow(row);
    }

    testsupport::FakePlayerLog log;
    ScopedEnv tagEnv{"RELIABILITY_TAG", log.path()};
    AppDir appDir;
    std::unique_ptr<HeadlessApp> app;
};

TEST_P(PlayerFaultTest, WindowRecoversAndNothingIsLeftBehind) {
    const Fault& fault = GetParam();
    Tally tally("player-faults");
    const int failedBefore = reliability::failedParts();

    std::string media = appDir.scratch() + "/media";
    ASSERT_EQ(mkdir(media.c_str(), 0755), 0);
    const std::string file = media + "/clip.avi";
    if (FILE* f = std::fopen(file.c_str(), "wb")) std::fclose(f);
    appDir.writeSettings("[FILESELECT]\nLASTDIR = " + media + "\n");
    if (!fault.missing) installPlayer();
    app = std::make_unique<HeadlessApp>(appDir.program());
    const Lines rows = testsupport::rowsOf(app->window());
    ASSERT_EQ(rows, (Lines{"back ..", "file clip.avi"}));
    const reliability::Holdings before = reliability::holdings();

    // The faulty run.
    {
        std::optional<ScopedEnv> mode;
        mode.emplace("FAKE_PLAYER_MODE", fault.mode);
        chooseFile("clip.avi");
        ASSERT_FALSE(app->window().contentWidget()->isVisible()) << "playback did not start";
        if (!fault.missing) {
            ASSERT_TRUE(app->serveUntil([&] { return countOf(log.runs(), "play") == 1; }, 10000));
        }
        // The crash comes with the first command; the others happen by themselves.
        if (std::string(fault.mode) == "segv") app->key(Qt::Key_Left);
        if (fault.reached) {
            ASSERT_TRUE(
                app->serveUntil([&] { return countOf(log.runs(), fault.reached) == 1; }, 120000))
                << log.read("runs");
        }
        app->serveFor(100);
        for (int code : kKeysIntoTheFault) {
            app->key(code);
            ++tally.inputs;
        }
        auto start = std::chrono::steady_clock::now();
        app->key(Qt::Key_F2);
        auto took = std::chrono::steady_clock::now() - start;
        // The bound of the stop key: 400 ms for the player, 150 ms after the close, as much
        // after SIGTERM, then the kill.
        EXPECT_LT(took,
                  std::chrono::milliseconds(std::getenv("OMBRIVANE_TEST_EMULATOR") ? 3000 : 1000));
        std::printf("%s: the stop key took %lld ms\n", fault.name,
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    }
    expectIdleAndClean(rows, before, "after the fault");

    // The next file plays as usual with a sound player.
    if (fault.missing) installPlayer();
    std::remove((log.path() + "/stdin").c_str());
    int plays = countOf(log.runs(), "play");
    chooseFile("clip.avi");
    ASSERT_TRUE(app->serveUntil([&] { return countOf(log.runs(), "play") == plays + 1; }, 10000));
    app->key(Qt::Key_Right);
    app->key(Qt::Key_F2);
    EXPECT_EQ(log.stdinLines(), (Lines{"seek +30", "quit"}));
    EXPECT_EQ(log.runs().back(), "quit");
    EXPECT_EQ(log.read("played"), file);
    expectIdleAndClean(rows, before, "after the next file");

    if (!HasFailure()) tally.faults = 1;
    tally.endCase(failedBefore);
    tally.print();
}

INSTANTIATE_TEST_SUITE_P(Faults, PlayerFaultTest, ::testing::ValuesIn(kFaults),
                         reliability::CaseName());

}  // namespace
