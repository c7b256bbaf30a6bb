#!/bin/sh
# Names in many scripts in the window, at scale 1 and 2 on a private X server, read back
# from screenshots: every row's ink stays inside its row and inside the window, the rows
# with emoji show colour and no other does, and each long name reaches the row's end,
# where it is cut.
# Usage: ScriptsXvfbTest.sh PROGRAM DRIVER SHIPPED_SETTINGS
# A cross build's emulator, in OMBRIVANE_TEST_EMULATOR, starts the program.
. "$(dirname "$2")/test_opening.sh"
. "$(dirname "$0")/script_names.sh"
command -v Xvfb >/dev/null || { echo "SKIP: no Xvfb"; exit 77; }
fc-list :charset=1F44D | grep -q . || { echo "SKIP: no installed font has emoji"; exit 77; }

xvfb_test_begin
background="#F6F6F6"
rule="#E2E2E6"
highlight="#3070D0"

mkdir -p "$work/app" "$work/Names"
script_names_make "$work/Names"
cp "$program" "$work/app/ombrivane"
cp "$(dirname "$program")/ombrivane-graphical.so" "$work/app/"
xvfb_start 1100x1400 || { echo "FAIL: no X server" >&2; exit 1; }

# The bounds of the ink in a part of the picture: "LEFT TOP RIGHT BOTTOM", inclusive,
# empty without ink (on a third argument's colour, else the list's); and whether any of it
# is coloured (saturation above 0.3).
ink() {
    convert "$1" -crop "$2" +repage -bordercolor "${3:-$background}" -border 1 -fuzz 6% \
        -format "%@" info: | awk -F'[x+]' '$1 > 0 && $2 > 0 { print $3 - 1, $4 - 1, $3 + $1 - 2, $4 + $2 - 2 }'
}
coloured() {
    convert "$1" -crop "$2" +repage -colorspace HSL -channel G -separate +channel \
        -format "%[fx:maxima > 0.3]" info:
}

# Reads the rows on show; prints one line a row: "TOP BOTTOM INKLEFT INKTOP INKRIGHT INKBOTTOM
# COLOURED", the ink in the window's pixels. The rows are the bands between row rules and
# the highlighted row (the first, "..", where the list starts).
rows() {
    w=${size%x*}
    { xvfb_bands "$work/shot.png" $((w / 2)) "$highlight" && xvfb_bands "$work/shot.png" $((w / 2)) "$rule"; } |
        sort -n | awk 'NR > 1 { print top, $1 - 1 } { top = $2 + 1 }' |
        while read -r top bottom; do
            h=$((bottom - top + 1))
            [ $h -gt 4 ] || continue
            # Short of the right edge, where the list's place in the folder may show.
            box=$(ink "$work/shot.png" "$((w - 8 * scale))x${h}+0+$top")
            [ -n "$box" ] || continue
            set -- $box
            echo "$top $bottom $1 $(($2 + top)) $3 $(($4 + top)) $(coloured "$work/shot.png" "$((w - 8 * scale))x${h}+0+$top")"
        done
}
shot_rows() {
    xvfb_shot "$win" "$work/shot.png" && rows >"$work/rows.$1" && [ -s "$work/rows.$1" ]
}

for scale in 1 2; do
    cp "$shipped" "$work/app/ombrivane.ini"
    printf '[FILESELECT]\nLASTDIR = %s\n[DISPLAY]\nSCALE = %s\n' "$work/Names" "$scale" >>"$work/app/ombrivane.ini"
    (cd "$work/app" && exec env -u OMBRIVANE_BACKEND ${OMBRIVANE_TEST_EMULATOR:-} "$work/app/ombrivane" \
        </dev/null >"$work/out" 2>"$work/err") &
    app_pid=$!
    win=$(xvfb_window_of "$app_pid" ombrivane) || { fail "scale $scale: no window"; break; }
    xvfb_activate "$win"
    # A window of the scale's size, so that every row shows.
    want="$((480 * scale))x$((640 * scale))"
    xdotool windowsize "$win" $((480 * scale)) $((640 * scale))
    sized() {
        [ "$(xvfb_size "$win")" = "$want" ]
    }
    poll_until sized || fail "scale $scale: the window is $(xvfb_size "$win"), not $want"
    size=$(xvfb_size "$win")
    w=${size%x*}
    poll_until shot_rows top || fail "scale $scale: no rows"
    cp "$work/rows.top" "$work/rows"
    n=$(wc -l <"$work/rows")
    [ "$n" = 11 ] || fail "scale $scale: $n rows of names read, not 11: $(cat "$work/rows")"
    # Inside its row (a row's first and last lines are free of ink) and the window.
    awk -v w="$w" -v s="$scale" '$4 <= $1 || $6 >= $2 || $5 >= w - 8 * s {
        print "scale " s ": ink of the row at " $1 " reaches past it: " $0; bad = 1 } END { exit bad }' \
        "$work/rows" || fail "$(awk -v s="$scale" '{ print }' "$work/rows" | head -n 20)"
    # The two emoji names show colour, and no other does.
    colour_rows=$(awk '$7 == 1' "$work/rows" | wc -l)
    [ "$colour_rows" = 2 ] || fail "scale $scale: $colour_rows rows show colour, not the two emoji rows"
    # Each long name is cut where the row's text ends: its ink reaches the last fifth.
    long=$(awk -v w="$w" '$5 > w * 4 / 5' "$work/rows" | wc -l)
    [ "$long" = 6 ] || fail "scale $scale: $long long names reach the row's end, not 6: $(cat "$work/rows")"
    # The highlighted row, at the end of the list (an emoji name): its white text and its
    # emoji inside its band.
    band() {
        xvfb_shot "$win" "$work/shot.png" &&
            xvfb_bands "$work/shot.png" 2 "$highlight" | tail -n 1 | awk '$1 > '"$1"
    }
    first=$(band 0 | awk '{ print $1 }')
    xdotool key End
    poll_until band "${first:-0}" >/dev/null || fail "scale $scale: End did not move the highlight"
    set -- $(band "${first:-0}") 0 0
    h=$(($2 - $1 + 1))
    crop="$((w - 8 * scale))x${h}+0+$1"
    box=$(ink "$work/shot.png" "$crop" "$highlight")
    [ -n "$box" ] || fail "scale $scale: the highlighted row shows nothing"
    set -- $box 0 0 0 0
    [ "$2" -gt 0 ] && [ "$4" -lt $((h - 1)) ] || fail "scale $scale: the highlighted row's ink reaches past it: $box in $h"
    convert "$work/shot.png" -crop "$crop" +repage "$work/band.png"
    xvfb_share "$work/band.png" "#FFFFFF" | awk '{ exit !($1 > 0.005) }' ||
        fail "scale $scale: no white text on the highlighted row"
    kill "$app_pid" 2>/dev/null
    wait "$app_pid" 2>/dev/null
    app_pid=
done
[ $status = 0 ] && echo PASS
exit $status
