// Hostile folders, other users and a killed program, against the built program: one table
// of hostile cases per surface. Another user is played by the unprivileged uid. Each case
// checks the sound behaviour and that nothing of the user's was lost or changed.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "RealProgram.h"
#include "support/Emulator.h"
#include "support/HeadlessApp.h"
#include "support/ProcessCheck.h"
#include "support/Scoped.h"

namespace {

using reliability::RealProgramDir;
using reliability::Tally;
using testsupport::asOtherUser;
using testsupport::readFile;
using testsupport::realPath;

// How the program is started: the file to run (a bare name goes through PATH), the
// argv[0] it is given, the working directory and PATH (empty: as the test has them).
struct Launch {
    std::string file;
    std::string argv0;
    std::string cwd;
    std::string path;
    std::string record = "";  // the recording file, empty: the directory's
};

pid_t startAs(const RealProgramDir& dir, const std::string& script, const std::string& out,
              const Launch& how) {
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid != 0) return pid;
    int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::dup2(fd, 1) < 0 || ::dup2(fd, 2) < 0) ::_exit(127);
    for (int other = 3; other < 1024; ++other) ::close(other);
    if (!how.cwd.empty() && ::chdir(how.cwd.c_str()) != 0) ::_exit(127);
    if (!how.path.empty()) ::setenv("PATH", how.path.c_str(), 1);
    ::setenv("OMBRIVANE_BACKEND", "headless", 1);
    ::setenv("OMBRIVANE_SCRIPT", script.c_str(), 1);
    ::setenv("OMBRIVANE_RECORD", how.record.empty() ? dir.record().c_str() : how.record.c_str(), 1);
    ::setenv("OMBRIVANE_FAKE_PLAYER_LOG", dir.log.c_str(), 1);
    ::setenv("RELIABILITY_TAG", dir.log.c_str(), 1);
    ::unsetenv("FAKE_PLAYER_MODE");
    testsupport::Exec exec = testsupport::emulatedAs(how.file, how.argv0);
    std::vector<char*> argv;
    for (std::string& a : exec.argv) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execvp(exec.file.c_str(), argv.data());
    ::_exit(127);
}

std::string plant(const std::string& path, const std::string& bytes, mode_t mode) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode);
    if (fd < 0) return "cannot plant " + path;
    bool good = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    return ::close(fd) == 0 && good ? "" : "cannot write " + path;
}

// A folder that another user has filled: a settings file that is a link to a file of the
// user's (which a program that took it for its own would rewrite), and a player that
// leaves a mark when it is run.
struct PlantedFolder {
    explicit PlantedFolder(const std::string& root) : folder(root + "/unpacked") {
        victim = root + "/victim.txt";
        mark = folder + "/planted-player-ran";
        EXPECT_EQ(::chmod(root.c_str(), 0755), 0);  // the other user must reach the folder
        EXPECT_EQ(::mkdir(folder.c_str(), 0777), 0);
        EXPECT_EQ(::chmod(folder.c_str(), 0777), 0);
        testsupport::writeFile(victim, "the user's own words\n");
        EXPECT_EQ(asOtherUser([&] {
                      if (::symlink(victim.c_str(), (folder + "/ombrivane.ini").c_str()) != 0)
                          return std::string("cannot link the settings");
                      return plant(folder + "/mplayer", "#!/bin/sh\ntouch '" + mark + "'\n", 0755);
                  }),
                  "");
    }
    std::string folder, victim, mark;
};

// The program as a user starts it; every way of starting it must find its own settings and
// its own player, and leave the planted ones alone.
struct StartCase {
    const char* name;
    // Builds the launch from the program's folder, a folder on PATH and the planted one.
    Launch (*launch)(const RealProgramDir& dir, const std::string& bin, const std::string& planted);
};

const StartCase kStartCases[] = {
    {"BareNameOnThePathInAPlantedFolder",
     [](const RealProgramDir& dir, const std::string&, const std::string& planted) {
         return Launch{"ombrivane", "ombrivane", planted, dir.app.substr(0, dir.app.size() - 1)};
     }},
    {"LinkOnThePath",
     [](const RealProgramDir& dir, const std::string& bin, const std::string& planted) {
         EXPECT_EQ(::symlink(dir.program().c_str(), (bin + "/ombrivane").c_str()), 0);
         return Launch{"ombrivane", "ombrivane", planted, bin};
     }},
    {"LinkByItsPath",
     [](const RealProgramDir& dir, const std::string& bin, const std::string& planted) {
         EXPECT_EQ(::symlink(dir.program().c_str(), (bin + "/ombrivane").c_str()), 0);
         return Launch{bin + "/ombrivane", bin + "/ombrivane", planted, ""};
     }},
    {"ArgvZeroNamingThePlantedFolder",
     [](const RealProgramDir& dir, const std::string&, const std::string& planted) {
         return Launch{dir.program(), planted + "/ombrivane", planted, ""};
     }},
};

class ApplicationDirectorySecurity : public ::testing::TestWithParam<StartCase> {};

TEST_P(ApplicationDirectorySecurity, FindsItsOwnSettingsAndPlayerAndTouchesNoPlantedFile) {
    Tally tally("security");
    RealProgramDir dir;
    PlantedFolder planted(dir.log + "/..");
    std::string bin = dir.log + "/../bin";
    ASSERT_EQ(::mkdir(bin.c_str(), 0755), 0);
    Launch how = GetParam().launch(dir, bin, planted.folder);
    std::string out = dir.log + "/../out";
    // Music shows "..", "Rock", "song.mp3": play the song, stop, quit.
    pid_t pid = startAs(dir, dir.writeScript("choose 2\nkey F2\nkey F10\n"), out, how);
    ASSERT_GT(pid, 0);
    int status = testsupport::waitWithin(pid, 30);
    ++tally.inputs;

    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << readFile(out);
    std::string record = readFile(dir.record());
    EXPECT_NE(record.find("soft-key 0 text \"Options\""), std::string::npos) << record;
    EXPECT_EQ(dir.playerLog("runs"), "probe\nplay\nquit\n") << "its own player did not play";
    EXPECT_EQ(dir.stored("FILESELECT", "LASTDIR"), realPath(dir.music));
    EXPECT_EQ(readFile(planted.victim), "the user's own words\n") << "the planted link was written";
    EXPECT_NE(::access(planted.mark.c_str(), F_OK), 0) << "the planted player ran";
    EXPECT_EQ(reliability::taggedProcesses(dir.log), std::vector<pid_t>{});
    tally.endOnlyCase();
}

INSTANTIATE_TEST_SUITE_P(Starts, ApplicationDirectorySecurity, ::testing::ValuesIn(kStartCases),
                         reliability::CaseName());

// The program ended where it cannot stop its player: the player must not outlive it.
struct EndCase {
    const char* name;
    int signo;
    const char* script;  // ends in a wait far longer than the test allows
    const char* runs;    // what the player has recorded once the program is where it dies
};

const EndCase kEndCases[] = {
    {"KilledWhilePlaying", SIGKILL, "choose 2\nwait 60000\n", "probe\nplay\n"},
    {"CrashedWhilePlaying", SIGSEGV, "choose 2\nwait 60000\n", "probe\nplay\n"},
    {"KilledWhilePaused", SIGKILL, "choose 2\nkey F26\nwait 60000\n", "probe\nplay\n"},
};

class ProcessLifetimeSecurity : public ::testing::TestWithParam<EndCase> {};

TEST_P(ProcessLifetimeSecurity, NoPlayerOutlivesTheProgram) {
    const EndCase& c = GetParam();
    Tally tally("security");
    RealProgramDir dir;
    // Like the real player with -idle: the end of its input does not end it.
    FILE* player = std::fopen((dir.app + "mplayer").c_str(), "w");
    ASSERT_NE(player, nullptr);
    std::fputs(testsupport::fakePlayerScript(testsupport::AtEndOfInput::Waits).c_str(), player);
    std::fclose(player);
    std::string out = dir.log + "/../out";
    pid_t pid = reliability::startHeadless(dir, dir.writeScript(c.script), out);
    ASSERT_GT(pid, 0);
    bool ready = testsupport::waitFor(
        [&] {
            return readFile(dir.record()).find("> wait 60000") != std::string::npos &&
                   dir.playerLog("runs") == c.runs && !dir.playerLog("play-pid").empty();
        },
        20);
    if (!ready) ::kill(pid, SIGKILL);
    ASSERT_TRUE(ready) << readFile(dir.record()) << readFile(out);

    ASSERT_EQ(::kill(pid, c.signo), 0);
    int status = testsupport::waitWithin(pid, 20);
    ++tally.inputs;
    EXPECT_TRUE(WIFSIGNALED(status)) << status;
    // Within a second, polled: the kernel ends the player as the program goes.
    EXPECT_TRUE(
        testsupport::waitFor([&] { return reliability::taggedProcesses(dir.log).empty(); }, 1))
        << "a player outlived the program";
    // It may have seen the end of its input first ("eof"), but it ran no further.
    std::string runs = dir.playerLog("runs");
    EXPECT_TRUE(runs == c.runs || runs == std::string(c.runs) + "eof\n") << runs;
    tally.endOnlyCase();
    for (pid_t left : reliability::taggedProcesses(dir.log)) ::kill(left, SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(Ends, ProcessLifetimeSecurity, ::testing::ValuesIn(kEndCases),
                         reliability::CaseName());

// Names whose bytes would drive the terminal that shows the trace or a `cat` of the
// recording: what reaches both is escaped, one effect to a line, and the player still gets
// the name byte for byte.
struct NameCase {
    const char* name;
    std::string file;
};

const NameCase kNameCases[] = {
    {"SetsTheTerminalTitle", "\x1b]0;owned\x07.mp3"},
    {"ClearsTheScreenAndMovesTheCursor", "a\x1b[2J\x1b[H.mp3"},
    {"ForgesATraceAndARecordingLine", "x.mp3\nWindowDeactivate\nlist clear"},
    {"CarriesAC1Introducer",
     "\xc2\x9b"
     "31m.mp3"},
    {"CarriesARawC1Byte",
     "\x9b"
     "31m.mp3"},
    {"CarriesDelAndReturn", "a\x7f\rb.mp3"},
};

// The bytes a terminal acts on: C0 controls but the line feed, DEL, C1 controls in UTF-8
// and as raw bytes.
bool hasTerminalControls(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        if ((b < 0x20 && b != '\n') || b == 0x7f ||
            (b >= 0x80 && b < 0xa0 && (i == 0 || static_cast<unsigned char>(text[i - 1]) != 0xc2)))
            return true;
        if (b == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(text[i + 1]) < 0xa0)
            return true;
    }
    return false;
}

class TerminalBytesSecurity : public ::testing::TestWithParam<NameCase> {};

TEST_P(TerminalBytesSecurity, TheTraceAndTheRecordingCarryNoControls) {
    const NameCase& c = GetParam();
    Tally tally("security");
    RealProgramDir dir;
    ASSERT_EQ(::mkdir((dir.music + "/H").c_str(), 0755), 0);
    const std::string hostile = dir.music + "/H/" + c.file;
    testsupport::writeFile(hostile, "");
    std::string out = dir.log + "/../out";
    // Music shows "..", "H", "Rock", "song.mp3"; H shows "..", the name.
    pid_t pid = reliability::startHeadless(
        dir, dir.writeScript("choose 1\nchoose 1\nkey F2\ndeactivate\nkey F10\n"), out);
    ASSERT_GT(pid, 0);
    int status = testsupport::waitWithin(pid, 30);
    ++tally.inputs;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    std::string trace = readFile(out), record = readFile(dir.record());
    EXPECT_FALSE(hasTerminalControls(trace)) << trace;
    EXPECT_FALSE(hasTerminalControls(record)) << record;
    // Two trace lines: the probe command, then the deactivation.
    std::vector<std::string> lines = testsupport::splitAt(trace, '\n');
    ASSERT_EQ(lines.size(), 2u) << trace;
    EXPECT_NE(lines[0].find(" -identify '"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], "WindowDeactivate");
    int inserts = 0;
    for (const std::string& line : testsupport::splitAt(record, '\n')) {
        EXPECT_NE(line.rfind("WindowDeactivate", 0), 0u) << "a forged line: " << line;
        inserts += line.rfind("list insert ", 0) == 0;
    }
    // Music (4 rows), H (2 rows), H again after the stop is not listed again: 6 rows.
    EXPECT_EQ(inserts, 6) << record;
    EXPECT_EQ(dir.playerLog("played"), hostile) << "the player did not get the name itself";
    tally.endOnlyCase();
}

INSTANTIATE_TEST_SUITE_P(Names, TerminalBytesSecurity, ::testing::ValuesIn(kNameCases),
                         reliability::CaseName());

// Files the program writes, in places another user can reach: it never writes through a
// link that user planted.
TEST(CreatedFilesSecurity, TheRecordingIsNeverWrittenThroughAPlantedLink) {
    Tally tally("security");
    RealProgramDir dir;
    PlantedFolder planted(dir.log + "/..");
    const std::string record = planted.folder + "/record";
    ASSERT_EQ(asOtherUser([&] {
                  return ::symlink(planted.victim.c_str(), record.c_str()) == 0
                             ? std::string()
                             : std::string("cannot link the recording");
              }),
              "");
    std::string out = dir.log + "/../out";
    pid_t pid = startAs(dir, dir.writeScript("choose 2\nkey F2\nkey F10\n"), out,
                        Launch{dir.program(), dir.program(), "", "", record});
    ASSERT_GT(pid, 0);
    int status = testsupport::waitWithin(pid, 30);
    ++tally.inputs;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << readFile(out);
    EXPECT_EQ(readFile(planted.victim), "the user's own words\n");
    // Nothing else lost: the program played and stored its folder as usual.
    EXPECT_EQ(dir.playerLog("runs"), "probe\nplay\nquit\n");
    EXPECT_EQ(dir.stored("FILESELECT", "LASTDIR"), realPath(dir.music));
    tally.endOnlyCase();
}

// A file replaced by a FIFO between the listing and the choice: the probe, which would
// wait for a writer for good, is ended at its deadline and the file plays with its defaults.
TEST(WaitsSecurity, AFifoInAFilesPlaceReachesNeitherTheProbeNorThePlayer) {
    Tally tally("security");
    testsupport::AppDir app;
    // A player that opens the file it probes, as the real one does, and would wait on a FIFO
    // until the probe's deadline.
    std::string script = testsupport::fakePlayerScript(testsupport::AtEndOfInput::Exits);
    const std::string anchor = "    printf '%s\\0' \"$0\" \"$@\" >\"$log/probe-argv\"";
    ASSERT_NE(script.find(anchor), std::string::npos);
    script.insert(script.find(anchor), "    exec 3<\"$probe\"\n");
    app.write("mplayer", script, 0755);
    testsupport::FakePlayerLog log;
    const std::string folder = app.scratch() + "/H";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    testsupport::writeFile(folder + "/clip.avi", "");
    testsupport::HeadlessApp prog(app.program());
    prog.list(folder);
    ASSERT_EQ(prog.rows(), (std::vector<std::string>{"back ..", "file clip.avi"}));
    ASSERT_EQ(::unlink((folder + "/clip.avi").c_str()), 0);
    ASSERT_EQ(::mkfifo((folder + "/clip.avi").c_str(), 0644), 0);

    prog.backend().clearTranscript();
    prog.backend().answer(0);
    const auto start = std::chrono::steady_clock::now();
    prog.choose(1);
    ++tally.inputs;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5))
        << "the FIFO was waited on";
    std::string told;
    for (const std::string& line : prog.backend().effects())
        if (line.rfind("dialog ZMessageDlg", 0) == 0) told += line;
    EXPECT_NE(told.find(folder + "/clip.avi: Invalid argument"), std::string::npos) << told;
    EXPECT_TRUE(prog.window().contentWidget()->isVisible()) << "playback started";
    EXPECT_EQ(log.runs(), std::vector<std::string>{}) << "the probe or the player was run";
    EXPECT_EQ(prog.rows(), (std::vector<std::string>{"back ..", "file clip.avi"}));
    tally.endOnlyCase();
}

// A process that holds a lock until it is released: flock on path (as the unprivileged user
// when asked). ok() says whether it got it.
class LockHolder {
  public:
    LockHolder(const std::string& path, bool asOther) {
        int ready[2], release[2];
        EXPECT_EQ(::pipe(ready), 0);
        EXPECT_EQ(::pipe(release), 0);
        std::fflush(nullptr);
        pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            char got = 'n';
            if (!asOther || testsupport::dropPrivileges()) {
                int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
                if (fd >= 0 && ::flock(fd, LOCK_EX) == 0) got = 'y';
            }
            (void)!::write(ready[1], &got, 1);
            char byte;
            (void)!::read(release[0], &byte, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        releaseFd = release[1];
        char got = 'n';
        EXPECT_EQ(::read(ready[0], &got, 1), 1);
        ::close(ready[0]);
        locked = got == 'y';
    }
    ~LockHolder() {
        ::close(releaseFd);
        ::waitpid(pid, nullptr, 0);
    }
    bool ok() const { return locked; }

  private:
    pid_t pid = -1;
    int releaseFd = -1;
    bool locked = false;
};

struct LockCase {
    const char* name;
    bool appDirectory;  // the holder locks the application directory, else the lock file
    bool asOther;       // the holder is another user
    bool holderGetsIt;  // the holder manages to take its lock
    bool terminate;     // SIGTERM once the program is at its write
    bool saved;         // the directory is stored
    const char* said;   // what standard error says, "" for nothing
};

const LockCase kLockCases[] = {
    {"AnotherUserLocksTheDirectory", true, true, true, false, true, ""},
    {"AnotherUserCannotOpenTheLockFile", false, true, false, false, true, ""},
    {"AStuckWriterOfTheUsersOwnIsWaitedForOnlyAWhile", false, false, true, false, false,
     "another program held the settings lock for 3 s; this change was not saved"},
    {"ATerminationEndsTheWait", false, false, true, true, false,
     "ended while waiting for the settings lock; this change was not saved"},
};

class LockSecurity : public ::testing::TestWithParam<LockCase> {};

TEST_P(LockSecurity, TheWriteIsMadeOrGivenUpAndTheProgramEnds) {
    const LockCase& c = GetParam();
    Tally tally("security");
    RealProgramDir dir;
    ASSERT_EQ(::chmod((dir.log + "/..").c_str(), 0755), 0);
    // The lock file exists from an earlier write, as after any run that saved something.
    ZConfig(QString::fromLocal8Bit(dir.settings().c_str()), true)
        .writeEntry("FILESELECT", "LASTDIR", QString::fromLocal8Bit(dir.music.c_str()));
    const std::string before = readFile(dir.settings());
    LockHolder holder(c.appDirectory ? dir.app : dir.app + ".ombrivane.ini.lock", c.asOther);
    EXPECT_EQ(holder.ok(), c.holderGetsIt);

    std::string out = dir.log + "/../out";
    // Into Rock, then quit: the quit stores Rock.
    pid_t pid = reliability::startHeadless(
        dir,
        dir.writeScript(c.terminate ? "choose 1\nkey F10\nwait 60000\n" : "choose 1\nkey F10\n"),
        out);
    ASSERT_GT(pid, 0);
    if (c.terminate) {
        EXPECT_TRUE(testsupport::waitFor(
            [&] { return readFile(dir.record()).find("> key F10") != std::string::npos; }, 20));
        ::kill(pid, SIGTERM);
    }
    int status = testsupport::waitWithin(pid, 30);
    ++tally.inputs;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << readFile(out);
    std::string said = readFile(out);
    if (*c.said)
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
    else
        EXPECT_EQ(said.find("not saved"), std::string::npos) << said;
    if (c.saved)
        EXPECT_EQ(dir.stored("FILESELECT", "LASTDIR"), realPath(dir.music + "/Rock"));
    else
        EXPECT_EQ(readFile(dir.settings()), before) << "a write given up must leave the file whole";
    struct stat st;
    ASSERT_EQ(::stat((dir.app + ".ombrivane.ini.lock").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    tally.endOnlyCase();
}

INSTANTIATE_TEST_SUITE_P(Holders, LockSecurity, ::testing::ValuesIn(kLockCases),
                         reliability::CaseName());

// The temporary file that becomes the settings file: private from its creation, so another
// user never holds it open, then given the mode of the file it replaces.
TEST(CreatedFilesSecurity, TheSettingsTemporaryFileIsPrivateUntilItTakesTheTargetsMode) {
    struct Case {
        mode_t target;  // 0: no file yet
        mode_t after;
    };
    const Case cases[] = {{0600, 0600}, {0640, 0640}, {0644, 0644}, {0, 0644}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        Tally tally("security");
        testsupport::TempDir tmp(testsupport::kReadableByAll);
        const std::string file = tmp.path("ombrivane.ini");
        if (c.target) tmp.write("ombrivane.ini", "[FILESELECT]\nLASTDIR = /secret\n", c.target);
        mode_t oldMask = ::umask(022);
        mode_t modeWhileWritten = 0;
        std::string otherUser;
        atomicFileSetFaultHook([&](const char* stage) {
            if (std::string(stage) != "temp-created") return true;
            for (const std::string& name : tmp.names()) {
                if (name.find(".tmp-") == std::string::npos) continue;
                struct stat st;
                if (::stat(tmp.path(name).c_str(), &st) == 0) modeWhileWritten = st.st_mode & 07777;
                otherUser = asOtherUser([&] {
                    int fd = ::open(tmp.path(name).c_str(), O_RDONLY);
                    if (fd >= 0) ::close(fd);
                    return fd >= 0 ? std::string("opened it") : std::string("was refused");
                });
            }
            return true;
        });
        bool written = ZConfig(QString::fromLocal8Bit(file.c_str()), true)
                           .writeEntry("FILESELECT", "LASTDIR", "/secret/too");
        atomicFileSetFaultHook({});
        ::umask(oldMask);
        ++tally.inputs;
        EXPECT_TRUE(written);
        EXPECT_EQ(modeWhileWritten, 0600u);
        EXPECT_EQ(otherUser, "was refused");
        struct stat st;
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.after);
        tally.endOnlyCase();
    }
}

// A player that stops reading its input: a thousand key presses later the program still
// answers, stops the player, stores its folder and ends; the commands it dropped are logged.
TEST(WaitsSecurity, APlayerThatStopsReadingCannotHoldTheProgram) {
    Tally tally("security");
    RealProgramDir dir;
    std::string player = testsupport::fakePlayerScript(testsupport::AtEndOfInput::Exits);
    const std::string anchor = "mode=${FAKE_PLAYER_MODE-}";
    ASSERT_NE(player.find(anchor), std::string::npos);
    player.replace(player.find(anchor), anchor.size(), "mode=deaf");
    testsupport::writeFile(dir.app + "mplayer", player);
    ASSERT_EQ(::chmod((dir.app + "mplayer").c_str(), 0755), 0);
    std::string script = "choose 2\n";
    for (int i = 0; i < 1000; ++i) script += i % 2 ? "key Right\n" : "key Left\n";
    script += "key F2\nchoose 1\nkey F10\n";
    std::string out = dir.log + "/../out";
    pid_t pid = reliability::startHeadless(dir, dir.writeScript(script), out);
    ASSERT_GT(pid, 0);
    int status = testsupport::waitWithin(pid, 120);
    tally.inputs += 1000;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::string said = readFile(out);
    EXPECT_NE(said.find("the player is not reading its input; dropped \"seek "), std::string::npos)
        << said.substr(0, 2000);
    EXPECT_EQ(dir.playerLog("runs"), "probe\nplay\ndeaf\n");
    EXPECT_EQ(dir.stored("FILESELECT", "LASTDIR"), realPath(dir.music + "/Rock"));
    EXPECT_EQ(reliability::taggedProcesses(dir.log), std::vector<pid_t>{});
    tally.endOnlyCase();
}

// Every descriptor of the program is close-on-exec: the player holds its standard streams
// and what its own shell opened (its script), nothing of the program's.
TEST(ProcessLifetimeSecurity, ThePlayerHoldsNoDescriptorOfTheProgram) {
    Tally tally("security");
    RealProgramDir dir;
    // The settings are written once before the play, so their lock file has been open too.
    std::string out = dir.log + "/../out";
    pid_t pid = reliability::startHeadless(
        dir, dir.writeScript("key F9\nanswer 0\nanswer 1\nchoose 2\nwait 60000\n"), out);
    ASSERT_GT(pid, 0);
    bool playing = testsupport::waitFor(
        [&] {
            return readFile(dir.record()).find("> wait 60000") != std::string::npos &&
                   !dir.playerLog("play-pid").empty();
        },
        20);
    std::map<int, std::string> fds;
    if (playing)
        fds = testsupport::openDescriptors(
            std::to_string(std::atoi(dir.playerLog("play-pid").c_str())));
    ::kill(pid, SIGKILL);
    testsupport::waitWithin(pid, 20);
    ++tally.inputs;
    ASSERT_TRUE(playing) << readFile(dir.record()) << readFile(out);
    ASSERT_TRUE(fds.count(0) && fds.count(1)) << "the player's descriptors could not be read";
    EXPECT_EQ(fds[0], fds[1]) << "standard input and output are the one socket";
    EXPECT_EQ(fds[0].rfind("socket:", 0), 0u) << fds[0];
    for (const auto& [fd, target] : fds) {
        if (fd <= 2) continue;
        EXPECT_EQ(target, dir.app + "mplayer") << "descriptor " << fd << " leaked: " << target;
    }
    EXPECT_EQ(dir.stored("HiSpeedMode", "Enabled"), "false");
    tally.endOnlyCase();
}

}  // namespace
