#!/usr/bin/env bash
# The real program against files and settings that are bad in every way a
# user's machine can make them, under the dummy video driver: each ends in a
# clear line and the right exit code, and nothing is read out of bounds (the
# binary runs with AddressSanitizer).
source "$(dirname "$0")/lib.sh"
use_program "$1"
new_workdir
fake_dialog 1

# A few seconds of the real Pong (1500 passes) with leak detection on: no
# sanitizer report.
cp "$HERE/../../rom/pong" "$WORK/rom/pong"
run_program --passes 1500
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
run_program
# Its log lines are longer than a message may be, so they are cut at 2047
# characters; the file itself is read whole.
check "a 2047-character path is opened" has_line "$OUT" $'[SUCCESS]\t'"$long_path"
check "and runs" has_line "$OUT" $'[INFO]\tROM copied to memory'
fake_dialog 0 "${long_path}g"
run_program
check "a 2048-character answer falls back to rom/pong" has_line "$OUT" $'[INFO]\tOpening rom/pong'
check "with ENAMETOOLONG" has_line "$OUT" $'[DEBUG]\tGetOpenFileName problem!: 36'
fake_dialog 1

# No display and no video driver asked for: SDL cannot start.
run_program env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER
check "no display at all: exit code 1" status_is 1
check "no display at all: FATAL SDL_Init failed" has_line "$OUT" $'[FATAL]\tSDL_Init failed'
# An X display that nobody serves: SDL falls back to its offscreen driver,
# which is no start, and standard error says which driver failed and why.
free_display=900
while [ -e "/tmp/.X11-unix/X$free_display" ] || [ -e "/tmp/.X$free_display-lock" ]; do
    free_display=$((free_display + 1))
done
run_program env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=":$free_display"
check "an X display nobody serves: exit code 1" status_is 1
check "an X display nobody serves: FATAL SDL_Init failed" has_line "$OUT" $'[FATAL]\tSDL_Init failed'
check "and standard error names the fallback and the X11 driver's failure" \
    bash -c "grep -q 'fell back to its offscreen video driver' '$WORK/stderr' &&
             grep -q '^korvelle: the x11 video driver did not start: .' '$WORK/stderr'"
check "and the box is tried without a crash" \
    bash -c "! grep -qE 'Sanitizer|runtime error' '$WORK/stderr'"
# A request for the offscreen driver, by SDL's rule (any case, one entry of
# a comma-separated list), is a start, with a display nobody serves too;
# an entry with a space names no driver for SDL, so nothing starts.
for request in offscreen OFFSCREEN OffScreen x11,OFFSCREEN; do
    run_program env -u WAYLAND_DISPLAY DISPLAY=":$free_display" SDL_VIDEODRIVER="$request"
    check "SDL_VIDEODRIVER=$request runs the offscreen driver as asked" \
        bash -c "[ $STATUS -eq 0 ] && ! grep -q 'fell back' '$WORK/stderr'"
done
run_program env -u WAYLAND_DISPLAY DISPLAY=":$free_display" SDL_VIDEODRIVER="x11, offscreen"
check "SDL_VIDEODRIVER='x11, offscreen': SDL finds no driver it names, exit code 1" status_is 1

# A log.txt that is a symbolic link is not followed: the file it names keeps
# its contents, and the other sinks get every line.
echo "my notes" >"$WORK/notes"
rm -f "$WORK/log.txt"
ln -s notes "$WORK/log.txt"
run_program
check "a log.txt link: the program runs" status_is 0
check "the linked file is left as it was" [ "$(cat "$WORK/notes")" = "my notes" ]
check "and the link stays a link" [ -L "$WORK/log.txt" ]
check "standard output still has every line" has_line "$OUT" $'[INFO]\tGoodbye'
rm "$WORK/log.txt" "$WORK/notes"

# A standard output that nobody reads any more is no reason to end: the
# program runs on and quits with 0.
mkfifo "$WORK/pipe"
head -c1 <"$WORK/pipe" >/dev/null &
reader=$!
REDIRECT='>"$WORK/pipe"' run_program
wait "$reader"
rm "$WORK/pipe"
check "korvelle | head -c1: exit code 0, not SIGPIPE" status_is 0
check "and log.txt ends with Goodbye" [ "$(tail -n 1 "$WORK/log.txt" | cut -f2)" = "Goodbye" ]

# C1 control characters and bytes outside UTF-8 in a file name reach no
# terminal, raw or UTF-8 encoded; a name in another script stays readable.
name=$'\x9b31m\xc2\x9d0;title\x07 \xff \xd0\xbf\xd0\xb8\xd0\xbd\xd0\xb3'
write_key_rom "$WORK/rom/$name"
fake_dialog 0 "$WORK/rom/$name"
run_program
check "a name with C1 controls is logged escaped in log.txt" \
    has_line "$LOG" $'[INFO]\tOpening '"$WORK/rom/"'\x9b31m\xc2\x9d0;title\x07 \xff '$'\xd0\xbf\xd0\xb8\xd0\xbd\xd0\xb3'
check "and on standard output, with no C1 byte" \
    bash -c "grep -qF 'Opening $WORK/rom/\x9b31m' '$WORK/stdout' && ! LC_ALL=C grep -q \$'[\x80-\x9f]' <(LC_ALL=C sed 's/\xd0[\x80-\xbf]//g' '$WORK/stdout')"
fake_dialog 1

# A log.txt on a full disk: the first failed write is reported once on the
# other sinks, with the system's reason, and the program runs on.
if [ "$(id -u)" -eq 0 ] && disk=$(mktemp -d) && mount -t tmpfs -o size=16k tmpfs "$disk" 2>/dev/null; then
    mkdir "$disk/rom"
    write_key_rom "$disk/rom/pong"
    head -c 12000 /dev/zero >"$disk/filler" 2>/dev/null
    head -c 100000 /dev/zero >>"$disk/filler" 2>/dev/null
    truncate -s -1500 "$disk/filler"
    RUN_DIR=$disk REDIRECT='>"$WORK/stdout" 2>"$WORK/stderr"' run_program
    OUT=$(strip_times "$WORK/stdout")
    check "a full disk under log.txt: the program quits with 0" status_is 0
    check "the failure is reported once, with the reason" \
        [ "$(grep -cxF $'[ERROR]\tCannot write log.txt: No space left on device' <<<"$OUT")" -eq 1 ]
    check "and every line still reaches standard output" has_line "$OUT" $'[INFO]\tGoodbye'
    umount "$disk"
    rmdir "$disk"
else
    echo "skipped: the full-disk case needs root to mount a small tmpfs"
fi

# As an unprivileged user (root reads and writes anything): a ROM without
# read permission, and a log.txt that cannot be written.
if [ "$(id -u)" -eq 0 ]; then
    cp "$KORVELLE" "$WORK/korvelle"
    chmod 755 "$WORK" "$WORK/bin" "$WORK/korvelle" "$WORK/rom" "$WORK/bin/zenity"
    chmod 644 "$WORK/rom/pong"
    as_nobody() {  # as_nobody [PRLIMIT-OPTION]
        KORVELLE=$WORK/korvelle run_program \
            setpriv --reuid=nobody --regid=nogroup --clear-groups prlimit ${1:-} --
    }
    touch "$WORK/log.txt"
    chmod 666 "$WORK/log.txt"
    chmod 000 "$WORK/rom/pong"
    as_nobody
    check "an unreadable ROM: exit code 1" status_is 1
    check "an unreadable ROM: ERROR Cannot load" has_line "$OUT" $'[ERROR]\tCannot load rom/pong'
    chmod 644 "$WORK/rom/pong"
    : >"$WORK/log.txt"
    chmod 444 "$WORK/log.txt"
    chmod 555 "$WORK"
    as_nobody
    chmod 755 "$WORK"
    check "a read-only log.txt does not stop the program" status_is 0
    check "every line still reaches standard output" has_line "$OUT" $'[INFO]\tGoodbye'
    check "log.txt is left as it was" [ ! -s "$WORK/log.txt" ]
    # With no room for another process or thread beside the program itself,
    # neither the dialog nor the delay timer can start.
    rm -f "$WORK/log.txt"
    chmod 777 "$WORK"
    # The leak checker needs one more process of its own at exit, which this
    # limit leaves no room for: its report is off for this one run.
    KORVELLE=$WORK/korvelle run_program ASAN_OPTIONS=detect_leaks=0 \
        setpriv --reuid=nobody --regid=nogroup --clear-groups prlimit --nproc=1 --
    check "no thread for the delay timer: exit code 1" status_is 1
    check "no thread for the delay timer: FATAL line" has_line "$OUT" $'[FATAL]\tCannot start the delay timer'
    check "the dialog that could not start is logged at DEBUG (EAGAIN)" \
        has_line "$OUT" $'[DEBUG]\tGetOpenFileName problem!: 11'
    chmod 755 "$WORK"
else
    echo "skipped: the unprivileged-user cases need root to switch users"
fi

finish
