#!/usr/bin/env bash
# The real program in a real X11 window under Xvfb, treated the way a real
# desktop treats it: input floods, a forced resize, an expose, termination
# while the dialog is up, a log.txt that is no file, closed standard streams
# and control characters in a file name. $2 is the x11_close helper, $3 the
# x11_flood one.
source "$(dirname "$0")/lib.sh"
use_program "$1"
CLOSE=$(realpath "$2")
FLOOD=$(realpath "$3")
source "$HERE/linux_window.sh"
same_picture() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }
# shows_picture WINDOW SHOT EXPECTED: a new screenshot is that picture.
shows_picture() { shoot "$1" "$2" && same_picture "$2" "$3"; }
shows_other_picture() { shoot "$1" "$2" && ! same_picture "$2" "$3"; }
# settled WINDOW SHOT: two screenshots twenty passes apart are the same
# picture.
settled() {
    shoot "$1" "${2%.png}-first.png" && wait_passes 20 && shoot "$1" "$2" && same_picture "${2%.png}-first.png" "$2"
}

fake_dialog 1

# 1. Input the program never reads cannot delay a quit: during a flood of
#    pointer motion and key presses, Escape and the close request act at once.
for way in escape close; do
    start_program
    window=$(running_window)
    "$FLOOD" "$window" 10 >"$WORK/flood-count" &
    flood=$!
    # Well into the flood: a thousand passes of the program under it.
    wait_passes 1000
    if [ "$way" = escape ]; then
        xdotool keydown Escape
        wait_exit 3
        xdotool keyup Escape
    else
        "$CLOSE" "$window"
        wait_exit 3
    fi
    kill "$flood" 2>/dev/null
    wait "$flood" 2>/dev/null
    flood=""
    check "during an input flood, $way ends the program within 3 s" status_is 0
    check "and it logs Goodbye" has_line "$LOG" $'[INFO]\tGoodbye'
done

# 2 and 3. The keypad ROM draws its picture once. A forced resize shows it
# stretched onto the new size and keeps it live; an expose brings it back.
cp "$HERE/../../rom/keypad" "$WORK/rom/pong"
start_program
window=$(running_window)
# Drawn in full once the last key's digit, F, stands in the bottom right cell.
eventually shows_colour "$window" "$WORK/before.png" $((54 * 4 + 1)) $((25 * 4 + 1)) 1
eventually settled "$window" "$WORK/before.png"
xdotool windowsize --sync "$window" 512 256
convert "$WORK/before.png" -filter point -resize 200% "$WORK/doubled.png"
check "a forced resize shows the picture stretched onto 512 x 256" \
    eventually shows_picture "$window" "$WORK/resized.png" "$WORK/doubled.png"
xdotool windowfocus --sync "$window"
xdotool keydown 1
check "and the picture stays live: holding 1 marks its key" \
    eventually shows_other_picture "$window" "$WORK/held.png" "$WORK/resized.png"
xdotool keyup 1
eventually shows_picture "$window" "$WORK/released.png" "$WORK/doubled.png"
xdotool windowsize --sync "$window" 256 128
eventually shows_picture "$window" "$WORK/back.png" "$WORK/before.png"
xdotool windowunmap --sync "$window"
xdotool windowmap --sync "$window"
check "the window shows its picture again after being hidden and shown" \
    eventually shows_picture "$window" "$WORK/exposed.png" "$WORK/before.png"
quit_by_escape
write_key_rom "$WORK/rom/pong"

# 4. A termination request while the dialog is up ends the dialog, then the
#    program, as a quit: "Goodbye" and exit code 0, and no ROM is opened.
rm "$WORK/bin/zenity"
for signal in TERM INT HUP; do
    start_program
    dialog=$(dialog_window)
    # The real zenity, which the program started in a group of its own.
    zenity_group=$(children_of "$pid")
    kill -s "$signal" "$pid"
    wait_exit 3
    check "SIG$signal during the dialog ends the program at once with exit code 0" status_is 0
    check "SIG$signal: Goodbye is logged and no ROM opened" \
        bash -c "grep -qxF $'[INFO]\tGoodbye' <<<\"\$0\" && ! grep -q Opening <<<\"\$0\"" "$LOG"
    check "SIG$signal: no dialog is left behind" eventually groups_gone $zenity_group
done
fake_dialog 1

# 5. A log.txt that is a FIFO cannot hold up start-up: the other sinks serve.
rm -f "$WORK/log.txt"
mkfifo "$WORK/log.txt"
start_program
check "a FIFO named log.txt does not stop the window from opening" [ -n "$(korvelle_window)" ]
quit_by_escape
check "and the run quits with exit code 0" status_is 0
check "its lines reach standard output" grep -q $'\tGoodbye' "$WORK/stdout"
rm "$WORK/log.txt"

# 6. Closed standard streams are not taken over by log.txt: it holds each of
#    its lines once, and no DEBUG line.
for closed in '>&-' '<&- >&- 2>&-'; do
    start_program "$closed"
    running_window >/dev/null
    quit_by_escape
    check "started with $closed, the program quits with exit code 0" status_is 0
    check "log.txt holds no DEBUG line" lacks_line "$LOG" "[DEBUG]"
    check "and no line twice" [ -z "$(uniq -d <<<"$LOG")" ]
    check "and ends with Goodbye" [ "$(tail -n 1 <<<"$LOG")" = $'[INFO]\tGoodbye' ]
done

# 7. Control characters in a file name cannot forge a log line or reach the
#    terminal: they are written escaped, in every sink.
name=$'x\n[12:00:00][FATAL]\tforged\e[31m'
write_key_rom "$WORK/rom/$name"
fake_dialog 0 "$WORK/rom/$name"
start_program
running_window >/dev/null
quit_by_escape
escaped='x\n[12:00:00][FATAL]\tforged\x1b[31m'
check "the name is logged escaped" has_line "$LOG" $'[INFO]\tOpening '"$WORK/rom/$escaped"
check "no line is forged in log.txt" bash -c "! grep -q '^\[12:00:00\]\[FATAL\]' '$WORK/log.txt'"
check "none on standard output, and no escape byte" \
    bash -c "! grep -q '^\[12:00:00\]\[FATAL\]' '$WORK/stdout' && ! grep -q $'\e' '$WORK/stdout'"


# 8. The window is black from its first appearance: while the dialog is up,
#    before any ROM runs, it shows nothing of what was beneath it (here a
#    white screen). And it carries Korvelle's icon, the one the package and
#    korvelle.exe carry: _NET_WM_ICON holds docs/icon/korvelle-32.png.
all_black() { shoot "$1" "$2" && [ "$(convert "$2" -format '%[max]' info:)" = 0 ]; }
# The icon as _NET_WM_ICON holds it: width, height, then ARGB words.
icon_words() {
    echo 32
    echo 32
    convert "$HERE/../../docs/icon/korvelle-32.png" -depth 8 rgba:- | od -An -v -tu1 -w4 |
        awk '{printf "%.0f\n", $4 * 16777216 + $1 * 65536 + $2 * 256 + $3}'
}
window_icon() { xprop -id "$1" -notype -f _NET_WM_ICON 32c _NET_WM_ICON | sed 's/^[^=]*= //' | tr -d ' ' | tr , '\n'; }
dialog_script "while [ ! -e '$WORK/answer' ]; do sleep 0.05; done; exit 1"
xsetroot -solid white
start_program
wait_until 30 dialog_started
window=$(korvelle_window)
check "while the dialog is up the window is all black" eventually all_black "$window" "$WORK/first.png"
check "the window carries Korvelle's icon" [ "$(window_icon "$window")" = "$(icon_words)" ]
# Nothing redraws while the dialog is up: X fills what is uncovered with the
# window's background, which is black.
xdotool windowunmap --sync "$window"
xdotool windowmap --sync "$window"
check "hidden and shown again during the dialog, it is still all black" \
    eventually all_black "$window" "$WORK/again.png"
touch "$WORK/answer"
log_has $'[INFO]\tSeed initialized'
quit_by_escape
check "and the run then quits with exit code 0" status_is 0
xsetroot -solid black

finish
