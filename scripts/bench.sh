#!/usr/bin/env bash
# Sets up, builds the release benchmarks and runs them, then measures the
# real program on rom/pong in a window under Xvfb. Not part of the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test
cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc)"
build/bench/bench/korvelle_bench
bench/measure_program.sh 10
