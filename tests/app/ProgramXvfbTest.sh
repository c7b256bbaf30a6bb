#!/bin/sh
# The graphical edition of the built program on a private X server with a window manager,
# used as a person would with keys and the mouse; what it shows is read from screenshots.
# Usage: ProgramXvfbTest.sh PROGRAM DRIVER SHIPPED_SETTINGS
# A cross build's emulator, in OMBRIVANE_TEST_EMULATOR, starts the program.
. "$(dirname "$2")/test_opening.sh"

# The player, openbox and the program write their configuration and logs into its home.
xvfb_test_begin xvfb
other_pid=
xvfb_test_cleanup() {
    [ -n "$other_pid" ] && kill "$other_pid" 2>/dev/null
}

# The colours of the highlight, the row rules, the soft-key bar and the menu's box.
highlight="#3070D0"
rule="#E2E2E6"
bar="#2C2C30"
box="#FFFFFF"

mkdir -p "$work/app" "$work/Music/Rock" "$work/Clip" "$work/run"
: >"$work/Music/song.mp3"
: >"$work/Music/Rock/inside.mp3"
cp "$program" "$work/app/ombrivane"
cp "$(dirname "$program")/ombrivane-graphical.so" "$work/app/"
cp "$shipped" "$work/app/ombrivane.ini"
# The tests' fake player, keeping its arguments (play-argv), its pid (play-pid), every
# command it reads (stdin) and how it ended (runs) in $work/run.
cp "$(dirname "$driver")/support/fake-player" "$work/app/mplayer"
export OMBRIVANE_FAKE_PLAYER_LOG="$work/run"
# The player's arguments, one a line.
player_argv() {
    tr '\0' '\n' <"$work/run/play-argv"
}

xvfb_start 1024x768 || { echo "FAIL: no X server" >&2; exit 1; }
screen=$(xdpyinfo | awk '/dimensions:/ {print $2}')

shot() {
    xvfb_shot "$win" "$work/shot.png"
}
# The top of the highlighted row, in the window's own pixels.
highlight_top() {
    shot && xvfb_column "$work/shot.png" 470 "$highlight" | head -n 1
}
# Rows not highlighted: each has a rule at its foot.
plain_rows() {
    shot && xvfb_column "$work/shot.png" 400 "$rule" | wc -l
}
has_highlight() {
    [ -n "$(highlight_top)" ]
}
highlight_below() {
    [ "$(highlight_top)" -gt "$1" ]
}
size_is() {
    [ "$(xvfb_size "$win")" = "$1" ]
}
ended() {
    ! kill -0 "$1" 2>/dev/null
}
highlight_at() {
    [ "$(highlight_top)" = "$1" ]
}
plain_rows_are() {
    [ "$(plain_rows)" -eq "$1" ]
}
commands_have() {
    grep -qx "$1" "$work/run/stdin"
}
pause_count_is() {
    [ "$(grep -cx pause "$work/run/stdin")" -eq "$1" ]
}
# Clicks the middle of row (from 0) as the screen shows it.
click_row() {
    xdotool mousemove --window "$win" 240 $((top0 + $1 * row_height + row_height / 2)) click 1
}

# 1. Started as from a launcher (no terminal on standard input, no backend named), the
#    window comes up with its title, phone-shaped. On this first start it lists the home
#    folder, not the one the launcher started it in.
(cd "$work/app" && exec env -u OMBRIVANE_BACKEND HOME="$work/Music" ${OMBRIVANE_TEST_EMULATOR:-} "$work/app/ombrivane" </dev/null \
    >"$work/run/out" 2>"$work/run/err") &
app_pid=$!
win=$(xvfb_window_of "$app_pid" ombrivane) || { echo "FAIL: no window" >&2; exit 1; }
# The window can be found before its title is set, on a slow (emulated) machine.
titled() {
    [ "$(xdotool getwindowname "$win")" = Ombrivane ]
}
poll_until titled || fail "title: $(xdotool getwindowname "$win")"
[ "$(xvfb_size "$win")" = 480x640 ] || fail "size: $(xvfb_size "$win")"
xvfb_activate "$win"

# 2. Rows "..", "Rock", "song.mp3"; Down moves the highlight one row.
poll_until has_highlight || fail "no highlighted row"
top0=$(highlight_top)
xdotool key Down
poll_until highlight_below "$top0" || fail "Down did not move the highlight"
row_height=$(($(highlight_top) - top0))
poll_until plain_rows_are 2 || fail "not three rows in Music: $(plain_rows) plain"

# 3. Enter on the folder lists it: "..", "inside.mp3".
xdotool key Return
poll_until plain_rows_are 1 || fail "Rock was not listed"
# A click chooses the row it lands on, current or not: back in Music with the cursor on
# "..", a click on Rock lists it again.
xdotool key Return
poll_until plain_rows_are 2 || fail "Enter on the back row did not lead back"
xdotool key Home
poll_until highlight_at "$top0" || fail "Home did not move the cursor to the first row"
click_row 1
poll_until plain_rows_are 1 || fail "a click on a row that was not current did not choose it"
xdotool key Return  # ".." again
poll_until plain_rows_are 2 || fail "did not come back to Music"

# 4. F9 opens the menu above the left soft key; Enter there opens the speed dialog, and a
#    click on its first choice ("Enable") stores the mode.
shot
bar_top=$(xvfb_column "$work/shot.png" 470 "$bar" | head -n 1)
xdotool key F9
# The menu's box: the lowest white pixel left of the soft key's label, above the bar.
menu_shows() {
    shot || return 1
    low=$(xvfb_column "$work/shot.png" 8 "$box" | awk -v b="$bar_top" '$1 < b' | tail -n 1)
    [ -n "$low" ] && [ "$low" -gt $((bar_top - row_height)) ]
}
poll_until menu_shows || fail "no options menu above the left soft key"
xdotool key Return
dialog_shows() {
    shot && xvfb_column "$work/shot.png" 240 "$box" | awk -v m=320 '$1 > m - 60 && $1 < m + 60' |
        grep -q .
}
poll_until dialog_shows || fail "no speed dialog in the middle"
# The choices are the highlighted row and the one below it.
shot
choice_top=$(xvfb_column "$work/shot.png" 240 "$highlight" | awk -v t=$((top0 + 2 * row_height)) '$1 > t' | head -n 1)
xdotool mousemove --window "$win" 240 $((choice_top + row_height / 2)) click 1
poll_until grep -qx "Enabled = true" "$work/app/ombrivane.ini" || fail "the speed mode was not stored"
dialog_gone() {
    ! dialog_shows
}
poll_until dialog_gone || fail "the dialog did not close"

# 5. Playing: the player hands its frames to the program, the window takes the screen, and
#    moving the focus to another window pauses it; coming back resumes.
xdotool key Down Down Return  # "song.mp3"
poll_until test -s "$work/run/play-pid" || fail "the player did not start"
# It writes its frames into a pipe the program shows them from, and opens no window of its own.
vo=$(player_argv | awk 'previous == "-vo" { print } { previous = $0 }')
case $vo in
yuv4mpeg:file=%*) ;;
*) fail "the player was not told to hand over its frames: $(player_argv | tr '\n' ' ')" ;;
esac
player_argv | grep -qx -- -wid && fail "the player was given a window to draw into"
poll_until size_is "$screen" || fail "not full screen: $(xvfb_size "$win")"
xmessage -geometry 200x100+10+10 other >/dev/null 2>&1 &
other_pid=$!
other=$(xvfb_window_of "$other_pid" xmessage) || fail "no other window"
xvfb_activate "$other"
poll_until pause_count_is 1 || fail "losing the focus did not pause"
xvfb_activate "$win"
poll_until pause_count_is 2 || fail "regaining the focus did not resume"
grep -q "WindowDeactivate$" "$work/run/out" || fail "no trace line"

# 6. The close button: the stop sequence, then quit, storing the folder.
player=$(cat "$work/run/play-pid")
wmctrl -i -c "$win"
poll_until ended "$app_pid" || fail "the close button did not end the program"
wait "$app_pid"
code=$?
[ $code -eq 0 ] || fail "exit status $code after the close button: $(tail -n 30 "$work/run/err")"
app_pid=
commands_have quit && grep -qx quit "$work/run/runs" ||
    fail "the player was not stopped: $(cat "$work/run/stdin")"
kill -0 "$player" 2>/dev/null && fail "the player is still running"
music=$(cd "$work/Music" && pwd -P)
grep -qx "LASTDIR = $music" "$work/app/ombrivane.ini" || fail "the folder was not stored"

# 7. The real player on a clip of one colour: the colour fills much of the program's own
#    window, which is full screen; the stop key gives the list back.
ln -sf "$(command -v mplayer)" "$work/app/mplayer"
# 720x480 (no scaling asked for), two frames a second for 20 s, Y'CbCr of pure red.
{
    printf 'FRAME\n'
    head -c 345600 /dev/zero | tr '\0' 'Q'
    head -c 86400 /dev/zero | tr '\0' 'Z'
    head -c 86400 /dev/zero | tr '\0' '\360'
} >"$work/frame"
{
    printf 'YUV4MPEG2 W720 H480 F2:1 Ip A1:1 C420jpeg\n'
    for i in $(seq 40); do cat "$work/frame"; done
} >"$work/Clip/red.y4m"
sed -i "s|^LASTDIR = .*|LASTDIR = $work/Clip|" "$work/app/ombrivane.ini"
OMBRIVANE_BACKEND=graphical ${OMBRIVANE_TEST_EMULATOR:-} "$work/app/ombrivane" </dev/null >"$work/run/out" 2>"$work/run/err" &
app_pid=$!
win=$(xvfb_window_of "$app_pid" ombrivane) || fail "no window for the clip"
xvfb_activate "$win"
poll_until has_highlight || fail "no list for the clip"
xdotool key Down Return
red_fills() {
    shot && xvfb_share "$work/shot.png" "#FF0000" | awk '{ exit !($1 >= 0.3) }'
}
poll_until red_fills || fail "the clip's colour does not fill the window: $(xvfb_share "$work/shot.png" "#FF0000")"
[ "$(xvfb_size "$win")" = "$screen" ] || fail "not full screen while the clip plays"
# The colour is the player's drawing in this window, not a window of the player's own.
for p in $(pgrep -P "$app_pid"); do
    xdotool search --pid "$p" >/dev/null 2>&1 && fail "the player opened a window of its own"
done
[ -n "$(pgrep -P "$app_pid")" ] || fail "no player running while the clip plays"
xdotool key q
poll_until size_is 480x640 || fail "the window did not get its size back"
poll_until has_highlight || fail "the list did not come back after the stop"
xdotool key F10
poll_until ended "$app_pid" || fail "F10 did not end the program"
app_pid=

# 8. Without a font: one line that says so, and the settings as they were.
cp "$work/app/ombrivane.ini" "$work/before.ini"
printf '<?xml version="1.0"?>\n<fontconfig></fontconfig>\n' >"$work/empty-fonts.conf"
FONTCONFIG_FILE="$work/empty-fonts.conf" OMBRIVANE_BACKEND=graphical ${OMBRIVANE_TEST_EMULATOR:-} "$work/app/ombrivane" \
    </dev/null >"$work/run/out" 2>"$work/run/err"
code=$?
[ $code -ne 0 ] || fail "no font, yet exit status 0"
[ "$(wc -l <"$work/run/err")" -eq 1 ] && grep -q "no font" "$work/run/err" ||
    fail "no font: $(cat "$work/run/err")"
cmp -s "$work/app/ombrivane.ini" "$work/before.ini" || fail "no font, yet the settings changed"

[ $status = 0 ] && echo "the graphical edition ran end to end under Xvfb"
exit $status
