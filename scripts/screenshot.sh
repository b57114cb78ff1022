#!/usr/bin/env bash
# Takes a screenshot of rom/pong running in the real Korvelle window under
# Xvfb and writes it to docs/pong.png (or the path given).
#   scripts/screenshot.sh [KORVELLE-BINARY] [OUTPUT.png]
set -euo pipefail
cd "$(dirname "$0")/.."
korvelle=$(realpath "${1:-build/korvelle}")
output=$(realpath -m "${2:-docs/pong.png}")
source tests/x11/x11.sh
workdir=$(mktemp -d)
trap 'kill "${pid:-}" "${XVFB_PID:-}" 2>/dev/null; wait 2>/dev/null || true; rm -rf "$workdir"' EXIT
start_xvfb
"$korvelle" >"$workdir/out" 2>&1 &
pid=$!
cancel_dialog
window=$(korvelle_window)
sleep 2.3   # a few frames after the first serve
import -window "$window" "$output"
echo "wrote $output"
