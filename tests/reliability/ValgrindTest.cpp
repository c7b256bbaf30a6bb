// The built program under valgrind's memcheck, headless with a fake player: browse, play and
// control a file, the speed dialog, quit. No invalid access and no definite leak; and what
// is still allocated at the end does not grow with the number of files played.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "RealProgram.h"

namespace {

using reliability::RealProgramDir;
using reliability::Tally;

// One playback of Rock/inside.mp3 with every kind of key, and back to Music.
const char kOnePlay[] =
    "choose 1\n"
    "key Right\nkey Left\nkey F29\nkey F28\nkey Prior\nkey Next\nkey F1\n"
    "key F26\ndeactivate\nactivate\nkey F26\n"
    "key F2\n";

std::string script(int plays) {
    std::string text = "choose 1\n";  // into Rock
    for (int i = 0; i < plays; ++i) text += kOnePlay;
    return text + "choose 0\nkey F9\nanswer 0\nanswer 0\nchoose 1\nkey F10\n";
}

// The number after "label" in valgrind's report (commas dropped), or -1.
long figure(const std::string& report, const std::string& label) {
    size_t at = report.find(label);
    if (at == std::string::npos) return -1;
    std::string digits;
    for (size_t i = at + label.size(); i < report.size(); ++i) {
        char c = report[i];
        if (c >= '0' && c <= '9')
            digits += c;
        else if (c != ',' && c != ' ')
            break;
    }
    return digits.empty() ? -1 : std::atol(digits.c_str());
}

struct Outcome {
    int status;
    std::string report;
};

Outcome underValgrind(int plays) {
    RealProgramDir dir;
    std::string report = dir.log + "/../valgrind.log";
    pid_t pid = reliability::startHeadless(
        dir, dir.writeScript(script(plays)), dir.log + "/../out",
        {"valgrind", "--error-exitcode=3", "--leak-check=full", "--errors-for-leak-kinds=definite",
         "--trace-children=no", "--child-silent-after-fork=yes", "--log-file=" + report});
    int status = testsupport::waitWithin(pid, 100);
    EXPECT_EQ(dir.playerLog("runs").size(), plays * std::string("probe\nplay\nquit\n").size())
        << dir.playerLog("runs");
    EXPECT_EQ(dir.stored("HiSpeedMode", "Enabled"), "true");
    EXPECT_EQ(reliability::taggedProcesses(dir.log), std::vector<pid_t>{});
    return {status, testsupport::readFile(report)};
}

TEST(ValgrindTest, EndToEndRunHasNoInvalidAccessNoDefiniteLeakAndNoGrowth) {
    ASSERT_EQ(::system("valgrind --version >/dev/null 2>&1"), 0) << "valgrind is not installed";
    Tally tally("sanitizers");
    const int runs[] = {1, 10};
    long inUse[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(std::to_string(runs[i]) + " plays");
        int failedBefore = reliability::failedParts();
        Outcome run = underValgrind(runs[i]);
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0)
            << "wait status " << run.status << "\n"
            << run.report;
        EXPECT_EQ(figure(run.report, "ERROR SUMMARY:"), 0) << run.report;
        long definite = figure(run.report, "definitely lost:");
        // Without any block left, valgrind prints "All heap blocks were freed".
        EXPECT_TRUE(definite == 0 ||
                    (definite == -1 && run.report.find("All heap blocks were "
                                                       "freed") != std::string::npos))
            << run.report;
        inUse[i] = std::max(figure(run.report, "in use at exit:"), 0L);
        std::printf("valgrind, %d plays: %ld bytes in use at exit, %ld errors\n", runs[i], inUse[i],
                    figure(run.report, "ERROR SUMMARY:"));
        tally.endCase(failedBefore);
    }
    EXPECT_EQ(inUse[1], inUse[0]) << "memory still held at the end grows with use";
    tally.faults = 0;
    tally.print();
}

}  // namespace
