#!/bin/sh
# The graphical edition on sway and phoc headless at 720x1440, scale 2, used by touch, with
# the real player: each test clip (4:3, 16:9, anamorphic PAL 16:9, a portrait clip stored
# lying down and turned by its container, a sound's cover) shows upright in its display
# shape, fitted and centred above the status strip, its circle round; on the long clip a tap
# shows the controls over the picture, which keeps its place, and when they go by themselves
# nothing of them is left on it; Pause stops the clock and Resume starts it again, +30 s
# seeks, Stop brings the list back. Then keys from a virtual keyboard (wtype, which connects
# a keyboard for each call and takes it away again, as an on-screen keyboard may): volume keys
# in a row neither end the program nor pause it, p pauses and resumes, q stops. Taps go where
# the layout file says the window drew the control. The shells skip, with the reason, where
# their tools are missing.
# Usage: PhoneShellsMediaTest.sh PROGRAM XVFB_DRIVER SHIPPED_SETTINGS WAYLAND_DRIVER MEDIA [POINTER]
. "$(dirname "$0")/phone_opening.sh"
. "$(dirname "$driver")/picture_measure.sh"
phone_test_begin phone-shells-media rotated.mp4
why=$(wayland_missing "$pointer")
[ -z "$why" ] || { echo "SKIP: $why"; exit 77; }

# The window's colours: the status strip, the soft keys' bar, the seek bar's filled part.
strip_colour="#18181C"
bar="#2C2C30"
fill_colour="#3070D0"
# The screen in pixels; the layout file speaks in the window's points, half of them.
screen_w=720
screen_h=1440
ratio=2

mkdir -p "$HOME/.mplayer"
echo "ao=null" >"$HOME/.mplayer/config"

shot() {
    kill -0 "$app_pid" 2>/dev/null || return 1
    wayland_shot "$work/shot.png"
}
# The centre of what the layout file names ("control F2", "softkey left"; "control last":
# the last control, the right soft key), in pixels.
centre_of() {
    awk -v what="$1 $2" -v r="$ratio" '$1 " " $2 == what || what == $1 " last" {
        x = int(($3 + $5 / 2) * r); y = int(($4 + $6 / 2) * r); found = 1
        if (what != $1 " last") exit }
        END { if (found) print x, y; exit !found }' "$work/layout"
}
tap_on() {
    set -- $(centre_of "$1" "$2") || return 1
    [ $# = 2 ] && wayland_tap "$1" "$2" && touched=$(date +%s%N)
}
# A tap on the picture, when the controls are gone, shows them (a tap while they show would
# hide them).
touch_picture() {
    wayland_tap $((screen_w / 2)) $((screen_h / 4))
    touched=$(date +%s%N)
    poll_until controls_shown || fail "$name: a tap showed no controls"
}
# The left soft key's label in the last shot, as $1, and whether it has changed since the
# one in $work/key.png.
soft_key() {
    set -- "$1" $(awk -v r="$ratio" '$1 == "control" && $2 == "F26" { print $5 * r "x" $6 * r "+" $3 * r "+" $4 * r }' "$work/layout")
    [ $# = 2 ] && convert "$work/shot.png" -crop "$2" +repage "$1"
}
soft_key_changed() {
    shot && soft_key "$work/key-now.png" && [ "$(differing "$work/key.png" "$work/key-now.png")" -gt 20 ]
}
# press KEY NAME [paused]: a tap on the control of KEY, the controls brought first. While the
# file plays they hide 4 s after the last touch: after 3 s the test waits for that rather than
# race it. Paused, they stay.
touched=0
press() {
    if [ "${3:-}" != paused ] && controls_in_layout &&
        [ $(($(date +%s%N) - touched)) -gt 3000000000 ]; then
        poll_until controls_gone
    fi
    controls_in_layout || touch_picture
    shot && soft_key "$work/key.png"
    tap_on control "$1" || fail "$name: no $2 in the layout"
}
listed() { grep -q '^list ' "$work/layout" 2>/dev/null; }
controls_in_layout() { grep -q '^control ' "$work/layout" 2>/dev/null; }
# The soft keys' bar and buttons on show, and gone.
controls_shown() { controls_in_layout && shot && [ -n "$(xvfb_column "$work/shot.png" 4 "$bar")" ]; }
controls_gone() { ! controls_in_layout && shot && [ -z "$(xvfb_column "$work/shot.png" 4 "$bar")" ]; }
# The top of the status strip: the picture's area is the screen above it.
strip_top() { xvfb_column "$1" 0 "$strip_colour" | head -n 1; }
# The last shot above the status strip, as $work/area.png.
crop_area() {
    top=$(strip_top "$work/shot.png")
    [ -n "$top" ] || return 1
    convert "$work/shot.png" -crop "${screen_w}x$top+0+0" +repage "$work/area.png"
}
picture_shows() {
    shot && xvfb_share "$work/shot.png" "#808080" | awk '{ exit !($1 >= 0.05) }'
}
shaped() { picture_shows && crop_area && [ -z "$(picture_fault "$work/area.png" "$1" "$2")" ]; }
red_shows() { shot && xvfb_share "$work/shot.png" red | awk '{ exit !($1 > 0.02) }'; }
# The seek bar's filled part, in pixels of the screen (it is the only blue of the screen).
filled() {
    xvfb_share "$1" "$fill_colour" | awk -v n=$((screen_w * screen_h)) '{ print int($1 * n + 0.5) }'
}
fill_above() { shot && [ "$(filled "$work/shot.png")" -gt "$1" ]; }
# Pixels of two pictures' areas above the strip that differ more than the player's noise.
differing() {
    compare -metric AE -fuzz 8% "$1" "$2" null: 2>&1 | cut -d' ' -f1
}
# What the seek bar's filled part gains in a second of the 60 s clip: a sixtieth of the
# screen's width, the bar 5 pixels high at this scale.
second=$((screen_w * 5 / 60))

# play FILE: the program on a folder holding FILE alone; a tap on its row chooses it.
play() {
    rm -rf "$HOME/Clips"
    mkdir -p "$HOME/Clips"
    cp "$1" "$HOME/Clips/"
    cp "$shipped" "$work/app/ombrivane.ini"
    printf '[FILESELECT]\nLASTDIR = %s\n' "$HOME/Clips" >>"$work/app/ombrivane.ini"
    rm -f "$work/layout"
    # Each run from the file's start: the program would take up the place the last one left.
    rm -f "$XDG_STATE_HOME/ombrivane/positions"
    # The desktop's variable must not double the compositor's scale.
    (cd "$work/app" && exec env OMBRIVANE_BACKEND=graphical GDK_SCALE=2 \
        OMBRIVANE_LAYOUT_FILE="$work/layout" "$work/app/ombrivane" \
        </dev/null >"$work/out" 2>"$work/err") &
    app_pid=$!
    poll_until listed || { fail "$name: no list: $(tail -n 3 "$work/err")"; return 1; }
    # The clip's row is the second, under the way back.
    set -- $(awk -v r="$ratio" '$1 == "list" { print int(($2 + $4 / 2) * r), int(($3 + $6 * 3 / 2) * r) }' "$work/layout")
    wayland_tap "$1" "$2"
}
# stop: a tap brings the controls, a tap on the right soft key (Stop, or Back once a short
# clip has ended: the layout's last control) the list; the program is ended then.
stop() {
    press last Stop
    poll_until listed || fail "$name: Stop did not bring the list back"
    kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
    app_pid=
}

# The clock stands still for a second and a half after a pause ($1: how it came): the seek
# bar's filled part gains less than a second's worth; it is left in $paused.
clock_stands() {
    shot
    at=$(filled "$work/shot.png")
    since=$(date +%s%N)
    while shot && [ "$(filled "$work/shot.png")" -le $((at + second)) ] &&
        [ $(($(date +%s%N) - since)) -lt 1500000000 ]; do
        sleep 0.05
    done
    paused=$(filled "$work/shot.png")
    [ "$paused" -le $((at + second)) ] || fail "$name: the clock ran on after a pause $1 ($at to $paused pixels)"
}

for display in sway phoc; do
    fail_label=$display
    wayland_start "$display" ${screen_w}x$screen_h $ratio "$pointer" ||
        { fail "the shell did not start"; continue; }

    # Each clip's shape (its samples' shape and its turn applied) in the picture's area.
    for clip in "4x3.avi 160 120" "16x9.mp4 320 180" "anamorphic.mp4 1024 576" \
        "rotated.mp4 180 320"; do
        set -- $clip
        name=$1 w=$2 h=$3
        play "$media/$name" || continue
        poll_until picture_shows || { fail "$name: no picture"; stop; continue; }
        # The turn is read beside the player; past its bound (a loaded machine) the first
        # frames show as stored (RealMediaXvfbTest checks the first picture shown): the
        # shape is waited for, and the last shot tells what was wrong when it never comes.
        poll_until shaped "$w" "$h"
        crop_area || { fail "$name: no status strip under the picture"; stop; continue; }
        why=$(picture_fault "$work/area.png" "$w" "$h")
        [ -z "$why" ] || fail "$name: $why"
        if [ "$name" = rotated.mp4 ]; then
            set -- $(picture_box "$work/area.png")
            pw=$1 ph=$2 px=$3 py=$4
            set -- $(red_box "$work/area.png")
            [ "$1" -ge $((pw - 8)) ] && [ "$4" -le $((py + 3)) ] && [ "$2" -lt $((ph / 8)) ] ||
                fail "$name: the red band is $1x$2 at $3,$4, not along the top of ${pw}x$ph at $px,$py"
        fi
        stop
    done

    # A sound's cover: its red square, square and centred in the area.
    name=cover.mp3
    if play "$media/$name"; then
        poll_until red_shows || fail "$name: no cover"
        if crop_area; then
            set -- $(red_box "$work/area.png")
            aw=$screen_w ah=$(identify -format %h "$work/area.png")
            awk -v w="$1" -v h="$2" -v x="$3" -v y="$4" -v aw="$aw" -v ah="$ah" 'BEGIN {
                exit !(w > 200 && w - h <= 4 && h - w <= 4 &&
                       (x - (aw - w) / 2) ^ 2 <= 9 && (y - (ah - h) / 2) ^ 2 <= 9) }' ||
                fail "$name: the cover is $1x$2 at $3,$4 in an area of ${aw}x$ah"
        else
            fail "$name: no status strip under the cover"
        fi
        stop
    fi

    # The long clip: the controls over the picture and gone without a trace; pause, resume,
    # a seek, stop.
    name=60s.mp4
    if play "$media/$name"; then
        poll_until picture_shows || fail "$name: no picture"
        crop_area && cp "$work/area.png" "$work/before.png"
        touch_picture
        # Over the picture: above the strip, which lies over it above the controls, it is as
        # it was.
        top=$(strip_top "$work/shot.png")
        convert "$work/shot.png" -crop "${screen_w}x${top:-1}+0+0" +repage "$work/over.png"
        convert "$work/before.png" -crop "${screen_w}x${top:-1}+0+0" +repage "$work/under.png"
        [ "${top:-0}" -gt $((screen_h / 3)) ] && [ "$(differing "$work/over.png" "$work/under.png")" -lt 50 ] ||
            fail "$name: the picture above the controls changed when they came"
        # Gone by themselves, leaving the picture as it was before them.
        poll_until controls_gone || fail "$name: the controls did not hide by themselves"
        crop_area || fail "$name: no status strip after the controls"
        [ "$(identify -format %h "$work/area.png")" = "$(identify -format %h "$work/before.png")" ] &&
            [ "$(differing "$work/area.png" "$work/before.png")" -lt 50 ] ||
            fail "$name: the picture after the controls differs from the one before them"

        # Keys. Each wtype call brings a keyboard and takes it away again; the window stays
        # active, so nothing pauses, and the clock runs on past the keys. Sent at once, a key
        # comes held in the new keyboard's first event (sway), or a moment after it, or is lost
        # in the keyboard's coming (what SDL's window crashed on): whichever, nothing ends.
        shot
        at=$(filled "$work/shot.png")
        for k in Prior Next Prior; do wtype -k "$k"; done
        kill -0 "$app_pid" 2>/dev/null || fail "$name: the program ended on the volume keys"
        poll_until fill_above $((at + second)) || fail "$name: the clock stood after the volume keys"
        grep -q WindowDeactivate "$work/out" && fail "$name: a keyboard's coming and going deactivated the window"
        # p pauses and resumes, as the soft key does.
        wayland_key p
        clock_stands "by p"
        wayland_key p
        poll_until fill_above $((paused + second)) || fail "$name: the clock stood after p again"

        # Pause: the clock stands still for a second and a half; Resume: it runs again.
        press F26 Pause
        # Once the soft key says Resume the player has been told; the clock is read then.
        poll_until soft_key_changed || fail "$name: the soft key still says Pause"
        clock_stands "by the soft key"
        press F26 Resume paused
        poll_until fill_above $((paused + second)) || fail "$name: the clock stood after Resume"
        # +30 s: half the bar at once.
        shot
        at=$(filled "$work/shot.png")
        press Right "+30 s"
        poll_until fill_above $((at + second * 20)) || fail "$name: +30 s did not seek"

        # q stops, as the soft key does.
        wayland_key q
        poll_until listed || fail "$name: q did not bring the list back"
        kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
        app_pid=
    fi
    wayland_stop
done

[ $status = 0 ] && echo "every clip upright in its shape, the controls, pause, seek, stop and keys on sway and phoc"
exit $status
