# The Linux program in a real X11 window: a fresh working folder, Xvfb, the
# launcher and the cleanup shared by the X11 tests. Source it after lib.sh;
# $1 of the script is the korvelle binary.
new_workdir
RUN_DIR=$WORK
source "$HERE/../x11/x11.sh"
source "$HERE/window_lib.sh"
start_xvfb
cleanup() {
    [ -n "${pid:-}" ] && kill -KILL "$pid" 2>/dev/null
    [ -n "${flood:-}" ] && kill "$flood" 2>/dev/null
    pkill -KILL -f "zenity.*$WORK" 2>/dev/null
    kill "$XVFB_PID" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT

# start_program [REDIRECTIONS]: the dialog is the fake one of lib.sh where
# $WORK/bin/zenity exists, the real zenity elsewhere. Leak reports are off:
# the X11 and D-Bus client libraries keep allocations of their own to the
# end of the process.
start_program() {
    (cd "$WORK" && eval 'exec env PATH="$WORK/bin:/usr/bin:/bin" ASAN_OPTIONS=detect_leaks=0 "$KORVELLE" \
        >"$WORK/stdout" 2>"$WORK/stderr"' "$@") &
    pid=$!
}

# The window of a run, once its ROM runs.
running_window() {
    local window
    window=$(korvelle_window) && log_has $'[INFO]\tSeed initialized' && echo "$window"
}
