#!/bin/sh
# The picture's cost while a 1280x720 clip at 30 frames a second plays full screen on a
# 720x1440 private Xvfb display: the CPU time of the player the program starts (it hands its
# frames over) against mplayer started directly on the same file, full screen (its own
# window, the display's default video output), in interleaved rounds; beside them the
# program's own CPU time while it plays, the frames it dropped and its resident memory.
# With POINTER (the tests' virtual pointer, build/tests/ombrivane_virtual_pointer) the same
# rounds run on sway headless at 720x1440 instead, the window on Wayland; Debian's mplayer
# has no Wayland output of its own, so there is no direct mplayer to compare with there.
# Usage: picture_cpu.sh PROGRAM SHIPPED_SETTINGS [ROUNDS] [SECONDS] [POINTER]
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
program=$1
shipped=$2
rounds=${3:-5}
seconds=${4:-10}
pointer=${5:-}
. "$top/tests/poll_until.sh"
. "$top/tests/xvfb_driver.sh"
. "$top/tests/wayland_driver.sh"
. "$top/tests/hermetic_env.sh"
# A folder of the run's own ($work, with its home), removed at the end with the program
# ($app_pid) and the display server or shell.
xvfb_test_begin
xvfb_test_cleanup() {
    [ -n "$pointer" ] && wayland_stop
}

mkdir -p "$work/app" "$work/Music" "$HOME/.mplayer"
echo "ao=null" >"$HOME/.mplayer/config"
cp "$program" "$work/app/ombrivane"
cp "$(dirname "$program")/ombrivane-graphical.so" "$work/app/"
cp "$shipped" "$work/app/ombrivane.ini"
printf '[FILESELECT]\nLASTDIR = %s\n' "$work/Music" >>"$work/app/ombrivane.ini"
ln -s "$(command -v mplayer)" "$work/app/mplayer"
clip="$work/Music/clip.mp4"
ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1280x720:rate=30 -f lavfi \
    -i sine=sample_rate=44100 -t "$seconds" -c:v libx264 -preset veryfast -pix_fmt yuv420p \
    -c:a aac "$clip" || { echo "ffmpeg could not make the clip" >&2; exit 1; }
if [ -n "$pointer" ]; then
    why=$(wayland_missing "$pointer")
    [ -z "$why" ] || { echo "no Wayland shell: $why" >&2; exit 1; }
    wayland_start sway 720x1440 1 "$pointer" || { echo "no Wayland shell" >&2; exit 1; }
    # The window's folder is the test's; the shell may be another user's (sway is not root).
    chmod 755 "$work"
else
    xvfb_start 720x1440 || { echo "no X server" >&2; exit 1; }
fi
log="$work/err"
hz=$(getconf CLK_TCK)

ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
rss() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }
ended() { ! kill -0 "$1" 2>/dev/null; }
median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# One round of the program: Enter on the clip, the player's CPU once its frames have ended,
# the program's CPU over the same time, its memory half way.
program_round() {
    : >"$log"
    rm -f "$work/layout"
    OMBRIVANE_BACKEND=graphical OMBRIVANE_LAYOUT_FILE="$work/layout" "$work/app/ombrivane" \
        </dev/null >/dev/null 2>"$log" &
    app_pid=$!
    if [ -n "$pointer" ]; then
        # Keys from a virtual keyboard can crash SDL 2.26's Wayland code: the clip's row
        # (the second, under the back row) is tapped twice, which chooses it.
        poll_until test -s "$work/layout" || return 1
        set -- $(awk '$1 == "list" { print $2 + int($4 / 2), $3 + int($6 * 3 / 2) }' "$work/layout")
        a0=$(ticks "$app_pid")
        wayland_tap "$1" "$2"
        sleep 0.6
        wayland_tap "$1" "$2"
    else
        win=$(xvfb_window_of "$app_pid" ombrivane) || return 1
        xvfb_activate "$win"
        sleep 1
        a0=$(ticks "$app_pid")
        xdotool key Down Return
    fi
    player=
    poll_until eval 'player=$(pgrep -P "$app_pid" -x mplayer | head -n 1); [ -n "$player" ] && grep -q -- "-slave" "/proc/$player/cmdline"' || {
        echo "the player did not start: $(tail -n 5 "$log")" >&2
        return 1
    }
    sleep $((seconds / 2))
    memory=$(rss "$app_pid")
    # The frames end with the file; the player waits (-idle) and its time is read then.
    n=0
    until grep -q "frames of" "$log" 2>/dev/null; do
        p=$(ticks "$player")
        sleep 0.2
        n=$((n + 1))
        [ $n -gt $((seconds * 10)) ] && break
    done
    p=$(ticks "$player")
    a=$(($(ticks "$app_pid") - a0))
    dropped=$(sed -n 's/.*came, \([0-9]*\) of them dropped.*/\1/p' "$log" | tail -n 1)
    frames=$(sed -n 's/.*: \([0-9]*\) frames of.*/\1/p' "$log" | tail -n 1)
    if [ -n "$pointer" ]; then
        # A termination request stops the player and quits, as the close button does.
        kill "$app_pid"
    else
        xdotool key q
        sleep 0.5
        xdotool key F10
    fi
    poll_until ended "$app_pid" || kill "$app_pid"
    app_pid=
    echo "$p $a ${frames:-0} ${dropped:-0} $memory" >>"$work/program"
}
# One round of the floor: mplayer full screen in a window of its own, to the end of the file.
floor_round() {
    mplayer -really-quiet -nolirc -fs "$clip" </dev/null >/dev/null 2>&1 &
    pid=$!
    last=0
    while ! ended "$pid"; do
        last=$(ticks "$pid")
        sleep 0.1
    done
    # Its children's times are its own once it is waited for.
    wait "$pid"
    echo "$last" >>"$work/floor"
}

r=0
while [ $r -lt "$rounds" ]; do
    if [ -n "$pointer" ]; then
        program_round
    elif [ $((r % 2)) = 0 ]; then
        program_round
        floor_round
    else
        floor_round
        program_round
    fi
    r=$((r + 1))
done
player=$(awk '{print $1}' "$work/program" | median)
app=$(awk '{print $2}' "$work/program" | median)
if [ -n "$pointer" ]; then
    awk -v p="$player" -v a="$app" -v hz="$hz" -v s="$seconds" \
        'BEGIN { printf "on Wayland: player %.2f s; the program %.2f s (over %d s of playback)\n", p / hz, a / hz, s }'
    awk '{ printf "round: frames %d, dropped %d, resident %d kB\n", $3, $4, $5 }' "$work/program"
    exit 0
fi
floor=$(median <"$work/floor")
awk -v p="$player" -v a="$app" -v f="$floor" -v hz="$hz" -v s="$seconds" \
    'BEGIN { printf "player %.2f s, direct mplayer %.2f s: %.2fx; the program %.2f s (over %d s of playback)\n", p / hz, f / hz, p / f, a / hz, s }'
awk '{ printf "round: frames %d, dropped %d, resident %d kB\n", $3, $4, $5 }' "$work/program"
