// The built program, run as a separate process from a copy of its application directory
// with the reliability fake player: headless with a script, its recording in a file.
#ifndef OMBRIVANE_TESTS_RELIABILITY_REALPROGRAM_H
#define OMBRIVANE_TESTS_RELIABILITY_REALPROGRAM_H

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReliabilitySupport.h"
#include "ZConfig.h"
#include "support/Emulator.h"
#include "support/FakePlayer.h"
#include "support/Files.h"

namespace reliability {

// A temporary tree: an application directory with a copy of the program, the fake player
// and the shipped wording; a media folder "Music" with a folder "Rock" (one file inside)
// and one file; the player's log folder. The settings name Music as the last directory.
class RealProgramDir {
  public:
    RealProgramDir() {
        app = root.path() + "/app/";
        music = root.path() + "/Music";
        log = root.path() + "/log";
        for (const std::string& d : {app, music, music + "/Rock", log})
            EXPECT_EQ(::mkdir(d.c_str(), 0755), 0) << d;
        touch(music + "/song.mp3");
        touch(music + "/Rock/inside.mp3");
        write(app + "mplayer", testsupport::fakePlayerScript(testsupport::AtEndOfInput::Exits),
              0755);
        write(app + "ombrivane", testsupport::readFile(OMBRIVANE_APP_DIR "/ombrivane"), 0755);
        write(app + "ombrivane.ini",
              testsupport::readFile(OMBRIVANE_SOURCE_DIR "/data/ombrivane.ini") +
                  "LASTDIR = " + music + "\n",
              0644);
    }

    std::string program() const { return app + "ombrivane"; }
    std::string settings() const { return app + "ombrivane.ini"; }
    std::string record() const { return root.path() + "/record"; }
    std::string playerLog(const std::string& name) const {
        return testsupport::readFile(log + "/" + name);
    }
    // What the settings file holds for a key, or "<absent>".
    std::string stored(const char* group, const char* key) const {
        ZConfig config(QString::fromLocal8Bit(settings().c_str()), false);
        return config.readEntry(group, key, "<absent>").local8Bit();
    }
    std::string writeScript(const std::string& text) const {
        std::string path = root.path() + "/script";
        write(path, text, 0644);
        return path;
    }

    std::string app, music, log;

  private:
    static void touch(const std::string& path) { write(path, "", 0644); }
    static void write(const std::string& path, const std::string& bytes, mode_t mode) {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr) << path;
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        ::chmod(path.c_str(), mode);
    }

    testsupport::TempDir root;
};

// Starts the program headless: the script and recording files, standard output and error
// to out; the player logs into dir.log, and every process carries RELIABILITY_TAG=dir.log.
// prefix runs before the program (valgrind and its options), empty for none; a cross
// build's emulator runs them.
inline pid_t startHeadless(const RealProgramDir& dir, const std::string& script,
                           const std::string& out, const std::vector<std::string>& prefix = {}) {
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid != 0) return pid;
    int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::dup2(fd, 1) < 0 || ::dup2(fd, 2) < 0) ::_exit(127);
    // The program starts with its standard streams only, as from a shell: whatever else it
    // or its children hold is its own.
    for (int other = 3; other < 1024; ++other) ::close(other);
    ::setenv("OMBRIVANE_BACKEND", "headless", 1);
    ::setenv("OMBRIVANE_SCRIPT", script.c_str(), 1);
    ::setenv("OMBRIVANE_RECORD", dir.record().c_str(), 1);
    ::setenv("OMBRIVANE_FAKE_PLAYER_LOG", dir.log.c_str(), 1);
    ::setenv("RELIABILITY_TAG", dir.log.c_str(), 1);
    ::unsetenv("FAKE_PLAYER_MODE");
    std::vector<std::string> args = prefix;
    args.push_back(dir.program());
    args = testsupport::emulated(args);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
}

}  // namespace reliability

#endif
