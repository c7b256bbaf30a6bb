#!/bin/sh
# The graphical edition asked for where it cannot run: one line on standard error naming
# what is missing, a non-zero exit status, and the settings file left as it was.
# Usage: GraphicalUnavailableTest.sh PROGRAM SHIPPED_SETTINGS [TEXT]
# TEXT, when given, is what every case's line must name (a build without the backend).
# A cross build's emulator, in OMBRIVANE_TEST_EMULATOR, starts the program.
set -u
program=$1
shipped=$2
only=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
. "$(dirname "$0")/../hermetic_env.sh"
hermetic_env "$work"
status=0
fail() {
    echo "FAIL: $*" >&2
    status=1
}
mkdir -p "$work/app"
cp "$program" "$work/app/ombrivane"
cp "$(dirname "$program")/ombrivane-graphical.so" "$work/app/"
cp "$shipped" "$work/app/ombrivane.ini"
cp "$shipped" "$work/before.ini"

# Each case: the environment (as env arguments), then what the line must name.
check() {
    expect=${only:-$1}
    shift
    env -u DISPLAY -u WAYLAND_DISPLAY OMBRIVANE_BACKEND=graphical "$@" \
        ${OMBRIVANE_TEST_EMULATOR:-} "$work/app/ombrivane" </dev/null >"$work/out" 2>"$work/err"
    code=$?
    [ "$code" -ne 0 ] || fail "$*: exit status 0"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$*: not one line on standard error: $(cat "$work/err")"
    grep -q "$expect" "$work/err" || fail "$*: \"$expect\" not named: $(cat "$work/err")"
    cmp -s "$work/app/ombrivane.ini" "$work/before.ini" || fail "$*: the settings file changed"
    [ ! -s "$work/out" ] || fail "$*: wrote to standard output: $(cat "$work/out")"
}
# Without a display named, the console's display (SDL's KMSDRM driver) is tried, and the line
# says so. Where a console display could be opened the program would take it: not tried there.
if [ -e /dev/dri ]; then
    echo "a console display may be here (/dev/dri): the starts without a display are not tried"
else
    check "no display: neither DISPLAY nor WAYLAND_DISPLAY is set, and .*(KMSDRM"
    check "no display: .*(KMSDRM" OMBRIVANE_VIDEO_DRIVER=kmsdrm DISPLAY=:987
fi
check "no display" DISPLAY=:987
check "no display" WAYLAND_DISPLAY=ombrivane-nowhere-0 XDG_RUNTIME_DIR="$work"
# Without its module beside the program the backend cannot be there at all.
rm "$work/app/ombrivane-graphical.so"
check "the graphical backend cannot be loaded" DISPLAY=:987
exit $status
