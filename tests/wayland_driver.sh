# Helpers for tests that run the program on a phone's Wayland shell (sway or phoc) running
# headless, with the pixman renderer: taps through the tests' virtual pointer, keys through
# wtype, screenshots through grim. Source it after tests/poll_until.sh (its waits are
# poll_until's); wayland_start exports WAYLAND_DISPLAY (the socket's whole path) for what the
# test starts afterwards and unsets DISPLAY.
#
#   wayland_missing POINTER       why the shells cannot run here; empty when they can
#   wayland_start SHELL WxH SCALE sway or phoc with one output of W by H pixels at SCALE
#   wayland_shot FILE             the screen's pixels (physical: W by H) as a PNG
#   wayland_tap X Y               a finger's tap at the screen's pixels X, Y
#   wayland_double_tap X Y        two taps 90 ms apart
#   wayland_key ARGS...           wtype ARGS (-k Down: a key by its name; q: a character)
#   wayland_stop                  ends the shell and the pointer, removes their folder

WAYLAND_SHELL_PID=
WAYLAND_POINTER_PID=
WAYLAND_DIR=
WAYLAND_SCREEN=

wayland_missing() {
    for tool in sway phoc grim wtype convert; do
        command -v $tool >/dev/null 2>&1 || { echo "$tool is not installed"; return; }
    done
    [ -x "$1" ] || echo "the virtual pointer was not built (no libwayland-dev or wayland-scanner)"
}

# The shell's socket, once it has made one (its name is the shell's choice).
_wayland_socket() {
    for s in "$WAYLAND_DIR"/run/wayland-*; do
        case $s in *.lock) continue ;; esac
        [ -S "$s" ] && echo "$s" && return 0
    done
    return 1
}

_wayland_pointer_answered() {
    [ "$(grep -c . "$WAYLAND_DIR/pointer.out" 2>/dev/null)" -ge "$1" ]
}

# wayland_start SHELL WxH SCALE POINTER: POINTER is the tests' virtual pointer program.
wayland_start() {
    WAYLAND_DIR=$(mktemp -d)
    WAYLAND_SCREEN=$2
    mkdir -m 700 "$WAYLAND_DIR/run"
    w=${2%x*} h=${2#*x}
    # sway refuses to run as root: it runs as nobody, in a folder of nobody's, and the
    # test (root may use any socket) reaches it there.
    as=
    if [ "$(id -u)" = 0 ] && [ "$1" = sway ]; then
        chmod 755 "$WAYLAND_DIR"
        chown 65534:65534 "$WAYLAND_DIR/run"
        as="setpriv --reuid=65534 --regid=65534 --clear-groups"
    fi
    case $1 in
        sway)
            printf 'output HEADLESS-1 mode %s scale %s\nxwayland disable\ndefault_border none\n' \
                "$2" "$3" >"$WAYLAND_DIR/sway.conf"
            set -- sway -c "$WAYLAND_DIR/sway.conf" "$4"
            ;;
        phoc)
            printf '[core]\nxwayland = false\n[output:HEADLESS-1]\nmode = %s\nscale = %s\n' \
                "$2" "$3" >"$WAYLAND_DIR/phoc.ini"
            set -- phoc -C "$WAYLAND_DIR/phoc.ini" "$4"
            ;;
        *)
            echo "no such shell: $1" >&2
            return 1
            ;;
    esac
    pointer=$4
    (cd "$WAYLAND_DIR" && exec env -u DISPLAY -u WAYLAND_DISPLAY HOME="$WAYLAND_DIR" \
        XDG_RUNTIME_DIR="$WAYLAND_DIR/run" XDG_CONFIG_HOME="$WAYLAND_DIR" \
        WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        $as "$1" "$2" "$3" >"$WAYLAND_DIR/shell.log" 2>&1) &
    WAYLAND_SHELL_PID=$!
    poll_until _wayland_socket >/dev/null || {
        echo "the shell made no socket:" >&2
        tail -n 5 "$WAYLAND_DIR/shell.log" >&2
        return 1
    }
    WAYLAND_DISPLAY=$(_wayland_socket)
    export WAYLAND_DISPLAY
    unset DISPLAY
    # The pointer reads its commands from a pipe the test holds open; with no input device
    # the shell has no seat until it comes (and SDL cannot start without one).
    mkfifo "$WAYLAND_DIR/pointer.in"
    "$pointer" "$w" "$h" <"$WAYLAND_DIR/pointer.in" >"$WAYLAND_DIR/pointer.out" \
        2>"$WAYLAND_DIR/pointer.err" &
    WAYLAND_POINTER_PID=$!
    exec 8>"$WAYLAND_DIR/pointer.in"
    poll_until _wayland_pointer_answered 1 || {
        echo "the virtual pointer did not start: $(cat "$WAYLAND_DIR/pointer.err")" >&2
        return 1
    }
}

wayland_stop() {
    [ -n "$WAYLAND_POINTER_PID" ] && exec 8>&- && wait "$WAYLAND_POINTER_PID" 2>/dev/null
    [ -n "$WAYLAND_SHELL_PID" ] && kill "$WAYLAND_SHELL_PID" 2>/dev/null &&
        wait "$WAYLAND_SHELL_PID" 2>/dev/null
    WAYLAND_POINTER_PID=
    WAYLAND_SHELL_PID=
    [ -n "$WAYLAND_DIR" ] && rm -rf "$WAYLAND_DIR"
    WAYLAND_DIR=
}

wayland_shot() {
    grim "$1"
}

# Commands to the pointer, one an argument, each sent "gap" seconds after the last (a
# gesture's timing), answered once the shell has taken them; the pointer then rests in the
# screen's far corner, where the cursor the shell draws covers no more than a pixel.
_wayland_pointer() {
    n=$(grep -c . "$WAYLAND_DIR/pointer.out")
    for command in "$@"; do
        [ "$command" = "$1" ] || sleep "$gap"
        echo "$command" >&8
        n=$((n + 1))
    done
    echo "move $((${WAYLAND_SCREEN%x*} - 1)) $((${WAYLAND_SCREEN#*x} - 1))" >&8
    poll_until _wayland_pointer_answered $((n + 1))
}

wayland_tap() {
    gap=0 _wayland_pointer "tap $1 $2"
}

wayland_double_tap() {
    gap=0.09 _wayland_pointer "tap $1 $2" "tap $1 $2"
}

# wtype makes a keyboard for each call and takes it away after its keys. Its keys wait a
# fifth of a second after the keyboard came, as a phone's on-screen keyboard is there before
# its keys: a key sent at once may reach the shell before the program has taken the new
# keyboard, and is then nobody's.
wayland_key() {
    wtype -s 200 "$@"
}
