# The Linux program in a real X11 window: a fresh working folder, Xvfb, the
# launcher and the cleanup shared by the X11 tests. Source it after lib.sh
# and use_program.
new_workdir
RUN_DIR=$WORK
source "$HERE/../x11/x11.sh"
source "$HERE/window_lib.sh"
start_xvfb
cleanup() {
    # A subshell that a signal ends before it becomes the program (launch)
    # runs this trap too; only the test's own shell cleans up.
    [ "$BASHPID" -eq $$ ] || return 0
    end_program
    [ -n "${flood:-}" ] && kill "$flood" 2>/dev/null
    dialog_gone || kill -KILL -- "-$(cat "$WORK/dialog-pid")" 2>/dev/null
    kill "$XVFB_PID" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT

# start_program [REDIRECTIONS]: the dialog is the fake one of lib.sh where
# $WORK/bin/zenity exists, the real zenity elsewhere.
# What an earlier run left (its log.txt, if a plain file, and the fake
# dialog's pid) goes first, so that no wait is met by an old line.
start_program() {
    [ -f "$WORK/log.txt" ] && [ ! -L "$WORK/log.txt" ] && rm "$WORK/log.txt"
    rm -f "$WORK/dialog-pid"
    REDIRECT=${1:-} launch
}

# The window of a run, once its ROM runs.
running_window() {
    local window
    window=$(korvelle_window) && log_has $'[INFO]\tSeed initialized' && echo "$window"
}
