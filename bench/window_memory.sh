#!/bin/sh
# Resident memory of the window at 720x1440, scale 2, on each way it can open: X11 (a private
# Xvfb under openbox, GDK_SCALE=2), Wayland with the window of the program's own, and Wayland
# with SDL's window (OMBRIVANE_WAYLAND_WINDOW=sdl), both on sway and on phoc headless. In
# interleaved rounds: each round starts every contender once, on a folder of one 640x480 clip,
# and reads VmRSS of /proc/PID/status two seconds after the list was first drawn, and again
# two seconds after a tap on the clip's row started it playing (ao=null). Prints each
# contender's median of the rounds, and which GL libraries it had mapped.
# Usage: window_memory.sh PROGRAM SHIPPED_SETTINGS POINTER [ROUNDS]
# (POINTER: the tests' virtual pointer, build/tests/ombrivane_virtual_pointer)
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
program=$1
shipped=$2
pointer=$3
rounds=${4:-3}
. "$top/tests/poll_until.sh"
. "$top/tests/xvfb_driver.sh"
. "$top/tests/wayland_driver.sh"
. "$top/tests/hermetic_env.sh"
work=$(mktemp -d)
hermetic_env "$work"
app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    wayland_stop
    xvfb_stop
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

why=$(wayland_missing "$pointer")
[ -z "$why" ] || { echo "no Wayland shell: $why" >&2; exit 1; }
mkdir -p "$work/app" "$work/Clips" "$HOME/.mplayer"
echo "ao=null" >"$HOME/.mplayer/config"
cp "$program" "$work/app/ombrivane"
cp "$(dirname "$program")/ombrivane-graphical.so" "$work/app/"
cp "$shipped" "$work/app/ombrivane.ini"
printf '[FILESELECT]\nLASTDIR = %s\n' "$work/Clips" >>"$work/app/ombrivane.ini"
ln -s "$(command -v mplayer)" "$work/app/mplayer"
ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=640x480:rate=25 -t 20 -c:v mpeg4 \
    "$work/Clips/clip.avi" || { echo "ffmpeg could not make the clip" >&2; exit 1; }
# The shells may run as another user (sway is not root): the window's folder is readable.
chmod 755 "$work"

rss() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }
median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
listed() { grep -q '^list ' "$work/layout" 2>/dev/null; }
playing() { [ -s "$work/layout" ] && ! listed; }

# One contender once: "rest playing" in kB, or nothing when it failed.
measure() {
    contender=$1
    rm -f "$work/layout"
    rm -rf "$XDG_STATE_HOME/ombrivane"
    extra=
    case $contender in
        x11)
            xvfb_start 720x1440 || return 1
            extra=GDK_SCALE=2
            ;;
        *)
            wayland_start "${contender%-*}" 720x1440 2 "$pointer" || return 1
            [ "${contender#*-}" = sdl ] && extra=OMBRIVANE_WAYLAND_WINDOW=sdl
            ;;
    esac
    # shellcheck disable=SC2086
    (cd "$work/app" && exec env OMBRIVANE_BACKEND=graphical OMBRIVANE_LAYOUT_FILE="$work/layout" \
        $extra "$work/app/ombrivane" </dev/null >/dev/null 2>"$work/err") &
    app_pid=$!
    result=
    if poll_until listed; then
        sleep 2
        rest=$(rss "$app_pid")
        gl=$(grep -o -E 'lib(LLVM|GL|EGL)[^/.]*' "/proc/$app_pid/maps" | sort -u | tr '\n' ' ')
        # The clip's row is the second, under the way back; the layout speaks in points.
        ratio=2
        [ "$contender" = x11 ] && ratio=1
        set -- $(awk -v r="$ratio" '$1 == "list" { print int(($2 + $4 / 2) * r), int(($3 + $6 * 3 / 2) * r) }' "$work/layout")
        if [ "$contender" = x11 ]; then
            win=$(xvfb_window_of "$app_pid" ombrivane) && xvfb_activate "$win" && xvfb_tap "$win" "$1" "$2"
        else
            wayland_tap "$1" "$2"
        fi
        if poll_until playing; then
            sleep 2
            result="$rest $(rss "$app_pid")"
        fi
    fi
    kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
    app_pid=
    case $contender in
        x11) xvfb_stop ;;
        *) wayland_stop ;;
    esac
    echo "$result"
    echo "${gl:-none}" >"$work/gl-$contender"
}

contenders="x11 sway-own sway-sdl phoc-own phoc-sdl"
round=1
while [ $round -le "$rounds" ]; do
    for c in $contenders; do
        set -- $(measure "$c")
        if [ $# = 2 ]; then
            echo "$1" >>"$work/rest-$c"
            echo "$2" >>"$work/play-$c"
        else
            echo "round $round: $c failed: $(tail -n 2 "$work/err")" >&2
        fi
    done
    round=$((round + 1))
done

printf '%-9s %12s %12s  %s\n' contender "at rest MB" "playing MB" "GL mapped"
for c in $contenders; do
    [ -s "$work/rest-$c" ] || continue
    printf '%-9s %12.1f %12.1f  %s\n' "$c" "$(median <"$work/rest-$c" | awk '{print $1 / 1024}')" \
        "$(median <"$work/play-$c" | awk '{print $1 / 1024}')" "$(cat "$work/gl-$c")"
done
