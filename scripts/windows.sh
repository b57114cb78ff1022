#!/usr/bin/env bash
# Sets up, cross-builds Korvelle and its ROM tools for 64-bit Windows with
# mingw-w64 and writes build/windows/korvelle-windows-x64.zip. SDL2 for
# Windows is built once from the source of Debian's own libsdl2 package into
# build/windows/sdl2/, and reused by later runs while its version stays the
# same.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh windows
top=$PWD/build/windows
sdl=$top/sdl2
mkdir -p "$sdl"

source scripts/sdl_source.sh
if sdl_prepare "$sdl"; then
    echo "== SDL2 $SDL_VERSION for Windows, from Debian's libsdl2 source"
    src=$SDL_SOURCE
    # Korvelle calls SDL_SetMainReady itself, so SDL2main is not built.
    cmake -S "$src" -B "$sdl/build" --toolchain "$PWD/cmake/mingw-w64-x86_64.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$sdl/prefix" \
        -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON >/dev/null
    cmake --build "$sdl/build" -j "$(nproc)" >/dev/null
    cmake --install "$sdl/build" --strip >/dev/null
    install -D -m 644 "$src/LICENSE.txt" "$sdl/prefix/share/licenses/SDL2/LICENSE.txt"
    sdl_done "$sdl"
fi

echo "== korvelle.exe and the ROM tools"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)"

# The zip holds one folder: the program, the ROM tools, SDL2.dll, the ROMs,
# a README and the notices of the code linked in.
rm -rf "$top/stage"
cmake --install "$top/korvelle" --prefix "$top/stage/korvelle" --strip >/dev/null
rm -f "$top/korvelle-windows-x64.zip"
(cd "$top/stage" && cmake -E tar cf "$top/korvelle-windows-x64.zip" --format=zip korvelle)
echo "wrote build/windows/korvelle-windows-x64.zip"
