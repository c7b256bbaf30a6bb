#!/bin/sh
# The graphical edition at rest: how often the program wakes up and how much CPU time it
# takes over 10 s while it shows the list and while a file plays (a fake player that says
# nothing), on a private Xvfb display. Every thread's context switches are counted.
# Usage: idle_wakeups.sh PROGRAM SHIPPED_SETTINGS [SECONDS]
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
program=$1
shipped=$2
seconds=${3:-10}
. "$top/tests/poll_until.sh"
. "$top/tests/xvfb_driver.sh"
. "$top/tests/hermetic_env.sh"
# A folder of the run's own ($work), which openbox's log and whatever the program writes
# into a home stay in; removed at the end with the program ($app_pid) and the server.
xvfb_test_begin

mkdir -p "$work/app" "$work/Music"
: >"$work/Music/song.mp3"
cp "$program" "$work/app/ombrivane"
cp "$(dirname "$program")/ombrivane-graphical.so" "$work/app/"
cp "$shipped" "$work/app/ombrivane.ini"
# Started without a terminal, a first start lists the home folder: the folder to list is
# named, as a later start would have it remembered.
printf '[FILESELECT]\nLASTDIR = %s\n' "$work/Music" >>"$work/app/ombrivane.ini"
# The tests' fake player, which says nothing and notes its runs beside itself.
cp "$top/tests/support/fake-player" "$work/app/mplayer"

# Context switches of every thread, and user plus system CPU time in clock ticks.
switches() {
    cat /proc/"$app_pid"/task/*/status |
        awk '/ctxt_switches/ {n += $2} END {print n}'
}
ticks() {
    awk '{print $14 + $15}' /proc/"$app_pid"/stat
}
measure() {
    s0=$(switches)
    t0=$(ticks)
    sleep "$seconds"
    s1=$(switches)
    t1=$(ticks)
    hz=$(getconf CLK_TCK)
    echo "| $1 | $((s1 - s0)) | $(awk -v t=$((t1 - t0)) -v hz="$hz" 'BEGIN {printf "%.0f", 1000 * t / hz}') ms |"
}

xvfb_start 1024x768
(cd "$work/Music" && exec env OMBRIVANE_BACKEND=graphical "$work/app/ombrivane" \
    </dev/null >/dev/null 2>&1) &
app_pid=$!
win=$(xvfb_window_of "$app_pid" ombrivane) || { echo "no window" >&2; exit 1; }
# Keys sent before the window manager has made the window the active one go nowhere.
xvfb_activate "$win" || { echo "the window was never activated" >&2; exit 1; }
xdotool key End
sleep 1  # the window manager's and the server's own traffic of a new window settles
echo "| over ${seconds} s at rest | wake-ups (context switches) | CPU time |"
echo "|---|---|---|"
measure "browsing"
xdotool key Return
poll_until grep -qx play "$work/app/runs" || { echo "the player did not start" >&2; exit 1; }
sleep 1
measure "while a file plays"
xdotool key q F10
wait "$app_pid"
app_pid=
