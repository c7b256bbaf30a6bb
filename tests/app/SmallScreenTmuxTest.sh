#!/bin/sh
# The built program on small terminals (10x3 to 20x5 cells) under tmux: the options menu and
# the speed dialog scroll and always show the chosen entry, and the playing screen shows the
# file's name and the stop key first.
# Usage: SmallScreenTmuxTest.sh PROGRAM DRIVER SHIPPED_SETTINGS
# A cross build's emulator, in OMBRIVANE_TEST_EMULATOR, starts the program.
. "$(dirname "$2")/test_opening.sh"

tmux_test_begin

# Rows: "..", "Rock", "song.mp3".
mkdir -p "$work/app" "$work/Music/Rock" "$work/state"
: >"$work/Music/song.mp3"
cp "$program" "$work/app/ombrivane"
cp "$shipped" "$work/app/ombrivane.ini"
# The tests' fake player (it records beside itself, in the application directory).
cp "$(dirname "$driver")/support/fake-player" "$work/app/mplayer"
cat >"$work/run.sh" <<RUN
#!/bin/sh
unset DISPLAY WAYLAND_DISPLAY OMBRIVANE_BACKEND
export TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 XDG_STATE_HOME=$work/state
cd "$work/Music"
${OMBRIVANE_TEST_EMULATOR:-} "$work/app/ombrivane"
echo "program exited \$?"
exec sleep 600
RUN
chmod +x "$work/run.sh"

# Each size: keys, then what the pane must show (grep -E), one step a line.
for size in 10x3 15x4 20x5; do
    tmux_start "$size" "$work/run.sh" || fail "$size: tmux did not start"
    tmux_wait_for "\.\." || fail "$size: no list"
    step() {
        keys=$1
        want=$2
        # shellcheck disable=SC2086
        [ -z "$keys" ] || tmux_send $keys
        tmux_wait_for "$want" 5 >/dev/null 2>&1 || fail "$size: after \"$keys\" no \"$want\": $(tmux_capture)"
    }
    step F9 "CPU"
    step Down "About"
    step Up "CPU"
    step Enter "Enab"
    step Down "Disab"
    step Up "Enab"
    step Escape "\.\."
    step "Down Down Enter" "song"
    step "" "F2"
    step q "song"
    step F10 "program ex"
    tmux_stop
done
[ $status = 0 ] && echo "menus, dialogs and the playing screen fit small terminals"
exit $status
