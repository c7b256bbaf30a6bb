# Drives programs in a private tmux server, for tests of the terminal screen.
# Source it:  . tests/tmux_driver.sh
#
#   wait_until SECONDS COMMAND...     runs COMMAND (a command or function with its arguments)
#                                     until it succeeds; fails after SECONDS. Every wait of a
#                                     test goes through it: a test waits for a condition, never
#                                     for a fixed time
#   tmux_start WIDTHxHEIGHT COMMAND   a new detached session running COMMAND (a shell line)
#   tmux_send KEY...                  keys as tmux send-keys names them (F9, S-Left, Enter, q)
#   tmux_capture                      the visible pane, as text
#   tmux_wait_for REGEX [SECONDS]     waits until the pane shows REGEX (grep -E); fails after
#                                     SECONDS (default 10), printing the pane
#   tmux_wait_gone REGEX [SECONDS]    waits until the pane no longer shows REGEX
#   tmux_pane FORMAT                  a pane variable (#{alternate_on}, #{cursor_flag}, ...)
#   tmux_attach                       attaches a client (on a terminal of script(1)), so that
#                                     panes get and lose the focus (focus reports); call it
#                                     in the test's own shell, not in $(...), so that
#                                     tmux_stop can reap the client
#   tmux_stop                         ends the server, its clients and every program in it
#   tmux_test_begin                   a test's own scratch folder in $work, removed with the
#                                     server when the test ends, holding the test's own home
#                                     (hermetic_env: source tests/hermetic_env.sh first);
#                                     status=0, and fail MESSAGE that reports a failure and
#                                     sets status=1
#
# Each test process gets its own server socket (TMUX_DRIVER_SOCKET, set on first use), so
# tests run in parallel and never touch the user's tmux.

TMUX_DRIVER_SOCKET=${TMUX_DRIVER_SOCKET:-ombrivane-test-$$}

tmux_test_begin() {
    work=$(mktemp -d)
    trap 'tmux_stop; rm -rf "$work"' EXIT INT TERM
    # Before the server starts: it, its shells and the program take their home from here.
    hermetic_env "$work" || exit 1
    status=0
    fail() {
        echo "FAIL: $*" >&2
        status=1
    }
}

tmux_cmd() {
    tmux -L "$TMUX_DRIVER_SOCKET" -f /dev/null "$@"
}

tmux_start() {
    _size=$1
    shift
    tmux_cmd new-session -d -s test -x "${_size%x*}" -y "${_size#*x}" "$*" || return 1
    # Focus reports reach the program only when the server passes them on.
    tmux_cmd set-option -g focus-events on >/dev/null
}

tmux_send() {
    tmux_cmd send-keys -t test "$@"
}

tmux_capture() {
    tmux_cmd capture-pane -p -t test
}

tmux_pane() {
    tmux_cmd display-message -p -t test "$1"
}

wait_until() {
    _wait_deadline=$(($(date +%s) + $1))
    shift
    until "$@"; do
        [ "$(date +%s)" -ge "$_wait_deadline" ] && return 1
        sleep 0.05
    done
}

_tmux_shows() {
    tmux_capture 2>/dev/null | grep -Eq -- "$1"
}

_tmux_lacks() {
    ! _tmux_shows "$1"
}

_tmux_has_client() {
    [ "$(tmux_cmd list-clients 2>/dev/null | wc -l)" -gt 0 ]
}

_tmux_server_gone() {
    ! tmux_cmd list-sessions >/dev/null 2>&1
}

tmux_wait_for() {
    wait_until "${2:-10}" _tmux_shows "$1" && return 0
    echo "tmux_wait_for: no \"$1\" on the pane:" >&2
    tmux_capture >&2
    return 1
}

tmux_wait_gone() {
    wait_until "${2:-10}" _tmux_lacks "$1" && return 0
    echo "tmux_wait_gone: \"$1\" still on the pane:" >&2
    tmux_capture >&2
    return 1
}

tmux_attach() {
    TERM=xterm script -qfc "tmux -L '$TMUX_DRIVER_SOCKET' -f /dev/null attach -t test" \
        /dev/null >/dev/null 2>&1 </dev/null &
    _tmux_client=$!
    wait_until 10 _tmux_has_client
}

tmux_stop() {
    tmux_cmd kill-server 2>/dev/null || true
    if [ -n "${_tmux_client:-}" ]; then
        wait "$_tmux_client" 2>/dev/null
        _tmux_client=
    fi
    # The next tmux_start must not meet a server that is still going away.
    wait_until 10 _tmux_server_gone || true
}
