#!/bin/sh
# The README's picture of the playing screen is what the program shows: a file is played on
# a terminal of the picture's size and the pane is compared with the README's block, so the
# picture cannot go stale while the screen changes.
# Usage: ReadmePictureTmuxTest.sh PROGRAM DRIVER SHIPPED_SETTINGS README
# A cross build's emulator, in OMBRIVANE_TEST_EMULATOR, starts the program.
set -u
program=$1
driver=$2
shipped=$3
readme=$4
. "$driver"
. "$(dirname "$0")/../hermetic_env.sh"

tmux_test_begin

mkdir -p "$work/app" "$work/Films" "$work/home" "$work/run"
: >"$work/Films/clip.avi"
cp "$program" "$work/app/ombrivane"
cp "$shipped" "$work/app/ombrivane.ini"
# A player whose probe finds a PAL picture and which then plays until it is told to quit.
cat >"$work/app/mplayer" <<'PLAYER'
#!/bin/sh
[ "$1" = -identify ] && { printf 'ID_VIDEO_WIDTH=720\nID_VIDEO_HEIGHT=576\n'; exit 0; }
while IFS= read -r line; do [ "$line" = quit ] && exit 0; done
PLAYER
chmod +x "$work/app/mplayer"
cat >"$work/run/run.sh" <<RUN
#!/bin/sh
unset DISPLAY WAYLAND_DISPLAY OMBRIVANE_FOCUS_EVENTS
export TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 HOME=$work/home
export XDG_CONFIG_HOME=$work/home/config XDG_STATE_HOME=$work/home/state
export XDG_DATA_HOME=$work/home/data XDG_CACHE_HOME=$work/home/cache XDG_RUNTIME_DIR=$work/home
cd "\$1"
${OMBRIVANE_TEST_EMULATOR:-} $work/app/ombrivane
echo "program exited \$?"
exec sleep 600
RUN
chmod +x "$work/run/run.sh"

# The block between the README's markers, without the fence.
sed -n '/<!-- playing screen: begin -->/,/<!-- playing screen: end -->/p' "$readme" |
    sed '1,2d;$d' | sed '$d' >"$work/want"
[ -s "$work/want" ] || fail "README.md has no playing screen between its markers"

tmux_start 64x14 "$work/run/run.sh $work/Films" || fail "tmux did not start"
# Rows: "..", "clip.avi".
tmux_wait_for "clip\.avi" || fail "the browser did not show"
tmux_send Down Enter
# The pane without blanks at the ends of lines and without the empty lines below the last
# one, which the README leaves out; whether that is the README's picture.
shows_picture() {
    tmux_capture | sed 's/ *$//' | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}' >"$work/got"
    cmp -s "$work/want" "$work/got"
}
tmux_wait_for "^ *playing *$" || fail "no playing screen"
# Waited for, as a frame may still be on its way to the pane.
wait_until 10 shows_picture ||
    fail "the README's playing screen is not the program's; the program shows:
$(cat "$work/got")"
tmux_send q
tmux_wait_for "clip\.avi" || fail "the list did not come back after the stop"
tmux_send F10
tmux_wait_for "program exited 0" || fail "no orderly quit"
tmux_stop
[ $status = 0 ] && echo "the README's playing screen is the program's"
exit $status
