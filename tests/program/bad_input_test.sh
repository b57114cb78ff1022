#!/usr/bin/env bash
# The real program against files and settings that are bad in every way a
# user's machine can make them, under the dummy video driver: each ends in a
# clear line and the right exit code, and nothing is read out of bounds (the
# binary runs with AddressSanitizer).
source "$(dirname "$0")/lib.sh"
new_workdir
fake_dialog 1

# A few seconds of the real Pong with leak detection on: no sanitizer report.
cp "$HERE/../../rom/pong" "$WORK/rom/pong"
run_program 3 ASAN_OPTIONS=detect_leaks=1
check "rom/pong runs and quits cleanly" status_is 0
check "with no sanitizer report" bash -c "! grep -qE 'Sanitizer|runtime error' '$WORK/stderr'"
write_key_rom "$WORK/rom/pong"

# A path of 2047 characters is the longest that fits: it opens. One of 2048
# does not fit and is refused as a whole, never cut.
long_dir=$WORK
while [ ${#long_dir} -lt 1800 ]; do long_dir="$long_dir/$(printf 'd%.0s' $(seq 1 150))"; done
mkdir -p "$long_dir"
long_path="$long_dir/$(printf 'f%.0s' $(seq 1 $((2047 - ${#long_dir} - 1))))"
write_key_rom "$long_path"
check "the test path is 2047 characters" [ ${#long_path} -eq 2047 ]
fake_dialog 0 "$long_path"
run_program 1
# Its log lines are longer than a message may be, so they are cut at 2047
# characters; the file itself is read whole.
check "a 2047-character path is opened" has_line "$OUT" $'[SUCCESS]\t'"$long_path"
check "and runs" has_line "$OUT" $'[INFO]\tROM copied to memory'
fake_dialog 0 "${long_path}g"
run_program 1
check "a 2048-character answer falls back to rom/pong" has_line "$OUT" $'[INFO]\tOpening rom/pong'
check "with ENAMETOOLONG" has_line "$OUT" $'[DEBUG]\tGetOpenFileName problem!: 36'
fake_dialog 1

# No display and no video driver asked for: SDL cannot start.
(cd "$WORK" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER PATH="$WORK/bin:/usr/bin:/bin" \
    ASAN_OPTIONS=detect_leaks=0 "$TIMEOUT" -k 5 20 "$KORVELLE" >"$WORK/stdout" 2>"$WORK/stderr")
STATUS=$?
check "no display at all: exit code 1" status_is 1
check "no display at all: FATAL SDL_Init failed" grep -qF $'[FATAL]\tSDL_Init failed' "$WORK/stdout"
run_program 1 SDL_VIDEODRIVER=offscreen
check "the offscreen driver runs when asked for by name" status_is 0

# As an unprivileged user (root reads and writes anything): a ROM without
# read permission, and a log.txt that cannot be written.
if [ "$(id -u)" -eq 0 ]; then
    cp "$KORVELLE" "$WORK/korvelle"
    chmod 755 "$WORK" "$WORK/bin" "$WORK/korvelle" "$WORK/rom" "$WORK/bin/zenity"
    chmod 644 "$WORK/rom/pong"
    as_nobody() {
        (cd "$WORK" && env -u DISPLAY PATH="$WORK/bin:/usr/bin:/bin" SDL_VIDEODRIVER=dummy \
            ASAN_OPTIONS=detect_leaks=0 setpriv --reuid=nobody --regid=nogroup --clear-groups \
            "$TIMEOUT" --preserve-status -k 5 -s TERM "$1" "$WORK/korvelle" >"$WORK/stdout" 2>"$WORK/stderr")
        STATUS=$?
        OUT=$(sed -E 's/^\[[0-9]{2}:[0-9]{2}:[0-9]{2}\]//' "$WORK/stdout")
    }
    touch "$WORK/log.txt"
    chmod 666 "$WORK/log.txt"
    chmod 000 "$WORK/rom/pong"
    as_nobody 2
    check "an unreadable ROM: exit code 1" status_is 1
    check "an unreadable ROM: ERROR Cannot load" has_line "$OUT" $'[ERROR]\tCannot load rom/pong'
    chmod 644 "$WORK/rom/pong"
    : >"$WORK/log.txt"
    chmod 444 "$WORK/log.txt"
    chmod 555 "$WORK"
    as_nobody 1
    chmod 755 "$WORK"
    check "a read-only log.txt does not stop the program" status_is 0
    check "every line still reaches standard output" has_line "$OUT" $'[INFO]\tGoodbye'
    check "log.txt is left as it was" [ ! -s "$WORK/log.txt" ]
else
    echo "skipped: the unprivileged-user cases need root to switch users"
fi

finish
