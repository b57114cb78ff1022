# Sourced by scripts/sdl_build.sh, which the cross builds (scripts/windows.sh,
# scripts/web.sh) run: SDL2 is built from the source of Debian's own libsdl2
# package, in the version the Linux build uses where that is installed, once
# per version.
#   sdl_prepare DIR  true when DIR/prefix holds no build of that version;
#                    then DIR/prefix is gone, and SDL_SOURCE (the unpacked
#                    source) and SDL_VERSION are set for the build
#   sdl_done DIR     stamps DIR/prefix with the version and removes the
#                    source and build trees
sdl_prepare() {
    local dir=$1 installed
    installed=$(dpkg-query -W -f='${source:Version}' libsdl2-dev 2>/dev/null || true)
    SDL_VERSION=${installed:-$(apt-cache showsrc libsdl2 | sed -n 's/^Version: //p' | head -n 1)}
    [ "$(cat "$dir/prefix/VERSION" 2>/dev/null)" != "$SDL_VERSION" ] || return 1
    rm -rf "$dir/source" "$dir/build" "$dir/prefix"
    mkdir -p "$dir/source"
    (cd "$dir/source" && apt-get source -qq "libsdl2=$SDL_VERSION" >/dev/null 2>&1)
    SDL_SOURCE=$(find "$dir/source" -mindepth 1 -maxdepth 1 -type d -name 'libsdl2-*' | head -n 1)
}
sdl_done() {
    echo "$SDL_VERSION" >"$1/prefix/VERSION"
    rm -rf "$1/source" "$1/build"
}
