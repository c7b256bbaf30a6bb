#!/bin/sh
# Start-up and exit of the built program on terminals under tmux:
# - without a usable terminal, and no other backend asked for, one line on standard error
#   that names what is missing, a non-zero exit status, nothing on standard output and the
#   settings file as it was;
# - on terminals without an alternate screen, quitting leaves a blank screen with the cursor
#   on its last line;
# - Ctrl-Z switches focus reports off while the program is stopped, and on again after fg.
# Usage: StartupTmuxTest.sh PROGRAM DRIVER SHIPPED_SETTINGS
# A cross build's emulator, in OMBRIVANE_TEST_EMULATOR, starts the program.
. "$(dirname "$2")/test_opening.sh"

tmux_test_begin

mkdir -p "$work/app" "$work/Music" "$work/state" "$work/run"
: >"$work/Music/song.mp3"
cp "$program" "$work/app/ombrivane"
cp "$shipped" "$work/app/ombrivane.ini"
cp "$shipped" "$work/before.ini"

# Waits until a file exists and is not empty; false after 10 s.
file_ready() {
    wait_until 10 test -s "$1"
}

# One case: what the line must name, then a shell line that runs "$prog" somehow. It runs
# in a tmux pane, so that a terminal is there unless the case takes it away.
cat >"$work/run/case.sh" <<'CASE'
#!/bin/sh
unset DISPLAY WAYLAND_DISPLAY OMBRIVANE_BACKEND
export TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 XDG_STATE_HOME="$2/state"
prog="$2/app/ombrivane"
[ -n "${OMBRIVANE_TEST_EMULATOR:-}" ] && prog="$2/run/emulated"
cd "$2/Music"
eval "$1" >"$2/out" 2>"$2/err"
echo $? >"$2/code.tmp" && mv "$2/code.tmp" "$2/code"
exec sleep 600
CASE
chmod +x "$work/run/case.sh"
# For the emulator, the cases' "$prog" is a script that starts the program under it.
printf '#!/bin/sh\nexec %s "%s" "$@"\n' "${OMBRIVANE_TEST_EMULATOR:-}" "$work/app/ombrivane" >"$work/run/emulated"
chmod +x "$work/run/emulated"
check() {
    expect=$1
    line=$2
    rm -f "$work/out" "$work/err" "$work/code"
    printf '%s\n' "$line" >"$work/line"
    tmux_start 80x24 "$work/run/case.sh \"\$(cat $work/line)\" $work" || fail "tmux did not start"
    if ! file_ready "$work/code"; then
        fail "$line: the program did not end"
        tmux_stop
        return
    fi
    code=$(cat "$work/code")
    [ "$code" -ne 0 ] || fail "$line: exit status 0"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$line: not one line on standard error: $(cat "$work/err")"
    grep -q -- "$expect" "$work/err" || fail "$line: \"$expect\" not named: $(cat "$work/err")"
    grep -q "OMBRIVANE_BACKEND=graphical" "$work/err" || grep -q "is not a backend" "$work/err" ||
        fail "$line: how to run it is not said: $(cat "$work/err")"
    [ ! -s "$work/out" ] || fail "$line: wrote to standard output: $(cat "$work/out")"
    cmp -s "$work/app/ombrivane.ini" "$work/before.ini" || fail "$line: the settings file changed"
    tmux_stop
}
check "TERM is not set" 'env -u TERM "$prog"'
check "TERM is not set" 'TERM= "$prog"'
check '"no-such-terminal" is not known to terminfo' 'TERM=no-such-terminal "$prog"'
check '"dumb" cannot move the cursor' 'TERM=dumb "$prog"'
check "standard input is not a terminal" '"$prog" </dev/null'
check "no controlling terminal" 'setsid -w "$prog"'
check "standard input is not a terminal) and no window (" 'DISPLAY=:987 "$prog" </dev/null'
check "OMBRIVANE_BACKEND=bogus is not a backend" 'OMBRIVANE_BACKEND=bogus "$prog"'

# Terminals without an alternate screen: after the quit nothing of the list is left, and the
# shell's next line is the last one.
cat >"$work/run/quit.sh" <<RUN
#!/bin/sh
unset DISPLAY WAYLAND_DISPLAY OMBRIVANE_BACKEND
export TERM=\$1 LANG=C.UTF-8 LC_ALL=C.UTF-8 XDG_STATE_HOME=$work/state
cd "$work/Music"
${OMBRIVANE_TEST_EMULATOR:-} "$work/app/ombrivane"
echo "program exited \$?"
exec sleep 600
RUN
chmod +x "$work/run/quit.sh"
for term in linux vt100; do
    tmux_start 40x10 "$work/run/quit.sh $term" || fail "tmux did not start"
    tmux_wait_for "song\.mp3" || fail "$term: the browser did not show"
    tmux_send F10
    tmux_wait_for "program exited 0" || fail "$term: no orderly quit"
    screen=$(tmux_capture)
    [ "$(printf '%s\n' "$screen" | grep -c .)" -eq 1 ] ||
        fail "$term: more than the shell's line left on the screen: $screen"
    [ "$(tmux_pane '#{cursor_y}')" -eq 9 ] ||
        fail "$term: the cursor is on line $(tmux_pane '#{cursor_y}'), not the last"
    tmux_stop
done

# Ctrl-Z in a shell with job control: while the program is stopped, a change of focus sends
# nothing to what runs in the shell (cat -v would show ^[[O and ^[[I); after fg the program
# sees the focus change again (its trace line reaches the log).
cat >"$work/run/job.sh" <<RUN
#!/bin/sh
unset DISPLAY WAYLAND_DISPLAY OMBRIVANE_BACKEND OMBRIVANE_FOCUS_EVENTS
export TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 XDG_STATE_HOME=$work/state
cd "$work/Music"
exec ${OMBRIVANE_TEST_EMULATOR:-} "$work/app/ombrivane"
RUN
chmod +x "$work/run/job.sh"
# Another pane takes the focus, then the first one gets it back.
focus_away_and_back() {
    tmux_cmd split-window -t test -d "exec sleep 600" && tmux_cmd select-pane -t test:0.1 &&
        tmux_cmd select-pane -t test:0.0 && tmux_cmd kill-pane -t test:0.1
}
rm -f "$work/state/ombrivane/ombrivane.log"
# ignoreeof: the client that tmux_attach starts may send an end of file as it attaches.
tmux_start 80x24 "PS1='$ ' exec bash --norc --noprofile -o ignoreeof -i" || fail "tmux did not start"
tmux_attach || fail "no client attached"
tmux_wait_for '^\$' || fail "no shell prompt"
tmux_send -l "$work/run/job.sh"
tmux_send Enter
tmux_wait_for "song\.mp3" || fail "the browser did not show"
tmux_send C-z
tmux_wait_for "Stopped" || fail "Ctrl-Z did not stop the program"
tmux_send -l "cat -v"
tmux_send Enter
tmux_wait_for "cat -v" || fail "cat did not start"
focus_away_and_back
tmux_send -l "typed"
tmux_send Enter
tmux_wait_for "^typed" || fail "cat did not echo"
tmux_capture | grep -q '\^\[\[[IO]' && fail "focus reports reached the shell: $(tmux_capture)"
tmux_send C-c
tmux_send -l "fg"
tmux_send Enter
tmux_wait_for "Exit F10" || fail "fg did not bring the program back"
focus_away_and_back
wait_until 10 grep -q WindowDeactivate "$work/state/ombrivane/ombrivane.log" ||
    fail "no focus report after fg"
tmux_send F10
tmux_wait_gone "Exit F10" || fail "no quit after fg"
tmux_stop
[ $status = 0 ] && echo "start-up errors, exit without an alternate screen and Ctrl-Z behave"
exit $status
