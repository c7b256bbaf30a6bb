#!/bin/sh
# The program's surroundings turned hostile, against the built program on a terminal under
# tmux: one table per surface (signals, standard streams, the graphical module, the
# player's children, start-up errors, resources, a log shared by two copies). After every
# case the terminal's modes are as the shell had them, its screen is back with the cursor
# on, the user's settings are as the case expects and no process of the case is left.
# Prints the reliability line of the security area.
# Usage: SecurityTmuxTest.sh PROGRAM DRIVER SHIPPED_SETTINGS
# A cross build's emulator, in OMBRIVANE_TEST_EMULATOR, starts the program.
. "$(dirname "$2")/test_opening.sh"
. "$(dirname "$0")/security_tag.sh"

tmux_test_begin
cases=0
survived=0
lost=0
inputs=0

# The case's application directory, media, home and run folder, with a player of the given
# kind as "mplayer":
#   plain   plays until "quit"
#   early   starts a helper that keeps its pipes open, says "leaving early" and ends by itself
#   noisy   writes PLAYER_LINES lines "TAG N" to its error output, then plays until "quit"
setup() {
    case_dir=$work/case-$cases
    app=$case_dir/app
    run=$case_dir/run
    rm -rf "$case_dir"
    mkdir -p "$app" "$case_dir/Music/Rock" "$run" "$case_dir/home" "$case_dir/xdg"
    chmod 700 "$case_dir/xdg"
    : >"$case_dir/Music/song.mp3"
    : >"$case_dir/Music/Rock/inside.mp3"
    cp "$program" "$app/ombrivane"
    module=$(dirname "$program")/ombrivane-graphical.so
    [ -f "$module" ] && cp "$module" "$app/ombrivane-graphical.so"
    write_player "${1:-plain}"
    { cat "$shipped"; echo "LASTDIR = $case_dir/Music"; } >"$app/ombrivane.ini"
    cp "$app/ombrivane.ini" "$run/settings-before"
}

write_player() {
    {
        echo '#!/bin/sh'
        echo '[ "$1" = -identify ] && exit 0'
        echo "run=$run"
        case $1 in
            early)
                echo 'sleep 600 &'
                echo 'echo play >>"$run/player"'
                echo 'echo "leaving early" >&2'
                echo 'exit 0'
                ;;
            noisy)
                echo 'echo play >>"$run/player"'
                echo 'i=0'
                echo 'while [ $i -lt "$PLAYER_LINES" ]; do echo "$PLAYER_TAG $i" >&2; i=$((i + 1)); done'
                echo 'echo noisy-done >>"$run/player"'
                ;;
            *)
                echo 'echo play >>"$run/player"'
                ;;
        esac
        echo 'while IFS= read -r line; do'
        echo '    [ "$line" = quit ] && { echo quit >>"$run/player"; exit 0; }'
        echo 'done'
    } >"$app/mplayer"
    chmod 755 "$app/mplayer"
}

# The shell line tmux runs: it notes the terminal's modes, runs the program with the given
# limits (shell commands), environment (name=value words) and redirections, and notes its
# exit. Only the program and what it starts carry SECURITY_TAG, so that what is left of
# them can be found. Ctrl-\ is the program's to answer, not this shell's.
write_run() {
    limits=$1
    environment=$2
    redirections=$3
    # Each assignment one word, whatever bytes its value holds.
    quoted=
    for assignment in $environment; do quoted="$quoted '$assignment'"; done
    cat >"$run/run.sh" <<RUN
#!/bin/sh
trap '' QUIT
export TERM=xterm-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 HOME=$case_dir/home
export XDG_CONFIG_HOME=$case_dir/xdg/config XDG_STATE_HOME=$case_dir/xdg/state
export XDG_DATA_HOME=$case_dir/xdg/data XDG_CACHE_HOME=$case_dir/xdg/cache XDG_RUNTIME_DIR=$case_dir/xdg
unset DISPLAY WAYLAND_DISPLAY OMBRIVANE_BACKEND
stty -g >$run/before
echo "shell before the program"
env SECURITY_TAG=$case_dir $quoted sh -c 'echo \$\$ >$run/pid; $limits exec ${OMBRIVANE_TEST_EMULATOR:-} $app/ombrivane' $redirections
code=\$?
stty -g >$run/after
echo "program exited \$code"
exec sleep 600
RUN
    chmod +x "$run/run.sh"
}

begin_case() {
    echo "== $1"
    cases=$((cases + 1))
    inputs=$((inputs + 1))
    failed=0
    case_name=$1
}

fail() {
    echo "FAIL [$case_name]: $*" >&2
    failed=1
}


player_says() {
    grep -qx "$1" "$run/player" 2>/dev/null
}

stored_lastdir() {
    sed -n 's/^LASTDIR *= *//p' "$app/ombrivane.ini"
}

# The checks every case ends with: the exit status, the terminal, the settings (stored:
# LASTDIR is that folder; unchanged: the file is as it was), nothing left running.
end_case() {
    want_code=$1
    settings=$2
    tmux_wait_for "program exited $want_code" 30 || fail "no exit with status $want_code"
    [ "$(tmux_pane '#{alternate_on}')" = 0 ] || fail "alternate screen left on"
    [ "$(tmux_pane '#{cursor_flag}')" = 1 ] || fail "cursor left hidden"
    tmux_capture | grep -q "shell before the program" || fail "the shell's screen did not come back"
    cmp -s "$run/before" "$run/after" || fail "terminal modes changed"
    case $settings in
        unchanged) cmp -s "$app/ombrivane.ini" "$run/settings-before" || fail "the settings changed" ;;
        *) [ "$(stored_lastdir)" = "$(realpath "$settings")" ] || fail "LASTDIR is \"$(stored_lastdir)\"" ;;
    esac
    wait_until 5 nothing_left "$case_dir" || fail "left running: $(tagged "$case_dir" | while read -r p; do tr '\0' ' ' <"$p/cmdline"; echo; done)"
    for p in $(tagged "$case_dir"); do kill -KILL "${p#/proc/}" 2>/dev/null; done
    tmux_stop
    if [ $failed = 0 ]; then survived=$((survived + 1)); else lost=$((lost + 1)); fi
}

# Starts the case's run.sh and waits for the list of Music.
start_program() {
    tmux_start 80x24 "$run/run.sh" || fail "tmux did not start"
    tmux_wait_for "Options" || fail "the program did not start"
}

# Into Rock and play its file.
play_inside_rock() {
    tmux_send Down Enter
    tmux_wait_for "inside.mp3" || fail "Rock was not entered"
    tmux_send Down Enter
    wait_until 10 player_says play || fail "the player did not start"
}

# --- Signals whose default would end the program, while a file plays: each ends it in
# order (player stopped, folder stored, terminal back), Ctrl-\ from the keyboard too. A
# SIGXFSZ that the program's own write raises (past ulimit -f) ends nothing: the failed
# settings write is told, and the program goes on until it is quit.
while IFS='|' read -r name how; do
    begin_case "signal $name"
    setup plain
    write_run "" "" "2>$run/stderr"
    start_program
    play_inside_rock
    case $how in
        key) tmux_send 'C-\' ;;
        *) kill "-$name" "$(cat "$run/pid")" ;;
    esac
    wait_until 10 player_says quit || fail "the player was not stopped"
    end_case 0 "$case_dir/Music/Rock"
done <<'SIGNALS'
QUIT|key
QUIT|kill
USR1|kill
USR2|kill
ALRM|kill
VTALRM|kill
PROF|kill
XCPU|kill
XFSZ|kill
SIGNALS

begin_case "signal XFSZ from a write past ulimit -f"
setup plain
# 512-byte blocks: the shipped settings file is longer than that, and so is the user's own,
# where a change that cannot go into the shipped one would go.
own=$case_dir/xdg/config/ombrivane
mkdir -p "$own" && chmod 700 "$own"
seq -f "; the user's own settings, line %g" 1 40 >"$own/ombrivane.ini"
chmod 600 "$own/ombrivane.ini"
cp "$own/ombrivane.ini" "$run/own-before"
write_run "ulimit -f 1;" "" "2>$run/stderr"
start_program
tmux_send Down Enter
tmux_wait_for "inside.mp3" || fail "Rock was not entered"
tmux_send F10
tmux_wait_for "cannot save the settings" || fail "the failed write was not told"
tmux_capture | tr -d "\n│ " | grep -q "Filetoolarge" || fail "the failed write was not named"
tmux_send Enter
cmp -s "$own/ombrivane.ini" "$run/own-before" || fail "the user's own settings changed"
end_case 0 unchanged

# --- Standard streams closed at the start: the screen is on the terminal all the same,
# keys work and the folder is stored. Without standard input the one line says so.
while IFS='|' read -r name redirections code; do
    begin_case "streams: $name"
    setup plain
    write_run "" "" "$redirections"
    if [ "$code" = 0 ]; then
        start_program
        tmux_send Down Enter
        tmux_wait_for "inside.mp3" || fail "Rock was not entered"
        tmux_send F10
        [ -s "$case_dir/xdg/state/ombrivane/ombrivane.log" ] &&
            grep -q "Options" "$case_dir/xdg/state/ombrivane/ombrivane.log" &&
            fail "the screen was drawn into the log"
        end_case 0 "$case_dir/Music/Rock"
    else
        tmux_start 80x24 "$run/run.sh" || fail "tmux did not start"
        tmux_wait_for "no usable terminal \\(standard input is not a terminal\\)" ||
            fail "no word of the missing terminal"
        end_case "$code" unchanged
    fi
done <<STREAMS
output and error closed|1>&- 2>&-|0
error closed|2>&-|0
output closed|1>&-|0
input closed|0<&-|1
STREAMS

# --- The graphical module, asked for: anything but a whole module of the user's or root's
# that nobody else may write is not mapped, and one line says why the window cannot open.
# Each setup is run in the case's application directory. The message names the path the
# program was to load, never the descriptor the loader was handed.
system_library() {
    ls /usr/lib/*/libz.so.1 /lib/*/libz.so.1 2>/dev/null | head -n 1
}
while IFS='|' read -r name change said; do
    begin_case "module: $name"
    setup plain
    if [ ! -f "$app/ombrivane-graphical.so" ]; then
        echo "(a build without the graphical edition: nothing to check)"
        tmux_stop
        survived=$((survived + 1))
        continue
    fi
    (cd "$app" && eval "$change")
    write_run "" "OMBRIVANE_BACKEND=graphical DISPLAY=:987" "2>$run/stderr"
    tmux_start 80x24 "$run/run.sh" || fail "tmux did not start"
    tmux_wait_for "program exited" 20 || fail "the program did not end"
    [ "$(wc -l <"$run/stderr")" -eq 1 ] || fail "not one line: $(cat "$run/stderr")"
    grep -q "the graphical backend cannot be loaded (.*$said" "$run/stderr" ||
        fail "\"$said\" not said: $(cat "$run/stderr")"
    grep -q /proc/self/fd "$run/stderr" && fail "the loader's descriptor was named"
    end_case 1 unchanged
done <<'MODULES'
writable by the group|chmod g+w ombrivane-graphical.so|can be written by other users
writable by anyone|chmod o+w ombrivane-graphical.so|can be written by other users
another user's|chown 65534 ombrivane-graphical.so|belongs to another user
a link to one writable by anyone|mv ombrivane-graphical.so real.so && chmod o+w real.so && ln -s real.so ombrivane-graphical.so|can be written by other users
cut short inside its code|truncate -s $(($(stat -c %s ombrivane-graphical.so) * 2 / 3)) ombrivane-graphical.so|is cut short
cut short inside its headers|truncate -s 40 ombrivane-graphical.so|is too short to be a module
not a module|echo 'not code' >ombrivane-graphical.so|is too short to be a module
a FIFO|rm ombrivane-graphical.so && mkfifo ombrivane-graphical.so|is not a regular file
a folder|rm ombrivane-graphical.so && mkdir ombrivane-graphical.so|is not a regular file
a link to a library of the system's|rm ombrivane-graphical.so && ln -s "$(system_library)" ombrivane-graphical.so|ombrivane-graphical.so is a link out of the program's folder
a library without the entry point|cp "$(system_library)" ombrivane-graphical.so|/ombrivane-graphical.so\(: undefined symbol\| is not a module for this machine\)
a library of another machine|cp "$(system_library)" ombrivane-graphical.so && printf '\026\000' >machine && dd if=machine of=ombrivane-graphical.so bs=1 seek=18 conv=notrunc 2>/dev/null && rm machine|ombrivane-graphical.so is not a module for this machine
MODULES

# --- The player's children: a helper the player started keeps its pipes open after it
# ends. The end shows all the same, the stop key and a termination end the helper too.
while IFS='|' read -r name ending; do
    begin_case "children: $name"
    setup early
    write_run "" "" "2>$run/stderr"
    start_program
    play_inside_rock
    tmux_wait_for "ended: leaving early" || fail "the end did not show"
    case $ending in
        stop) tmux_send F2
              tmux_wait_for "inside.mp3" || fail "the stop key did not lead back"
              tmux_send F10 ;;
        term) kill -TERM "$(cat "$run/pid")" ;;
    esac
    end_case 0 "$case_dir/Music/Rock"
done <<'CHILDREN'
stopped|stop
terminated|term
CHILDREN

# --- Start-up errors naming the environment's bytes: printed escaped, so the terminal's
# title and screen stay as they were.
while IFS='|' read -r name environment said; do
    begin_case "start-up text: $name"
    setup plain
    case $environment in
        *OMBRIVANE_BACKEND=graphical*)
            if [ ! -f "$app/ombrivane-graphical.so" ]; then
                echo "(a build without the graphical edition: no display is named)"
                survived=$((survived + 1))
                continue
            fi ;;
    esac
    write_run "" "$environment" "2>$run/stderr"
    tmux_start 80x24 "$run/run.sh" || fail "tmux did not start"
    tmux_wait_for "program exited" 20 || fail "the program did not end"
    [ "$(wc -l <"$run/stderr")" -eq 1 ] || fail "not one line: $(cat "$run/stderr")"
    grep -qF "$said" "$run/stderr" || fail "\"$said\" not said: $(cat "$run/stderr")"
    if LC_ALL=C grep -q "$(printf '[\001-\011\013-\037\177]')" "$run/stderr"; then
        fail "control bytes reached the terminal: $(od -c "$run/stderr" | head -5)"
    fi
    [ "$(tmux_pane '#{pane_title}')" != owned ] || fail "the title was set"
    end_case 1 unchanged
done <<ENVIRONMENTS
TERM sets the title|TERM=$(printf 'x\033]2;owned\007')|x\\x1b]2;owned\\x07
TERM clears the screen|TERM=$(printf '\033[2J\033[H')|\\x1b[2J\\x1b[H
OMBRIVANE_BACKEND sets the title|OMBRIVANE_BACKEND=$(printf '\033]2;owned\007')|OMBRIVANE_BACKEND=\\x1b]2;owned\\x07 is not a backend
DISPLAY sets the title|OMBRIVANE_BACKEND=graphical DISPLAY=$(printf ':9\033]2;owned\007')|\\x1b]2;owned\\x07
ENVIRONMENTS

# --- Resources: a listing that runs out of memory (200,000 entries under a 40 MB address
# space) is given up with a word and the rows on show stay, at start-up too; a start with 8 descriptors
# says on one line that it has too few.
# An emulator needs far more address space and descriptors than the program itself, and
# AddressSanitizer reserves terabytes of address space for its shadow.
emulated() {
    [ -n "${OMBRIVANE_TEST_EMULATOR:-}" ] && echo "(under an emulator: not run)"
}
sanitized() {
    grep -q __asan_init "$program" && echo "(built with AddressSanitizer: not run)"
}
begin_case "resources: out of memory while listing"
if emulated || sanitized; then survived=$((survived + 1)); else
setup plain
big=$case_dir/Music/Big
mkdir "$big"
(cd "$big" && seq -f "Ünïcödé track %06g — a long and winding recording session, remastered in full.mp3" 0 199999 | xargs -d '\n' touch)
write_run "ulimit -v 40960;" "" "2>$run/stderr"
start_program
# Music shows "..", "Big", "Rock", "song.mp3".
tmux_send Down Enter
tmux_wait_for "not enough memory for that" 30 || fail "running out of memory was not told"
tmux_send Enter
tmux_wait_for "song.mp3" || fail "the rows on show did not stay"
tmux_send Down Enter
tmux_wait_for "inside.mp3" || fail "the program did not go on"
tmux_send F10
end_case 0 "$case_dir/Music/Rock"
fi

# The same folder remembered: the start-up listing gives up as a key's does, says so once the
# window shows, and the nearest parent is listed instead.
begin_case "resources: out of memory at start-up"
if emulated || sanitized; then survived=$((survived + 1)); else
mv "$big" "$work/big-kept"
setup plain
big=$case_dir/Music/Big
mv "$work/big-kept" "$big"
sed -i "s|^LASTDIR = .*|LASTDIR = $big|" "$app/ombrivane.ini"
cp "$app/ombrivane.ini" "$run/settings-before"
write_run "ulimit -v 40960;" "" "2>$run/stderr"
tmux_start 80x24 "$run/run.sh" || fail "tmux did not start"
tmux_wait_for "not enough memory for that" 30 || fail "running out of memory was not told: $(cat "$run/stderr")"
tmux_send Enter
tmux_wait_for "song.mp3" || fail "the parent was not listed"
tmux_send F10
tmux_wait_for "program exited" 30
grep -q "out of memory listing the remembered folder" "$case_dir/xdg/state/ombrivane/ombrivane.log" || fail "not logged"
end_case 0 "$case_dir/Music"
fi

begin_case "resources: 8 descriptors"
if emulated; then survived=$((survived + 1)); else
setup plain
write_run "ulimit -n 8;" "" "2>$run/stderr"
tmux_start 80x24 "$run/run.sh" || fail "tmux did not start"
tmux_wait_for "program exited" 20 || fail "the program did not end"
[ "$(wc -l <"$run/stderr")" -eq 1 ] || fail "not one line: $(cat "$run/stderr")"
grep -q "too few file descriptors: 8 may be open" "$run/stderr" || fail "no word: $(cat "$run/stderr")"
end_case 1 unchanged
fi

# --- The log shared by two copies at its 4 MB rollover: one of them starts it afresh, the
# other follows, and nothing is mixed or lost: the log kept holds what came before whole,
# and each copy's lines run on from the kept log into the fresh one, every one once.
begin_case "log: two copies at the rollover"
setup noisy
state=$case_dir/xdg/state/ombrivane
mkdir -p "$state" && chmod 700 "$state"
# Lines of 15 bytes, 16 KB short of the limit.
fillers=$(((4 * 1024 * 1024 - 16 * 1024) / 15))
seq -f "filler %07g" 1 "$fillers" >"$state/ombrivane.log"
chmod 600 "$state/ombrivane.log"
lines=4000
write_run "" "PLAYER_TAG=A PLAYER_LINES=$lines" "2>$run/stderr"
first_run=$run
first_app=$app
run=$case_dir/run2
app=$case_dir/app2
mkdir -p "$run" "$app"
cp "$program" "$app/ombrivane"
write_player noisy
cp "$first_app/ombrivane.ini" "$app/ombrivane.ini"
write_run "" "PLAYER_TAG=B PLAYER_LINES=$lines" "2>$run/stderr"
tmux_start 80x24 "$first_run/run.sh" || fail "tmux did not start"
tmux_cmd new-window -t test "$run/run.sh"
window_shows() {
    tmux_cmd capture-pane -p -t "test:$1" 2>/dev/null | grep -Eq -- "$2"
}
for window in 0 1; do
    wait_until 10 window_shows $window Options || fail "copy $window did not start"
done
# Music shows "..", "Rock", "song.mp3": both play the song at once.
for window in 0 1; do tmux_cmd send-keys -t "test:$window" Down Down Enter; done
both_done() {
    grep -qx noisy-done "$first_run/player" 2>/dev/null && grep -qx noisy-done "$run/player" 2>/dev/null
}
wait_until 60 both_done || fail "the players did not finish"
kept_and_fresh_whole() {
    # Each copy's last line has reached one of the two.
    for tag in A B; do
        cat "$state/ombrivane.log.1" "$state/ombrivane.log" 2>/dev/null | grep -qx "$tag $((lines - 1))" || return 1
    done
}
wait_until 20 kept_and_fresh_whole || fail "the players' lines did not all reach the log"
for window in 0 1; do tmux_cmd send-keys -t "test:$window" F2 F10; done
for window in 0 1; do
    wait_until 20 window_shows $window "program exited 0" || fail "copy $window did not end"
    tmux_cmd capture-pane -p -t "test:$window" | grep -q "shell before the program" ||
        fail "copy $window: the shell's screen did not come back"
    [ "$(tmux_cmd display-message -p -t "test:$window" '#{alternate_on}')" = 0 ] ||
        fail "copy $window: alternate screen left on"
    [ "$(tmux_cmd display-message -p -t "test:$window" '#{cursor_flag}')" = 1 ] ||
        fail "copy $window: cursor left hidden"
done
for dir in "$first_run" "$run"; do
    cmp -s "$dir/before" "$dir/after" || fail "terminal modes changed"
done
[ -f "$state/ombrivane.log.1" ] || fail "the log was not started afresh"
seq -f "filler %07g" 1 "$fillers" >"$case_dir/filler"
head -n "$fillers" "$state/ombrivane.log.1" >"$case_dir/kept-head"
cmp -s "$case_dir/filler" "$case_dir/kept-head" || fail "the log kept lost what came before"
for tag in A B; do
    verdict=$(awk -v tag="$tag" -v lines="$lines" '
        $1 == tag && $2 ~ /^[0-9]+$/ && NF == 2 {
            seen[$2]++
            if (FILENAME ~ /\.1$/) { if ($2 > keptMax || keptMax == "") keptMax = $2 + 0 }
            else if (freshMin == "" || $2 + 0 < freshMin) freshMin = $2 + 0
            next
        }
        $0 ~ tag " [0-9]" { broken++ }
        END {
            for (i = 0; i < lines; i++) if (seen[i] != 1) { print "line " i " seen " seen[i] + 0 " times"; exit }
            if (broken) { print broken " broken lines"; exit }
            if (keptMax != "" && freshMin != "" && keptMax > freshMin) { print "written on into the kept log"; exit }
            print "ok"
        }' "$state/ombrivane.log.1" "$state/ombrivane.log")
    [ "$verdict" = ok ] || fail "copy $tag: $verdict"
done
for dir in "$first_app" "$app"; do
    [ "$(sed -n 's/^LASTDIR *= *//p' "$dir/ombrivane.ini")" = "$(realpath "$case_dir/Music")" ] ||
        fail "LASTDIR not stored in $dir"
done
wait_until 5 nothing_left "$case_dir" || fail "left running: $(tagged "$case_dir")"
tmux_stop
if [ $failed = 0 ]; then survived=$((survived + 1)); else lost=$((lost + 1)); fi

echo
echo "RELIABILITY security cases=$cases faults=$survived inputs=$inputs lost=$lost"
[ $lost = 0 ]
