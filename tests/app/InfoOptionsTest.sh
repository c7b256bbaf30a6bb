#!/bin/sh
# ombrivane --help and --version, run as from a terminal: each prints and ends with 0
# before any screen is set up (no terminal mode, no escape sequence, no log); the help
# lists the keys the manual page lists, and the version is the manual page's.
# Usage: InfoOptionsTest.sh PROGRAM SOURCE_DIR
set -u
program=$1
src=$2
. "$src/tests/hermetic_env.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
hermetic_env "$work"

# Standard input is no terminal here: a program that set up its screen would end with 1
# and say so.
TERM=xterm ${OMBRIVANE_TEST_EMULATOR:-} "$program" --help </dev/null >"$work/help" 2>"$work/err" ||
    fail "--help ended with $?: $(cat "$work/err")"
[ -s "$work/err" ] && fail "--help wrote on standard error: $(cat "$work/err")"
head -n 1 "$work/help" | grep -q "^Usage: ombrivane " || fail "no usage line: $(cat "$work/help")"
grep -q "$(printf '\033')" "$work/help" && fail "--help wrote escape sequences"
[ -e "$XDG_STATE_HOME/ombrivane" ] && fail "--help opened the log"
# Every key of the manual page, with the shipped wording of what it does while playing.
sed -n '/keys: begin/,/keys: end/s/^\.B //p' "$src/data/ombrivane.1" | sed 's/\\-/-/g' >"$work/names"
[ -s "$work/names" ] || fail "the manual page lists no keys"
while IFS= read -r names; do
    grep -qF "  $names  " "$work/help" || fail "--help leaves out $names: $(cat "$work/help")"
done <"$work/names"
grep -q "F2, q, Stop .*playing: stop$" "$work/help" || fail "the stop key's use is not the shipped one"

TERM=xterm ${OMBRIVANE_TEST_EMULATOR:-} "$program" --version </dev/null >"$work/version" 2>&1 ||
    fail "--version ended with $?: $(cat "$work/version")"
man_version=$(sed -n 's/^\.TH .*"Ombrivane \([^"]*\)".*/\1/p' "$src/data/ombrivane.1")
[ -n "$man_version" ] || fail "the manual page's .TH line names no version"
[ "$(cat "$work/version")" = "ombrivane $man_version" ] ||
    fail "--version says \"$(cat "$work/version")\", the manual page $man_version"
echo PASS
