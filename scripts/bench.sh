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
# CPU::step against the plain switch loop, on the same programs in the same
# run: absolute figures swing from run to run, their ratio much less.
awk 'function rate(text) {
         sub(/.*items_per_second=/, "", text); sub(/\/s.*/, "", text)
         scale = text ~ /G$/ ? 1e9 : text ~ /M$/ ? 1e6 : text ~ /k$/ ? 1e3 : 1
         return (text + 0) * scale
     }
     /items_per_second=/ { rates[$1] = rate($0) }
     END {
         printf "CPU::step against the switch loop, arithmetic mix: %.2f\n", rates["StepArithmeticMix"] / rates["BaselineArithmeticMix"]
         printf "CPU::step against the switch loop, jumps, skips and calls: %.2f\n", rates["StepJumpsAndSkips"] / rates["BaselineJumpsAndSkips"]
     }' "$results"
bench/measure_program.sh 10
