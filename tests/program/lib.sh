# Helpers for the tests that run the real program. Sourced by each test
# script; $1 of the script is the korvelle binary.
set -uo pipefail

KORVELLE=$(realpath "$1")
TIMEOUT=$(command -v timeout)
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

# A fresh working directory with rom/pong (the key-digit ROM) and a bin/
# folder that stands first on PATH for fake dialog programs.
new_workdir() {
    WORK=$(mktemp -d /tmp/korvelle-program-XXXXXX)
    mkdir -p "$WORK/rom" "$WORK/bin"
    write_key_rom "$WORK/rom/pong"
    trap 'rm -rf "$WORK"' EXIT
}

# A ROM that draws the digit of the highest held keypad key at (8, 8), and
# clears the screen when no key is held: tests/fixtures/showkey.asm, built
# with the tests (KORVELLE_SHOWKEY names it; by default the debug build's).
write_key_rom() {
    cp "${KORVELLE_SHOWKEY:-$(dirname "${BASH_SOURCE[0]}")/../../build/debug/tests/fixtures/showkey}" "$1"
}

# fake_dialog EXIT_CODE [ANSWER]: a zenity that records its arguments and
# prints ANSWER.
fake_dialog() {
    cat >"$WORK/bin/zenity" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$@" > "$WORK/dialog-args"
printf '%s' '${2:-}'
exit $1
SCRIPT
    chmod +x "$WORK/bin/zenity"
}

# run_program SECONDS [ENV...]: runs korvelle in $WORK with the dummy video
# driver and no display; after SECONDS it sends SIGTERM, the way a terminal's
# Ctrl+C or a shutdown would. Sets STATUS, OUT (standard output) and LOG.
# A start-up failure leaves SDL's objects to the end of the process by design,
# so leak reports are off here; a normal run turns them back on.
run_program() {
    local seconds=$1
    shift
    (cd "$WORK" && env -u DISPLAY PATH="$WORK/bin:/usr/bin:/bin" SDL_VIDEODRIVER=dummy \
        ASAN_OPTIONS=detect_leaks=0 "$@" \
        "$TIMEOUT" --preserve-status -k 5 -s TERM "$seconds" "$KORVELLE" >"$WORK/stdout" 2>"$WORK/stderr")
    STATUS=$?
    OUT=$(sed -E 's/^\[[0-9]{2}:[0-9]{2}:[0-9]{2}\]//' "$WORK/stdout")
    LOG=$(sed -E 's/^\[[0-9]{2}:[0-9]{2}:[0-9]{2}\]//' "$WORK/log.txt" 2>/dev/null)
}

has_line() { grep -qxF -- "$2" <<<"$1"; }
lacks_line() { ! grep -qF -- "$2" <<<"$1"; }
status_is() {
    [ "$STATUS" -eq "$1" ] || {
        echo "  exit status $STATUS, expected $1"
        tail -n 5 "${RUN_DIR:-$WORK}/log.txt" "${RUN_DIR:-$WORK}/stderr" 2>/dev/null
        false
    }
}
