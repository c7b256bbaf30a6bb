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

// The fake player's script. It records into $OMBRIVANE_FAKE_PLAYER_LOG, or beside itself
// when that is unset.
// Probe run (an argument "-identify"): writes "probe-argv" ($0 and every argument, each
// ended by a zero byte) and prints the frame size taken from FAKE_PLAYER_SIZE ("WxH";
// nothing when unset, as for a sound-only file); with FAKE_PLAYER_PROBE_SIGNAL ("TERM" ...)
// it sends the program that signal instead and hangs. Playback run: writes "play-argv",
// "played" (its last argument), "play-pid" and "stdin" (every line read) and ends on
// "quit". Both add a word a line to "runs" (probe, play, exited, closed, chatted, crashed,
// quit, eof) and a line to the transcript "player.log" ("probe FILE", "play FILE",
// "command LINE", the queries left out). FAKE_PLAYER_MODE makes the playback run fail:
// "exit-at-once", "close-input" (closes its input, then waits), "chatty" (first writes
// FAKE_PLAYER_CHATTER bytes, 100 MB by default, to its output), "segv" (crashes on the first
// command), "ignore-quit" (never ends by itself and, once its input has ended, ignores SIGTERM),
// "deaf" (never reads its input, and waits), "stopped" (stops itself with SIGSTOP before it
// reads its input, as a debugger or Ctrl-Z in its own terminal would).
// FAKE_PLAYER_ECHO names a FIFO that gets every line read, too. FAKE_PLAYER_LENGTH (seconds)
// is the length the probe finds and the playback run answers; the run answers the time
// queries (FAKE_PLAYER_POSITION, 0 by default) and the volume ones (50, muted after "mute")
// as the real player does. FAKE_PLAYER_MODE "plays-to-end" says at once, as the real one
// does, that the file has played to its end, and then reads its commands.
// FAKE_PLAYER_SAYS is a line it writes to its output as it starts ("Starting playback...", as
// the real one says).
inline std::string fakePlayerScript(AtEndOfInput atEnd) {
    std::string script = R"(#!/bin/sh
log=${OMBRIVANE_FAKE_PLAYER_LOG:-${0%/*}}
probe=no
for a in "$@"; do
    [ "$probe" = next ] && probe=$a
    [ "$a" = -identify ] && probe=next
done
if [ "$probe" != no ]; then
    [ "$probe" = next ] && probe=
    printf '%s\0' "$0" "$@" >"$log/probe-argv"
    echo probe >>"$log/runs"
    printf 'probe %s\n' "$probe" >>"$log/player.log"
    if [ -n "${FAKE_PLAYER_PROBE_SIGNAL-}" ]; then
        kill -"$FAKE_PLAYER_PROBE_SIGNAL" $PPID
        exec sleep 600
    fi
    [ -n "${FAKE_PLAYER_LENGTH-}" ] && echo "ID_LENGTH=$FAKE_PLAYER_LENGTH"
    case ${FAKE_PLAYER_SIZE-} in
        *x*) echo "ID_VIDEO_WIDTH=${FAKE_PLAYER_SIZE%%x*}"
             echo "ID_VIDEO_HEIGHT=${FAKE_PLAYER_SIZE#*x}" ;;
    esac
    exit 0
fi
for a; do last=$a; done
printf '%s\0' "$0" "$@" >"$log/play-argv"
printf '%s' "$last" >"$log/played"
echo $$ >"$log/play-pid"
echo play >>"$log/runs"
printf 'play %s\n' "$last" >>"$log/player.log"
# What the real one says once it has opened its file, where a test wants it said.
[ -n "${FAKE_PLAYER_SAYS-}" ] && printf '%s\n' "$FAKE_PLAYER_SAYS"
mode=${FAKE_PLAYER_MODE-}
case $mode in
    exit-at-once) echo exited >>"$log/runs"; exit 0 ;;
    close-input) exec 0<&-; echo closed >>"$log/runs"; exec sleep 600 ;;
    deaf) echo deaf >>"$log/runs"; exec sleep 600 ;;
    stopped) echo stopped >>"$log/runs"; kill -STOP $$ ;;
    chatty) head -c "${FAKE_PLAYER_CHATTER:-104857600}" /dev/zero; echo chatted >>"$log/runs" ;;
    plays-to-end) printf 'Playing %s.\nStarting playback...\nEOF code: 1  \n\n' "$last" ;;
esac
muted=no
[ -n "${FAKE_PLAYER_ECHO-}" ] && exec 3>"$FAKE_PLAYER_ECHO"
while IFS= read -r line; do
    printf '%s\n' "$line" >>"$log/stdin"
    # The transcript holds the commands; the clock's questions come as time passes.
    case $line in pausing_keep_force\ get_*) ;; *) printf 'command %s\n' "$line" >>"$log/player.log" ;; esac
    [ -n "${FAKE_PLAYER_ECHO-}" ] && printf '%s\n' "$line" >&3
    case $line in
        *get_time_pos) echo "ANS_TIME_POSITION=${FAKE_PLAYER_POSITION:-0}" ;;
        *get_time_length) [ -n "${FAKE_PLAYER_LENGTH-}" ] && echo "ANS_LENGTH=$FAKE_PLAYER_LENGTH" ;;
        *get_property\ volume) echo ANS_volume=50.000000 ;;
        *get_property\ mute) echo "ANS_mute=$muted" ;;
        mute) [ $muted = no ] && muted=yes || muted=no ;;
    esac
    if [ "$mode" = segv ]; then
        echo crashed >>"$log/runs"
        ulimit -c 0
        kill -SEGV $$
    fi
    if [ "$line" = quit ] && [ "$mode" != ignore-quit ]; then
        echo quit >>"$log/runs"
        exit 0
    fi
done
echo eof >>"$log/runs"
# An ignored signal stays ignored across exec, so the sleeper is deaf to SIGTERM too.
if [ "$mode" = ignore-quit ]; then
    trap '' TERM
    exec sleep 600
fi
)";
    script += atEnd == AtEndOfInput::Waits ? "exec sleep 600\n" : "exit 0\n";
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
