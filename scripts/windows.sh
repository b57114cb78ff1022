#!/usr/bin/env bash
# Sets up, cross-builds Korvelle for 64-bit Windows with mingw-w64 and writes
# build/windows/korvelle-windows-x64.zip. SDL2 for Windows is built once from
# the source of Debian's own libsdl2 package into build/windows/sdl2/, and
# reused by later runs while its version stays the same.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh windows
top=$PWD/build/windows
sdl=$top/sdl2
mkdir -p "$sdl"

# The same libsdl2 version as the Linux build uses, where that is installed.
version=$(dpkg-query -W -f='${source:Version}' libsdl2-dev 2>/dev/null || true)
want=${version:-$(apt-cache showsrc libsdl2 | sed -n 's/^Version: //p' | head -n 1)}
if [ "$(cat "$sdl/prefix/VERSION" 2>/dev/null)" != "$want" ]; then
    echo "== SDL2 $want for Windows, from Debian's libsdl2 source"
    rm -rf "$sdl/source" "$sdl/build" "$sdl/prefix"
    mkdir -p "$sdl/source"
    (cd "$sdl/source" && apt-get source -qq "libsdl2=$want" >/dev/null 2>&1)
    src=$(find "$sdl/source" -mindepth 1 -maxdepth 1 -type d -name 'libsdl2-*' | head -n 1)
    # Korvelle calls SDL_SetMainReady itself, so SDL2main is not built.
    cmake -S "$src" -B "$sdl/build" --toolchain "$PWD/cmake/mingw-w64-x86_64.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$sdl/prefix" \
        -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON >/dev/null
    cmake --build "$sdl/build" -j "$(nproc)" >/dev/null
    cmake --install "$sdl/build" --strip >/dev/null
    install -D -m 644 "$src/LICENSE.txt" "$sdl/prefix/share/licenses/SDL2/LICENSE.txt"
    echo "$want" >"$sdl/prefix/VERSION"
    rm -rf "$sdl/source" "$sdl/build"
fi

echo "== korvelle.exe"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)"

# The zip holds one folder: the program, SDL2.dll, the ROMs, a README and
# SDL's licence.
rm -rf "$top/stage"
cmake --install "$top/korvelle" --prefix "$top/stage/korvelle" --strip >/dev/null
rm -f "$top/korvelle-windows-x64.zip"
(cd "$top/stage" && cmake -E tar cf "$top/korvelle-windows-x64.zip" --format=zip korvelle)
echo "wrote build/windows/korvelle-windows-x64.zip"
