#!/usr/bin/env bash
# Sets up, builds the release benchmarks and runs them (five times each,
# the medians kept), with the ratios of the headless machine to a plain
# switch loop on the same four mixes, then measures the real program on
# rom/pong in a window under Xvfb beside a bare SDL_Delay(2) loop. Not part
# of the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test
cmake --preset bench >/dev/null
cmake --build --preset bench -j 8
results=$(mktemp)
trap 'rm -f "$results"' EXIT
build/bench/bench/korvelle_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true | tee "$results"
awk -f bench/ratios.awk "$results"
bench/measure_program.sh 10
