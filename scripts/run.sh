#!/usr/bin/env bash
# Sets up, builds and starts Korvelle from the repository root, so that the
# dialog opens in ./rom/ and a cancel falls back to rom/pong.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh run
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
exec build/korvelle
