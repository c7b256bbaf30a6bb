# The one poll of the display drivers (tests/xvfb_driver.sh, tests/wayland_driver.sh) and the
# tests they drive. Source it before them:  . tests/poll_until.sh
#
#   poll_until COMMAND...   runs COMMAND (a command or function with its arguments, its error
#                           output dropped) until it succeeds; fails after 200 tries 50 ms
#                           apart, about ten seconds when COMMAND is quick
#
# The limit counts tries, not seconds, so that a slow COMMAND (a screenshot of a sanitized or
# emulated program) still gets its 200 looks. (tmux tests wait by the clock: wait_until of
# tests/tmux_driver.sh.)

poll_until() {
    _poll_tries=0
    while ! "$@" 2>/dev/null; do
        [ $_poll_tries -ge 200 ] && return 1
        sleep 0.05
        _poll_tries=$((_poll_tries + 1))
    done
}
