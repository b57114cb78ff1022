#!/usr/bin/env bash
# The real program under SDL's dummy video driver: start-up, its failures and
# the quit on SIGTERM.
source "$(dirname "$0")/lib.sh"
use_program "$1"
new_workdir

# A cancelled dialog runs rom/pong; the whole start-up sequence, in order,
# with leak detection on for this normal run.
fake_dialog 1
run_program
expected=$(grep -v '^#' "$HERE/../fixtures/startup.txt" |
    sed -e 's|@ROM@|rom/pong|g' -e 's|@SIZE@|32|' -e "s|@VERSION@|$(korvelle_version)|")$'\n[INFO]\tGoodbye'
check "SIGTERM quits with exit code 0" status_is 0
check "standard output carries the whole sequence" [ "$OUT" = "$expected" ]
check "log.txt carries it without the DEBUG lines" [ "$LOG" = "$(grep -v DEBUG <<<"$expected")" ]
check "the dialog starts in the absolute rom folder" \
    grep -qxF -- "--filename=$(realpath "$WORK")/rom/" "$WORK/dialog-args"
check "the dialog lists every file" grep -qxF -- "--file-selection" "$WORK/dialog-args"
check "the dialog's title says what it is for" \
    bash -c "grep -A1 -xF -- --title '$WORK/dialog-args' | grep -qxF 'Korvelle: open a ROM'"
check "a plain cancel is no news on standard error" bash -c "! grep -q 'no file was chosen' '$WORK/stderr'"

# A chosen file is run; its path may hold percent signs.
mkdir -p "$WORK/other dir"
write_key_rom "$WORK/other dir/100%d game"
fake_dialog 0 "$WORK/other dir/100%d game
"
run_program
check "a chosen file runs" status_is 0
check "its path is logged as it is" has_line "$OUT" $'[SUCCESS]\t'"$WORK/other dir/100%d game opened (32B)"
check "no dialog error is logged" lacks_line "$OUT" "GetOpenFileName"

# A dialog answer too long for the path buffer is a failure, not a cut path.
fake_dialog 0 "/$(printf 'a%.0s' $(seq 1 2048))"
run_program
check "an overlong answer falls back to rom/pong" has_line "$OUT" $'[INFO]\tOpening rom/pong'
check "with the error ENAMETOOLONG" has_line "$OUT" $'[DEBUG]\tGetOpenFileName problem!: 36'
check "and standard error says why in words" \
    grep -qxF "korvelle: no file was chosen: the chosen path is too long; rom/pong runs" "$WORK/stderr"

# Where zenity is missing, kdialog is asked instead.
rm -f "$WORK/bin/zenity"
cat >"$WORK/bin/kdialog" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$@" > "$WORK/dialog-args"
printf '%s\n' "$WORK/other dir/100%d game"
SCRIPT
chmod +x "$WORK/bin/kdialog"
run_program PATH="$WORK/bin"
check "kdialog stands in for a missing zenity" has_line "$OUT" $'[INFO]\tOpening '"$WORK/other dir/100%d game"
check "kdialog is asked for an existing file in the rom folder" \
    [ "$(cat "$WORK/dialog-args")" = $'--title\nKorvelle: open a ROM\n--getopenfilename\n'"$(realpath "$WORK")/rom/" ]
rm -f "$WORK/bin/kdialog"

# Ctrl+C in a terminal quits as cleanly as a closed window.
run_program --signal INT
check "SIGINT quits with exit code 0" status_is 0
check "SIGINT logs Goodbye" has_line "$OUT" $'[INFO]\tGoodbye'

# No dialog program at all.
run_program PATH="$WORK/bin"
check "no dialog program gives ENOENT" has_line "$OUT" $'[DEBUG]\tGetOpenFileName problem!: 2'
check "and standard error names the programs looked for" \
    grep -qxF "korvelle: no file was chosen: neither zenity nor kdialog was found; rom/pong runs" "$WORK/stderr"
check "and runs rom/pong" status_is 0

# ROM files that cannot run.
rom_case() {  # rom_case DESCRIPTION SIZE EXPECTED-STATUS EXPECTED-LINE
    head -c "$2" /dev/zero >"$WORK/rom/pong"
    fake_dialog 1
    run_program
    check "$1: exit code $3" status_is "$3"
    check "$1: logs $4" has_line "$OUT" "$4"
}
rom_case "4097 bytes" 4097 1 $'[FATAL]\tRom size > 4096...'
rom_case "4096 bytes are read" 4096 1 $'[SUCCESS]\trom/pong opened (4096B)'
rom_case "4096 bytes are refused" 4096 1 $'[FATAL]\tROM size is too big!'
rom_case "3585 bytes" 3585 1 $'[FATAL]\tROM size is too big!'
rom_case "3584 bytes" 3584 0 $'[INFO]\tGoodbye'
rom_case "1 byte" 1 0 $'[INFO]\tGoodbye'
rom_case "an empty file" 0 0 $'[SUCCESS]\trom/pong opened (0B)'

rm -f "$WORK/rom/pong"
run_program
check "missing rom/pong: exit code 1" status_is 1
check "missing rom/pong: ERROR line" has_line "$OUT" $'[ERROR]\tCannot load rom/pong'
check "missing rom/pong: no Goodbye" lacks_line "$OUT" "Goodbye"

mkdir "$WORK/rom/pong"
run_program
check "a directory cannot be loaded" has_line "$OUT" $'[ERROR]\tCannot load rom/pong'
rmdir "$WORK/rom/pong"
mkfifo "$WORK/rom/pong"
run_program
check "a FIFO cannot be loaded and does not block" has_line "$OUT" $'[ERROR]\tCannot load rom/pong'
check "a FIFO: exit code 1" status_is 1
rm -f "$WORK/rom/pong"
write_key_rom "$WORK/rom/pong"

# log.txt that cannot be opened: the program runs and logs elsewhere.
rm -f "$WORK/log.txt"
mkdir "$WORK/log.txt"
run_program
check "an unopenable log.txt does not stop the program" status_is 0
check "standard output still has every line" has_line "$OUT" $'[INFO]\tGoodbye'
rmdir "$WORK/log.txt"

# SDL cannot start a video driver.
run_program SDL_VIDEODRIVER=none-such
check "SDL_Init failure: exit code 1" status_is 1
check "SDL_Init failure: FATAL line" has_line "$OUT" $'[FATAL]\tSDL_Init failed'
check "SDL_Init failure: in log.txt too" has_line "$LOG" $'[FATAL]\tSDL_Init failed'


# A parent that ignores SIGCHLD hands that down; the program still sees its
# own children end: the dialog's answer is taken, and a FATAL box that
# cannot be shown (no display) does not hold start-up.
cp "$HERE/../../rom/keypad" "$WORK/rom/keypad"
fake_dialog 0 "$WORK/rom/keypad"
run_program env --ignore-signal=CHLD
check "with SIGCHLD ignored at start, the chosen ROM opens" has_line "$LOG" $'[INFO]\tOpening '"$WORK/rom/keypad"
check "and runs, and SIGTERM quits with 0" bash -c "[ $STATUS -eq 0 ] && grep -qF 'Seed initialized' <<<\"\$0\"" "$LOG"
rm "$WORK/bin/zenity"
head -c 5000 /dev/zero >"$WORK/rom/pong"
run_program env --ignore-signal=CHLD
check "with SIGCHLD ignored at start, a FATAL box that cannot show ends start-up with 1" status_is 1
check "after the FATAL line" has_line "$LOG" $'[FATAL]\tRom size > 4096...'
write_key_rom "$WORK/rom/pong"

# A dialog that a signal stops is not waited on for ever: it is ended, and
# the bundled ROM runs as after a failed dialog.
dialog_script 'kill -STOP $$; exit 0'
run_program
check "a dialog stopped by a signal is ended, and rom/pong runs" has_line "$LOG" $'[INFO]\tOpening rom/pong'
check "it counts as a failed dialog" has_line "$OUT" $'[DEBUG]\tGetOpenFileName problem!: -1'
check "standard error says why" grep -q 'dialog was stopped by a signal' "$WORK/stderr"
check "nothing of it is left" eventually dialog_gone

# in_tostop_terminal [ENV...]: as run_program, in a real pseudo-terminal
# (script) set to stop a background process group that writes to it (stty
# tostop). The box and the dialog run in groups of their own, which are
# such background groups; the program's standard error is that terminal,
# and what the terminal showed ends up in $WORK/terminal.
# program_under TERMINAL: sets pid once the program runs in the terminal,
# or the terminal has ended (a start-up that fails can be over at once).
program_under() {
    ! kill -0 "$1" 2>/dev/null && return 0
    pid=$(children_of "$1")
    [ -n "$pid" ] && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = korvelle ]
}
terminal_ended() { ! kill -0 "$terminal" 2>/dev/null; }
in_tostop_terminal() {
    local command terminal
    command=$(printf 'stty tostop && exec %q >%q' "$KORVELLE" "$WORK/stdout")
    (cd "$WORK" && exec env -u DISPLAY "${PROGRAM_ENV[@]}" PATH="$WORK/bin:/usr/bin:/bin" SDL_VIDEODRIVER=dummy "$@" \
        script -qec "$command" /dev/null >"$WORK/terminal" 2>&1) &
    terminal=$!
    # The shell that script starts in the terminal becomes the program.
    if wait_until 60 program_under "$terminal" && ! terminal_ended && wait_until 60 started_or_ended &&
        timer_runs; then
        kill -TERM "$pid"
    fi
    if wait_until 60 terminal_ended; then
        wait "$terminal"
        STATUS=$?
    else
        end_program
        kill -KILL "$terminal" 2>/dev/null
        wait "$terminal" 2>/dev/null
        STATUS=124
    fi
    pid=""
    OUT=$(strip_times "$WORK/stdout")
    LOG=$(log_lines)
}
RUN_DIR=$WORK
head -c 4097 /dev/zero >"$WORK/rom/pong"
# Where SDL has no window system for its box it asks zenity, and the fake
# one speaks on standard error, which it takes from the box.
dialog_script 'echo "zenity speaks" >&2; exit 1'
in_tostop_terminal
check "stty tostop: a box that writes to the terminal does not hold start-up: exit code 1" status_is 1
check "stty tostop: its words reach the terminal" grep -q 'zenity speaks' "$WORK/terminal"
write_key_rom "$WORK/rom/pong"
dialog_script 'echo "the dialog speaks" >/dev/tty; exit 1'
in_tostop_terminal
check "stty tostop: a dialog that writes to the terminal is not stopped: rom/pong runs" \
    has_line "$LOG" $'[INFO]\tSeed initialized'
check "stty tostop: and SIGTERM quits with 0" status_is 0
check "stty tostop: the dialog's words reach the terminal" grep -q 'the dialog speaks' "$WORK/terminal"

finish
