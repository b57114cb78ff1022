#!/usr/bin/env bash
# Takes a screenshot of rom/pong running in the real Korvelle window under
# Xvfb and writes it to docs/pong.png (or the path given).
#   tools/screenshot.sh [KORVELLE-BINARY] [OUTPUT.png]
set -euo pipefail
cd "$(dirname "$0")/.."
korvelle=$(realpath "${1:-build/korvelle}")
output=$(realpath -m "${2:-docs/pong.png}")
display=":$((500 + $$ % 400))"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "${pid:-}" 2>/dev/null; kill "$xvfb" 2>/dev/null; wait 2>/dev/null || true' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

workdir=$(mktemp -d)
trap 'kill "${pid:-}" 2>/dev/null; kill "$xvfb" 2>/dev/null; wait 2>/dev/null || true; rm -rf "$workdir"' EXIT
"$korvelle" >"$workdir/out" 2>&1 &
pid=$!
dialog=""
for _ in $(seq 200); do
    dialog=$(xdotool search --onlyvisible --class zenity 2>/dev/null | head -n 1) && [ -n "$dialog" ] && break
    sleep 0.1
done
xdotool windowfocus --sync "$dialog" key Escape   # cancel: rom/pong runs
window=""
for _ in $(seq 200); do
    window=$(xdotool search --onlyvisible --name '^Korvelle$' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
    sleep 0.1
done
sleep 2.3   # a few frames after the first serve
import -window "$window" "$output"
echo "wrote $output"
