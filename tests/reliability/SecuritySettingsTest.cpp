// The user's settings folder turned hostile, against the built program: a configuration home
// in a shared sticky folder where another user planted the program's folder or a link in its
// place, a folder others may write, and a folder name that would drive the terminal. Each case
// checks that nothing is read from or written into the hostile folder or where its link leads,
// what standard error says, and that the program ends with no process left.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AtomicFile.h"
#include "RealProgram.h"
#include "support/ProcessCheck.h"
#include "support/Scoped.h"

namespace {

using reliability::RealProgramDir;
using reliability::Tally;
using testsupport::readFile;

// What a case makes: the configuration home to start with, and a folder whose contents must
// stay as they were (empty: none, as the user's own folder may take the lock).
struct Made {
    std::string configHome;
    std::string untouched;
};

struct FolderCase {
    const char* name;
    // Makes the case's folders under root (0755, a sticky shared folder "shared" in it).
    Made (*make)(const std::string& root);
    const char* said;  // what standard error says, escaped
};

std::string writeAs(const std::string& path, const std::string& text, mode_t mode) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    if (fd < 0) return "cannot write " + path;
    bool good = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return ::close(fd) == 0 && good ? "" : "cannot write " + path;
}

const char kPlanted[] = "[LANGUAGE]\nEXIT = planted\n[FILESELECT]\nLASTDIR = /\n";

const FolderCase kFolderCases[] = {
    {"ALinkPlantedInTheFoldersPlaceToAFolderOfTheUsers",
     [](const std::string& root) {
         const std::string victim = root + "/victim";
         EXPECT_EQ(::mkdir(victim.c_str(), 0700), 0);
         EXPECT_EQ(testsupport::asOtherUser([&] {
                       return ::symlink(victim.c_str(), (root + "/shared/ombrivane").c_str()) == 0
                                  ? ""
                                  : "cannot plant the link";
                   }),
                   "");
         return Made{root + "/shared", victim};
     },
     "/shared/ombrivane is a link"},
    {"AFolderAnotherUserPlantedWithSettingsInIt",
     [](const std::string& root) {
         const std::string planted = root + "/shared/ombrivane";
         EXPECT_EQ(testsupport::asOtherUser([&] {
                       if (::mkdir(planted.c_str(), 0755) != 0) return std::string("no folder");
                       return writeAs(planted + "/ombrivane.ini", kPlanted, 0644);
                   }),
                   "");
         return Made{root + "/shared", planted};
     },
     "/shared/ombrivane belongs to another user"},
    {"AFolderOfTheUsersThatOthersMayWrite",
     [](const std::string& root) {
         const std::string folder = root + "/config/ombrivane";
         EXPECT_EQ(::mkdir((root + "/config").c_str(), 0700), 0);
         EXPECT_EQ(::mkdir(folder.c_str(), 0700), 0);
         EXPECT_EQ(writeAs(folder + "/ombrivane.ini", kPlanted, 0600), "");
         EXPECT_EQ(::chmod(folder.c_str(), 0777), 0);
         return Made{root + "/config", folder};
     },
     "/config/ombrivane can be written by other users"},
    // The folder is the user's own, but its name sets the terminal's title and its file is too
    // large to be settings: the message names it escaped.
    {"AFolderNameThatDrivesTheTerminal",
     [](const std::string& root) {
         const std::string home = root + "/conf\x1b]0;owned\x07\x9b";
         const std::string folder = home + "/ombrivane";
         EXPECT_EQ(::mkdir(home.c_str(), 0700), 0);
         EXPECT_EQ(::mkdir(folder.c_str(), 0700), 0);
         EXPECT_EQ(writeAs(folder + "/ombrivane.ini",
                           std::string(kPlanted) + std::string(kAtomicFileMaxBytes, '#'), 0600),
                   "");
         return Made{home, ""};
     },
     "/conf\\x1b]0;owned\\x07\\x9b/ombrivane/ombrivane.ini is larger than 1024 KiB"},
};

// Every name and byte under folder, to compare before and after.
std::string contents(const std::string& folder) {
    std::string all;
    for (const std::string& name : testsupport::TempDir::namesIn(folder))
        all += name + "=" + readFile(folder + "/" + name) + "\n";
    return all;
}

class SettingsFolderSecurity : public ::testing::TestWithParam<FolderCase> {};

TEST_P(SettingsFolderSecurity, NothingIsReadFromOrWrittenThroughAHostileFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "another user is played by root dropping privileges";
    const FolderCase& c = GetParam();
    Tally tally("security");
    RealProgramDir dir;
    const std::string root = dir.log + "/..";
    ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((root + "/shared").c_str(), 0777), 0);
    ASSERT_EQ(::chmod((root + "/shared").c_str(), 01777), 0);
    // A program folder that others may write is not the user's to replace: every change goes
    // to the user's own file.
    ASSERT_EQ(::chmod(dir.app.c_str(), 0775), 0);
    const Made made = c.make(root);
    const std::string before = made.untouched.empty() ? "" : contents(made.untouched);
    const std::string shippedBefore = readFile(dir.settings());

    testsupport::ScopedEnv configHome("XDG_CONFIG_HOME", made.configHome);
    std::string out = root + "/out";
    // Into Rock, then quit: the quit stores Rock, which cannot be saved; the message goes.
    pid_t pid =
        reliability::startHeadless(dir, dir.writeScript("choose 1\nkey F10\nanswer 0\n"), out);
    ASSERT_GT(pid, 0);
    int status = testsupport::waitWithin(pid, 30);
    ++tally.inputs;

    const std::string said = readFile(out);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << said;
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    EXPECT_EQ(said.find('\x1b'), std::string::npos) << "a raw escape reached standard error";
    const std::string record = readFile(dir.record());
    EXPECT_EQ(record.find("planted"), std::string::npos) << "the planted settings were read";
    EXPECT_NE(record.find("soft-key 1 text \"Exit\""), std::string::npos) << record;
    EXPECT_TRUE(made.untouched.empty() || contents(made.untouched) == before)
        << "the hostile folder was written";
    EXPECT_EQ(readFile(dir.settings()), shippedBefore);
    EXPECT_EQ(reliability::taggedProcesses(dir.log), std::vector<pid_t>{});
    tally.endOnlyCase();
}

INSTANTIATE_TEST_SUITE_P(Folders, SettingsFolderSecurity, ::testing::ValuesIn(kFolderCases),
                         reliability::CaseName());

}  // namespace
