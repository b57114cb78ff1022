#!/usr/bin/env bash
# The real program in a real X11 window under Xvfb, driven with xdotool: the
# real zenity dialog, the window's picture, the keypad, the three ways out.
# $2 is the x11_close helper. Leak reports are off: the X11 and D-Bus client
# libraries keep allocations of their own to the end of the process; the
# dummy-driver test checks the program's own with leak detection on.
source "$(dirname "$0")/lib.sh"
CLOSE=$(realpath "$2")
new_workdir

source "$HERE/../../tools/x11.sh"
start_xvfb
cleanup() {
    [ -n "${pid:-}" ] && kill -KILL "$pid" 2>/dev/null
    pkill -KILL -f "zenity.*$WORK" 2>/dev/null
    kill "$XVFB_PID" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT

start_program() {
    (cd "$WORK" && exec env PATH=/usr/bin:/bin ASAN_OPTIONS=detect_leaks=0 "$KORVELLE" \
        >"$WORK/stdout" 2>"$WORK/stderr") &
    pid=$!
}
# wait_exit SECONDS: sets STATUS (124 when the program did not end) and LOG.
wait_exit() {
    for _ in $(seq $(($1 * 10))); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        kill -KILL "$pid"
        wait "$pid" 2>/dev/null
        STATUS=124
    else
        wait "$pid"
        STATUS=$?
    fi
    pid=""
    LOG=$(sed -E 's/^\[[0-9]{2}:[0-9]{2}:[0-9]{2}\]//' "$WORK/log.txt" 2>/dev/null)
}
# press_in WINDOW KEYS...: focuses the window and types the keys.
press_in() {
    local window=$1
    shift
    xdotool windowfocus --sync "$window" && xdotool key --delay 50 "$@"
}
type_in() {
    sleep 1  # the file chooser takes typing only once it has settled
    xdotool windowfocus --sync "$1" && xdotool type --delay 30 "$2" && sleep 0.5 && xdotool key Return
}
# log_has LINE: waits up to 10 s for LINE to appear in log.txt.
log_has() {
    for _ in $(seq 100); do
        grep -qxF -- "$1" <(sed -E 's/^\[[0-9:]{8}\]//' "$WORK/log.txt" 2>/dev/null) && return 0
        sleep 0.1
    done
    return 1
}
# The colour of window pixel (x, y) in a screenshot: 1 white, 0 black, ? else.
pixel() {
    convert "$1" -crop "1x1+$2+$3" -format '%[fx:r==1&&g==1&&b==1 ? 1 : (r==0&&g==0&&b==0 ? 0 : 2)]' info:
}
# glyph_at SHOT X Y ROWS...: the 4 x 4 blocks of machine pixels from (X, Y)
# on show the font rows given (high nibble, bit 7 leftmost).
glyph_at() {
    local shot=$1 x0=$2 y0=$3
    shift 3
    local r=0
    for row in "$@"; do
        for k in 0 1 2 3; do
            local want=$(((row >> (7 - k)) & 1))
            for dx in 0 3; do
                for dy in 0 3; do
                    local got
                    got=$(pixel "$shot" $(((x0 + k) * 4 + dx)) $(((y0 + r) * 4 + dy)))
                    [ "$got" = "$want" ] || { echo "  machine pixel ($((x0 + k)), $((y0 + r))) is $got"; return 1; }
                done
            done
        done
        r=$((r + 1))
    done
}

# 1. Cancel the real dialog: rom/pong runs in a 256 x 128 window.
start_program
dialog=$(dialog_window)
check "the open-file dialog appears" [ -n "$dialog" ]
press_in "$dialog" Escape
window=$(korvelle_window)
check "the Korvelle window appears" [ -n "$window" ]
check "it is 256 x 128 at (20, 20)" \
    bash -c "xdotool getwindowgeometry '$window' | tr -d ' ' | grep -qx 'Geometry:256x128' &&
             xdotool getwindowgeometry '$window' | grep -q 'Position: 20,20'"
check "a cancelled dialog opens rom/pong" log_has $'[INFO]\tOpening rom/pong'
log_has $'[INFO]\tSeed initialized'
sleep 0.3

# Holding W is keypad key 5: the test ROM draws the digit 5 at (8, 8).
xdotool windowfocus --sync "$window"
xdotool keydown w
sleep 0.6
import -window "$window" "$WORK/held.png"
xdotool keyup w
check "holding W shows the digit 5 in 4 x 4 blocks" glyph_at "$WORK/held.png" 8 8 0xF0 0x80 0xF0 0x10 0xF0
check "the rest of the window is black" [ "$(pixel "$WORK/held.png" 100 100)$(pixel "$WORK/held.png" 31 31)" = 00 ]
xdotool keydown v
sleep 0.6
import -window "$window" "$WORK/v.png"
xdotool keyup v
check "holding V shows the digit F" glyph_at "$WORK/v.png" 8 8 0xF0 0x80 0xF0 0x80 0x80
sleep 0.4
import -window "$window" "$WORK/none.png"
check "releasing the keys clears the screen" [ "$(pixel "$WORK/none.png" 33 33)" = 0 ]

# Holding Escape quits.
xdotool keydown Escape
wait_exit 10
xdotool keyup Escape
check "holding Escape ends with exit code 0" status_is 0
check "and logs Goodbye" has_line "$LOG" $'[INFO]\tGoodbye'

# 2. Type another file's path into the dialog; close the window to quit.
mkdir -p "$WORK/games"
write_key_rom "$WORK/games/digits"
start_program
dialog=$(dialog_window)
type_in "$dialog" "$WORK/games/digits"
window=$(korvelle_window)
check "a typed path is opened" log_has $'[INFO]\tOpening '"$WORK/games/digits"
log_has $'[INFO]\tSeed initialized'
"$CLOSE" "$window"
wait_exit 10
check "the close button ends with exit code 0" status_is 0
check "and logs Goodbye" has_line "$LOG" $'[INFO]\tGoodbye'

# 3. A FATAL start-up failure shows the message box; dismissing it ends
#    the program with exit code 1.
head -c 4097 /dev/zero >"$WORK/games/huge"
start_program
dialog=$(dialog_window)
type_in "$dialog" "$WORK/games/huge"
box=$(box_window)
check "a FATAL line shows the box with caption Logger" [ -n "$box" ]
check "the line is in log.txt while the box is shown" log_has $'[FATAL]\tRom size > 4096...'
press_in "$box" Return
wait_exit 10
check "dismissing the box ends with exit code 1" status_is 1

finish
