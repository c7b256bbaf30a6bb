// The fake player that stands in for the real one as "mplayer" in an application
// directory, and the folder where it records what it was given.
#ifndef OMBRIVANE_TESTS_SUPPORT_FAKEPLAYER_H
#define OMBRIVANE_TESTS_SUPPORT_FAKEPLAYER_H

#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/Files.h"
#include "support/Scoped.h"

namespace testsupport {

// What the fake player does once its input has ended without a "quit".
enum class AtEndOfInput {
    Exits,  // ends there
    Waits,  // goes on, like the real player with -idle, until it is ended
};

// The fake player's script, tests/support/fake-player (which says what it records and
// which variables change what it does), ending at the end of its input or waiting there.
inline std::string fakePlayerScript(AtEndOfInput atEnd) {
    std::string script = readFile(OMBRIVANE_SOURCE_DIR "/tests/support/fake-player");
    if (atEnd == AtEndOfInput::Waits) {
        // Set before anything runs, unless the test's environment says otherwise.
        size_t line = script.find('\n') + 1;
        script.insert(line, "FAKE_PLAYER_AT_END=${FAKE_PLAYER_AT_END:-wait}\n");
    }
    return script;
}

// Where the fake player records, for the life of the object (sets the variable it reads).
class FakePlayerLog {
  public:
    FakePlayerLog() : env_("OMBRIVANE_FAKE_PLAYER_LOG", dir_.path()) {}

    const std::string& path() const { return dir_.path(); }
    std::vector<std::string> probeArgv() const { return splitAt(read("probe-argv"), '\0'); }
    std::vector<std::string> playArgv() const { return splitAt(read("play-argv"), '\0'); }
    // The commands it was sent, without the questions the window asks about the time and the
    // volume (queries()): those come as the clock runs.
    std::vector<std::string> stdinLines() const { return lines(false); }
    std::vector<std::string> queries() const { return lines(true); }
    std::vector<std::string> runs() const { return splitAt(read("runs"), '\n'); }
    // Whether the last player run still exists (running or not yet reaped).
    bool playerExists() const {
        int pid = std::atoi(read("play-pid").c_str());
        return pid > 0 && (kill(pid, 0) == 0 || errno != ESRCH);
    }
    // The whole of one record ("runs", "played", ...), empty when not written yet.
    std::string read(const std::string& name) const { return readFile(dir_.path(name)); }

  private:
    std::vector<std::string> lines(bool queries) const {
        std::vector<std::string> kept;
        for (std::string& line : splitAt(read("stdin"), '\n'))
            if ((line.rfind("pausing_keep_force get_", 0) == 0) == queries)
                kept.push_back(std::move(line));
        return kept;
    }

    TempDir dir_;
    ScopedEnv env_;
};

}  // namespace testsupport

#endif
