# Helpers for driving Korvelle in a real X11 session under Xvfb, shared by
# the X11 test, the screenshot and the program measurement. Source it.

# start_xvfb: starts Xvfb on a free display that it picks itself (so that
# runs side by side never race for one), exports DISPLAY and sets XVFB_PID;
# returns once the server answers. Left to itself Xvfb resets whenever its
# last client goes, and refuses every connection while it does: a program
# started just then finds no X server. The tests' short-lived clients
# (xdotool, import) make that moment come often, so it never resets here.
start_xvfb() {
    local numberFile
    numberFile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$numberFile" >/dev/null 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 100); do [ -s "$numberFile" ] && break; sleep 0.1; done
    export DISPLAY=":$(head -n 1 "$numberFile")"
    rm -f "$numberFile"
    for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && return 0; sleep 0.1; done
    return 1
}

# wait_for COMMAND...: runs COMMAND every 0.1 s for up to 20 s until it
# prints something, and prints its first line.
wait_for() {
    local found
    for _ in $(seq 200); do
        found=$("$@" 2>/dev/null | head -n 1)
        [ -n "$found" ] && { echo "$found"; return 0; }
        sleep 0.1
    done
    return 1
}

dialog_window() { wait_for xdotool search --onlyvisible --class zenity; }
korvelle_window() { wait_for xdotool search --onlyvisible --name '^Korvelle$'; }
# SDL's own message box is not listed by xdotool's search; xwininfo sees it.
box_window() { wait_for bash -c "xwininfo -root -tree | awk '\$2 == \"\\\"Logger\\\":\" {print \$1}'"; }

# cancel_dialog: waits for the open-file dialog and cancels it, so that
# Korvelle runs rom/pong.
cancel_dialog() {
    local dialog
    dialog=$(dialog_window) && xdotool windowfocus --sync "$dialog" key Escape
}
