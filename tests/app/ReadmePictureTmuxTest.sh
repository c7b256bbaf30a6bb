#!/bin/sh
# The README's pictures of the screen are what the program shows: for each picture the program
# is started on a terminal of the picture's size in a folder like the one shown, the keys that
# lead to it are pressed and the pane is compared with the README's block between the
# picture's markers, so no picture can go stale while the screen changes.
# Usage: ReadmePictureTmuxTest.sh PROGRAM DRIVER SHIPPED_SETTINGS README
# A cross build's emulator, in OMBRIVANE_TEST_EMULATOR, starts the program.
. "$(dirname "$2")/test_opening.sh"
readme=$4

tmux_test_begin

# The folder the pictures show. Its rows: "..", "(old)" (sorted before the parent entry),
# "..", three folders, then the files, the hidden one included.
music=$work/Music
mkdir -p "$work/app" "$work/home" "$work/run" "$music/(old)" "$music/Jazz" \
    "$music/Live at the Roxy" "$music/Rock"
for file in .hidden.mp3 "01 Intro.wav" "02 Señorita.mp3" "03 Über.mp3" clip.avi; do
    : >"$music/$file"
done
cp "$program" "$work/app/ombrivane"
# The tests' fake player, whose probe finds a PAL picture of a minute and which then plays,
# 12 s into it whenever asked, until it is told to quit (the variables are set in run.sh).
cp "$(dirname "$driver")/support/fake-player" "$work/app/mplayer"
cat >"$work/run/run.sh" <<RUN
#!/bin/sh
export FAKE_PLAYER_SIZE=720x576 FAKE_PLAYER_LENGTH=60.00 FAKE_PLAYER_POSITION=12.0
unset WAYLAND_DISPLAY OMBRIVANE_BACKEND
# A display is named, as on a desktop, so that the player has somewhere for its picture; the
# focus reports stay on, as without one.
export DISPLAY=:0 OMBRIVANE_FOCUS_EVENTS=1
export TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 HOME=$work/home
export XDG_CONFIG_HOME=$work/home/config XDG_STATE_HOME=$work/home/state
export XDG_DATA_HOME=$work/home/data XDG_CACHE_HOME=$work/home/cache XDG_RUNTIME_DIR=$work/home
cd "$music"
${OMBRIVANE_TEST_EMULATOR:-} $work/app/ombrivane
echo "program exited \$?"
exec sleep 600
RUN
chmod +x "$work/run/run.sh"

# The pane without blanks at the ends of lines and without the empty lines below the last
# one, which the README leaves out, and with the folder line naming the README's folder
# instead of this test's; whether that is the README's picture.
shown_folder=$(cd "$music" && pwd -P)
shows_picture() {
    tmux_capture | sed 's/ *$//' | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}' |
        sed "2s|^ $shown_folder\$| /home/you/Music|" >"$work/got"
    cmp -s "$work/want" "$work/got"
}

# One picture a line: its markers' name in the README, the pane's size, the keys that lead to
# it from the folder's list and the keys that quit from there. F10 quits only from the list,
# so a playing screen that the stop key does not end fails the orderly quit.
while IFS='|' read -r marker size show leave <&3; do
    # The block between the picture's markers, without the fence.
    sed -n "/<!-- $marker: begin -->/,/<!-- $marker: end -->/p" "$readme" |
        sed '1,2d;$d' | sed '$d' >"$work/want"
    if [ ! -s "$work/want" ]; then
        fail "README.md has no $marker picture between its markers"
        continue
    fi
    # Every picture starts from the shipped settings: no folder remembered from the last one.
    cp "$shipped" "$work/app/ombrivane.ini"
    tmux_start "$size" "$work/run/run.sh" || fail "$marker: tmux did not start"
    if tmux_wait_for "clip\.avi"; then
        # shellcheck disable=SC2086
        [ -z "$show" ] || tmux_send $show
        # Waited for, as a frame may still be on its way to the pane.
        wait_until 10 shows_picture ||
            fail "the README's $marker picture is not the program's; the program shows:
$(cat "$work/got")"
        # shellcheck disable=SC2086
        tmux_send $leave
        tmux_wait_for "program exited 0" || fail "$marker: no orderly quit"
    else
        fail "$marker: the browser did not show"
    fi
    tmux_stop
done 3<<'PICTURES'
browser|64x14||F10
speed mode|64x14|F9 Enter|Escape F10
playing screen|64x14|End Enter|q F10
PICTURES
[ $status = 0 ] && echo "the README's pictures are the program's"
exit $status
