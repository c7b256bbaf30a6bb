# The opening the phone's display tests share (PhoneDisplaysTest.sh, PhoneShellsMediaTest.sh),
# started as  TEST PROGRAM XVFB_DRIVER SHIPPED_SETTINGS WAYLAND_DRIVER MEDIA [POINTER].
# Source it first:  . "$(dirname "$0")/phone_opening.sh"
# Beyond what tests/test_opening.sh gives: the Wayland driver, pointer (the tests' virtual
# pointer; empty where it was not built) and media (the folder of the test media), and
#
#   phone_test_begin NAME CLIP   xvfb_test_begin NAME, whose clean-up ends the shell too; a
#                                skip (77) without CLIP among the media (ffmpeg made none),
#                                without mplayer, or under the emulator; then $work/app: a
#                                copy of the program and its graphical module, and mplayer

. "$(dirname "$2")/test_opening.sh"
. "$4"
media=$5
pointer=${6:-}

phone_test_begin() {
    xvfb_test_begin "$1"
    xvfb_test_cleanup() {
        wayland_stop
    }
    [ -f "$media/$2" ] || { echo "SKIP: no test media (ffmpeg is missing)"; exit 77; }
    command -v mplayer >/dev/null || { echo "SKIP: mplayer is not installed"; exit 77; }
    # Under the emulator the phone test (PhoneXvfbTest.sh) has the window's own code; the
    # displays would add minutes of emulated drawing and nothing of the build's own.
    [ -n "${OMBRIVANE_TEST_EMULATOR:-}" ] &&
        { echo "SKIP: the displays add nothing of the build's own under the emulator"; exit 77; }
    mkdir -p "$work/app"
    cp "$program" "$work/app/ombrivane"
    cp "$(dirname "$program")/ombrivane-graphical.so" "$work/app/"
    ln -s "$(command -v mplayer)" "$work/app/mplayer"
}
