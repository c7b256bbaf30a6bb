#!/bin/sh
# The graphical edition on a phone's screen of 720x1440 at scale 2, one table of pictures and
# gestures run on three displays: Xvfb under openbox (the desktop's GDK_SCALE=2, then the
# settings' SCALE = 2), and sway and phoc headless (the compositor's scale 2, a native Wayland
# window of the program's own, no GL library mapped), and sway once more with SDL's own
# Wayland window (OMBRIVANE_WAYLAND_WINDOW=sdl, the fallback). Each display: the window inside
# the screen, the list over its width with the soft keys inside it, drawn at the screen's own
# pixels (sharp); a key moves the cursor (wtype's on the shells, not on SDL's window); a tap
# plays a clip with the real player and its picture shows in the window; a double tap on Stop
# stops and leaves the cursor where it was. The shells skip, with the reason, where their
# tools are missing.
# Usage: PhoneDisplaysTest.sh PROGRAM XVFB_DRIVER SHIPPED_SETTINGS WAYLAND_DRIVER MEDIA [POINTER]
. "$(dirname "$0")/phone_opening.sh"
phone_test_begin phone-displays 4x3.avi
# Xvfb twice: the desktop's GDK_SCALE=2, and the settings' SCALE = 2, which the window learns
# only after it was made.
displays="xvfb xvfb-scale"
why=$(wayland_missing "$pointer")
if [ -z "$why" ]; then
    displays="$displays sway phoc sway-sdl"
else
    echo "sway and phoc skipped: $why"
fi

# The window's colours: the title bar, the folder line, the highlight, the soft-key bar, and
# a button of the playing screen, and the grey of the clip's picture.
title="#1C3C6E"
folder="#E2E8F2"
highlight="#3070D0"
bar="#2C2C30"
grey="#808080"
button="#3A3A42"

mkdir -p "$HOME/Clips"
cp "$media/4x3.avi" "$media/16x9.mp4" "$media/60s.mp4" "$HOME/Clips/"

# What each display does: start, a picture of the window, a tap and a double tap at its
# pixels, a key by its name (on Xvfb).
shot() {
    kill -0 "$app_pid" 2>/dev/null || return 1
    case $display in
        xvfb*) xvfb_shot "$win" "$work/shot.png" ;;
        *) wayland_shot "$work/shot.png" ;;
    esac
}
tap() {
    case $display in
        xvfb*) xvfb_tap "$win" "$1" "$2" ;;
        *) wayland_tap "$1" "$2" ;;
    esac
}
double_tap() {
    case $display in
        xvfb*) xvfb_double_tap "$win" "$1" "$2" ;;
        *) wayland_double_tap "$1" "$2" ;;
    esac
}
key() {
    case $display in
        xvfb*) xdotool key "$1" ;;
        *) wayland_key -k "$1" ;;
    esac
}
begin() {
    cp "$shipped" "$work/app/ombrivane.ini"
    printf '[FILESELECT]\nLASTDIR = %s\n' "$HOME/Clips" >>"$work/app/ombrivane.ini"
    case $display in
        xvfb)
            xvfb_start 720x1440 || return 1
            scale=GDK_SCALE=2
            ;;
        xvfb-scale)
            xvfb_start 720x1440 || return 1
            printf '[DISPLAY]\nSCALE = 2\n' >>"$work/app/ombrivane.ini"
            scale=
            ;;
        *)
            wayland_start "${display%-sdl}" 720x1440 2 "$pointer" || return 1
            # The desktop's variable must not double the compositor's scale.
            scale=GDK_SCALE=2
            [ "$display" = sway-sdl ] && scale="$scale OMBRIVANE_WAYLAND_WINDOW=sdl"
            ;;
    esac
    # shellcheck disable=SC2086
    (cd "$work/app" && exec env OMBRIVANE_BACKEND=graphical $scale "$work/app/ombrivane" \
        </dev/null >"$work/out" 2>"$work/err") &
    app_pid=$!
    if [ "${display#xvfb}" != "$display" ]; then
        win=$(xvfb_window_of "$app_pid" ombrivane) || return 1
        xvfb_activate "$win"
    fi
    poll_until list_shown
}
end() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
    app_pid=
    case $display in
        xvfb*) xvfb_stop ;;
        *) wayland_stop ;;
    esac
}

size() {
    identify -format "%wx%h" "$work/shot.png"
}
# The title bar at the top and the soft keys' bar down to the last row of the picture.
list_shown() {
    shot && [ -n "$(xvfb_column "$work/shot.png" 2 "$title" | head -n 1)" ] &&
        [ -n "$(xvfb_column "$work/shot.png" $(($(size | cut -dx -f1) / 2)) "$highlight")" ]
}
highlight_top() {
    shot && xvfb_column "$work/shot.png" 360 "$highlight" | head -n 1
}
highlight_below() {
    t=$(highlight_top)
    [ -n "$t" ] && [ "$t" -gt "$1" ]
}
picture_shows() {
    shot && xvfb_share "$work/shot.png" "$grey" | awk '{ exit !($1 >= 0.05) }'
}
controls_shown() {
    shot && [ -n "$(xvfb_column "$work/shot.png" 4 "$button" | tail -n 1)" ]
}
# Pixels that differ from the same picture made of 2x2 blocks: none where a drawable of half
# the size was doubled.
undoubled() {
    convert "$work/shot.png" -filter point -resize 50% -resize 200% "$work/doubled.png"
    compare -metric AE "$work/shot.png" "$work/doubled.png" null: 2>&1 | cut -d' ' -f1
}

for display in $displays; do
    fail_label=$display
    begin || { fail "the window did not show its list: $(tail -n 3 "$work/err")"; end; continue; }
    shot
    w=$(size | cut -dx -f1)
    h=$(size | cut -dx -f2)
    # The whole width at the screen's pixels, the soft keys' bar inside the screen.
    [ "$w" = 720 ] || fail "the window is $w pixels wide on a 720-pixel screen"
    foot=$(xvfb_column "$work/shot.png" 2 "$bar" | tail -n 1)
    [ "${foot:-0}" -ge $((h - 2)) ] || fail "the soft keys end at ${foot:-none} of $h"
    case $display in
        xvfb*)
            # Inside the screen, under the window manager's title bar.
            set -- $(xwininfo -id "$win" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF} END {print x, y}')
            [ "${1:-0}" -ge 0 ] && [ $((${2:-0} + h)) -le 1440 ] ||
                fail "the window lies at +${1:-?}+${2:-?}, $h high, beyond the 1440-pixel screen"
            ;;
        *) [ "$h" = 1440 ] || fail "the window is $h high on a 1440-pixel screen" ;;
    esac
    # Sharp: the title bar's edge goes from its colour to the folder line's in one pixel,
    # and the picture is no doubled one of half the size.
    edge=$(xvfb_column "$work/shot.png" 2 "$title" | tail -n 1)
    below=$(convert "$work/shot.png" -crop "1x1+2+$((${edge:-0} + 1))" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}')
    [ "$below" = "$folder" ] || fail "below the title bar's edge is $below, not the folder line's $folder"
    [ "$(undoubled)" -gt 1000 ] || fail "the picture is a doubled one of half its size"

    # The window of the program's own maps no GL library: SDL's Wayland window would.
    case $display in
        sway | phoc)
            gl=$(grep -o -E 'lib(LLVM|GL|EGL)[^/]*$' "/proc/$app_pid/maps" | sort -u | tr '\n' ' ')
            [ -z "$gl" ] || fail "GL libraries are mapped: $gl"
            ;;
    esac
    # A key moves the cursor. Not on SDL's Wayland window: SDL 2.26's keyboard code crashes,
    # about one try in three, on the enter event that wtype's new keyboard brings with its key
    # held, so the tap below finds the clip under the back row by itself there.
    top=$(highlight_top)
    if [ "$display" != sway-sdl ]; then
        key Down
        poll_until highlight_below "${top:-0}" || fail "Down did not move the cursor"
        row=$(highlight_top)
    else
        # A row at scale 2 is 75 pixels high.
        row=$((${top:-0} + 75))
    fi
    # A tap on the clip's row plays it; its picture shows in the window.
    tap 360 $((${row:-0} + 30))
    poll_until picture_shows || fail "no picture of the clip in the window"
    # A tap shows the controls; a double tap on Stop stops, and its second tap does not move
    # the cursor in the list that comes back.
    tap 360 400
    poll_until controls_shown || fail "a tap did not show the controls"
    double_tap $((w - 20)) $((h - 20))
    poll_until list_shown || fail "a double tap on Stop did not bring the list back"
    [ "$(highlight_top)" = "$row" ] || fail "the cursor moved from $row to $(highlight_top) after Stop"
    picture_shows && fail "the picture stays after Stop"
    end
done

[ $status = 0 ] && echo "the list, a key, a clip and its Stop on: $displays"
exit $status
