#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each of them, side by side, for the
# given number of seconds (10 by default), starting from a corpus seeded with
# the bundled ROMs. Exits non-zero when any target finds a crash; the input
# that caused it is left in build/fuzz/findings/.
#   fuzz/run.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" >/dev/null

out=$PWD/build/fuzz
mkdir -p "$out/findings"
for target in machine_fuzz rom_file_fuzz logger_fuzz; do mkdir -p "$out/corpus/$target"; done
for rom in rom/pong rom/keypad rom/bricks; do
    name=$(basename "$rom")
    { printf '\xff\x00\xff\x1f'; cat "$rom"; } >"$out/corpus/machine_fuzz/seed-$name"
    cp "$rom" "$out/corpus/rom_file_fuzz/seed-$name"
done
printf '\x00Opening rom/%%d%%s%%n' >"$out/corpus/logger_fuzz/seed-percent"
printf '\x83FATAL %%s %%%% text' >"$out/corpus/logger_fuzz/seed-long-fatal"

declare -A max_len=([machine_fuzz]=3600 [rom_file_fuzz]=4200 [logger_fuzz]=3000)
pids=()
for target in machine_fuzz rom_file_fuzz logger_fuzz; do
    "$out/fuzz/$target" "$out/corpus/$target" -max_total_time="$seconds" -max_len="${max_len[$target]}" \
        -artifact_prefix="$out/findings/$target-" -print_final_stats=1 >"$out/$target.log" 2>&1 &
    pids+=($!)
done
status=0
passed=0
for i in "${!pids[@]}"; do
    target=$(sed -n "$((i + 1))p" <<<$'machine_fuzz\nrom_file_fuzz\nlogger_fuzz')
    if wait "${pids[$i]}"; then
        echo "$target: $(grep -m1 -E 'stat::number_of_executed_units' "$out/$target.log" | awk '{print $2}') runs, no finding"
        passed=$((passed + 1))
    else
        echo "$target: FINDING, see $out/$target.log"
        tail -n 30 "$out/$target.log"
        status=1
    fi
done
echo "fuzz: $passed passed, $((${#pids[@]} - passed)) failed"
exit $status
