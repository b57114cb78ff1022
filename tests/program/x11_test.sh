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

# zenity takes a typed path, absolute.
choose_in() { type_path_in "$1" "$WORK/rom/$2"; }
logged_path() { echo "$WORK/rom/$1"; }

scenario_cancel_keys_escape

write_key_rom "$WORK/rom/digits"
scenario_chosen_rom_close digits

head -c 4097 /dev/zero >"$WORK/rom/huge"
scenario_fatal_box huge $'[FATAL]\tRom size > 4096...'

finish
