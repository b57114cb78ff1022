#!/usr/bin/env bash
# The real program in a real X11 window under Xvfb, driven with xdotool: the
# real zenity dialog, the window's picture, the keypad, the three ways out.
# $2 is the x11_close helper. Leak reports are off: the X11 and D-Bus client
# libraries keep allocations of their own to the end of the process; the
# dummy-driver test checks the program's own with leak detection on.
source "$(dirname "$0")/lib.sh"
use_program "$1"
CLOSE=$(realpath "$2")
source "$HERE/linux_window.sh"
source "$HERE/scenarios.sh"

# zenity takes a typed path, absolute. A dialog still settling can miss
# keys: then the path is typed again over whatever arrived, until the dialog
# takes it and goes.
choose_in() {
    local attempt
    for attempt in 1 2 3; do
        xdotool windowfocus --sync "$1" || return 1
        [ "$attempt" -eq 1 ] || xdotool key ctrl+a
        xdotool type --delay 30 "$WORK/rom/$2" && xdotool key Return
        wait_until 10 window_gone "$1" && return 0
    done
    return 1
}
logged_path() { echo "$WORK/rom/$1"; }

scenario_cancel_keys_escape

write_key_rom "$WORK/rom/digits"
scenario_chosen_rom_close digits

head -c 4097 /dev/zero >"$WORK/rom/huge"
scenario_fatal_box huge $'[FATAL]\tRom size > 4096...'

finish
