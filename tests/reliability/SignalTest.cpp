// The built program ended by SIGHUP, SIGTERM or SIGINT while browsing, while a dialog is
// open and while playing: it quits in order (exit status 0), stores the directory on
// show, writes no answer the dialog never got, and leaves no player running.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <tuple>

#include "RealProgram.h"

namespace {

using reliability::RealProgramDir;
using reliability::Tally;

struct State {
    const char* name;
    // Each ends in a wait far longer than the test allows, so only the signal ends it.
    const char* script;
};

// Music shows "..", "Rock", "song.mp3": row 1 enters Rock, where row 1 is its file.
const State kStates[] = {
    {"Browsing", "choose 1\nwait 60000\n"},
    {"DialogOpen", "choose 1\nkey F9\nanswer 0\nwait 60000\n"},
    {"Playing", "choose 1\nchoose 1\nwait 60000\n"},
};
const int kSignals[] = {SIGHUP, SIGTERM, SIGINT};

class SignalTest : public ::testing::TestWithParam<std::tuple<State, int>> {};

TEST_P(SignalTest, QuitsInOrderStoresTheDirectoryAndLeavesNoPlayer) {
    const State& state = std::get<0>(GetParam());
    const int signo = std::get<1>(GetParam());
    Tally tally("signals");
    RealProgramDir dir;
    std::string out = dir.log + "/../out";
    pid_t pid = reliability::startHeadless(dir, dir.writeScript(state.script), out);
    ASSERT_GT(pid, 0);
    bool ready = testsupport::waitFor(
        [&] {
            return testsupport::readFile(dir.record()).find("> wait 60000") != std::string::npos;
        },
        20);
    if (ready && std::string(state.name) == "Playing")
        ready = testsupport::waitFor([&] { return !dir.playerLog("played").empty(); }, 20);
    if (ready && std::string(state.name) == "DialogOpen")
        ready = testsupport::readFile(dir.record()).find("dialog ZSingleSelectDlg") !=
                std::string::npos;
    if (!ready) ::kill(pid, SIGKILL);
    ASSERT_TRUE(ready) << testsupport::readFile(dir.record()) << testsupport::readFile(out);

    auto sent = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(pid, signo), 0);
    int status = testsupport::waitWithin(pid, 20);
    auto took = std::chrono::steady_clock::now() - sent;
    ++tally.inputs;

    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status << "\n"
                                                               << testsupport::readFile(out);
    EXPECT_LT(took, std::chrono::seconds(10)) << "the wait ended it, not the signal";
    EXPECT_EQ(dir.stored("FILESELECT", "LASTDIR"), testsupport::realPath(dir.music + "/Rock"));
    // A dialog closed by the signal was never answered.
    EXPECT_EQ(dir.stored("HiSpeedMode", "Enabled"), "<absent>");
    if (std::string(state.name) == "Playing") {
        EXPECT_EQ(dir.playerLog("played"), dir.music + "/Rock/inside.mp3");
        EXPECT_EQ(dir.playerLog("runs"), "probe\nplay\nquit\n") << "the player was not stopped";
    }
    EXPECT_EQ(reliability::taggedProcesses(dir.log), std::vector<pid_t>{})
        << "a process of the program is still running";
    EXPECT_TRUE(testsupport::noChildLeft());
    if (!HasFailure()) tally.faults = 1;
    tally.endCase(0);
    tally.print();
}

INSTANTIATE_TEST_SUITE_P(States, SignalTest,
                         ::testing::Combine(::testing::ValuesIn(kStates),
                                            ::testing::ValuesIn(kSignals)),
                         [](const ::testing::TestParamInfo<std::tuple<State, int>>& info) {
                             const int signo = std::get<1>(info.param);
                             return std::string(std::get<0>(info.param).name) +
                                    (signo == SIGHUP    ? "SIGHUP"
                                     : signo == SIGTERM ? "SIGTERM"
                                                        : "SIGINT");
                         });

}  // namespace
