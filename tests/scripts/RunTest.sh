#!/bin/sh
# scripts/run after a first configure that failed for a missing package: it says which,
# and once the package is there the next run configures again instead of giving up on a
# build tree without build.ninja. The missing package is SDL2's development files, hidden
# from pkg-config by an empty search path. Nothing is installed: apt-get and sudo are
# stand-ins that fail, so the test finds out if scripts/deps would have installed anything.
# Usage: RunTest.sh SOURCE_DIR WORK_DIR
set -u
src=$1
work=$2
. "$src/tests/hermetic_env.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work/bin" "$work/empty-pc"
hermetic_env "$work"
for tool in apt-get sudo; do
    printf '#!/bin/sh\necho "%s was called: $*" >&2\nexit 1\n' "$tool" >"$work/bin/$tool"
    chmod +x "$work/bin/$tool"
done
PATH="$work/bin:$PATH"
export OMBRIVANE_BUILD_DIR="$work/build" OMBRIVANE_RUN_CONFIGURE_ONLY=1

PKG_CONFIG_LIBDIR="$work/empty-pc" "$src/scripts/run" >"$work/first.out" 2>&1 &&
    fail "the configure without SDL2 succeeded: $(cat "$work/first.out")"
grep -q "called:" "$work/first.out" && fail "scripts/deps tried to install: $(cat "$work/first.out")"
grep -q "sdl2.*not found" "$work/first.out" ||
    fail "the failed configure did not name what was missing: $(cat "$work/first.out")"
[ -f "$work/build/CMakeCache.txt" ] || fail "the failed configure left no cache (the case under test)"
[ -f "$work/build/build.ninja" ] && fail "the failed configure wrote build.ninja"

"$src/scripts/run" >"$work/second.out" 2>&1 ||
    fail "scripts/run did not recover once SDL2 was found: $(cat "$work/second.out")"
grep -q "^configuring " "$work/second.out" || fail "the second run did not configure again"
[ -f "$work/build/build.ninja" ] || fail "the second run left no build.ninja"

# Configured, it does not configure again.
"$src/scripts/run" >"$work/third.out" 2>&1 || fail "a third run failed: $(cat "$work/third.out")"
grep -q "^configuring " "$work/third.out" && fail "a configured tree was configured again"
rm -rf "$work"
echo "PASS"
