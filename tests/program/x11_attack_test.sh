#!/usr/bin/env bash
# The real program in a real X11 window under Xvfb, attacked as a hostile
# desktop attacks it: floods of window events ahead of a quit, stop signals
# while the FATAL box is up, dialogs that ignore SIGTERM, hide behind a
# wrapper or leave a child holding their output, and signals that were
# ignored when the program started. $2 is the x11_close helper, $3 the
# x11_flood one.
source "$(dirname "$0")/lib.sh"
CLOSE=$(realpath "$2")
FLOOD=$(realpath "$3")
source "$HERE/linux_window.sh"
box_up() {
    [ -n "$(box_window)" ] || { tail -n 4 "$WORK/stdout" "$WORK/stderr"; false; }
}
no_box_left() { [ -z "$(xwininfo -root -tree | awk '$2 == "\"Logger\":"')" ]; }
# A marker no other process on the machine carries: the fake dialogs' sleeps.
marker=$((RANDOM + 40000))
no_sleep_left() { ! pgrep -f "sleep $marker" >/dev/null; }
fake_dialog 1

# 1. Window events that only ask for a redraw cannot hold up a quit, nor push
#    it out of a full queue: after each flood, the close request (or a
#    SIGTERM) ends the program within a second or two.
flood_then() {  # flood_then MODE COUNT WAY
    start_program
    local window
    window=$(running_window)
    "$FLOOD" "$window" "$1" "$2" >/dev/null
    if [ "$3" = close ]; then "$CLOSE" "$window"; else kill -TERM "$pid"; fi
    wait_exit 2
    check "after $2 $1 events, $3 ends the program within 2 s" status_is 0
    check "and it logs Goodbye" has_line "$LOG" $'[INFO]\tGoodbye'
}
flood_then cross 2500 close
flood_then map 2000 close
flood_then cross 40000 close
flood_then cross 40000 SIGTERM

# 2. A stop signal while the FATAL box is up closes the box, and start-up
#    ends as it was ending: exit code 1.
head -c 4097 /dev/zero >"$WORK/rom/pong"
for signal in TERM INT HUP; do
    start_program
    check "SIG$signal: the box is up" box_up
    kill -s "$signal" "$pid"
    wait_exit 2
    check "SIG$signal while the box is up ends start-up with exit code 1" status_is 1
    check "SIG$signal: the box is gone" eventually no_box_left
done
write_key_rom "$WORK/rom/pong"

# 6. Dialog programs that would keep the program waiting.
dialog_script() {  # dialog_script BODY: a fake zenity that runs BODY
    printf '#!/bin/sh\n%s\n' "$1" >"$WORK/bin/zenity"
    chmod +x "$WORK/bin/zenity"
}
dialog_case() {  # dialog_case DESCRIPTION BODY
    dialog_script "$2"
    start_program
    eventually pgrep -f "sleep $marker" >/dev/null
    kill -TERM "$pid"
    wait_exit 2
    check "$1: SIGTERM ends the program within 2 s with exit code 0" status_is 0
    check "$1: no ROM is opened" lacks_line "$LOG" "Opening"
    check "$1: nothing of the dialog is left" eventually no_sleep_left
}
dialog_case "a dialog that ignores SIGTERM" "trap '' TERM; sleep $marker; sleep $marker"
dialog_case "a dialog behind a wrapper script" "sh -c 'sleep $marker'; exit 1"

# The answer is complete when the dialog exits, even though a child of it
# still holds the pipe open.
dialog_script "printf '%s\n' '$WORK/rom/pong'; sleep $marker & exit 0"
start_program
check "a dialog whose child keeps its output open: the ROM opens at once" \
    bash -c "for _ in \$(seq 30); do grep -qF 'Seed initialized' '$WORK/log.txt' && exit 0; sleep 0.1; done; exit 1"
check "the chosen file is the one opened" log_has $'[INFO]\tOpening '"$WORK/rom/pong"
quit_by_escape
pkill -f "sleep $marker"

# A stop at any moment of start-up, before the dialog runs or while it is up,
# ends the program at once: a dialog that would last 30 s is never waited for.
dialog_script "sleep $marker; exit 1"
for delay in 0.02 0.05 0.1 0.2 0.4; do
    start_program
    sleep "$delay"
    kill -TERM "$pid"
    wait_exit 2
    # The earliest signals arrive before the program watches for them, and
    # end it the default way (143); any later one is a quit (0).
    check "SIGTERM $delay s after start ends the program at once" \
        bash -c "[ $STATUS -eq 0 ] || [ $STATUS -eq 143 ]"
    check "SIGTERM $delay s after start: no dialog is left" eventually no_sleep_left
done

# 7. A stop signal that was ignored when the program started stays ignored.
start_program_ignoring() {  # start_program_ignoring SIGNAL
    (cd "$WORK" && exec env --ignore-signal="$1" PATH="$WORK/bin:/usr/bin:/bin" ASAN_OPTIONS=detect_leaks=0 \
        "$KORVELLE" >"$WORK/stdout" 2>"$WORK/stderr") &
    pid=$!
}
fake_dialog 1
start_program_ignoring HUP
running_window >/dev/null
kill -HUP "$pid"
sleep 1
check "started under nohup, SIGHUP leaves the program running" kill -0 "$pid"
quit_by_escape
check "and it quits normally afterwards" status_is 0

rm "$WORK/bin/zenity"
start_program_ignoring INT
dialog=$(dialog_window)
kill -INT "$pid"
sleep 1
check "with SIGINT ignored at start, SIGINT leaves the dialog up" [ -n "$(xdotool search --onlyvisible --class zenity)" ]
check "the real dialog's title says what it is for" \
    [ "$(xdotool getwindowname "$dialog")" = "Korvelle: open a ROM" ]
cancel_dialog
check "and a cancel then runs rom/pong" log_has $'[INFO]\tSeed initialized'
quit_by_escape

finish
