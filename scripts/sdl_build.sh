#!/usr/bin/env bash
# Builds SDL2 from the source of Debian's own libsdl2 package for one of the
# cross builds, once per version, into DIR/prefix (scripts/web.sh and
# scripts/windows.sh call it; a later run with the same version does
# nothing). It says what it is doing at least every 20 seconds; each step's
# whole output is kept in DIR/STEP.log, and its last lines are shown when it
# fails.
#   scripts/sdl_build.sh web DIR       static, for Emscripten
#   scripts/sdl_build.sh windows DIR   SDL2.dll, for mingw-w64
set -euo pipefail
target=${1:?usage: scripts/sdl_build.sh web|windows DIR}
dir=${2:?usage: scripts/sdl_build.sh web|windows DIR}
cd "$(dirname "$0")/.."
root=$PWD
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)

source scripts/sdl_source.sh
sdl_prepare "$dir" || exit 0

# step NAME COMMAND...: runs COMMAND with its output in DIR/NAME.log and,
# while it runs, says every 20 seconds how long it has taken and the latest
# thing it reported.
step() {
    local name=$1 log=$dir/$1.log started=$SECONDS next=$((SECONDS + 20)) status=0
    shift
    echo "   $name"
    "$@" >"$log" 2>&1 &
    local pid=$!
    while kill -0 "$pid" 2>/dev/null; do
        if [ "$SECONDS" -ge "$next" ]; then
            echo "   $name, $((SECONDS - started)) s: $(tail -n 1 "$log" | cut -c 1-100)"
            next=$((SECONDS + 20))
        fi
        sleep 0.5
    done
    wait "$pid" || status=$?
    if [ "$status" -ne 0 ]; then
        echo "   $name failed ($log):" >&2
        tail -n 30 "$log" >&2
        return "$status"
    fi
    echo "   $name done in $((SECONDS - started)) s"
}

# Ninja starts each of the configure's hundreds of small test builds faster
# than make does, and builds with every core without being told.
generator=()
if command -v ninja >/dev/null; then generator=(-G Ninja); fi
common=(-S "$SDL_SOURCE" -B "$dir/build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_INSTALL_PREFIX="$dir/prefix" -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON)
case "$target" in
    web)
        echo "== SDL2 $SDL_VERSION for the web, from Debian's libsdl2 source"
        # emcc's JavaScript optimiser needs Debian's node modules (acorn and
        # the like), which Node does not look in by itself.
        export NODE_PATH=/usr/share/nodejs
        # The page needs video, events and the timer, on the browser's one
        # thread, and draws through the window's own framebuffer: no
        # threads, audio, input devices beyond the keyboard, renderer, GL,
        # system iconv or file system paths, and none of their checks.
        # Most of the configure's time goes into its 160 or so checks, each a
        # small test project. Emscripten's toolchain file asks emcc for its
        # version twice in each one unless it is handed the versions found
        # once; and a test program compiled but not linked costs about half
        # of one that is linked, and finds the same answers for this source
        # (the C library is Emscripten's own, and the program's own link
        # checks what SDL uses of it).
        step configure emcmake cmake "${common[@]}" -DCMAKE_TRY_COMPILE_TARGET_TYPE=STATIC_LIBRARY \
            "-DCMAKE_TRY_COMPILE_PLATFORM_VARIABLES=CMAKE_C_COMPILER_VERSION;CMAKE_CXX_COMPILER_VERSION;EMSCRIPTEN_VERSION" \
            -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_THREADS=OFF -DSDL_AUDIO=OFF -DSDL_JOYSTICK=OFF \
            -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_HIDAPI=OFF -DSDL_RENDER=OFF \
            -DSDL_OPENGL=OFF -DSDL_OPENGLES=OFF -DSDL_SYSTEM_ICONV=OFF -DSDL_FILESYSTEM=OFF \
            -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_CCACHE=OFF
        step build cmake --build "$dir/build" -j "$(nproc)"
        step install cmake --install "$dir/build"
        ;;
    windows)
        echo "== SDL2 $SDL_VERSION for Windows, from Debian's libsdl2 source"
        # Korvelle calls SDL_SetMainReady itself, so SDL2main is not built.
        step configure cmake "${common[@]}" --toolchain "$root/cmake/mingw-w64-x86_64.cmake" \
            -DSDL_SHARED=ON -DSDL_STATIC=OFF
        step build cmake --build "$dir/build" -j "$(nproc)"
        step install cmake --install "$dir/build" --strip
        install -D -m 644 "$SDL_SOURCE/LICENSE.txt" "$dir/prefix/share/licenses/SDL2/LICENSE.txt"
        ;;
    *)
        echo "usage: scripts/sdl_build.sh web|windows DIR" >&2
        exit 2
        ;;
esac
sdl_done "$dir"
