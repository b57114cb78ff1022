# Helpers for the tests that drive the real program in an X11 window under
# Xvfb, on Linux and under Wine. Source it after lib.sh and tests/x11/x11.sh.
# The host script sets RUN_DIR (the program's working folder, where log.txt
# goes) and defines start_program, which starts the program there in the
# background and sets pid; wait_exit and log_has (lib.sh) then serve.

# press_in WINDOW KEYS...: focuses the window and types the keys.
press_in() {
    local window=$1
    shift
    xdotool windowfocus --sync "$window" && xdotool key --delay 50 "$@"
}
# type_path_in DIALOG PATH: types PATH into the open-file dialog and Return,
# and waits for the dialog to take it and go. A dialog still settling can
# miss keys: then the path is typed again over whatever arrived.
type_path_in() {
    local attempt
    for attempt in 1 2 3; do
        xdotool windowfocus --sync "$1" || return 1
        [ "$attempt" -eq 1 ] || xdotool key Home shift+End
        xdotool type --delay 30 "$2" && xdotool key Return
        wait_until 10 window_gone "$1" && return 0
    done
    return 1
}
# window_gone WINDOW: the window is no longer shown.
window_gone() { ! xwininfo -id "$1" 2>/dev/null | grep -q 'IsViewable'; }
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
# shoot WINDOW SHOT: a screenshot of the window (import, given no window,
# would wait for a click instead).
shoot() { [ -n "$1" ] && import -window "$1" "$2"; }
# shows_glyph WINDOW SHOT X Y ROWS...: a new screenshot shows the glyph.
shows_glyph() {
    local window=$1 shot=$2
    shift 2
    shoot "$window" "$shot" && glyph_at "$shot" "$@"
}
# shows_colour WINDOW SHOT X Y COLOUR: a new screenshot has that pixel.
shows_colour() { shoot "$1" "$2" && [ "$(pixel "$2" "$3" "$4")" = "$5" ]; }
# quit_by_escape: focuses the Korvelle window and holds Escape until the
# program has ended; sets STATUS and LOG as wait_exit does.
quit_by_escape() {
    xdotool windowfocus --sync "$(korvelle_window)"
    xdotool keydown Escape
    wait_exit 10
    xdotool keyup Escape
}
