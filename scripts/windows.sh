#!/usr/bin/env bash
# Sets up, cross-builds Korvelle and its ROM tools for 64-bit Windows with
# mingw-w64 and writes build/windows/korvelle-windows-x64.zip. SDL2 for
# Windows is built once from the source of Debian's own libsdl2 package into
# build/windows/sdl2/ (scripts/sdl_build.sh), and reused by later runs
# while its version stays the same.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh windows
top=$PWD/build/windows

scripts/sdl_build.sh windows "$top/sdl2"

echo "== korvelle.exe and the ROM tools"
cmake --preset windows
cmake --build --preset windows -j "$(nproc)"

# The zip holds one folder: the program, the ROM tools, SDL2.dll, the ROMs,
# a README and the notices of the code linked in.
rm -rf "$top/stage"
cmake --install "$top/korvelle" --prefix "$top/stage/korvelle" --strip >/dev/null
rm -f "$top/korvelle-windows-x64.zip"
(cd "$top/stage" && cmake -E tar cf "$top/korvelle-windows-x64.zip" --format=zip korvelle)
echo "wrote build/windows/korvelle-windows-x64.zip"
