#!/bin/sh
# scripts/check-includes on small files of each kind: a file may open with its own header
# alone, and only with its own (named after it, that of a class it defines members of, or
# marked as the module under test); any other single project header first is reported.
# Usage: CheckIncludesTest.sh SOURCE_DIR
set -u
src=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# name|first include|what follows it|reported (yes or no)
while IFS='|' read -r name first rest reported; do
    printf '// %s\n#include %s\n\n#include <string>\n%s\n' "$name" "$first" "$rest" >"$work/$name"
    out=$("$src/scripts/check-includes" "$work/$name")
    status=$?
    case $reported in
    yes) [ $status -ne 0 ] && [ -n "$out" ] || fail "$name: not reported" ;;
    no) [ $status -eq 0 ] || fail "$name: reported: $out" ;;
    esac
done <<'CASES'
Foo.cpp|"Foo.h"||no
FooTest.cpp|"Foo.h"||no
Part.cpp|"Window.h"|int Window::part() { return 0; }|no
BarTest.cpp|"Foo.h"  // the module under test||no
FooTest.cpp|"QString.h"||yes
Part.cpp|"Window.h"|int other() { return 0; }|yes
CASES
echo PASS
