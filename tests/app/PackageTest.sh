#!/bin/sh
# The Debian package as a user gets it: built by scripts/package, checked by lintian, unpacked
# with dpkg-deb -x into a temporary root and run from there as an unprivileged user. It must
# find its parts under that root, show the shipped wording, keep the folder and the speed mode
# in the user's own settings file, and write nothing under its own tree, even where that
# tree is the user's to write.
# Usage: PackageTest.sh SOURCE_DIR WORK_DIR
set -u
source=$1
work=$2
status=0
fail() {
    echo "FAIL: $*" >&2
    status=1
}
rm -rf "$work"
mkdir -p "$work"
deb=$(OMBRIVANE_PACKAGE_DIR="$work/package" "$source/scripts/package" 2>"$work/package.log" | tail -n 1)
[ -f "$deb" ] || { cat "$work/package.log" >&2; echo "FAIL: no package built" >&2; exit 1; }
case $(basename "$deb") in
ombrivane_*_"$(dpkg --print-architecture)".deb) ;;
*) fail "package named $(basename "$deb")" ;;
esac
dpkg-deb -f "$deb" Depends | grep -q 'libc6 (>= .*, mplayer$' ||
    fail "Depends: $(dpkg-deb -f "$deb" Depends)"
# Every tag lintian knows, down to the pedantic ones, fails the test.
lintian --fail-on error,warning,info,pedantic -EIL +pedantic "$deb" >"$work/lintian" 2>&1 ||
    fail "lintian: $(cat "$work/lintian")"

root=$work/root
home=$work/home
music=$work/Music
dpkg-deb -x "$deb" "$root"
mkdir -p "$home" "$music/Rock" "$work/bin"
: >"$music/song.mp3"
# The installed program's player is the one beside it (/usr/bin/mplayer, Debian's, once
# installed): the tests' fake player, which notes how it was started in $work/player and
# reads its commands until "quit". One of that name first on the search path, behind an empty
# entry, is never run.
cp "$source/tests/support/fake-player" "$root/usr/bin/mplayer"
chmod 0755 "$root/usr/bin/mplayer"
mkdir "$work/player"
printf '#!/bin/sh\ntouch "%s"\n' "$work/planted-ran" >"$work/bin/mplayer"
chmod 0755 "$work/bin/mplayer"
cp "$work/bin/mplayer" "$music/mplayer"
# The user owns the unpacked tree too: the program may not take it for its own all the same.
user=""
if [ "$(id -u)" -eq 0 ]; then
    chown -R 65534:65534 "$root" "$home" "$music"
    chown 65534:65534 "$work/player"
    chmod 0755 "$work"
    user="setpriv --reuid=65534 --regid=65534 --clear-groups"
fi
tree() { (cd "$root" && find . -printf '%p %s %m %u %T@\n' | LC_ALL=C sort); }
tree >"$work/tree-before"
# Play the song (after the planted player's row) and stop, then into Rock, the speed mode on,
# and quit.
printf 'choose 3\nkey F2\nchoose 1\nkey F9\nanswer 0\nanswer 0\nkey F10\n' >"$work/script"
chmod 0644 "$work/script"
(cd "$music" && env -i PATH=":$work/bin:/usr/bin:/bin" HOME="$home" XDG_CONFIG_HOME="$home/.config" \
    XDG_STATE_HOME="$home/.local/state" XDG_CACHE_HOME="$home/.cache" \
    XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home/run" \
    OMBRIVANE_FAKE_PLAYER_LOG="$work/player" OMBRIVANE_BACKEND=headless OMBRIVANE_SCRIPT="$work/script" OMBRIVANE_RECORD="$home/record" \
    $user "$root/usr/bin/ombrivane" </dev/null >"$work/out" 2>&1) ||
    fail "the unpacked program failed: $(cat "$work/out")"
record=$home/record
# The wording is the shipped file's, found under the root the package was unpacked into.
for key in OPTIONS EXIT CPUSPEED ABOUT; do
    text=$(sed -n "s/^$key *= *//p" "$source/data/ombrivane.ini")
    [ -n "$text" ] || fail "no $key in the shipped file"
    grep -qF "\"$text\"" "$record" 2>/dev/null || fail "$key \"$text\" not shown"
done
# The player's arguments on one line, from the zero-ended words it wrote.
argv() { tr '\0' ' ' <"$work/player/$1" 2>/dev/null; }
argv probe-argv | grep -q -- '-identify .*song.mp3' ||
    fail "the probe did not run the player beside the program: $(argv probe-argv)"
argv play-argv | grep -q -- '-slave .*song.mp3' ||
    fail "the player beside the program did not play: $(argv play-argv)"
[ -e "$work/planted-ran" ] && fail "a player on the search path ran"
settings=$home/.config/ombrivane/ombrivane.ini
grep -qx 'Enabled = true' "$settings" 2>/dev/null || fail "speed mode not in the user's file"
grep -qx "LASTDIR = $(cd "$music/Rock" && pwd -P)" "$settings" 2>/dev/null ||
    fail "folder not in the user's file: $(cat "$settings" 2>/dev/null)"
grep -q '^\[LANGUAGE\]' "$settings" && fail "the wording was copied into the user's file"
tree >"$work/tree-after"
cmp -s "$work/tree-before" "$work/tree-after" ||
    fail "the program wrote under its own tree: $(diff "$work/tree-before" "$work/tree-after")"
cmp -s "$root/usr/share/ombrivane/ombrivane.ini" "$source/data/ombrivane.ini" ||
    fail "the shipped settings differ from data/ombrivane.ini"
[ $status -eq 0 ] && rm -rf "$work"
exit $status
