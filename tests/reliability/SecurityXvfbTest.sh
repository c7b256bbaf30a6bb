#!/bin/sh
# The graphical edition with standard streams that nobody reads (a launcher that reads
# nothing, `ombrivane 2>&1 | less` stopped), on a private X server: a FIFO whose reader
# never reads, filled up before the program starts. Each case plays a file with a player
# that writes much to its error output, stops it, and ends the program by its key or by
# SIGTERM: every step goes through, the folder is stored and nothing is left running.
# Prints the reliability line of the security area.
# Then the screen saver, as the X server's screen-saver extension tells it (XSS_STATE, the
# tests' xss_state; without it those cases say so and count as they stand): held off while a
# file plays, and back at the pause key, at the stop key and at the end of a file.
# Usage: SecurityXvfbTest.sh PROGRAM DRIVER SHIPPED_SETTINGS [XSS_STATE]
# A cross build's emulator, in OMBRIVANE_TEST_EMULATOR, starts the program.
. "$(dirname "$2")/test_opening.sh"
xss_state=${4:-}
# The tool is built with the program, so a cross build's runs under the emulator too.
xss() { ${OMBRIVANE_TEST_EMULATOR:-} "$xss_state" "$@"; }
. "$(dirname "$0")/security_tag.sh"

xvfb_test_begin
reader_pid=
# A program stuck on a stream nobody reads may not take a TERM in time.
xvfb_test_cleanup() {
    [ -n "$app_pid" ] && kill -KILL "$app_pid" 2>/dev/null
    [ -n "$reader_pid" ] && kill "$reader_pid" 2>/dev/null
}
cases=0
survived=0
lost=0

# A failure counts against its case alone.
fail() {
    echo "FAIL [$case_name]: $*" >&2
    failed=1
}

xvfb_start 1024x768 || { echo "FAIL: no X server" >&2; exit 1; }

player_says() {
    grep -qx "$1" "$work/run/runs" 2>/dev/null
}
# The current row's highlight is drawn: the window lists the folder.
listed() {
    xvfb_shot "$1" "$work/shot.png" && [ -n "$(xvfb_column "$work/shot.png" 470 "#3070D0" | head -n 1)" ]
}
ended() {
    ! kill -0 "$1" 2>/dev/null
}

# Each case: the stream nobody reads (1 or 2), and how the program is ended (key or term).
while read -r name stream ending; do
    echo "== $name"
    case_name=$name
    cases=$((cases + 1))
    failed=0
    rm -rf "$work/app" "$work/Music" "$work/run" "$work/case-home"
    mkdir -p "$work/app" "$work/Music/Rock" "$work/run" "$work/case-home"
    : >"$work/Music/song.mp3"
    : >"$work/Music/Rock/inside.mp3"
    cp "$program" "$work/app/ombrivane"
    cp "$(dirname "$program")/ombrivane-graphical.so" "$work/app/"
    { cat "$shipped"; echo "LASTDIR = $work/Music"; } >"$work/app/ombrivane.ini"
    # The tests' fake player: 400 KB on its error output, far more than a pipe holds, then it
    # plays until "quit", noting each step in $work/run/runs (chatted, quit).
    cp "$(dirname "$driver")/support/fake-player" "$work/app/mplayer"
    mkfifo "$work/run/unread"
    # A reader that never reads, and the pipe filled up to the brim.
    sleep 600 <"$work/run/unread" &
    reader_pid=$!
    head -c 65536 /dev/zero >"$work/run/unread"
    if [ "$stream" = 1 ]; then
        redirect_out=$work/run/unread redirect_err=$work/run/err
    else
        redirect_out=$work/run/out redirect_err=$work/run/unread
    fi
    env SECURITY_TAG="$work" OMBRIVANE_FAKE_PLAYER_LOG="$work/run" FAKE_PLAYER_MODE=chatty-errors \
        FAKE_PLAYER_CHATTER=400000 HOME="$work/case-home" XDG_CONFIG_HOME="$work/case-home/config" \
        XDG_STATE_HOME="$work/case-home/state" XDG_DATA_HOME="$work/case-home/data" \
        XDG_CACHE_HOME="$work/case-home/cache" XDG_RUNTIME_DIR="$work/case-home" OMBRIVANE_BACKEND=graphical \
        ${OMBRIVANE_TEST_EMULATOR:-} "$work/app/ombrivane" </dev/null >"$redirect_out" 2>"$redirect_err" &
    app_pid=$!
    win=$(xvfb_window_of "$app_pid" ombrivane) || fail "no window"
    # Keys go out once the list is on show: a slow (emulated) program that is still coming
    # up when they arrive is not yet the window that has the keyboard.
    poll_until listed "$win" || fail "the list did not show"
    xvfb_activate "$win" || fail "the window did not become active"
    # Music shows "..", "Rock", "song.mp3": play the song.
    xdotool key Down Down Return
    poll_until player_says chatted || fail "the player did not write its output"
    xdotool key F2
    poll_until player_says quit || fail "the stop key did not reach the player"
    case $ending in
        key) xdotool key F10 ;;
        term) kill -TERM "$app_pid" ;;
    esac
    poll_until ended "$app_pid" || fail "the program did not end"
    kill -KILL "$app_pid" 2>/dev/null
    wait "$app_pid"
    code=$?
    app_pid=
    [ $code -eq 0 ] || fail "exit status $code"
    music=$(cd "$work/Music" && pwd -P)
    grep -qx "LASTDIR = $music" "$work/app/ombrivane.ini" || fail "the folder was not stored"
    poll_until nothing_left "$work" || fail "left running: $(tagged "$work")"
    for p in $(tagged "$work"); do kill -KILL "${p#/proc/}" 2>/dev/null; done
    kill "$reader_pid" 2>/dev/null
    wait "$reader_pid" 2>/dev/null
    reader_pid=
    if [ $failed = 0 ]; then survived=$((survived + 1)); else lost=$((lost + 1)); fi
done <<'CASES'
error-unread-quit-by-key 2 key
error-unread-terminated 2 term
output-unread-quit-by-key 1 key
output-unread-terminated 1 term
CASES

# --- The screen saver: with it set to come on after 2 s of idleness, it stays off while a file
# plays and comes on once the file is paused, stopped or at its end.
saver_is() {
    [ "$(xss | cut -d' ' -f1)" = "$1" ]
}
idle_at_least() {
    [ "$(xss | cut -d' ' -f2)" -ge "$1" ]
}
while read -r name mode keys; do
    echo "== screen saver: $name"
    case_name="screen saver: $name"
    cases=$((cases + 1))
    failed=0
    if [ -z "$xss_state" ]; then
        echo "(no libXss to ask the X server with: not checked)"
        survived=$((survived + 1))
        continue
    fi
    rm -rf "$work/app" "$work/Music" "$work/run" "$work/case-home"
    mkdir -p "$work/app" "$work/Music" "$work/run" "$work/case-home"
    echo "a recording" >"$work/Music/song.mp3"
    cp "$program" "$work/app/ombrivane"
    cp "$(dirname "$program")/ombrivane-graphical.so" "$work/app/"
    { cat "$shipped"; echo "LASTDIR = $work/Music"; printf '[PLAYBACK]\nPLAYTHROUGH = off\n'; } \
        >"$work/app/ombrivane.ini"
    cp "$(dirname "$driver")/support/fake-player" "$work/app/mplayer"
    # Off while the window comes up: a saver on show would hide the list.
    xss timeout 0 || fail "the saver could not be set"
    env SECURITY_TAG="$work" OMBRIVANE_FAKE_PLAYER_LOG="$work/run" FAKE_PLAYER_MODE="$mode" \
        HOME="$work/case-home" XDG_CONFIG_HOME="$work/case-home/config" \
        XDG_STATE_HOME="$work/case-home/state" XDG_RUNTIME_DIR="$work/case-home" \
        OMBRIVANE_BACKEND=graphical ${OMBRIVANE_TEST_EMULATOR:-} "$work/app/ombrivane" \
        </dev/null >"$work/run/out" 2>"$work/run/err" &
    app_pid=$!
    win=$(xvfb_window_of "$app_pid" ombrivane) || fail "no window"
    poll_until listed "$win" || fail "the list did not show"
    xvfb_activate "$win" || fail "the window did not become active"
    # Music shows "..", "song.mp3": play the song.
    xdotool key Down Return
    poll_until player_says play || fail "the player did not start"
    xss timeout 2 || fail "the saver's time-out could not be set"
    # Playing, the saver is held off: it has not come on once its time-out has passed
    # twice over (the idle time says how long the server has been idle).
    if [ "$name" != ended ]; then
        poll_until idle_at_least 4000 || fail "the server did not become idle"
        saver_is on && fail "the saver came on while the file played"
    fi
    [ -n "$keys" ] && [ "$keys" != - ] && xdotool key $keys
    poll_until saver_is on || fail "the saver did not come back: $(xss)"
    kill -TERM "$app_pid"
    poll_until ended "$app_pid" || fail "the program did not end"
    kill -KILL "$app_pid" 2>/dev/null
    wait "$app_pid"
    app_pid=
    poll_until nothing_left "$work" || fail "left running: $(tagged "$work")"
    for p in $(tagged "$work"); do kill -KILL "${p#/proc/}" 2>/dev/null; done
    if [ $failed = 0 ]; then survived=$((survived + 1)); else lost=$((lost + 1)); fi
done <<'SAVER'
paused - space
stopped - F2
ended plays-to-end -
SAVER
[ -n "$xss_state" ] && xss timeout 0

echo
echo "RELIABILITY security cases=$cases faults=$survived inputs=$cases lost=$lost"
[ $lost = 0 ]
