#!/bin/sh
# The built program on the terminal under tmux, used as a person would: browse a tree,
# enter a folder and come back, play a file, seek, lose and regain the focus, pause, stop,
# choose the speed mode, quit, and start again in the remembered folder.
# Usage: ProgramTmuxTest.sh PROGRAM DRIVER SHIPPED_SETTINGS
# A cross build's emulator, in OMBRIVANE_TEST_EMULATOR, starts the program.
. "$(dirname "$2")/test_opening.sh"

tmux_test_begin

# The program's own directory: a copy of it, the shipped settings, and a player that keeps
# what it was given and every command line it reads.
mkdir -p "$work/app" "$work/Music/Rock" "$work/state" "$work/run"
: >"$work/Music/song.mp3"
: >"$work/Music/Rock/inside.mp3"
cp "$program" "$work/app/ombrivane"
cp "$shipped" "$work/app/ombrivane.ini"
# (The tests' fake player, which writes its transcript, player.log, beside itself.)
cp "$(dirname "$driver")/support/fake-player" "$work/app/mplayer"
cat >"$work/run/run.sh" <<RUN
#!/bin/sh
unset DISPLAY WAYLAND_DISPLAY OMBRIVANE_FOCUS_EVENTS
export TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 XDG_STATE_HOME=$work/state
cd "\$1"
${OMBRIVANE_TEST_EMULATOR:-} $work/app/ombrivane
echo "program exited \$?"
exec sleep 600
RUN
chmod +x "$work/run/run.sh"

# Whether the player's log holds a line (grep -x) at least N times (default once).
player_has() {
    [ "$(grep -cx -- "$1" "$work/app/player.log" 2>/dev/null)" -ge "${2:-1}" ]
}

# Waits until the player's log holds a line, N times when N is given.
player_got() {
    wait_until 10 player_has "$@" && return 0
    fail "the player never got \"$1\" ${2:-1} times: $(cat "$work/app/player.log" 2>&1)"
    return 1
}

music=$(realpath "$work/Music")
tmux_start 80x24 "$work/run/run.sh $work/Music" || fail "tmux did not start"
tmux_attach || fail "no client attached"
# Rows: "..", "Rock", "song.mp3", with ".." current.
tmux_wait_for "Exit F10" && tmux_wait_for "song\.mp3" || fail "the browser did not show"
# The folder on show, on the line under the title.
tmux_capture | sed -n 2p | grep -qF "$music" || fail "no folder line: $(tmux_capture | sed -n 2p)"
tmux_send Down Enter
tmux_wait_for "inside\.mp3" || fail "Rock was not entered"
tmux_capture | sed -n 2p | grep -qF "$music/Rock" || fail "the folder line did not follow"
tmux_send Enter
tmux_wait_for "song\.mp3" || fail "the back row did not lead back"
tmux_send Down Down Enter
tmux_wait_for "pause or resume" || fail "no playback screen"
player_got "play $music/song.mp3"
tmux_send Right
player_got "command seek +30"
# Another pane takes the focus, then the program's pane gets it back.
tmux_cmd split-window -t test -d "exec sleep 600" && tmux_cmd select-pane -t test:0.1
player_got "command pause"
tmux_cmd select-pane -t test:0.0 && tmux_cmd kill-pane -t test:0.1
player_got "command pause" 2
tmux_send Space
tmux_send q
player_got "command quit"
tmux_wait_for "song\.mp3" || fail "the list did not come back after the stop"
want=$(printf '%s\n' "probe $music/song.mp3" "play $music/song.mp3" "command seek +30" \
    "command pause" "command pause" "command pause" "command quit")
[ "$(cat "$work/app/player.log")" = "$want" ] || fail "the player got: $(cat "$work/app/player.log")"
grep -q WindowDeactivate "$work/state/ombrivane/ombrivane.log" ||
    fail "no trace line in the log"

tmux_send F9
tmux_wait_for "CPU speed" || fail "no options menu"
tmux_send Enter
tmux_wait_for "Disable" || fail "no speed dialog"
tmux_send Enter
tmux_wait_gone "Disable" || fail "the speed dialog stayed"
tmux_send F10
tmux_wait_for "program exited 0" || fail "no orderly quit"
grep -qx "Enabled = true" "$work/app/ombrivane.ini" || fail "the speed mode was not stored"
grep -qx "LASTDIR = $music" "$work/app/ombrivane.ini" || fail "the folder was not stored"
tmux_stop

# A second start, from elsewhere, lists the remembered folder.
tmux_start 80x24 "$work/run/run.sh /" || fail "tmux did not start again"
tmux_wait_for "song\.mp3" && tmux_wait_for "Rock" || fail "the remembered folder was not listed"
tmux_send F10
tmux_wait_for "program exited 0" || fail "no orderly quit the second time"
tmux_stop
pgrep -f "$work/app/" >/dev/null && fail "left running: $(pgrep -af "$work/app/")"
[ $status = 0 ] && echo "the program ran end to end on the terminal"
exit $status
