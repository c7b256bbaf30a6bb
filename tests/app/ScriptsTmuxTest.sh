#!/bin/sh
# Names in many scripts on the terminal, under tmux: each shows whole, wide characters take
# two columns and marks none, so that the ellipsis of every long name lands in the same
# column as a plain one's (counted by tmux, the terminal), and no row runs into the next.
# Usage: ScriptsTmuxTest.sh PROGRAM DRIVER SHIPPED_SETTINGS
# A cross build's emulator, in OMBRIVANE_TEST_EMULATOR, starts the program.
. "$(dirname "$2")/test_opening.sh"
. "$(dirname "$0")/script_names.sh"

tmux_test_begin
mkdir -p "$work/app" "$work/Names" "$work/state"
script_names_make "$work/Names"
cp "$program" "$work/app/ombrivane"
cp "$shipped" "$work/app/ombrivane.ini"
cat >"$work/run.sh" <<RUN
#!/bin/sh
unset DISPLAY WAYLAND_DISPLAY OMBRIVANE_BACKEND
export TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 XDG_STATE_HOME=$work/state
cd "$work/Names"
${OMBRIVANE_TEST_EMULATOR:-} "$work/app/ombrivane"
exec sleep 600
RUN
chmod +x "$work/run.sh"

tmux_start 40x20 "$work/run.sh" || fail "tmux did not start"
tmux_wait_for "A plain name" || fail "no list"
# Every cell of every line, trailing blanks kept: tmux's own count of the columns.
tmux_cmd capture-pane -p -N -t test >"$work/pane"

# The short names whole, as the terminal shows them: an emoji sequence that terminals count
# differently comes apart into its emoji.
for shown in "日本語の歌.mp3" "संगीत वीडियो क्लिप.mp4" "أغنية عربية.mp3" "Song שיר עברי.mp3" \
    "👨👩👧 family 👍.mp4"; do
    grep -qF -- "$shown" "$work/pane" || fail "\"$shown\" not shown whole"
done
# The highlight fills its row to the pane's edge, so on the highlighted row tmux (the
# terminal) counts every column: a long name's ellipsis must be in the last column but one
# there, as the program counted it. The highlight is walked down every row.
highlighted() {
    tmux_cmd capture-pane -p -e -t test | awk '/\033\[([0-9]*;)*7m/ && NR > 2 { print NR; exit }'
}
moved_to() {
    [ "$(highlighted)" = "$1" ]
}
cut=0
row=3
while [ $row -le 14 ]; do
    wait_until 5 moved_to $row || { fail "the highlight did not reach row $row"; break; }
    line=$(tmux_cmd capture-pane -p -N -t test | sed -n "${row}p")
    case "$line" in
        *"…"*)
            cut=$((cut + 1))
            case "$line" in
                *"… ") ;;
                *) fail "row $row: the ellipsis is not in the last column but one: \"$line\"" ;;
            esac
            ;;
    esac
    tmux_send Down
    row=$((row + 1))
done
[ $cut = 6 ] || fail "$cut long names of 6 were cut"
# Every row of the list starts with its icon in the second column: none ran into the next.
rows=$(sed -n '3,14p' "$work/pane" | grep -c '^ [^ ] ')
[ "$rows" = 12 ] || fail "$rows of 12 rows start with their icon: $(cat "$work/pane")"

[ $status = 0 ] && echo "PASS" || cat "$work/pane" >&2
exit $status
