#!/bin/sh
# The built program on the terminal under tmux, ended by SIGHUP, SIGTERM and SIGINT while
# browsing, while the speed dialog is open and while playing: the terminal's modes are as
# the shell had them, the shell's screen is back, "LASTDIR" is stored, and no player is
# left running. Prints the reliability line of the signals area.
# Usage: SignalTmuxTest.sh PROGRAM DRIVER SHIPPED_SETTINGS
# A cross build's emulator, in OMBRIVANE_TEST_EMULATOR, starts the program.
. "$(dirname "$2")/test_opening.sh"

tmux_test_begin
cases=0
survived=0
lost=0

# An application directory with a copy of the program and a player that plays until "quit".
setup() {
    rm -rf "$work/app" "$work/Music" "$work/run"
    mkdir -p "$work/app" "$work/Music/Rock" "$work/run"
    : >"$work/Music/song.mp3"
    : >"$work/Music/Rock/inside.mp3"
    cp "$program" "$work/app/ombrivane"
    # The tests' fake player: its runs (probe, play, quit) are noted beside it.
    cp "$(dirname "$driver")/support/fake-player" "$work/app/mplayer"
    { cat "$shipped"; echo "LASTDIR = $work/Music"; } >"$work/app/ombrivane.ini"
    cat >"$work/run/run.sh" <<RUN
#!/bin/sh
export TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8
stty -g >$work/run/before
echo "shell before the program"
sh -c 'echo \$\$ >$work/run/pid; exec ${OMBRIVANE_TEST_EMULATOR:-} $work/app/ombrivane'
code=\$?
stty -g >$work/run/after
echo "program exited \$code"
exec sleep 600
RUN
    chmod +x "$work/run/run.sh"
}

fail() {
    echo "FAIL [$state $sig]: $*" >&2
    failed=1
}

player_started() {
    grep -qx play "$work/app/runs" 2>/dev/null
}

for state in browsing dialog playing; do
    for sig in HUP TERM INT; do
        echo "== $state, SIG$sig"
        cases=$((cases + 1))
        failed=0
        setup
        tmux_start 80x24 "$work/run/run.sh" || { fail "tmux did not start"; }
        # Music shows "..", "Rock", "song.mp3" with ".." current: into Rock.
        tmux_wait_for "Options" || fail "the program did not start"
        tmux_send Down Enter
        tmux_wait_for "inside.mp3" || fail "Rock was not entered"
        case $state in
            dialog)
                tmux_send F9
                tmux_wait_for "CPU speed" || fail "no menu"
                tmux_send Enter
                tmux_wait_for "Disable" || fail "no dialog"
                ;;
            playing)
                tmux_send Down Enter
                wait_until 10 player_started || fail "the player did not start"
                ;;
        esac
        kill -"$sig" "$(cat "$work/run/pid")"
        tmux_wait_for "program exited 0" || fail "no orderly exit"
        [ "$(tmux_pane '#{alternate_on}')" = 0 ] || fail "alternate screen left on"
        [ "$(tmux_pane '#{cursor_flag}')" = 1 ] || fail "cursor left hidden"
        tmux_capture | grep -q "shell before the program" || fail "the shell's screen did not come back"
        cmp -s "$work/run/before" "$work/run/after" || fail "terminal modes changed"
        stored=$(sed -n 's/^LASTDIR *= *//p' "$work/app/ombrivane.ini")
        [ "$stored" = "$(realpath "$work/Music/Rock")" ] || fail "LASTDIR is \"$stored\""
        if [ "$state" = playing ] && [ "$(grep -vx probe "$work/app/runs")" != "$(printf 'play\nquit')" ]; then
            fail "the player was not stopped: $(cat "$work/app/runs")"
        fi
        pgrep -f "$work/app/" >/dev/null && fail "a player is still running: $(pgrep -af "$work/app/")"
        tmux_stop
        if [ $failed = 0 ]; then survived=$((survived + 1)); else lost=$((lost + 1)); fi
    done
done
echo
echo "RELIABILITY signals cases=$cases faults=$survived inputs=$cases lost=$lost"
[ $lost = 0 ]
