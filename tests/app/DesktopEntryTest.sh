#!/bin/sh
# The launchers, the one the build writes and the one the package installs: valid by the
# desktop-entry rules, and their icon is there (a path, or a name with its SVG beside the
# entry, which the package installs under that name).
# Usage: DesktopEntryTest.sh DESKTOP_FILE...
set -u
status=0
fail() {
    echo "FAIL: $*" >&2
    status=1
}
command -v desktop-file-validate >/dev/null || { echo "FAIL: no desktop-file-validate (scripts/deps installs it)" >&2; exit 1; }
for entry in "$@"; do
    out=$(desktop-file-validate "$entry" 2>&1) || fail "$entry is not valid: $out"
    # desktop-file-validate exits 0 on hints; a hint is something to mend too.
    [ -z "$out" ] || fail "the validator says: $out"
    icon=$(sed -n 's/^Icon=//p' "$entry")
    case $icon in
    "") fail "$entry has no icon" ;;
    /*) file=$icon ;;
    *) file="$(dirname "$entry")/$icon.svg" ;;
    esac
    grep -q "<svg" "$file" 2>/dev/null || fail "the icon of $entry is no SVG picture at $file"
done
[ $status = 0 ] && echo "the desktop entries are valid and their icons are there"
exit $status
