#!/usr/bin/env bash
# Runs the real program (release build) on rom/pong in a real window under
# Xvfb for ten seconds and prints the passes of the main loop per second, the
# CPU time it used per second of wall time, and its peak resident memory;
# beside the passes, those of a bare loop of SDL_Delay(2) measured just
# before, on the same machine, and the ratio of the two.
#   bench/measure_program.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
korvelle=$PWD/build/bench/korvelle
bare=$(build/bench/bench/korvelle_bare_loop "$seconds")
counter=$PWD/build/bench/bench/libkorvelle_pass_counter.so
work=$(mktemp -d)
source tests/x11/x11.sh
trap 'kill "${pid:-}" "${XVFB_PID:-}" 2>/dev/null; wait 2>/dev/null || true; rm -rf "$work"' EXIT
start_xvfb

KORVELLE_PASS_COUNT_FILE=$work/passes LD_PRELOAD=$counter "$korvelle" >"$work/out" 2>&1 &
pid=$!
cancel_dialog
korvelle_window >/dev/null
sleep 1   # past start-up

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
start_ticks=$(cpu_ticks)
start_time=$(date +%s.%N)
sleep "$seconds"
end_ticks=$(cpu_ticks)
end_time=$(date +%s.%N)
peak_kb=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
kill -TERM "$pid"
wait "$pid" || true
pid=""

read -r passes span <"$work/passes"
awk -v p="$passes" -v s="$span" -v t0="$start_ticks" -v t1="$end_ticks" -v hz="$ticks" \
    -v w0="$start_time" -v w1="$end_time" -v kb="$peak_kb" -v bare="$bare" 'BEGIN {
    printf "main loop passes per second: %.1f (nominal 500)\n", p / s
    printf "bare SDL_Delay(2) loop passes per second: %.1f\n", bare
    printf "main loop against the bare loop: %.3f\n", p / s / bare
    printf "CPU time per second of wall time: %.2f %% of one core\n", 100 * (t1 - t0) / hz / (w1 - w0)
    printf "peak resident memory: %.1f MB\n", kb / 1024
}'
