#!/usr/bin/env bash
# korvelle-asm.exe, korvelle-dis.exe and korvelle-run.exe, as unpacked from
# the Windows zip, under Wine: the zip and its README name them, and they
# pass the cases of tests/tools/cli_test.sh, the ones the Linux tools pass,
# each run through wine.sh.
#   tools_test.sh WINE-PREFIX ZIP
WINDOWS_TESTS=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$WINDOWS_TESTS/../program/lib.sh"
PREFIX=$(realpath "$1")
ZIP=$(realpath "$2")
work=$(mktemp -d /tmp/korvelle-tools-XXXXXX)
trap 'rm -rf "$work"' EXIT

(cd "$work" && cmake -E tar xf "$ZIP")
folder=$work/korvelle
check "the zip holds the three ROM tools beside korvelle.exe" \
    bash -c "cd '$folder' && ls korvelle.exe korvelle-asm.exe korvelle-dis.exe korvelle-run.exe >/dev/null"
for tool in korvelle-asm korvelle-dis korvelle-run; do
    check "README.txt names $tool.exe" grep -q "$tool.exe" "$folder/README.txt"
done
# The tools start with Wine's folder on drive Z:, the Unix root, so the
# cases' Unix paths name the same files there.
cd "$work"
bash "$WINDOWS_TESTS/../tools/cli_test.sh" --launcher "bash $WINDOWS_TESTS/wine.sh tool $PREFIX" \
    "$folder/korvelle-asm.exe" "$folder/korvelle-run.exe" "$folder/korvelle-dis.exe" "$(realpath "$WINDOWS_TESTS/../..")"
check "the ROM tools pass the command-line cases under Wine" [ $? -eq 0 ]
finish
