# What the real program promises in a real window, checked the same way on
# every host. Source it after window_lib.sh. The host script defines, beside
# start_program:
#   dialog_window        waits for the open-file dialog and prints its id
#   choose_in WIN NAME   picks the file NAME of the dialog's folder, by typing
#   logged_path NAME     the path that "Opening %s" shows for that file
#   box_window           waits for the FATAL message box and prints its id
# and sets CLOSE to the x11_close helper. RUN_DIR/rom/pong must be the key
# ROM of lib.sh.

# Cancel the dialog: rom/pong runs in a 256 x 128 window at (20, 20), shows
# the held key's digit in 4 x 4 blocks, and holding Escape quits.
scenario_cancel_keys_escape() {
    start_program
    local dialog window
    dialog=$(dialog_window)
    check "the open-file dialog appears" [ -n "$dialog" ]
    press_in "$dialog" Escape
    window=$(korvelle_window)
    check "the Korvelle window appears" [ -n "$window" ]
    check "it is 256 x 128 at (20, 20)" \
        bash -c "xdotool getwindowgeometry '$window' | tr -d ' ' | grep -qx 'Geometry:256x128' &&
                 xdotool getwindowgeometry '$window' | grep -q 'Position: 20,20'"
    check "a cancelled dialog opens rom/pong" log_has $'[INFO]\tOpening rom/pong'
    check "and runs it" log_has $'[INFO]\tSeed initialized'

    # W is keypad key 5 and V key F: the key ROM draws that digit at (8, 8).
    xdotool windowfocus --sync "$window"
    xdotool keydown w
    check "holding W shows the digit 5 in 4 x 4 blocks" \
        eventually shows_glyph "$window" "$RUN_DIR/held.png" 8 8 0xF0 0x80 0xF0 0x10 0xF0
    xdotool keyup w
    check "the rest of the window is black" \
        [ "$(pixel "$RUN_DIR/held.png" 100 100)$(pixel "$RUN_DIR/held.png" 31 31)" = 00 ]
    xdotool keydown v
    check "holding V shows the digit F" eventually shows_glyph "$window" "$RUN_DIR/v.png" 8 8 0xF0 0x80 0xF0 0x80 0x80
    xdotool keyup v
    check "releasing the keys clears the screen" eventually shows_colour "$window" "$RUN_DIR/none.png" 33 33 0

    quit_by_escape
    check "holding Escape ends with exit code 0" status_is 0
    check "and logs Goodbye" has_line "$LOG" $'[INFO]\tGoodbye'
}

# scenario_chosen_rom_close NAME: the file NAME, picked in the dialog, runs;
# the window's close request quits.
scenario_chosen_rom_close() {
    start_program
    local dialog window
    dialog=$(dialog_window)
    choose_in "$dialog" "$1"
    window=$(korvelle_window)
    check "a chosen file is opened" log_has $'[INFO]\tOpening '"$(logged_path "$1")"
    check "and runs" log_has $'[INFO]\tSeed initialized'
    "$CLOSE" "$window"
    wait_exit 10
    check "the close request ends with exit code 0" status_is 0
    check "and logs Goodbye" has_line "$LOG" $'[INFO]\tGoodbye'
}

# scenario_fatal_box NAME LINE: picking NAME ends start-up with the FATAL
# LINE, shown in the box captioned Logger; dismissing it gives exit code 1.
scenario_fatal_box() {
    start_program
    local dialog box
    dialog=$(dialog_window)
    choose_in "$dialog" "$1"
    box=$(box_window)
    check "$1: a FATAL line shows the box with caption Logger" \
        bash -c "[ -n '$box' ] || { tail -n 3 '$RUN_DIR/log.txt' '$RUN_DIR/stderr'; false; }"
    check "$1: the line is in log.txt while the box is shown" log_has "$2"
    press_in "$box" Return
    wait_exit 10
    check "$1: dismissing the box ends with exit code 1" status_is 1
}
