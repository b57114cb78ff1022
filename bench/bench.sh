#!/usr/bin/env bash
# Sets up, builds the release benchmarks and runs them, with the ratios of
# CPU::step to a plain switch loop, then measures the real program on
# rom/pong in a window under Xvfb beside a bare SDL_Delay(2) loop. Not part
# of the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc)"
results=$(mktemp)
trap 'rm -f "$results"' EXIT
build/bench/bench/korvelle_bench | tee "$results"
awk -f bench/ratios.awk "$results"
bench/measure_program.sh 10
