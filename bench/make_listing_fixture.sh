#!/bin/sh
# Usage: make_listing_fixture.sh DIR N
# Fills the new or empty directory DIR with N entries for the listing benchmarks: half
# folders, half files (empty), and a few symbolic links, half to a folder and half to a file.
set -eu
if [ $# -ne 2 ]; then
    echo "usage: $0 DIR N" >&2
    exit 2
fi
dir=$1
n=$2
case $n in '' | *[!0-9]*) echo "$0: N must be a number" >&2; exit 2 ;; esac
mkdir -p -- "$dir"
if [ -n "$(ls -A -- "$dir")" ]; then
    echo "$0: $dir is not empty" >&2
    exit 1
fi
links=$((n / 1000))
[ "$links" -lt 2 ] && links=2
[ "$n" -lt 4 ] && links=0
folders=$(((n - links) / 2))
files=$((n - links - folders))
# Batched through xargs: a few processes, not one per entry.
if [ "$folders" -gt 0 ]; then
    seq -f "$dir/Folder %.0f" 1 "$folders" | xargs -d '\n' mkdir --
fi
if [ "$files" -gt 0 ]; then
    seq -f "$dir/track %.0f.mp3" 1 "$files" | xargs -d '\n' touch --
fi
i=1
while [ "$i" -le "$links" ]; do
    if [ $((i % 2)) -eq 1 ]; then
        ln -s "Folder $(((i + 1) / 2))" "$dir/link to folder $i"
    else
        ln -s "track $((i / 2)).mp3" "$dir/link to track $i.mp3"
    fi
    i=$((i + 1))
done
