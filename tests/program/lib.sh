# Helpers for every shell test: the checks and their summary, waits on
# conditions, log lines without their times, and runs of the real program.
# Sourced by each test script; a script that runs the program then calls
# use_program with the korvelle binary.
set -uo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
passed=0
failed=0

check() {  # check DESCRIPTION COMMAND...
    local what=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
        echo "ok: $what"
    else
        failed=$((failed + 1))
        echo "FAILED: $what"
    fi
}

finish() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}

# wait_until SECONDS COMMAND...: runs COMMAND every 0.1 s until it succeeds,
# for up to SECONDS. The limit is generous on purpose: a loaded machine only
# makes the wait longer, never the check weaker.
wait_until() {
    local end=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -le "$end" ] || return 1
        sleep 0.1
    done
}

# eventually COMMAND...: waits up to 30 s for COMMAND to succeed, quietly;
# the last try speaks. A check of a picture or of a process that has to go
# waits for it this way, never for a fixed time.
eventually() { wait_until 30 quietly "$@" || "$@"; }
quietly() { "$@" >/dev/null 2>&1; }

# korvelle_version: the version, as project() in CMakeLists.txt writes it.
korvelle_version() { sed -nE 's/^project\(korvelle VERSION ([0-9.]+).*/\1/p' "$HERE/../../CMakeLists.txt"; }

# strip_times [FILE...]: the log lines without their time of day and CR.
strip_times() { sed -E 's/\r$//; s/^\[[0-9]{2}:[0-9]{2}:[0-9]{2}\]//' "$@"; }

has_line() { grep -qxF -- "$2" <<<"$1"; }
lacks_line() { ! grep -qF -- "$2" <<<"$1"; }
status_is() {
    [ "$STATUS" -eq "$1" ] || {
        echo "  exit status $STATUS, expected $1"
        tail -n 5 "${RUN_DIR:-$WORK}/log.txt" "${RUN_DIR:-$WORK}/stderr" 2>/dev/null
        false
    }
}

# The program under test, and the environment of each of its runs, set here
# alone: every start goes through launch. A case adds to the environment or
# overrides it after. Leak reports are on in every run, a failed start-up
# included: the session frees what start-up made on every road. Only the
# D-Bus library that SDL's X11 session loads, which keeps a buffer to the
# end, is suppressed (lsan.supp).
use_program() { KORVELLE=$(realpath "$1"); }
PROGRAM_ASAN_OPTIONS=detect_leaks=1
PROGRAM_LSAN_OPTIONS=suppressions=$HERE/../lsan.supp
PROGRAM_ENV=(ASAN_OPTIONS="$PROGRAM_ASAN_OPTIONS" LSAN_OPTIONS="$PROGRAM_LSAN_OPTIONS")

# launch [ENV...]: starts the program in RUN_DIR in the background, its
# dialog programs taken from $WORK/bin first, its output in RUN_DIR/stdout
# and RUN_DIR/stderr, and sets pid. ENV is what env(1) takes: -u NAME,
# NAME=VALUE, and a command to run the program under (setpriv, prlimit).
# REDIRECT may hold more redirections, applied last ('>&-' closes standard
# output).
launch() {
    (cd "$RUN_DIR" && eval 'exec env "${PROGRAM_ENV[@]}" PATH="$WORK/bin:/usr/bin:/bin" env "$@" "$KORVELLE" \
        >"$RUN_DIR/stdout" 2>"$RUN_DIR/stderr"' "${REDIRECT:-}") &
    pid=$!
}

# wait_exit SECONDS: waits up to SECONDS for the program to end; sets STATUS
# (124 when it did not end, and it is then killed), OUT and LOG.
ended() { ! kill -0 "$pid" 2>/dev/null; }
wait_exit() {
    if wait_until "$1" ended; then
        wait "$pid"
        STATUS=$?
        pid=""
    else
        end_program
        STATUS=124
    fi
    OUT=$(strip_times "$RUN_DIR/stdout" 2>/dev/null)
    LOG=$(log_lines)
}

# end_program: kills the program started by launch, if it still runs, and
# the process groups of its children (the dialog and the box lead groups of
# their own). Nothing else is ended: no process is looked up by name.
end_program() {
    [ -n "${pid:-}" ] || return 0
    local child
    for child in $(children_of "$pid"); do kill -KILL -- "-$child" 2>/dev/null; done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    pid=""
}

# children_of PID: the process ids of PID's children, by their parent's id.
children_of() { ps -o pid= --ppid "$1" 2>/dev/null | tr -d ' '; }
# groups_gone PGID...: no process is left in any of these process groups
# (and there was one to look at).
groups_gone() {
    [ $# -gt 0 ] || return 1
    local group
    for group in "$@"; do kill -0 -- "-$group" 2>/dev/null && return 1; done
    return 0
}

# Only a regular log.txt is read: a FIFO would block the reader.
log_lines() { [ -f "$RUN_DIR/log.txt" ] && strip_times "$RUN_DIR/log.txt"; }
# log_has LINE: waits up to 30 s for LINE to appear in log.txt.
log_holds() { grep -qxF -- "$1" <(log_lines); }
log_has() { wait_until 30 log_holds "$1"; }

# True once the program's start-up is complete: the delay timer's thread,
# which SDL starts in the last step, runs. Unlike a log line this holds also
# where log.txt cannot be written.
timer_runs() { grep -qx SDLTimer /proc/"$pid"/task/*/comm 2>/dev/null; }
# The times the main thread has slept: one per pass of the main loop, give
# or take the few of start-up.
sleeps() { awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$pid/task/$pid/status" 2>/dev/null || echo 0; }

# wait_passes N: waits until the program has made N more passes, or ended.
wait_passes() {
    PASSES_FROM=$(sleeps)
    PASSES=$1
    wait_until 120 passed_or_ended
}
started_or_ended() { timer_runs || ended; }
passed_or_ended() { [ "$(sleeps)" -ge $((PASSES_FROM + PASSES)) ] || ended; }

# run_program [--passes N] [--signal SIGNAL] [ENV...]: runs the program in
# $WORK with SDL's dummy video driver and no display, until it ends by
# itself or its start-up is complete (and then N more passes, 0 by
# default); then sends SIGNAL (TERM by default), the way a terminal's
# Ctrl+C or a shutdown would, and waits for its end. Sets STATUS, OUT
# (standard output without the times) and LOG (the same of log.txt).
run_program() {
    local passes=0 signal=TERM
    while [ $# -gt 0 ]; do
        case $1 in
            --passes) passes=$2; shift 2 ;;
            --signal) signal=$2; shift 2 ;;
            *) break ;;
        esac
    done
    RUN_DIR=${RUN_DIR:-$WORK}
    launch -u DISPLAY SDL_VIDEODRIVER=dummy "$@"
    if wait_until 60 started_or_ended && timer_runs; then
        wait_passes "$passes"
        kill -s "$signal" "$pid" 2>/dev/null
    fi
    wait_exit 60
}

# A fresh working directory with rom/pong (the key-digit ROM) and a bin/
# folder that stands first on PATH for fake dialog programs.
new_workdir() {
    WORK=$(mktemp -d /tmp/korvelle-program-XXXXXX)
    mkdir -p "$WORK/rom" "$WORK/bin"
    write_key_rom "$WORK/rom/pong"
    # Only the test's own shell cleans up, not a subshell that a signal ends
    # before it becomes the program (launch).
    trap '[ "$BASHPID" -ne $$ ] || rm -rf "$WORK"' EXIT
}

# A ROM that draws the digit of the highest held keypad key at (8, 8), and
# clears the screen when no key is held: tests/fixtures/showkey.asm, built
# with the tests (KORVELLE_SHOWKEY names it; by default the debug build's).
write_key_rom() {
    cp "${KORVELLE_SHOWKEY:-$HERE/../../build/debug/tests/fixtures/showkey}" "$1"
}

# dialog_script BODY: a fake zenity that writes its process id to
# $WORK/dialog-pid (its process group's too: the program starts it in one of
# its own), then runs BODY.
dialog_script() {
    printf '#!/bin/sh\necho $$ >"%s/dialog-pid"\n%s\n' "$WORK" "$1" >"$WORK/bin/zenity"
    chmod +x "$WORK/bin/zenity"
    rm -f "$WORK/dialog-pid"
}

# fake_dialog EXIT_CODE [ANSWER]: a zenity that records its arguments and
# prints ANSWER.
fake_dialog() {
    local answer=${2:-}
    dialog_script "printf '%s\n' \"\$@\" > \"$WORK/dialog-args\"
printf '%s' '$answer'
exit $1"
}
# dialog_started: the fake dialog has started and written its pid.
dialog_started() { [ -s "$WORK/dialog-pid" ]; }
# dialog_gone: no process of the fake dialog's group is left.
dialog_gone() { ! dialog_started || ! kill -0 -- "-$(cat "$WORK/dialog-pid")" 2>/dev/null; }
