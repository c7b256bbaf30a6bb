#!/bin/sh
# The terminal screen under tmux, for each terminal type given (default: xterm-256color
# screen tmux-256color linux): what shows, the soft keys and the menu, the playing keys, and
# the terminal given back after quitting, after SIGTERM and after a crash; focus reports
# where no display server runs, or where the user asks for them.
# Usage: TerminalTmuxTest.sh DEMO_PROGRAM DRIVER [TERM...]
# A cross build's emulator, in OMBRIVANE_TEST_EMULATOR, starts the demo.
set -u
demo=$1
driver=$2
shift 2
[ $# -gt 0 ] || set -- xterm-256color screen tmux-256color linux
. "$driver"
. "$(dirname "$0")/../../hermetic_env.sh"

tmux_test_begin
failures=0

fail() {
    echo "FAIL [$term]: $*" >&2
    failures=$((failures + 1))
}

# A pane that records the terminal's modes, runs the demo and then shows its exit status.
start_demo() {
    rm -f "$work/keylog" "$work/pid" "$work/before" "$work/after"
    cat >"$work/run.sh" <<RUN
#!/bin/sh
export TERM=$term LANG=C.UTF-8 LC_ALL=C.UTF-8 XDG_STATE_HOME=$work/state
export DEMO_PIDFILE=$work/pid DEMO_KEYLOG=$work/keylog DEMO_ROWS=100000
unset DISPLAY WAYLAND_DISPLAY OMBRIVANE_FOCUS_EVENTS
export ${extra_env:-NOTHING=}
stty -a | sed 1d >$work/before
echo "shell before the demo"
${OMBRIVANE_TEST_EMULATOR:-} $demo
code=\$?
stty -a | sed 1d >$work/after
echo "demo exited \$code"
exec sleep 600
RUN
    chmod +x "$work/run.sh"
    tmux_start 80x24 "$work/run.sh" || return 1
    tmux_wait_for "Terminal demo"
}

# Whether the window has logged the line (grep -x).
in_keylog() {
    grep -qx -- "$1" "$work/keylog" 2>/dev/null
}

# Focus moves to a new pane and back (a client is attached); prints the focus lines the
# window got. Escape follows the focus changes into the pane: once the window has logged it,
# it has read every focus report sent before it.
focus_round() {
    tmux_cmd split-window -t test "exec sleep 600"
    tmux_cmd select-pane -t test:0.0
    tmux_send Escape
    wait_until 10 in_keylog "key Escape" || fail "Escape after the focus changes did not arrive"
    grep -E '^(activate|deactivate)$' "$work/keylog" 2>/dev/null | tr '\n' ' '
}

logged() {
    in_keylog "$1" || fail "the window did not get \"$1\""
}

# The screen is gone and the terminal is as the shell had it. After a crash the crash
# report (a sanitizer's, say) may have scrolled the shell's lines away: "crash" as $2.
check_restored() {
    tmux_wait_for "demo exited $1" || { fail "no exit status $1"; return; }
    if [ "$alternate" = yes ]; then
        tmux_capture | grep -q "Options" && fail "the demo's screen is still shown"
        if [ "${2:-}" != crash ] && ! tmux_capture | grep -q "shell before the demo"; then
            fail "the shell's screen did not come back"
        fi
    fi
    [ "$(tmux_pane '#{alternate_on}')" = 0 ] || fail "alternate screen left on"
    [ "$(tmux_pane '#{cursor_flag}')" = 1 ] || fail "cursor left hidden"
    [ "$(tmux_pane '#{keypad_cursor_flag}')" = 0 ] || fail "cursor keys left in application mode"
    cmp -s "$work/before" "$work/after" || fail "terminal modes changed: $(diff "$work/before" "$work/after")"
}

for term in "$@"; do
    echo "== $term"
    # The Linux console has no alternate screen: the last picture stays after the end.
    alternate=no
    infocmp -1 "$term" 2>/dev/null | grep -q 'smcup=' && alternate=yes
    start_demo || { fail "the demo did not start"; tmux_stop; continue; }
    # The title can show before the rest is drawn (a slow machine, an emulator): each text
    # is waited for.
    for text in "Terminal demo" "F9 Options" "Quit F10" "Folder" "Zażółć gęślą jaźń ★.ogg"; do
        tmux_wait_for "$text" || fail "\"$text\" not on screen"
    done
    if [ "$alternate" = yes ] && [ "$(tmux_pane '#{alternate_on}')" != 1 ]; then
        fail "not on the alternate screen"
    fi

    # A long list: End and PgUp move at once and by a screenful (22 rows of 24 lines).
    tmux_send End
    tmux_wait_for "row 99999" || fail "End did not reach the last row"
    tmux_send PPage
    tmux_wait_gone "row 99999" || fail "PgUp did not move a page"
    tmux_capture | sed -n 2p | grep -q "row 99977" || fail "PgUp did not land a page up"
    tmux_send Home
    tmux_wait_for "Zażółć" || fail "Home did not go back"

    # The left soft key opens the menu, whose entry runs a dialog.
    tmux_send F9
    tmux_wait_for "Ask a question" || fail "F9 did not open the menu"
    tmux_send Escape
    tmux_wait_gone "Ask a question" || fail "Esc did not close the menu"
    tmux_send F9
    tmux_wait_for "Ask a question" && tmux_send Enter
    tmux_wait_for "Which one\?" || fail "the dialog did not open"
    tmux_capture | grep -q "second" || fail "the dialog's choices are not shown"
    tmux_send Down Enter
    tmux_wait_for "Answer 1" || fail "the dialog's choice did not arrive"

    # Playing: the list goes, the window gets the keys.
    tmux_send Down Down Enter
    tmux_wait_for "Shift-Left, < +seek back 300 s" || fail "no key help in full screen"
    tmux_capture | grep -Eq "F2, q +stop" || fail "the key help does not name the terminal's keys"
    tmux_capture | grep -q "Quit" && fail "the soft key bar shows in full screen"
    tmux_send S-Left S-Right Left PPage Space '<' o q
    tmux_wait_for "F9 Options" || fail "q did not stop playing"
    for line in "play Zażółć gęślą jaźń ★.ogg" "key F28" "key F29" "key Left" "key Prior" \
        "key F26" "key F1" "key F2"; do
        logged "$line"
    done
    [ "$(grep -c '^key F28$' "$work/keylog")" = 2 ] || fail "'<' is not Shift-Left"

    # The right soft key quits.
    tmux_send F10
    check_restored 0
    logged quit
    tmux_stop

    # A termination request ends the program through the quit key.
    start_demo || { fail "the demo did not start"; tmux_stop; continue; }
    kill -TERM "$(cat "$work/pid")"
    check_restored 0
    logged quit
    tmux_stop

    # A crash gives the terminal back before the signal takes its course.
    start_demo || { fail "the demo did not start"; tmux_stop; continue; }
    tmux_send F9
    tmux_wait_for "Ask a question"
    kill -SEGV "$(cat "$work/pid")"
    check_restored "[1-9][0-9]*" crash
    tmux_stop

    # Focus: a client attaches (focus in), a new pane takes the focus, and it comes back.
    for case in "none:activate deactivate activate " "DISPLAY=:99:" \
        "WAYLAND_DISPLAY=wayland-0 OMBRIVANE_FOCUS_EVENTS=1:activate deactivate activate " \
        "OMBRIVANE_FOCUS_EVENTS=0:"; do
        extra_env=${case%:*}
        [ "$extra_env" = none ] && extra_env=
        start_demo || { fail "the demo did not start"; tmux_stop; continue; }
        # Detached, the pane has no focus: a first report says so where reports are used.
        tmux_attach || fail "no client attached"
        got=$(focus_round | sed 's/^deactivate //')
        [ "$got" = "${case##*:}" ] || fail "with [$extra_env] focus gave [$got], not [${case##*:}]"
        tmux_send F10
        check_restored 0
        tmux_stop
    done
    extra_env=
done

[ "$failures" = 0 ] && echo "all passed"
[ "$failures" = 0 ]
