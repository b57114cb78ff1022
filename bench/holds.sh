#!/usr/bin/env bash
# korvelle-run with very many key holds: 320,000 holds (20,000 --hold
# arguments of all sixteen keys, overlapping at random) over 100,000
# instructions of rom/pong, against the same run with no holds. Prints both
# times; the holds should cost next to nothing per instruction. Not part of
# the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset bench >/dev/null
cmake --build --preset bench -j 8 --target korvelle-run >/dev/null
run=build/bench/korvelle-run
holds=$(mktemp)
trap 'rm -f "$holds"' EXIT
awk 'BEGIN { srand(7); for (i = 0; i < 20000; i++) { from = int(rand() * 100000); printf "--hold\n0123456789ABCDEF@%d-%d\n", from, from + 1 + int(rand() * 50) } }' >"$holds"
milliseconds() {
    local start
    start=$(date +%s%N)
    "$@" >/dev/null
    echo $((($(date +%s%N) - start) / 1000000))
}
mapfile -t args <"$holds"
echo "korvelle-run rom/pong --steps 100000, no holds:    $(milliseconds "$run" rom/pong --steps 100000) ms"
echo "korvelle-run rom/pong --steps 100000, 320000 holds: $(milliseconds "$run" rom/pong --steps 100000 "${args[@]}") ms"
