// The settings store killed at random moments: a writer process stores "FILESELECT"/"LASTDIR"
// and "HiSpeedMode"/"Enabled" by turns and is killed with SIGKILL again and again, restarted
// each time from where the file says it got to, until 1,000 writes have been made. After every
// kill the file written must be, byte for byte, what it is after either the writes the writer
// had reported done or one more: the two values old or new, every other line as it was. Both
// places a write can go are killed in: the settings file itself, and the user's own file when
// the settings file is not the user's to replace (here: it has a second hard link), which
// must then keep every byte.
#include "ZConfig.h"  // the module under test

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <random>
#include <set>
#include <string>

#include "QString.h"
#include "support/Files.h"

using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

const int kWrites = 1000;

// Write i stores LASTDIR when i is even and Enabled when it is odd, each time a value that
// differs from the one before.
std::string lastDirAfter(int writes) {
    int last = writes % 2 == 0 ? writes - 2 : writes - 1;  // the last even index below writes
    return last < 0 ? "/media/card/start" : "/media/card/folder " + std::to_string(last);
}
bool enabledAfter(int writes) {
    int last = writes % 2 == 0 ? writes - 1 : writes - 2;  // the last odd index below writes
    return last >= 0 && (last / 2) % 2 == 0;
}

// The whole file after the first `writes` writes.
std::string fileAfter(int writes) {
    return "; Ombrivane settings, kept by hand\n"
           "# a comment of the other kind\n"
           "[LANGUAGE]\n"
           "OPTIONS = Options\n"
           "EXIT = Exit\n"
           "; a comment between keys\n"
           "CPUSPEED = CPU speed\n"
           "ABOUT = About\n"
           "\n"
           "[FILESELECT]\n"
           "LASTDIR = " +
           lastDirAfter(writes) +
           "\n"
           "FILTER = *.mp3;*.avi\n"
           "\n"
           "[HiSpeedMode]\n"
           "Enabled = " +
           (enabledAfter(writes) ? "true" : "false") + "\n";
}

// The user's own file after the first `writes` writes: only what was written, in the order
// the groups were first written.
std::string userFileAfter(int writes) {
    if (writes == 0) return "";
    std::string text = "[FILESELECT]\nLASTDIR = " + lastDirAfter(writes) + "\n";
    if (writes == 1) return text;
    return text + "\n[HiSpeedMode]\nEnabled = " + (enabledAfter(writes) ? "true" : "false") + "\n";
}

// The two places of a write: the shipped file, and the user's file beside none (empty).
struct Place {
    std::string file, userFile;
    ZConfig store() const {
        return userFile.empty() ? ZConfig(QString(file.c_str()), true)
                                : ZConfig(QString(file.c_str()), QString(userFile.c_str()), true);
    }
    // The file that takes the writes, and its text after `writes` of them.
    const std::string& target() const { return userFile.empty() ? file : userFile; }
    std::string after(int writes) const {
        return userFile.empty() ? fileAfter(writes) : userFileAfter(writes);
    }
};

// The writer: makes writes from..kWrites-1 and reports each one done with a byte on report.
[[noreturn]] void writer(const Place& place, int from, int report) {
    ZConfig store = place.store();
    for (int i = from; i < kWrites; ++i) {
        bool ok = i % 2 == 0 ? store.writeEntry("FILESELECT", "LASTDIR",
                                                QString(lastDirAfter(i + 2).c_str()))
                             : store.writeEntry("HiSpeedMode", "Enabled", enabledAfter(i + 2));
        if (!ok) _exit(3);
        char done = 1;
        if (write(report, &done, 1) != 1) _exit(4);
    }
    _exit(0);
}

// How long one write takes here, to spread the kills over the writes rather than between them.
std::chrono::microseconds timeOfOneWrite(const TempDir& tmp) {
    const std::string file = tmp.path("timing.ini");
    writeFile(file, fileAfter(0));
    ZConfig store(QString(file.c_str()), true);
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) store.writeEntry("FILESELECT", "LASTDIR", i);
    auto spent = std::chrono::steady_clock::now() - start;
    unlink(file.c_str());
    return std::chrono::duration_cast<std::chrono::microseconds>(spent / 20);
}

class SettingsCrash : public ::testing::TestWithParam<bool> {};

TEST_P(SettingsCrash, KilledWritersLeaveTheOldOrTheNewFileWhole) {
    const bool toUsersFile = GetParam();
    TempDir tmp(testsupport::kReadableByAll);
    const std::string file = tmp.path("ombrivane.ini");
    writeFile(file, fileAfter(0));
    Place place{file, ""};
    if (toUsersFile) {
        ASSERT_EQ(link(file.c_str(), tmp.path("second.ini").c_str()), 0);
        ASSERT_EQ(mkdir(tmp.path("config").c_str(), 0700), 0);
        place.userFile = tmp.path("config/ombrivane.ini");
    }

    // Each writer is let make a few writes, counted as it reports them, and is then killed at a
    // random moment of the next one: the kills are spread over every stage of a write and their
    // number does not depend on how fast the disk is.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> writesBeforeKill(0, 3);
    std::uniform_real_distribution<double> intoTheWrite(0.0, 1.5);
    double perWriteUs = static_cast<double>(timeOfOneWrite(tmp).count());
    int done = 0, lives = 0, kills = 0, killedMidWrite = 0;
    while (done < kWrites) {
        ASSERT_LT(lives, 20 * kWrites) << "the writers make no progress";
        ++lives;
        int report[2];
        ASSERT_EQ(pipe(report), 0);
        pid_t pid = fork();
        if (pid == 0) {
            close(report[0]);
            writer(place, done, report[1]);
        }
        close(report[1]);
        ASSERT_GT(pid, 0);
        const int target = writesBeforeKill(rng);
        int reported = 0;
        char byte;
        auto last = std::chrono::steady_clock::now();
        while (reported < target && read(report[0], &byte, 1) == 1) {
            ++reported;
            auto now = std::chrono::steady_clock::now();
            double us = std::chrono::duration<double, std::micro>(now - last).count();
            perWriteUs = 0.8 * perWriteUs + 0.2 * us;
            last = now;
        }
        const long wait = static_cast<long>(intoTheWrite(rng) * perWriteUs);
        timespec pause{wait / 1000000, (wait % 1000000) * 1000};
        while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
        }
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        char buf[256];
        for (ssize_t n; (n = read(report[0], buf, sizeof buf)) != 0;) {
            if (n < 0 && errno == EINTR) continue;
            ASSERT_GT(n, 0);
            reported += static_cast<int>(n);
        }
        close(report[0]);
        if (WIFSIGNALED(status)) {
            ASSERT_EQ(WTERMSIG(status), SIGKILL);
            ++kills;
        } else {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << "a writer failed on its own, status " << status;
            ASSERT_EQ(done + reported, kWrites);
        }

        // The write in flight at the kill is either wholly there or not at all.
        const std::string text = readFile(place.target());
        const int reportedDone = done + reported;
        if (text == place.after(reportedDone)) {
            done = reportedDone;
        } else if (reportedDone < kWrites && text == place.after(reportedDone + 1)) {
            done = reportedDone + 1;
            ++killedMidWrite;
        } else {
            FAIL() << "after " << reportedDone << " reported writes the file holds:\n" << text;
        }
        if (toUsersFile) {
            ASSERT_EQ(readFile(file), fileAfter(0)) << "the shipped file changed";
        }
        ZConfig reader = place.store();
        ASSERT_EQ(reader.readEntry("FILESELECT", "LASTDIR").utf8(), lastDirAfter(done));
        ASSERT_EQ(reader.readBoolEntry("HiSpeedMode", "Enabled", !enabledAfter(done)),
                  enabledAfter(done));
        ASSERT_EQ(reader.readEntry("LANGUAGE", "CPUSPEED").utf8(), "CPU speed");
    }

    // What a killed writer leaves beside the file is only its own temporary files; the next
    // write is not hindered by them and clears them away.
    const std::string folder = toUsersFile ? tmp.path("config") : tmp.path();
    const std::set<std::string> kept =
        toUsersFile
            ? std::set<std::string>{"ombrivane.ini", ".ombrivane.ini.lock"}
            : std::set<std::string>{"ombrivane.ini", ".ombrivane.ini.lock", ".timing.ini.lock"};
    int leftovers = 0;
    for (const std::string& name : TempDir::namesIn(folder)) {
        if (kept.count(name)) continue;
        EXPECT_EQ(name.rfind(".ombrivane.ini.tmp-", 0), 0u) << name;
        ++leftovers;
    }
    ZConfig after = place.store();
    EXPECT_TRUE(after.writeEntry("FILESELECT", "LASTDIR", "/media/card/after"));
    EXPECT_EQ(place.store().readEntry("FILESELECT", "LASTDIR").utf8(), "/media/card/after");
    EXPECT_EQ(TempDir::namesIn(folder), kept);
    if (toUsersFile) {
        EXPECT_EQ(readFile(file), fileAfter(0));
        EXPECT_EQ(readFile(tmp.path("second.ini")), fileAfter(0));
    }
    EXPECT_GE(kills, 100) << "too few kills to show anything";
    std::printf(
        "settings crash (%s): %d writes, %d writers, %d killed (%d after the file was "
        "replaced but before reporting), %d temporary files left, one write %.0f us\n",
        toUsersFile ? "the user's file" : "the settings file", kWrites, lives, kills,
        killedMidWrite, leftovers, perWriteUs);
    // Every write is a case; every kill a fault the file survived whole.
    std::printf("RELIABILITY settings-crash-safety cases=%d faults=%d inputs=0 lost=0\n", kWrites,
                kills);
}

INSTANTIATE_TEST_SUITE_P(Places, SettingsCrash, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "UsersOwnFile" : "SettingsFile");
                         });

}  // namespace
