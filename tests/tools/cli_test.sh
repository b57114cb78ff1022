#!/usr/bin/env bash
# The developer tools as a user runs them: exit codes, messages, outputs.
#   cli_test.sh KORVELLE-ASM KORVELLE-RUN SOURCE-DIR
set -uo pipefail
asm=$1 run=$2 root=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0 failed=0
check() {
    local what=$1
    shift
    if "$@"; then passed=$((passed + 1)); echo "ok: $what"; else failed=$((failed + 1)); echo "FAILED: $what"; fi
}

printf 'start: CLS\n  JP nowhere\n' >"$work/bad.asm"
"$asm" "$work/bad.asm" -o "$work/bad.bin" 2>"$work/err"
check "an assembly error exits with 1" [ $? -eq 1 ]
check "and names file, line and column" grep -qF "$work/bad.asm:2:6: error: undefined label 'nowhere'" "$work/err"
check "and writes no output file" [ ! -e "$work/bad.bin" ]

"$asm" "$root/rom-src/pong.asm" -o "$work/pong" --listing >"$work/listing"
check "pong assembles" cmp -s "$work/pong" "$root/rom/pong"
check "the listing shows address, bytes and source" grep -qE '^200  00E0 +CLS$' "$work/listing"
"$asm" 2>/dev/null
check "the assembler without arguments is a usage error" [ $? -eq 2 ]

"$run" "$root/rom/keypad" --steps 2000 --hold 5@0 --registers >"$work/screen"
check "the runner prints 32 lines of 64 and the registers" \
    bash -c "head -n 32 '$work/screen' | grep -cxE '[#.]{64}' | grep -qx 32 && grep -q '^I=' '$work/screen'"
"$run" "$root/rom/pong" --steps 3 --trace | head -n 1 >"$work/trace"
check "the trace shows address, word and instruction" grep -qx '0200  00E0  CLS' "$work/trace"
"$run" "$root/rom/pong" --steps lots 2>"$work/err"
check "a bad argument is a usage error" [ $? -eq 2 ]
check "with a message" grep -q "steps takes a number" "$work/err"
head -c 3585 /dev/zero >"$work/big"
"$run" "$work/big" 2>"$work/err"
check "an oversized ROM exits with 1" [ $? -eq 1 ]
"$run" "$work/missing" 2>"$work/err"
check "an unreadable ROM exits with 1" [ $? -eq 1 ]
check "with a message" grep -q "cannot read" "$work/err"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
