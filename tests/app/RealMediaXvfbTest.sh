#!/bin/sh
# The graphical edition with the real player on the real media the build made, on a private
# X server: each picture fills its area of the full-screen window (above the strip that
# names the file) as far as its shape allows, centred, and its circle stays round (the
# anamorphic clip by its samples' shape, the rotated one turned upright, from its first
# picture on); the controls a tap shows lie over the picture and go by themselves; a sound
# with a cover shows it, one with tags its title, artist and album; a sound and a file that is
# not media still leave by the stop key. (That the screen says when the
# file has ended, the tests on the headless backend show.)
# Usage: RealMediaXvfbTest.sh PROGRAM DRIVER SHIPPED_SETTINGS MEDIA_DIR
# A cross build's emulator, in OMBRIVANE_TEST_EMULATOR, starts the program.
. "$(dirname "$2")/test_opening.sh"
media=$4
. "$(dirname "$driver")/picture_measure.sh"

[ -r "$media/tone.wav" ] || { echo "no real media in $media (ffmpeg is missing): skipped"; exit 0; }

xvfb_test_begin real-media

mkdir -p "$work/app" "$work/media"
cp "$program" "$work/app/ombrivane"
cp "$(dirname "$program")/ombrivane-graphical.so" "$work/app/"
ln -s "$(command -v mplayer)" "$work/app/mplayer"
# The tool that reads a picture's turn waits at a gate, open but for the rows that check the
# first picture shown.
mkdir -p "$work/tools"
printf '#!/bin/sh\nwhile [ ! -e "%s" ]; do sleep 0.01; done\nexec %s "$@"\n' "$work/gate" \
    "$(command -v ffprobe)" >"$work/tools/ffprobe"
chmod +x "$work/tools/ffprobe"
touch "$work/gate"
PATH="$work/tools:$PATH"
# The player's sound goes nowhere; its settings are the test's own.
mkdir -p "$HOME/.mplayer"
echo "ao=null" >"$HOME/.mplayer/config"

xvfb_start 1024x768 || { echo "FAIL: no X server" >&2; exit 1; }
screen_w=1024
screen_h=768

shot() { xvfb_shot "$win" "$work/shot.png"; }
red_shows() { shot && xvfb_share "$work/shot.png" red | awk '{ exit !($1 > 0.02) }'; }
# The playing screen's buttons are on show.
controls_show() { shot && xvfb_share "$work/shot.png" "#3A3A42" | awk '{ exit !($1 > 0.01) }'; }
controls_gone() { shot && xvfb_share "$work/shot.png" "#3A3A42" | awk '{ exit !($1 < 0.002) }'; }
# The player's grey is on show in the full-screen window (the list is white and blue).
picture_shows() {
    size_is "${screen_w}x$screen_h" && shot &&
        xvfb_share "$work/shot.png" "#828082" | awk '{ exit !($1 > 0.05) }'
}
# The last shot cut to the picture's area (the screen above the status strip), in which the
# picture is W by H as it should be.
shot_shaped() {
    strip=$(xvfb_column "$work/shot.png" 0 "#18181C" | head -n 1)
    convert "$work/shot.png" -crop "${screen_w}x${strip:-$screen_h}+0+0" +repage "$work/shot.png"
    [ -z "$(picture_fault "$work/shot.png" "$1" "$2")" ]
}
# The same of a fresh shot.
shaped() { picture_shows && shot_shaped "$1" "$2"; }
# The player (the child that plays, not a probe) has written more than N bytes.
player_wrote() {
    for p in $(pgrep -P "$app_pid"); do
        grep -q -- -slave "/proc/$p/cmdline" 2>/dev/null || continue
        awk -v n="$1" '$1 == "wchar:" { more = $2 > n } END { exit !more }' "/proc/$p/io" &&
            return 0
    done
    return 1
}
has_rows() { shot && [ "$(xvfb_share "$work/shot.png" "#3070D0" | awk '{print ($1 > 0.001)}')" = 1 ]; }
size_is() { [ "$(xvfb_size "$win")" = "$1" ]; }
ended() { ! kill -0 "$1" 2>/dev/null; }

# play FILE [terminal]: starts the program on a folder holding FILE alone and chooses it;
# with "terminal", from a terminal (the pseudo-terminal of script, which keeps what reaches
# it in $work/terminal), as a user starts it from a shell.
play() {
    rm -f "$work/media/"*
    cp "$1" "$work/media/"
    cp "$shipped" "$work/app/ombrivane.ini"
    printf '[FILESELECT]\nLASTDIR = %s\n%b' "$work/media" "${settings:-}" >>"$work/app/ombrivane.ini"
    if [ "${2:-}" = terminal ]; then
        OMBRIVANE_BACKEND=graphical script -qec \
            "exec ${OMBRIVANE_TEST_EMULATOR:-} '$work/app/ombrivane'" "$work/terminal" \
            </dev/null >/dev/null 2>&1 &
        starter=$!
        poll_until pgrep -P "$starter" >/dev/null || { fail "$1: script started nothing"; return 1; }
        app_pid=$(pgrep -P "$starter")
    else
        OMBRIVANE_BACKEND=graphical ${OMBRIVANE_TEST_EMULATOR:-} "$work/app/ombrivane" </dev/null \
            >"$work/out" 2>"$work/err" &
        app_pid=$!
    fi
    win=$(xvfb_window_of "$app_pid" ombrivane) || { fail "$1: no window"; return 1; }
    xvfb_activate "$win"
    poll_until has_rows || { fail "$1: no list"; return 1; }
    xdotool key Down Return
}
# stop: the stop key gives the list back, F10 ends the program.
stop() {
    xdotool key q
    poll_until size_is 480x640 || fail "$name: the window did not get its size back"
    poll_until has_rows || fail "$name: no list after the stop"
    xdotool key F10
    poll_until ended "$app_pid" || fail "$name: F10 did not end the program"
    app_pid=
}

# name width height [first]: the picture fills the screen as far as its shape allows,
# centred, and its circle (a third of the shorter side for its radius) is as wide as it is
# high. The anamorphic clip is 720 by 576 samples shown 16:9; the rotated one is stored 320
# by 180 and shown upright, its red band on top. "first": the first picture shown is so,
# its turn read only once the player has written two frames (320 by 180, 4:2:0), none of
# which may show before; elsewhere the turn may come after the first frames, and the shape is
# waited for (the last shot telling what was wrong when it never comes).
for clip in "4x3.avi 160 120" "16x9.mp4 320 180" "portrait.mkv 120 160" "16x9.webm 320 180" \
    "4x3.ogv 192 144" "large.mp4 1920 1080" "anamorphic.mp4 1024 576" \
    "rotated.mp4 180 320 first" "60s.mp4 160 90"; do
    set -- $clip
    name=$1 w=$2 h=$3 first=${4:-}
    [ -z "$first" ] || rm -f "$work/gate"
    play "$media/$name" || { touch "$work/gate"; continue; }
    if [ -n "$first" ]; then
        poll_until player_wrote $((2 * 320 * 180 * 3 / 2)) || fail "$name: the player wrote no frames"
        ! picture_shows || fail "$name: a picture showed before its turn was known"
        touch "$work/gate"
        poll_until picture_shows || fail "$name: no picture"
        shot_shaped "$w" "$h"
    else
        poll_until picture_shows || fail "$name: no picture"
        poll_until shaped "$w" "$h"
    fi
    why=$(picture_fault "$work/shot.png" "$w" "$h")
    [ -z "$why" ] || fail "$name: $why"
    set -- $(picture_box "$work/shot.png")
    pw=$1 ph=$2 px=$3 py=$4
    if [ "$name" = rotated.mp4 ]; then
        set -- $(red_box "$work/shot.png")
        [ "$1" -ge $((pw - 8)) ] && [ "$4" -le $((py + 3)) ] && [ "$2" -lt $((ph / 8)) ] ||
            fail "$name: the red band is $1x$2 at $3,$4, not along the top of ${pw}x$ph at $px,$py"
    fi
    if [ "$name" = 60s.mp4 ]; then
        # A tap brings the controls over the picture, which keeps its place; they go by
        # themselves while it plays (a clip that ends keeps them), leaving the picture as it
        # was.
        before=$(picture_box "$work/shot.png")
        xvfb_tap "$win" $((screen_w / 2)) $((screen_h / 3))
        poll_until controls_show || fail "$name: a tap showed no controls"
        poll_until controls_gone || fail "$name: the controls did not hide by themselves"
        strip=$(xvfb_column "$work/shot.png" 0 "#18181C" | head -n 1)
        convert "$work/shot.png" -crop "${screen_w}x${strip:-$screen_h}+0+0" +repage "$work/shot.png"
        [ "$(picture_box "$work/shot.png")" = "$before" ] ||
            fail "$name: the picture is $(picture_box "$work/shot.png") after the controls, not $before"
    fi
    stop
done

# A sound with its cover attached shows the cover.
name=cover.mp3
play "$media/$name"
poll_until red_shows || fail "$name: no cover"
stop

# A sound that says what it is shows its title, artist and album in place of the key help,
# under the status lines: the lower half of the screen, above the seek bar, holds them alone,
# and they are the file's own (the same file tagged "????" shows other glyphs there).
#
# part FILE LEFT: the left or right half of the last shot's lower half, above the seek bar.
part() {
    convert "$work/shot.png" -crop "$((screen_w / 2))x$((screen_h * 2 / 5))+$2+$((screen_h / 2))" \
        +repage "$1"
}
# Text on the left, and none on the right, where the help says what each key does.
tags_show() {
    shot && part "$1" 0 && xvfb_share "$1" white | awk '{ exit !($1 > 0.0004) }' &&
        part "$work/right.png" $((screen_w / 2)) &&
        xvfb_share "$work/right.png" black | awk '{ exit !($1 > 0.999) }'
}
mkdir -p "$work/marks"
ffmpeg -nostdin -v error -y -i "$media/tags.flac" -map_metadata -1 -c copy -metadata title="????" \
    -metadata artist="????" -metadata album="????" "$work/marks/tags.flac" || fail "no ffmpeg"
for tagged in "$media" "$work/marks"; do
    name=tags.flac
    # The end of the sound keeps its screen, however long the shots take.
    settings='[PLAYBACK]\nPLAYTHROUGH = off\n'
    play "$tagged/$name"
    settings=
    poll_until tags_show "$work/tags-${tagged##*/}.png" || fail "$name: no tags shown"
    stop
done
differ=$(compare -metric AE -fuzz 10% "$work/tags-media.png" "$work/tags-marks.png" null: 2>&1 | cut -d' ' -f1)
[ "${differ:-0}" -gt 200 ] || fail "tags.flac: its tags look like \"????\" ($differ pixels differ)"

# Sound alone: no picture of the player's, and the player waits at the end of the file.
# Started from a terminal: what the player says goes to the log, as on the terminal
# edition, and none of it to the terminal.
name=tone.wav
log="$XDG_STATE_HOME/ombrivane/ombrivane.log"
rm -f "$log"
# Words of the player's own for the log (it is told to leave its remote control alone, so it
# has no complaint of that): a warning about the file's own player settings.
echo "nosuchoption=yes" >"$HOME/.mplayer/$name.conf"
play "$media/$name" terminal
poll_until pgrep -f "mplayer.*$name" >/dev/null || fail "$name: no player"
[ -n "$(pgrep -P "$app_pid")" ] || fail "$name: no player running"
stop
wait "$starter"
[ -s "$log" ] || fail "$name: the player's words did not reach the log"
tr -d '\r' <"$work/terminal" | grep -v '^Script \(started\|done\) on ' >"$work/terminal.text"
# Blank lines say nothing and would match every blank line of the terminal.
grep -v '^[[:space:]]*$' "$log" >"$work/log.lines" || true
if grep -q -x -F -f "$work/log.lines" "$work/terminal.text"; then
    fail "$name: the player's words reached the terminal: $(grep -x -F -f "$work/log.lines" "$work/terminal.text" | head -n 5)"
fi

# A file that is not media: the player cannot play it, the stop key still leads back.
printf 'not a picture\n' >"$work/notes.avi"
name=notes.avi
play "$work/notes.avi"
poll_until size_is "${screen_w}x$screen_h" || fail "$name: not full screen"
stop

[ $status = 0 ] && echo "each clip filled the window in its own shape"
exit $status
