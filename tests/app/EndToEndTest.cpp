// The real program, run twice from a copy of its application directory with a fake player:
// browse, play and control a file, change the speed mode and quit; then start again in the
// remembered folder. What it records, prints and makes the player do is compared with a
// golden transcript.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "BrowserFixture.h"
#include "support/Emulator.h"
#include "support/Files.h"
#include "support/ProcessCheck.h"

namespace {

using browsertest::AppDir;
using browsertest::replaced;
using browsertest::Tree;
using testsupport::readFile;
using testsupport::realPath;

bool copyFile(const std::string& from, const std::string& to, mode_t mode) {
    std::string bytes = readFile(from);
    if (bytes.empty()) return false;
    FILE* f = std::fopen(to.c_str(), "wb");
    if (!f) return false;
    bool good = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    good = std::fclose(f) == 0 && good;
    return good && ::chmod(to.c_str(), mode) == 0;
}

// Runs program headless with the script, its recording going to record and its standard
// output to out; returns the exit status, or -1 when it had to be killed.
int runHeadless(const std::string& program, const std::string& script, const std::string& record,
                const std::string& out) {
    std::vector<std::string> args = testsupport::emulated({program});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::dup2(fd, 1) < 0) ::_exit(127);
        ::setenv("OMBRIVANE_BACKEND", "headless", 1);
        ::setenv("OMBRIVANE_SCRIPT", script.c_str(), 1);
        ::setenv("OMBRIVANE_RECORD", record.c_str(), 1);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = testsupport::waitWithin(pid, 60);
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const char kFirstScript[] =
    "# enter Rock, come back, play Live.mp3\n"
    "choose 2\n"
    "choose 0\n"
    "choose 3\n"
    "key Right\n"
    "key Left\n"
    "key F29\n"
    "key F26\n"
    "key F26\n"
    "deactivate\n"
    "activate\n"
    "key F2\n"
    "# the speed dialog: enable\n"
    "key F9\n"
    "answer 0\n"
    "answer 0\n"
    "# into Rock, then quit with the right soft key\n"
    "choose 2\n"
    "key F10\n";

TEST(EndToEndTest, BrowsePlayQuitAndStartAgainInTheRememberedFolder) {
    const std::string built = OMBRIVANE_APP_DIR "/ombrivane";
    ASSERT_EQ(::access(built.c_str(), X_OK), 0) << "build the program first: " << built;
    Tree tree;
    std::string music = tree.folder("Music");
    tree.folder("Music/Rock");
    tree.file("Music/Rock/song.mp3");
    tree.file("Music/Live.mp3", "a recording\n");
    tree.file("Music/cover.jpg");
    tree.folder("Music/.cache");
    // Coming back from Rock shows Music's rows as kept, as it would for any folder made
    // longer ago than the clock's tick.
    ASSERT_TRUE(testsupport::waitPastLastChange(music));
    AppDir app(readFile(OMBRIVANE_SOURCE_DIR "/data/ombrivane.ini") +
               "FILTER = *.mp3\nLASTDIR = " + music + "\n");
    ASSERT_TRUE(copyFile(built, app.path() + "ombrivane", 0755));
    std::string script1 = tree.file("first.script", kFirstScript);
    std::string script2 = tree.file("second.script", "");

    std::string record1 = tree.path("first.record"), out1 = tree.path("first.out");
    std::string record2 = tree.path("second.record"), out2 = tree.path("second.out");
    EXPECT_EQ(runHeadless(app.program(), script1, record1, out1), 0);
    EXPECT_EQ(runHeadless(app.program(), script2, record2, out2), 0);

    std::string all =
        "== first run: recording\n" + readFile(record1) + "== first run: standard output\n" +
        readFile(out1) + "\n== second run: recording\n" + readFile(record2) +
        "== second run: standard output\n" + readFile(out2) + "== player\n" + app.playerLog() +
        "== settings\nHiSpeedMode/Enabled " + app.stored("HiSpeedMode", "Enabled") +
        "\nFILESELECT/LASTDIR " + app.stored("FILESELECT", "LASTDIR") + "\n";
    all = replaced(all, realPath(tree.root()), "<TREE>");
    all = replaced(all, app.path(), "<APP>/");

    browsertest::expectGolden(all, "end_to_end.txt");
}

}  // namespace
