#!/usr/bin/env bash
# The developer tools as a user runs them: exit codes, messages, outputs.
#   cli_test.sh [--launcher COMMAND] KORVELLE-ASM KORVELLE-RUN KORVELLE-DIS SOURCE-DIR [SLOW-FSYNC]
# SLOW-FSYNC is a library that, preloaded, holds the assembler inside its
# fsync until a signal comes. With --launcher, each tool runs as COMMAND
# TOOL ARGS... (split at spaces): the Windows tools under Wine
# (tests/windows/tools_test.sh). The cases are the same on every system;
# what only POSIX has (signals, SIGPIPE, FIFOs, the system's own wording of
# an error) is checked where there is POSIX, and says so elsewhere.
source "$(dirname "$0")/../program/lib.sh"
launcher=()
if [ "${1:-}" = --launcher ]; then
    read -ra launcher <<<"$2"
    shift 2
fi
ASM=("${launcher[@]}" "$1") RUN=("${launcher[@]}" "$2") DIS=("${launcher[@]}" "$3")
root=$4 slow_fsync=${5:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# POSIX: the tools run natively, with signals, FIFOs and strerror's words.
posix() { [ ${#launcher[@]} -eq 0 ]; }
# The case holds only where there is POSIX; elsewhere it is named as skipped.
posix_case() {  # posix_case DESCRIPTION
    posix && return 0
    echo "skipped (no POSIX under the launcher): $1"
    return 1
}

printf 'start: CLS\n  JP nowhere\n' >"$work/bad.asm"
"${ASM[@]}" "$work/bad.asm" -o "$work/bad.bin" 2>"$work/err"
check "an assembly error exits with 1" [ $? -eq 1 ]
check "and names file, line and column" grep -qF "$work/bad.asm:2:6: error: undefined label 'nowhere'" "$work/err"
check "and writes no output file" [ ! -e "$work/bad.bin" ]

printf 'CLS\n' >"$work/good.asm"
"${ASM[@]}" "$work/good.asm" -o "$work/good.bin"
"${ASM[@]}" "$work/bad.asm" -o "$work/good.bin" 2>/dev/null
check "a failed build removes the output of an earlier one" [ ! -e "$work/good.bin" ]
printf '\tLD V16, 1\n' >"$work/reg.asm"
"${ASM[@]}" "$work/reg.asm" -o "$work/reg.bin" 2>"$work/err"
check "an error shows its source line with a caret under the column" \
    bash -c "grep -qxF \"$work/reg.asm:1:5: error: V16 is not a register\" '$work/err' &&
             sed -n 2p '$work/err' | grep -qxF \"    \$(printf '\tLD V16, 1')\" &&
             sed -n 3p '$work/err' | grep -qxF \"    \$(printf '\t   ^')\""
"${ASM[@]}" "$work/good.asm" -o /dev/full 2>"$work/err"
check "output that cannot be written (a full device) exits with 1" [ $? -eq 1 ]
check "with a message, and the device stays" bash -c "grep -q 'cannot write /dev/full' '$work/err' && [ -c /dev/full ]"
mkdir "$work/folder"
"${ASM[@]}" "$work/good.asm" -o "$work/folder" 2>/dev/null
check "an output path that is a directory exits with 1" [ $? -eq 1 ]
check "and leaves the directory alone" [ -d "$work/folder" ]
"${ASM[@]}" "$work/folder" -o "$work/out.bin" 2>"$work/err"
check "a directory as the source exits with 1" [ $? -eq 1 ]
check "and writes nothing" [ ! -e "$work/out.bin" ]
"${ASM[@]}" --help >"$work/help"
check "--help prints the syntax summary and exits with 0" \
    bash -c "[ $? -eq 0 ] && grep -q 'Mnemonics: CLS RET' '$work/help' && grep -q 'name = value' '$work/help'"
printf 'LD V1, K\n' >"$work/warn.asm"
"${ASM[@]}" "$work/warn.asm" -o "$work/warn.bin" 2>"$work/err"
check "a warning does not fail the build" bash -c "[ $? -eq 0 ] && [ -s '$work/warn.bin' ]"
check "but is shown" grep -q "warning: LD Vx, K does not wait" "$work/err"

"${ASM[@]}" "$root/rom-src/pong.asm" -o "$work/pong" --listing >"$work/listing"
check "pong assembles" cmp -s "$work/pong" "$root/rom/pong"
check "the listing shows address, bytes and source" grep -qE '^200  6000 +LD   V0, 0$' "$work/listing"
no_cr() { ! grep -q $'\r' "$1"; }
check "its lines end in a line feed alone, on every system" no_cr "$work/listing"
"${ASM[@]}" 2>/dev/null
check "the assembler without arguments is a usage error" [ $? -eq 2 ]

"${RUN[@]}" "$root/rom/keypad" --steps 2000 --hold 5@0 --registers >"$work/screen"
check "the runner prints 32 lines of 64 and the registers" \
    bash -c "head -n 32 '$work/screen' | grep -cxE '[#.]{64}' | grep -qx 32 && grep -q '^I=' '$work/screen'"
"${RUN[@]}" "$root/rom/pong" --steps 3 --trace | head -n 1 >"$work/trace"
check "the trace shows address, word and instruction" grep -qx '0200  6000  LD V0, 0x00' "$work/trace"
"${RUN[@]}" "$root/rom/pong" --steps 010 --registers >"$work/screen"
check "numbers are decimal: --steps 010 runs ten instructions" grep -q "PC=" "$work/screen"
"${RUN[@]}" "$root/rom/pong" --steps 99999999999999999999 2>/dev/null
check "a number that does not fit is refused" [ $? -eq 2 ]
timeout 60 "${RUN[@]}" "$root/rom/pong" --steps 100000000 --trace | head -n 2 >"$work/trace"
check "--trace writes as it goes: the first lines of a long run come at once" [ "$(wc -l <"$work/trace")" -eq 2 ]
"${RUN[@]}" "$root/rom/pong" --steps 20 --every 10 >"$work/book"
check "--every prints a display after every N instructions, the last one once" \
    bash -c "grep -cxE '@ (10|20)' '$work/book' | grep -qx 2 && [ \$(grep -cxE '[#.]{64}' '$work/book') -eq 64 ]"
"${RUN[@]}" "$root/rom/pong" --steps 25 --every 10 >"$work/book"
check "a run that ends between two --every displays shows its final display too" \
    [ "$(grep -cxE '[#.]{64}' "$work/book")" -eq 96 ]
"${RUN[@]}" "$root/rom/pong" --steps lots 2>"$work/err"
check "a bad argument is a usage error" [ $? -eq 2 ]
check "with a message" grep -q "steps takes a number" "$work/err"
head -c 3585 /dev/zero >"$work/big"
"${RUN[@]}" "$work/big" 2>"$work/err"
check "an oversized ROM exits with 1" [ $? -eq 1 ]
"${RUN[@]}" "$work/missing" 2>"$work/err"
check "an unreadable ROM exits with 1" [ $? -eq 1 ]
check "with a message" grep -q "cannot read" "$work/err"

# A name in any script is a name the tools take, on every system.
cp "$root/rom-src/pong.asm" "$work/понг.asm"
"${ASM[@]}" "$work/понг.asm" -o "$work/понг" 2>"$work/err"
check "korvelle-asm: a source and an output named in Cyrillic" cmp -s "$work/понг" "$root/rom/pong"
"${DIS[@]}" "$work/понг" >"$work/понг.again.asm"
"${DIS[@]}" "$root/rom/pong" >"$work/pong.again.asm"
check "korvelle-dis: a ROM named in Cyrillic" \
    bash -c "[ -s '$work/pong.again.asm' ] && cmp -s '$work/понг.again.asm' '$work/pong.again.asm'"
"${RUN[@]}" "$work/понг" --steps 100 >"$work/понг.screen" 2>"$work/err"
check "korvelle-run: a ROM named in Cyrillic" grep -qxE '[#.]{64}' "$work/понг.screen"

# Every bundled ROM, whatever the list of games holds.
for path in "$root"/rom/*; do
    rom=$(basename "$path")
    "${DIS[@]}" "$root/rom/$rom" --addresses >"$work/$rom.asm"
    "${ASM[@]}" "$work/$rom.asm" -o "$work/$rom.again" 2>/dev/null
    check "korvelle-dis: rom/$rom comes back byte for byte" cmp -s "$work/$rom.again" "$root/rom/$rom"
done
"${DIS[@]}" 2>/dev/null
check "korvelle-dis without a ROM is a usage error" [ $? -eq 2 ]
"${DIS[@]}" "$work/missing" 2>"$work/err"
check "korvelle-dis on an unreadable ROM exits with 1" bash -c "[ $? -eq 1 ] && grep -q 'cannot read' '$work/err'"

# The assembler never touches its own source: not when it is named as the
# output, nor through a link to it.
printf 'JP nowhere\n' >"$work/self.asm"
cp "$work/self.asm" "$work/self.copy"
ln -s self.asm "$work/self-link"
for source in self.asm good.asm; do
    for output in "$source" self-link; do
        [ "$source" = good.asm ] && [ "$output" = self-link ] && continue
        cp "$work/$source" "$work/before"
        "${ASM[@]}" "$work/$source" -o "$work/$output" 2>"$work/err"
        check "korvelle-asm $source -o $output: exit 1" [ $? -eq 1 ]
        check "korvelle-asm $source -o $output: the source is left as it was" cmp -s "$work/before" "$work/$source"
        check "korvelle-asm $source -o $output: says why" grep -q "is the source" "$work/err"
    done
done
check "and the link stays a link" [ -L "$work/self-link" ]

# A source line with thousands of errors prints a bounded text.
{ printf 'db a'; for _ in $(seq 20000); do printf ',a'; done; echo; } >"$work/long.asm"
"${ASM[@]}" "$work/long.asm" -o "$work/long.bin" 2>"$work/err"
check "a line of 20,000 errors: exit 1" [ $? -eq 1 ]
check "and a short report that stops after 20" \
    bash -c "[ \$(wc -c <'$work/err') -lt 10000 ] && grep -q 'too many errors; stopping after 20' '$work/err'"

"${ASM[@]}" "$work/missing.asm" -o "$work/out.bin" 2>"$work/err"
check "a missing source gives the system's reason" grep -qxF "korvelle-asm: cannot read $work/missing.asm: No such file or directory" "$work/err"
"${ASM[@]}" "$work/good.asm" 2>"$work/err"
check "no -o: a usage error that says what is missing" bash -c "[ $? -eq 2 ] && grep -q 'no OUTPUT given' '$work/err'"
printf 'LD V1, K ; nowarn\n' >"$work/quiet.asm"
"${ASM[@]}" "$work/quiet.asm" -o "$work/quiet.bin" 2>"$work/err"
check "a line marked nowarn gives no warning" [ ! -s "$work/err" ]
"${ASM[@]}" "$work/warn.asm" -o "$work/warn.bin" --no-warnings 2>"$work/err"
check "--no-warnings gives none" [ ! -s "$work/err" ]
"${ASM[@]}" "$root/rom-src/pong.asm" -o "$work/pong" 2>"$work/err"
check "rom-src/pong.asm builds without a warning" [ ! -s "$work/err" ]

# Output that cannot be written is never success.
full_case() {  # full_case DESCRIPTION COMMAND...
    local what=$1
    shift
    "$@" >/dev/full 2>"$work/err"
    check "$what >/dev/full: exit 1 with a message" \
        bash -c "[ $? -eq 1 ] && grep -q 'cannot write standard output: No space left on device' '$work/err'"
}
full_case "korvelle-run" "${RUN[@]}" "$root/rom/pong"
full_case "korvelle-run --trace" "${RUN[@]}" "$root/rom/pong" --trace
full_case "korvelle-dis" "${DIS[@]}" "$root/rom/pong"
full_case "korvelle-asm --listing" "${ASM[@]}" "$work/good.asm" -o "$work/good.bin" --listing
full_case "korvelle-asm --help" "${ASM[@]}" --help
full_case "korvelle-run --help" "${RUN[@]}" --help
full_case "korvelle-dis --help" "${DIS[@]}" --help
(trap '' PIPE; timeout 60 "${RUN[@]}" "$root/rom/pong" --steps 20000000 --trace 2>"$work/err" | head -n 1 >/dev/null
 echo "${PIPESTATUS[0]}" >"$work/status")
check "with SIGPIPE ignored, a closed pipe ends a long trace at once with exit 1" \
    bash -c "[ \$(cat '$work/status') -eq 1 ] && grep -q 'Broken pipe' '$work/err'"

# A FIFO is never opened for reading or writing: nothing blocks. Windows
# has no FIFOs; Wine shows a Unix one to a program as a name it cannot
# read (no such file) or write over (no regular file).
mkfifo "$work/fifo"
refused='not a regular file'
posix || refused='cannot (read|write)'
fifo_case() {  # fifo_case DESCRIPTION COMMAND...
    local what=$1
    shift
    timeout 10 "$@" >/dev/null 2>"$work/err"
    check "$what: exit 1 at once, not a hang" bash -c "[ $? -eq 1 ] && grep -qE '$refused' '$work/err'"
}
fifo_case "korvelle-asm FIFO -o x" "${ASM[@]}" "$work/fifo" -o "$work/x.bin"
fifo_case "korvelle-asm good.asm -o FIFO" "${ASM[@]}" "$work/good.asm" -o "$work/fifo"
fifo_case "korvelle-dis FIFO" "${DIS[@]}" "$work/fifo"
fifo_case "korvelle-run FIFO" "${RUN[@]}" "$work/fifo"
check "the FIFO is left as it was" [ -p "$work/fifo" ]

# --help: every option, exit 0.
help_has() {  # help_has TOOL OPTION..., TOOL the name of ASM, RUN or DIS
    local -n tool=$1
    shift
    "${tool[@]}" --help >"$work/help" || return 1
    for option in "$@"; do grep -qe "$option" "$work/help" || { echo "  no $option"; return 1; }; done
}
check "korvelle-asm --help lists every option" help_has ASM -o --listing --no-warnings --help
check "korvelle-run --help lists every option" help_has RUN --steps --seed --hold --registers --trace --every --help
check "korvelle-dis --help lists every option" help_has DIS --addresses --help

# A hold that holds nothing is refused, and says why.
for hold in 1@5-5 9@500-100; do
    "${RUN[@]}" "$root/rom/pong" --hold "$hold" 2>"$work/err" >/dev/null
    check "--hold $hold is refused" bash -c "[ $? -eq 2 ] && grep -q 'holds nothing' '$work/err'"
done

# A stop signal mid-write removes the new file, and the earlier output
# stays. The preloaded fsync creates $work/reached and waits there.
mkdir "$work/slow"
"${ASM[@]}" "$work/good.asm" -o "$work/slow/out.rom"
cp "$work/slow/out.rom" "$work/earlier"
if posix_case "stop signals mid-write, held there by a preloaded fsync"; then
    for signal in INT:2 TERM:15 HUP:1; do
        name=${signal%:*} number=${signal#*:}
        rm -f "$work/reached"
        # A background job of a script starts with SIGINT ignored; the tool is
        # started as from a terminal, with every stop signal at its default.
        env --default-signal=INT,TERM,HUP LD_PRELOAD="$slow_fsync" KORVELLE_FSYNC_REACHED="$work/reached" \
            ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
            "${ASM[@]}" "$root/rom-src/pong.asm" -o "$work/slow/out.rom" 2>"$work/err" &
        pid=$!
        wait_until 60 test -e "$work/reached"
        kill -s "$name" "$pid"
        { wait "$pid"; } 2>/dev/null
        status=$?
        check "SIG$name mid-write: the assembler ends by that signal" [ "$status" -eq $((128 + number)) ]
        check "SIG$name mid-write: no temporary file is left" [ "$(ls -A "$work/slow")" = out.rom ]
        check "SIG$name mid-write: the earlier output is as it was" cmp -s "$work/earlier" "$work/slow/out.rom"
    done
fi
# A stop signal that was ignored at start (nohup) stays ignored mid-write.
if posix_case "a stop signal ignored at start, mid-write"; then
    rm -f "$work/reached"
    env --default-signal=TERM --ignore-signal=INT LD_PRELOAD="$slow_fsync" KORVELLE_FSYNC_REACHED="$work/reached" \
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
        "${ASM[@]}" "$root/rom-src/pong.asm" -o "$work/slow/out.rom" 2>"$work/err" &
    pid=$!
    wait_until 60 test -e "$work/reached"
    kill -s INT "$pid"
    kill -s TERM "$pid"
    { wait "$pid"; } 2>/dev/null
    check "SIGINT ignored at start stays ignored mid-write: SIGTERM after it is what ends the assembler" [ $? -eq 143 ]
    check "and the earlier output is as it was" cmp -s "$work/earlier" "$work/slow/out.rom"
fi

# Any name the file system takes is a name the assembler writes: the
# temporary file's name never grows past the limit.
for length in 249 255; do
    long=$(printf 'r%.0s' $(seq "$length"))
    "${ASM[@]}" "$work/good.asm" -o "$work/slow/$long" 2>"$work/err"
    check "an output name of $length bytes is written" \
        bash -c "[ $? -eq 0 ] && cmp -s '$work/earlier' '$work/slow/$long'"
    rm -f "$work/slow/$long"
done
# The system's own words: strerror's on POSIX, FormatMessage's on Windows.
too_long='File name too long'
posix || too_long='cannot write'
"${ASM[@]}" "$work/good.asm" -o "$work/slow/$(printf 'r%.0s' $(seq 256))" 2>"$work/err"
check "a name of 256 bytes is the system's refusal, and leaves nothing" \
    bash -c "[ $? -eq 1 ] && grep -q '$too_long' '$work/err' && [ \"\$(ls -A '$work/slow')\" = out.rom ]"

# With SIGPIPE at its default a closed pipe ends the tool by that signal,
# as it ends any Unix tool: silently, with status 141 in a shell. Windows
# has no SIGPIPE: there the write fails, as with SIGPIPE ignored.
(env --default-signal=PIPE timeout 60 "${RUN[@]}" "$root/rom/pong" --steps 20000000 --trace 2>"$work/err" |
    head -n 1 >/dev/null
 echo "${PIPESTATUS[0]}" >"$work/status")
if posix; then
    check "with SIGPIPE at its default, a closed pipe ends a long trace by SIGPIPE" \
        bash -c "[ \$(cat '$work/status') -eq 141 ] && [ ! -s '$work/err' ]"
else
    check "a closed pipe ends a long trace at once with exit 1, saying so" \
        bash -c "[ \$(cat '$work/status') -eq 1 ] && grep -q 'Broken pipe' '$work/err'"
fi
"${RUN[@]}" --help >"$work/help"
check "korvelle-run --help says what a closed pipe does both ways" \
    bash -c "grep -q 'SIGPIPE is ignored' '$work/help' && grep -q 'SIGPIPE at its default' '$work/help'"

finish
