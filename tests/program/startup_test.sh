#!/usr/bin/env bash
# The real program under SDL's dummy video driver: start-up, its failures and
# the quit on SIGTERM.
source "$(dirname "$0")/lib.sh"
new_workdir

# A cancelled dialog runs rom/pong; the whole start-up sequence, in order,
# with leak detection on for this normal run.
fake_dialog 1
run_program 1 ASAN_OPTIONS=detect_leaks=1
expected=$(grep -v '^#' "$HERE/../fixtures/startup.txt" | sed -e 's|@ROM@|rom/pong|g' -e 's|@SIZE@|32|')$'\n[INFO]\tGoodbye'
check "SIGTERM quits with exit code 0" status_is 0
check "standard output carries the whole sequence" [ "$OUT" = "$expected" ]
check "log.txt carries it without the DEBUG lines" [ "$LOG" = "$(grep -v DEBUG <<<"$expected")" ]
check "the dialog starts in the absolute rom folder" \
    grep -qxF -- "--filename=$(realpath "$WORK")/rom/" "$WORK/dialog-args"
check "the dialog lists every file" grep -qxF -- "--file-selection" "$WORK/dialog-args"
check "the dialog's title says what it is for" \
    bash -c "grep -A1 -xF -- --title '$WORK/dialog-args' | grep -qxF 'Korvelle: open a ROM'"

# A chosen file is run; its path may hold percent signs.
mkdir -p "$WORK/other dir"
write_key_rom "$WORK/other dir/100%d game"
fake_dialog 0 "$WORK/other dir/100%d game
"
run_program 1
check "a chosen file runs" status_is 0
check "its path is logged as it is" has_line "$OUT" $'[SUCCESS]\t'"$WORK/other dir/100%d game opened (32B)"
check "no dialog error is logged" lacks_line "$OUT" "GetOpenFileName"

# A dialog answer too long for the path buffer is a failure, not a cut path.
fake_dialog 0 "/$(printf 'a%.0s' $(seq 1 2048))"
run_program 1
check "an overlong answer falls back to rom/pong" has_line "$OUT" $'[INFO]\tOpening rom/pong'
check "with the error ENAMETOOLONG" has_line "$OUT" $'[DEBUG]\tGetOpenFileName problem!: 36'

# Where zenity is missing, kdialog is asked instead.
rm -f "$WORK/bin/zenity"
cat >"$WORK/bin/kdialog" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$@" > "$WORK/dialog-args"
printf '%s\n' "$WORK/other dir/100%d game"
SCRIPT
chmod +x "$WORK/bin/kdialog"
run_program 1 PATH="$WORK/bin"
check "kdialog stands in for a missing zenity" has_line "$OUT" $'[INFO]\tOpening '"$WORK/other dir/100%d game"
check "kdialog is asked for an existing file in the rom folder" \
    [ "$(cat "$WORK/dialog-args")" = $'--title\nKorvelle: open a ROM\n--getopenfilename\n'"$(realpath "$WORK")/rom/" ]
rm -f "$WORK/bin/kdialog"

# Ctrl+C in a terminal quits as cleanly as a closed window.
(cd "$WORK" && env -u DISPLAY PATH="$WORK/bin:/usr/bin:/bin" SDL_VIDEODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 \
    "$TIMEOUT" --preserve-status -k 5 -s INT 1 "$KORVELLE" >"$WORK/stdout" 2>"$WORK/stderr")
STATUS=$?
check "SIGINT quits with exit code 0" status_is 0
check "SIGINT logs Goodbye" grep -qF $'[INFO]\tGoodbye' "$WORK/stdout"

# No dialog program at all.
run_program 1 PATH="$WORK/bin"
check "no dialog program gives ENOENT" has_line "$OUT" $'[DEBUG]\tGetOpenFileName problem!: 2'
check "and runs rom/pong" status_is 0

# ROM files that cannot run.
rom_case() {  # rom_case DESCRIPTION SIZE EXPECTED-STATUS EXPECTED-LINE
    head -c "$2" /dev/zero >"$WORK/rom/pong"
    fake_dialog 1
    run_program 2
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
run_program 2
check "missing rom/pong: exit code 1" status_is 1
check "missing rom/pong: ERROR line" has_line "$OUT" $'[ERROR]\tCannot load rom/pong'
check "missing rom/pong: no Goodbye" lacks_line "$OUT" "Goodbye"

mkdir "$WORK/rom/pong"
run_program 2
check "a directory cannot be loaded" has_line "$OUT" $'[ERROR]\tCannot load rom/pong'
rmdir "$WORK/rom/pong"
mkfifo "$WORK/rom/pong"
run_program 2
check "a FIFO cannot be loaded and does not block" has_line "$OUT" $'[ERROR]\tCannot load rom/pong'
check "a FIFO: exit code 1" status_is 1
rm -f "$WORK/rom/pong"
write_key_rom "$WORK/rom/pong"

# log.txt that cannot be opened: the program runs and logs elsewhere.
rm -f "$WORK/log.txt"
mkdir "$WORK/log.txt"
run_program 1
check "an unopenable log.txt does not stop the program" status_is 0
check "standard output still has every line" has_line "$OUT" $'[INFO]\tGoodbye'
rmdir "$WORK/log.txt"

# SDL cannot start a video driver.
run_program 2 SDL_VIDEODRIVER=none-such
check "SDL_Init failure: exit code 1" status_is 1
check "SDL_Init failure: FATAL line" has_line "$OUT" $'[FATAL]\tSDL_Init failed'
check "SDL_Init failure: in log.txt too" has_line "$LOG" $'[FATAL]\tSDL_Init failed'

finish
