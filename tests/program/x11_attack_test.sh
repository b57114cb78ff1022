#!/usr/bin/env bash
# The real program in a real X11 window under Xvfb, attacked as a hostile
# desktop attacks it: floods of window events ahead of a quit, stop signals
# while the FATAL box is up, dialogs that ignore SIGTERM, hide behind a
# wrapper or leave a child holding their output, stop signals at every
# moment of start-up, signals that were ignored when the program started,
# an X server that refuses connections, and one that goes away. $2 is the x11_close helper, $3
# the x11_flood one.
source "$(dirname "$0")/lib.sh"
use_program "$1"
CLOSE=$(realpath "$2")
FLOOD=$(realpath "$3")
source "$HERE/linux_window.sh"
box_up() {
    [ -n "$(box_window)" ] || { tail -n 4 "$WORK/stdout" "$WORK/stderr"; false; }
}
no_box_left() { [ -z "$(xwininfo -root -tree | awk '$2 == "\"Logger\":"')" ]; }
# ignores PID SIGNAL-NUMBER: the process ignores that signal, so a kill of
# it has been discarded by the time kill returns.
ignores() { (($(printf '0x%s' "$(awk '/^SigIgn/ {print $2}' "/proc/$1/status")") >> ($2 - 1) & 1)); }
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

# 3. Dialog programs that would keep the program waiting. Each fake dialog
#    leads the process group the program made for it; nothing of that
#    group may be left.
dialog_case() {  # dialog_case DESCRIPTION BODY
    dialog_script "$2"
    start_program
    wait_until 30 dialog_started
    kill -TERM "$pid"
    wait_exit 2
    check "$1: SIGTERM ends the program within 2 s with exit code 0" status_is 0
    check "$1: no ROM is opened" lacks_line "$LOG" "Opening"
    check "$1: nothing of the dialog is left" eventually dialog_gone
}
dialog_case "a dialog that ignores SIGTERM" "trap '' TERM; sleep 600; sleep 600"
dialog_case "a dialog behind a wrapper script" "sh -c 'sleep 600'; exit 1"

# The answer is complete when the dialog exits, even though a child of it
# still holds the pipe open.
dialog_script "printf '%s\n' '$WORK/rom/pong'; sleep 600 & exit 0"
start_program
check "a dialog whose child keeps its output open: the ROM opens at once" log_has $'[INFO]\tSeed initialized'
check "the chosen file is the one opened" log_has $'[INFO]\tOpening '"$WORK/rom/pong"
quit_by_escape
kill -- "-$(cat "$WORK/dialog-pid")" 2>/dev/null

# 4. A stop at any moment of start-up, before the dialog runs or while it is
#    up, ends the program at once: a dialog that would last 600 s is never
#    waited for. The moments are those each start-up step shows.
dialog_script "sleep 600; exit 1"
stop_case() {  # stop_case MOMENT CONDITION...
    start_program
    local moment=$1
    shift
    [ $# -eq 0 ] || wait_until 30 "$@"
    kill -TERM "$pid"
    wait_exit 2
    if [ "$moment" = "at once" ]; then
        # The earliest signal can arrive before the program watches for it,
        # and end it the default way (143); any later one is a quit (0).
        check "SIGTERM at once ends the program at once" bash -c "[ $STATUS -eq 0 ] || [ $STATUS -eq 143 ]"
    else
        check "SIGTERM $moment ends the program at once with exit code 0" status_is 0
    fi
    check "SIGTERM $moment: no dialog is left" eventually dialog_gone
}
# The program runs: its subshell has become the program.
program_runs() { [ "$(readlink "/proc/$pid/exe")" = "$KORVELLE" ]; }
stop_case "at once" program_runs
stop_case "after the first log line" log_holds $'[INFO]\t=== Log opended ==='
stop_case "after SDL_Init" log_holds $'[SUCCESS]\tSDL_Init successful'
stop_case "after the window is created" log_holds $'[SUCCESS]\tMain window created'
stop_case "while the dialog is up" dialog_started

# 5. A stop signal that was ignored when the program started stays ignored.
fake_dialog 1
start_program_ignoring() {  # start_program_ignoring SIGNAL
    rm -f "$WORK/log.txt"
    launch env --ignore-signal="$1"
}
start_program_ignoring HUP
running_window >/dev/null
kill -HUP "$pid"
check "started under nohup, the program ignores SIGHUP" ignores "$pid" 1
wait_passes 100
check "and SIGHUP leaves it running" kill -0 "$pid"
quit_by_escape
check "and it quits normally afterwards" status_is 0

rm "$WORK/bin/zenity"
start_program_ignoring INT
dialog=$(dialog_window)
kill -INT "$pid"
check "with SIGINT ignored at start, the program ignores SIGINT" ignores "$pid" 2
check "and SIGINT leaves the dialog up" [ -n "$(xdotool search --onlyvisible --class zenity)" ]
check "the real dialog's title says what it is for" \
    [ "$(xdotool getwindowname "$dialog")" = "Korvelle: open a ROM" ]
cancel_dialog
check "and a cancel then runs rom/pong" log_has $'[INFO]\tSeed initialized'
quit_by_escape

# 6. An X server that refuses connections, as one does while it resets
#    itself. The first refusal makes SDL fall back to its offscreen driver:
#    the X11 driver is tried again and serves. Where every connection of the
#    program is refused, start-up fails, and the FATAL box (shown by a child,
#    whose connection goes through) appears and does not crash.
cc -shared -fPIC -o "$WORK/refuse_display.so" "$HERE/refuse_display.c" -ldl
refusing() {  # refusing REFUSE_X_CONNECTIONS
    rm -f "$WORK/log.txt"
    launch LD_PRELOAD="$WORK/refuse_display.so" REFUSE_X_CONNECTIONS="$1" \
        ASAN_OPTIONS="$PROGRAM_ASAN_OPTIONS:verify_asan_link_order=0"
}
fake_dialog 1
refusing 1
check "one refused connection: the window still comes up and the ROM runs" [ -n "$(running_window)" ]
check "standard error says that SDL fell back" grep -q 'fell back to its offscreen video driver' "$WORK/stderr"
quit_by_escape
check "and the run quits with exit code 0" status_is 0
refusing process
check "every connection of the program refused: the FATAL box is up" box_up
check "after the FATAL line" log_has $'[FATAL]\tSDL_Init failed'
check "standard error says which driver failed and why" \
    grep -q '^korvelle: the x11 video driver did not start: .' "$WORK/stderr"
press_in "$(box_window)" Return
wait_exit 10
check "dismissing the box ends start-up with exit code 1" status_is 1
check "and nothing crashed" bash -c "! grep -qE 'Sanitizer|runtime error' '$WORK/stderr'"

# 7. The X server goes away in the middle of a run, at the moment a stop
#    signal comes too, as when a session ends. Xlib ends the program with
#    exit() there; nothing may then wait on the lost connection (a window
#    freed after that exit() would, for ever). Four rounds, since the two
#    race each other. Leak reports are off for these runs alone: an exit()
#    from inside Xlib leaves what start-up made to the end of the process.
first_display=$DISPLAY first_xvfb=$XVFB_PID
for round in 1 2 3 4; do
    start_xvfb
    rm -f "$WORK/log.txt"
    launch ASAN_OPTIONS=detect_leaks=0
    check "round $round: a run on a second X server shows its window" [ -n "$(running_window)" ]
    kill "$pid" "$XVFB_PID"
    wait "$XVFB_PID" 2>/dev/null
    wait_exit 30
    check "round $round: a stop signal as that X server goes: the program ends" [ "$STATUS" -ne 124 ]
    check "round $round: and nothing crashed" bash -c "! grep -qE 'Sanitizer|runtime error' '$WORK/stderr'"
done
export DISPLAY=$first_display
XVFB_PID=$first_xvfb

finish
