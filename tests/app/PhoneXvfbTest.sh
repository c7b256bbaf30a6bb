#!/bin/sh
# The graphical edition as a touch-only phone user has it: a portrait screen at scale 2, a
# finger (taps, double taps, drags, flicks) and the phone's keys, on a private X server with
# a window manager, then on one without. What it sends goes to a fake player's log; what it
# shows is read from screenshots by colour; the real player checks the picture it hands over.
# Usage: PhoneXvfbTest.sh PROGRAM DRIVER SHIPPED_SETTINGS
. "$(dirname "$2")/test_opening.sh"

xvfb_test_begin phone

# The window's colours: the title bar, the highlight, the position bar, the soft-key bar,
# a button of the playing screen.
title="#1C3C6E"
highlight="#3070D0"
indicator="#9696A0"
bar="#2C2C30"
button="#3A3A42"

# The user's own folders, private to the test.
mkdir -p "$HOME/Music/Album" "$work/app" "$work/log" "$work/Clip"
# A folder of 600 files with long names in several scripts, and one to play.
i=0
while [ $i -lt 600 ]; do
    : >"$HOME/Music/Album/$(printf '%03d' $i) Señorita — Über die Brücke ängstlich.mp3"
    i=$((i + 1))
done
cp "$program" "$work/app/ombrivane"
cp "$(dirname "$program")/ombrivane-graphical.so" "$work/app/"
# The tests' fake player, keeping every command it reads (player.log, which leaves out the
# clock's questions) and its pid (play-pid) in $work/log, and probing every file as a 320x240
# clip 100 s long (so that the playing screen has its seek bar).
rm -f "$work/app/mplayer"  # it may be a link to the real player from the last round
cp "$(dirname "$driver")/support/fake-player" "$work/app/mplayer"
OMBRIVANE_FAKE_PLAYER_LOG=$work/log FAKE_PLAYER_SIZE=320x240 FAKE_PLAYER_LENGTH=100
export OMBRIVANE_FAKE_PLAYER_LOG FAKE_PLAYER_SIZE FAKE_PLAYER_LENGTH
# The last command the player read.
last_command() {
    sed -n 's/^command //p' "$work/log/player.log" 2>/dev/null | tail -n 1
}

# The window's pixels; never for a window that has gone, which the tool would wait for.
shot() {
    [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null && xvfb_shot "$win" "$work/shot.ppm"
}
size() {
    xvfb_size "$win"
}
width() {
    size | cut -dx -f1
}
height() {
    size | cut -dx -f2
}
# The top of the position bar, in the window's pixels.
indicator_top() {
    shot && xvfb_column "$work/shot.ppm" $(($(width) - 2)) "$indicator" | head -n 1
}
indicator_below() {
    t=$(indicator_top)
    [ -n "$t" ] && [ "$t" -gt "$1" ]
}
# The bar stays where it is for three looks in a row.
indicator_still() {
    a=$(indicator_top)
    b=$(indicator_top)
    c=$(indicator_top)
    [ -n "$a" ] && [ "$a" = "$b" ] && [ "$b" = "$c" ]
}
highlight_top() {
    shot && xvfb_column "$work/shot.ppm" $(($(width) / 2)) "$highlight" | head -n 1
}
highlight_near() {
    t=$(highlight_top)
    [ -n "$t" ] && [ "$t" -ge $(($1 - row)) ] && [ "$t" -le "$1" ]
}
commands_end_with() {
    [ "$(last_command)" = "$1" ]
}
controls_shown() {
    shot && [ -n "$(xvfb_column "$work/shot.ppm" 4 "$button" | tail -n 1)" ]
}
controls_hidden() {
    ! controls_shown
}
# Where the last frame drew the playing screen's controls (the program writes it to the file
# OMBRIVANE_LAYOUT_FILE names): "KEY X Y" a line, the centre of each, in the window's pixels.
control_centres() {
    awk '$1 == "control" { print $2, $3 + int($5 / 2), $4 + int($6 / 2) }' "$work/log/layout" 2>/dev/null
}
# What each control sends, by the name of the key it presses; "-" for the ones that start
# another player (the previous and the next file, from the start), which the tests of the
# window check. Pause is tapped twice, to pause and to go on.
control_command() {
    case $1 in
    F28) echo "seek -300" ;; Left) echo "seek -30" ;; Right) echo "seek +30" ;;
    F29) echo "seek +300" ;; Next) echo "volume 0" ;; Prior) echo "volume 1" ;;
    F1) echo osd ;; F26) echo pause ;; F2 | Back) echo quit ;;
    Home | MediaPrev | MediaNext) echo - ;;
    *) return 1 ;;
    esac
}
# The list under its title bar, a row highlighted.
list_back() {
    shot && [ -n "$(xvfb_column "$work/shot.ppm" 2 "$title" | head -n 1)" ] &&
        [ -n "$(xvfb_column "$work/shot.ppm" $(($(width) / 2)) "$highlight")" ]
}
stored() {
    grep -qx "LASTDIR = $1" "$work/app/ombrivane.ini"
}
ended() {
    ! kill -0 "$1" 2>/dev/null
}
# A program that has gone ends the round: every later step would wait in vain.
alive() {
    kill -0 "$app_pid" 2>/dev/null && return 0
    fail "the program ended: $(tail -n 3 "$work/log/err")"
    return 1
}
start() {
    rm -f "$work/log/player.log" "$work/log/play-pid"
    rm -f "$work/log/layout"
    (cd "$work/app" && exec env OMBRIVANE_BACKEND=graphical OMBRIVANE_LAYOUT_FILE="$work/log/layout" \
        "$@" ${OMBRIVANE_TEST_EMULATOR:-} \
        "$work/app/ombrivane" </dev/null >"$work/log/out" 2>"$work/log/err") &
    app_pid=$!
    win=$(xvfb_window_of "$app_pid" ombrivane) || { fail "no window"; return 1; }
    xvfb_activate "$win"
    poll_until list_back || fail "no list"
}
quit() {
    xdotool key F10
    poll_until ended "$app_pid" || fail "F10 did not end the program"
    app_pid=
}

# Each screen size: the list by touch, playing by touch, the phone's keys.
for screen in 720x1440 1440x2880; do
    fail_label=$screen
    xvfb_start "$screen" || { echo "FAIL: no X server" >&2; exit 1; }
    cp "$shipped" "$work/app/ombrivane.ini"
    printf '[FILESELECT]\nLASTDIR = %s\n' "$HOME/Music/Album" >>"$work/app/ombrivane.ini"
    # The desktop's scale: the settings file's at one size, the toolkits' at the other.
    if [ "$screen" = 720x1440 ]; then
        start GDK_SCALE=2 || break
    else
        sed -i 's/^; SCALE = 2$/SCALE = 2/' "$work/app/ombrivane.ini"
        start || break
    fi
    # Maximised, as a phone's shell shows every window.
    wmctrl -i -r "$win" -b add,maximized_vert,maximized_horz
    maximised() {
        [ "$(width)" = "$(xdotool getdisplaygeometry | cut -d' ' -f1)" ] && list_back
    }
    poll_until maximised || fail "not maximised: $(size)"
    # A row at scale 2: 7 mm of a phone's panel.
    row=75

    # A drag moves the rows and their bar; a flick keeps them going, then they rest.
    top0=$(indicator_top)
    [ -n "$top0" ] || fail "no position bar in a folder of 600 files"
    h=$(height)
    xvfb_drag "$win" $(($(width) / 2)) $((h * 3 / 4)) $((-h / 2))
    poll_until indicator_below "$top0" || fail "a drag did not scroll the list"
    poll_until indicator_still || fail "the list did not rest after a drag"
    top1=$(indicator_top)

    # The rows follow a finger that holds them by its pixels, not by whole rows, from where
    # it touched them. Where the list is, in pixels, is the program's own word (the layout
    # file's first row and its pixels out of sight), read while nothing moves it: a drag
    # that rested before it let go leaves no coast behind.
    list_at() {
        awk '$1 == "list" { print $7 * $6 + $10; found = 1 } END { exit !found }' "$work/log/layout"
    }
    # The list is where the finger took it, DY pixels from AT, to a pixel or two.
    list_moved() {
        p=$(list_at) && [ $(($2 - p)) -ge $(($1 - 2)) ] && [ $(($2 - p)) -le $(($1 + 2)) ]
    }
    at0=$(list_at) || fail "no list in the layout file: $(cat "$work/log/layout")"
    xdotool mousemove --window "$win" $(($(width) / 2)) $((h / 2)) mousedown 1 \
        mousemove --window "$win" $(($(width) / 2)) $((h / 2 + 20)) sleep 0.05 \
        mousemove --window "$win" $(($(width) / 2)) $((h / 2 + 40))
    poll_until list_moved 40 "${at0:-0}" ||
        fail "the rows did not follow the finger by 40 pixels: from ${at0:-none} to ${p:-none}"
    xdotool sleep 0.3 mouseup 1
    poll_until indicator_still || fail "the list did not rest after the finger"
    list_moved 40 "${at0:-0}" ||
        fail "the rows did not stay where the finger left them, 40 pixels from ${at0:-none}: ${p:-none}"

    # The flick starts from where the finger left the list.
    flicked_from=$(indicator_top)
    xvfb_flick "$win" $(($(width) / 2)) $((h * 3 / 4)) $((-h / 2))
    poll_until indicator_still || fail "the list did not come to rest after a flick"
    top2=$(indicator_top)
    [ $((top2 - flicked_from)) -gt $((top1 - top0)) ] ||
        fail "a flick went no further than a drag: $top0 $top1, then $flicked_from $top2"
    # The press that moved chose nothing: nothing plays.
    [ -s "$work/log/play-pid" ] && fail "a drag chose a row"

    # The position bar's thumb, held and dragged to the foot, goes through all 600 files in
    # one stroke; the press chooses nothing.
    thumb=$(indicator_top)
    xvfb_drag "$win" $(($(width) - 4)) $((${thumb:-0} + 5)) $((h - ${thumb:-0}))
    at_end() {
        shot && end=$(xvfb_bands "$work/shot.ppm" $(($(width) - 2)) "$indicator" | tail -n 1 |
            cut -d' ' -f2) && foot=$(xvfb_column "$work/shot.ppm" 2 "$bar" | head -n 1) &&
            [ -n "$end" ] && [ -n "$foot" ] && [ "$end" -ge $((foot - 3)) ]
    }
    poll_until at_end || fail "dragging the thumb to the foot did not reach the folder's end"
    [ -s "$work/log/play-pid" ] && fail "holding the thumb chose a row"

    # A tap opens the row it lands on; a tap brings the controls.
    y=$((h / 2))
    xvfb_tap "$win" $(($(width) / 2)) "$y"
    poll_until test -s "$work/log/play-pid" || fail "a tap did not play the file"
    poll_until controls_hidden || fail "the controls show before any tap"
    xvfb_tap "$win" $(($(width) / 2)) $((h / 4))
    poll_until controls_shown || fail "a tap did not show the controls"
    # Each control sends its key's command, tapped where the frame drew it. The stop key
    # comes last, below; the controls that start another player are the window tests'.
    w=$(width)
    poll_until test -s "$work/log/layout" || fail "no layout written to OMBRIVANE_LAYOUT_FILE"
    control_centres >"$work/log/controls"
    [ -s "$work/log/controls" ] || fail "the layout has no controls: $(cat "$work/log/layout")"
    while read -r key cx cy; do
        command=$(control_command "$key") ||
            { fail "a control for $key that this test does not know: add what it sends to control_command"; continue; }
        case $key in F2 | Back) continue ;; F26) times="1 2" ;; *) times=1 ;; esac
        [ "$command" = - ] && continue
        for _ in $times; do
            xvfb_tap "$win" "$cx" "$cy"
            poll_until commands_end_with "$command" ||
                fail "the control for $key at $cx,$cy did not send $command: $(last_command)"
        done
    done <"$work/log/controls"
    for key in F28 Left Right F29 Next Prior F1 F26 F2; do
        grep -q "^$key " "$work/log/controls" || fail "no control for $key: $(tr '\n' ';' <"$work/log/controls")"
    done
    alive || break
    # The next tap on the picture hides them; a double tap on a third seeks.
    xvfb_tap "$win" $((w / 2)) $((h / 4))
    poll_until controls_hidden || fail "a tap did not hide the controls"
    xvfb_double_tap "$win" $((w / 6)) $((h / 4))
    poll_until commands_end_with "seek -30" || fail "a double tap on the left third did not seek back"
    xvfb_double_tap "$win" $((w * 5 / 6)) $((h / 4))
    poll_until commands_end_with "seek +30" || fail "a double tap on the right third did not seek on"
    controls_hidden || fail "a double tap left the controls shown"
    # A finger dragging the seek bar: the knob follows it before it lets go, and nothing is
    # sought until then; let go, the file plays from there, once.
    seekbar_drawn() {
        grep -q '^seekbar ' "$work/log/layout" 2>/dev/null
    }
    poll_until seekbar_drawn || fail "no seek bar in the layout: $(cat "$work/log/layout")"
    set -- $(awk '$1 == "seekbar" { print $2, $3, $4, $5 }' "$work/log/layout")
    bx=${1:-0} by=${2:-0} bw=${3:-0} bh=${4:-0}
    knob_near() {
        k=$(awk '$1 == "seekknob" { print $2 + int($4 / 2) }' "$work/log/layout" 2>/dev/null)
        [ -n "$k" ] && [ $((k - $1)) -le 3 ] && [ $(($1 - k)) -le 3 ]
    }
    bar_seeks() {
        sed -n 's/^command //p' "$work/log/player.log" | grep -c '^seek [0-9]* 2$'
    }
    xdotool mousemove --window "$win" $((bx + bw / 4)) $((by + bh / 2)) mousedown 1 \
        mousemove --window "$win" $((bx + bw / 2)) $((by + bh / 2)) sleep 0.05 \
        mousemove --window "$win" $((bx + bw * 3 / 4)) $((by + bh / 2))
    poll_until knob_near $((bx + bw * 3 / 4)) ||
        fail "the knob did not follow the finger to $((bx + bw * 3 / 4)): $(grep seek "$work/log/layout")"
    [ "$(bar_seeks)" = 0 ] || fail "the bar sought before the finger let go: $(last_command)"
    xdotool mouseup 1
    let_go_seeks() {
        last_command | grep -qx 'seek 7[45] 2'
    }
    poll_until let_go_seeks || fail "letting go of the bar at 3/4 did not seek to 75 s: $(last_command)"
    [ "$(bar_seeks)" = 1 ] || fail "one drag of the bar sought $(bar_seeks) times"
    controls_hidden || fail "a drag on the seek bar showed the controls"
    # The headset's and the phone's keys.
    for k in "XF86AudioPlay pause" "XF86AudioPause pause" "XF86AudioRaiseVolume volume 1" \
        "XF86AudioLowerVolume volume 0"; do
        set -- $k
        key=$1
        shift
        xdotool key "$key"
        poll_until commands_end_with "$*" || fail "$key did not send $*"
    done
    xdotool key XF86AudioStop
    poll_until commands_end_with quit || fail "XF86AudioStop did not stop"
    poll_until list_back || fail "the list did not come back after XF86AudioStop"
    rm -f "$work/log/play-pid"
    # The right soft key stops too, and Back. The window is maximised again first, and the
    # current row is where the list shows it.
    poll_until maximised || fail "not maximised again after playback: $(size)"
    current=$(highlight_top)
    xvfb_tap "$win" $(($(width) / 2)) $((${current:-0} + row / 2))
    poll_until test -s "$work/log/play-pid" || fail "a tap on the current row did not play it"
    xvfb_tap "$win" $((w / 2)) $((h / 4))
    poll_until controls_shown || fail "no controls the second time"
    set -- $(control_centres | awk '$1 == "F2" { print $2, $3 }')
    xvfb_tap "$win" "${1:-$((w - 10))}" "${2:-$((h - 10))}"
    poll_until commands_end_with quit || fail "the right soft key did not stop"
    poll_until list_back || fail "the list did not come back after the stop key"
    [ "$(size)" = "$(xdotool getdisplaygeometry | tr ' ' x)" ] && fail "still full screen after the stop"
    xprop -id "$win" _NET_WM_STATE | grep -q MAXIMIZED_VERT || fail "not maximised again after playback"

    alive || break
    # Back goes to the parent (two rows: no position bar); a double tap on the back row
    # goes up one folder, not two.
    xdotool key XF86Back
    no_indicator() {
        shot && [ -z "$(xvfb_column "$work/shot.ppm" $(($(width) - 2)) "$indicator")" ]
    }
    poll_until no_indicator || fail "Back did not lead out of the long folder"
    shot
    folder_foot=$(xvfb_column "$work/shot.ppm" 2 "#E2E8F2" | tail -n 1)
    [ -n "$folder_foot" ] || fail "no folder line under the title"
    xvfb_double_tap "$win" $(($(width) / 2)) $((${folder_foot:-0} + row / 2))
    quit
    stored "$(cd "$HOME" && pwd -P)" || fail "Back and a double tap on the back row did not go up two folders in all: $(grep LASTDIR "$work/app/ombrivane.ini")"

    # Turned to landscape, the window lays itself out again: the soft keys at the new foot.
    # The title bar's way back leads to the parent.
    start GDK_SCALE=2 || break
    wide=$(($(xdotool getdisplaygeometry | cut -d' ' -f1) - 20))
    xdotool windowsize "$win" "$wide" $((wide * 9 / 16))
    bar_at_foot() {
        shot && [ "$(xvfb_column "$work/shot.ppm" 2 "$bar" | tail -n 1)" -ge $(($(height) - 2)) ]
    }
    poll_until bar_at_foot || fail "not laid out again at $(size)"
    xvfb_tap "$win" 10 10
    quit
    stored "$(cd "$HOME/.." && pwd -P)" ||
        fail "the title bar's way back did not lead to the parent: $(grep LASTDIR "$work/app/ombrivane.ini")"
    xvfb_stop
done

# Full screen in a kiosk session, with no window manager to ask; the real player hands its
# frames to the window, a tap over the picture shows the controls over it, and a turned
# screen fits the picture again while it plays.
screen=kiosk
fail_label=$screen
xvfb_start_bare 720x1440 || { echo "FAIL: no X server" >&2; exit 1; }
ln -sf "$(command -v mplayer)" "$work/app/mplayer"
ffmpeg -loglevel error -y -f lavfi -i color=red:s=320x240:r=2 -t 30 -pix_fmt yuv420p "$work/Clip/red.y4m" ||
    fail "no clip"
cp "$shipped" "$work/app/ombrivane.ini"
printf '[FILESELECT]\nLASTDIR = %s\n[DISPLAY]\nSCALE = 2\n' "$work/Clip" >>"$work/app/ombrivane.ini"
start || exit 1
xdotool mousemove --window "$win" 10 10
before=$(size)
xdotool key Down Return
full() {
    [ "$(size)" = 720x1440 ]
}
poll_until full || fail "not full screen without a window manager: $(size)"
red_shows() {
    shot && xvfb_share "$work/shot.ppm" "#FF0000" | awk '{ exit !($1 >= 0.02) }'
}
poll_until red_shows || fail "the real player's picture does not show"
xvfb_tap "$win" 360 300
poll_until controls_shown || fail "a tap over the real player's picture did not show the controls"
poll_until red_shows || fail "the picture went when the controls came"
# The screen turned on its side: the 4:3 picture fits the window's new shape by its height.
xdotool windowsize "$win" 700 500
red_box() {
    convert "$work/shot.ppm" -fuzz 12% -fill black +opaque "#FF0000" -fill white -opaque "#FF0000" \
        -bordercolor black -border 1 -trim -format '%w %h' info:
}
turned() {
    shot && set -- $(red_box) &&
        awk -v w="$1" -v h="$2" 'BEGIN { exit !(w < 690 && h > 150 && w / h > 1.30 && w / h < 1.37) }'
}
poll_until turned || fail "the picture did not fit the turned screen: $(red_box) in $(size)"
xdotool windowsize "$win" 720 1440
poll_until full || fail "the window did not turn back: $(size)"
# A player that crashes leaves no black screen: its picture goes, the file and its end show.
player=
for p in $(pgrep -P "$app_pid"); do
    grep -q -- -slave "/proc/$p/cmdline" 2>/dev/null && player=$p
done
[ -n "$player" ] && kill -KILL "$player"
picture_gone() {
    shot && xvfb_share "$work/shot.ppm" "#FF0000" | awk '{ exit !($1 < 0.002) }' &&
        xvfb_share "$work/shot.ppm" "#FFFFFF" | awk '{ exit !($1 > 0.001) }'
}
poll_until picture_gone || fail "a crashed player's picture stays, or no text shows instead"
# The controls hide by themselves a few seconds after the last touch: a tap brings them back.
controls_shown || xvfb_tap "$win" 360 300
poll_until controls_shown || fail "a tap did not bring the controls back"
set -- $(control_centres | awk '$1 == "F2" { print $2, $3 }')
[ $# -eq 2 ] || fail "no stop key in the layout: $(cat "$work/log/layout")"
xvfb_tap "$win" "${1:-710}" "${2:-1430}"
poll_until list_back || fail "the stop key under the real player's picture did not stop"
[ "$(size)" = "$before" ] || fail "the window did not get its place back: $(size), was $before"
quit

[ $status = 0 ] && echo "a touch-only user browsed, played and got back at both scales"
exit $status
