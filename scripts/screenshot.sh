#!/usr/bin/env bash
# Takes a screenshot of a bundled game running in the real Korvelle window
# under Xvfb, a few seconds into play, and writes it to docs/GAME.png (or
# the path given). The game runs the way a cancelled dialog runs rom/pong,
# from a folder whose rom/pong is a copy of it, and a short plan of key
# presses plays it first.
#   scripts/screenshot.sh [GAME] [KORVELLE-BINARY] [OUTPUT.png]
# GAME is pong (the default), bricks, snake, blocks or cycles.
set -euo pipefail
cd "$(dirname "$0")/.."
game=${1:-pong}
korvelle=$(realpath "${2:-build/korvelle}")
output=$(realpath -m "${3:-docs/$game.png}")
# Each plan is a list of KEY:SECONDS holds; "-:SECONDS" waits with no key.
case "$game" in
    pong) plan="-:1 x:0.1 -:2 q:0.3 -:1.5" ;;
    bricks) plan="-:0.5 s:0.1 -:1.2 s:0.1 -:0.6 a:0.3 -:1.4" ;;
    snake) plan="-:1 w:0.1 -:0.6 a:0.1 -:0.5 w:0.1 -:0.4 d:0.1 -:0.3" ;;
    blocks) plan="-:0.5 s:0.1 -:0.8 a:0.1 -:0.3 a:0.1 -:0.3 s:1.7 -:2 d:0.1 -:0.3 w:0.1 -:0.3 s:1.7 -:2 w:0.1 -:1.5" ;;
    cycles) plan="e:0.1 -:1.4 2:0.1 -:0.6 e:0.1 -:0.9 w:0.1 -:1.1 e:0.1 -:0.5 2:0.1 -:0.4" ;;
    *) echo "usage: scripts/screenshot.sh [pong|bricks|snake|blocks|cycles] [KORVELLE-BINARY] [OUTPUT.png]" >&2; exit 2 ;;
esac
rom=$PWD/rom/$game
source tests/x11/x11.sh
workdir=$(mktemp -d)
trap 'kill "${pid:-}" "${XVFB_PID:-}" 2>/dev/null; wait 2>/dev/null || true; rm -rf "$workdir"' EXIT
mkdir "$workdir/rom"
cp "$rom" "$workdir/rom/pong"
start_xvfb
(cd "$workdir" && exec "$korvelle" >"$workdir/out" 2>&1) &
pid=$!
cancel_dialog
window=$(korvelle_window)
xdotool windowfocus --sync "$window"
# The plan is timed against the game's own pace, so it sleeps: this makes a
# picture, it tests nothing.
for step in $plan; do
    key=${step%%:*} seconds=${step#*:}
    if [ "$key" = - ]; then
        sleep "$seconds"
    else
        xdotool keydown "$key"; sleep "$seconds"; xdotool keyup "$key"
    fi
done
import -window "$window" "$output"
echo "wrote $output"
