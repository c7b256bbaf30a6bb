# Helpers for tests that run programs on a private X server (Xvfb) under a small window
# manager (openbox), driven through XTEST with xdotool and read back from screenshots.
# Source it after tests/poll_until.sh (its waits are poll_until's); xvfb_start exports DISPLAY
# for what the test starts afterwards.
#
#   xvfb_test_begin [NAME]   a test's own scratch folder in $work holding its own home
#                            (hermetic_env: source tests/hermetic_env.sh first), removed when
#                            the test ends, with the program in $app_pid ended, the server
#                            stopped and the test's xvfb_test_cleanup run first if it has one;
#                            status=0, and fail MESSAGE that reports a failure (after
#                            [$fail_label] when that is set) and sets status=1. With NAME, the
#                            first failure keeps the last $work/shot.png or shot.ppm as
#                            ${TMPDIR:-/tmp}/ombrivane-NAME-failure.png, to look at.

xvfb_test_begin() {
    _xvfb_failure_shot=${1:-}
    work=$(mktemp -d)
    app_pid=
    trap _xvfb_test_end EXIT INT TERM
    # Before the server starts: it, the window manager and the program take their home here.
    hermetic_env "$work" || exit 1
    status=0
    fail() {
        echo "FAIL${fail_label:+ [$fail_label]}: $*" >&2
        if [ $status = 0 ] && [ -n "$_xvfb_failure_shot" ]; then
            for _shot in "$work/shot.png" "$work/shot.ppm"; do
                [ -f "$_shot" ] || continue
                convert "$_shot" "${TMPDIR:-/tmp}/ombrivane-$_xvfb_failure_shot-failure.png"
                break
            done
        fi
        status=1
    }
}
_xvfb_test_end() {
    command -v xvfb_test_cleanup >/dev/null && xvfb_test_cleanup
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    xvfb_stop
    rm -rf "$work"
}

XVFB_PID=
WM_PID=
XVFB_DIR=

# xvfb_start WIDTHxHEIGHT: a server on the first free display number, with a window manager.
xvfb_start() {
    xvfb_start_bare "$1" || return 1
    openbox --sm-disable >"$XVFB_DIR/wm.log" 2>&1 &
    WM_PID=$!
    poll_until wmctrl -m >/dev/null
}

# xvfb_start_bare WIDTHxHEIGHT: the same with no window manager (a kiosk session).
xvfb_start_bare() {
    XVFB_DIR=$(mktemp -d)
    Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp -noreset 3>"$XVFB_DIR/display" \
        >"$XVFB_DIR/xvfb.log" 2>&1 &
    XVFB_PID=$!
    poll_until test -s "$XVFB_DIR/display" || { cat "$XVFB_DIR/xvfb.log" >&2; return 1; }
    DISPLAY=:$(cat "$XVFB_DIR/display")
    export DISPLAY
    unset WAYLAND_DISPLAY
}

xvfb_stop() {
    [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null && wait "$WM_PID" 2>/dev/null
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
    WM_PID=
    XVFB_PID=
    [ -n "$XVFB_DIR" ] && rm -rf "$XVFB_DIR"
    XVFB_DIR=
}

# xvfb_activate WINDOW: makes the window the active one and waits until the window manager
# says it is. A manager that has only just come up may refuse the first request (it has no
# active window yet), and keys sent meanwhile go nowhere. Without a window manager (a kiosk
# session) there is nothing to ask: the program's window takes the input by itself.
xvfb_activate() {
    [ -n "$WM_PID" ] || return 0
    poll_until xvfb_active_is "$1"
}
xvfb_active_is() {
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && return 0
    xdotool windowactivate "$1" 2>/dev/null
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]
}

# The first top-level window of a process with the given WM_CLASS, waited for.
xvfb_window_of() {
    poll_until xdotool search --pid "$1" --class "$2" >/dev/null || return 1
    xdotool search --pid "$1" --class "$2" | head -n 1
}

# xvfb_shot WINDOW FILE: the window's pixels as a PNG.
xvfb_shot() {
    import -window "$1" "$2"
}

# xvfb_size WINDOW: "WIDTHxHEIGHT" of the window.
xvfb_size() {
    xwininfo -id "$1" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}'
}

# xvfb_column FILE X COLOUR: the y of every pixel of column X that has COLOUR (#RRGGBB).
xvfb_column() {
    convert "$1" -crop "1x100000+$2+0" +repage -depth 8 txt:- |
        awk -v c="$3" 'index($0, c) { split($1, p, /[,:]/); print p[2] }'
}

# xvfb_share FILE COLOUR: the part of the picture (0 to 1) that has about COLOUR.
xvfb_share() {
    convert "$1" -alpha off -fuzz 12% -transparent "$2" -alpha extract -negate \
        -format "%[fx:mean]" info:
}

# Gestures of a finger, as the pointer's button makes them, at a window's own pixels.
# xvfb_tap WINDOW X Y; xvfb_double_tap WINDOW X Y
xvfb_tap() {
    xdotool mousemove --window "$1" "$2" "$3" click 1
}
xvfb_double_tap() {
    xdotool mousemove --window "$1" "$2" "$3" click --repeat 2 --delay 90 1
}
# xvfb_drag WINDOW X Y DY: the finger moves by DY in ten steps, rests, and lifts (no flick).
# xvfb_flick WINDOW X Y DY: the same, quick, and lifts while still moving.
xvfb_drag() {
    set -- "$1" "$2" "$3" "$4" 0.03 0.3
    _xvfb_stroke "$@"
}
xvfb_flick() {
    set -- "$1" "$2" "$3" "$4" 0.008 0
    _xvfb_stroke "$@"
}
_xvfb_stroke() {
    steps=""
    i=1
    while [ $i -le 10 ]; do
        steps="$steps mousemove --window $1 $2 $(($3 + $4 * i / 10)) sleep $5"
        i=$((i + 1))
    done
    # shellcheck disable=SC2086
    xdotool mousemove --window "$1" "$2" "$3" mousedown 1 $steps sleep "$6" mouseup 1
}

# xvfb_bands FILE X COLOUR: the bands of column X that have COLOUR, one "TOP BOTTOM" a line.
xvfb_bands() {
    xvfb_column "$1" "$2" "$3" | awk 'NR == 1 || $1 != last + 1 { if (NR > 1) print top, last; top = $1 } { last = $1 } END { if (NR) print top, last }'
}
