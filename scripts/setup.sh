#!/usr/bin/env bash
# Installs the Debian packages that are missing for a purpose:
#   scripts/setup.sh run      what building and running Korvelle needs
#   scripts/setup.sh windows  what cross-building korvelle.exe needs, with
#                             Debian's source lists enabled for SDL2's source
#   scripts/setup.sh package  what building the Debian package needs
#   scripts/setup.sh web      what building the web page and its browser
#                             test needs, with Debian's source lists
#   scripts/setup.sh test     all of that, and what every test needs
# As root it installs them with apt-get; otherwise it prints the line to run.
set -euo pipefail
purpose=${1:-run}

run_packages=(cmake g++ make libsdl2-dev libx11-dev zenity)
windows_packages=(cmake make ninja-build dpkg-dev g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix googletest wine
                  wine64 icoutils libxml2-utils)
package_packages=(dpkg-dev file lintian desktop-file-utils appstream)
web_packages=(cmake make ninja-build dpkg-dev emscripten nodejs chromium)
test_packages=(libgtest-dev libbenchmark-dev clang libclang-rt-dev clang-format
               xvfb xdotool x11-utils x11-xserver-utils imagemagick shellcheck)
case "$purpose" in
    run) packages=("${run_packages[@]}") ;;
    windows) packages=("${windows_packages[@]}") ;;
    package) packages=("${run_packages[@]}" "${package_packages[@]}") ;;
    web) packages=("${web_packages[@]}") ;;
    test) packages=("${run_packages[@]}" "${windows_packages[@]}" "${package_packages[@]}" "${web_packages[@]}"
                    "${test_packages[@]}") ;;
    *) echo "usage: scripts/setup.sh run|windows|package|web|test" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

# The browser test's driver comes from npm. Where Node itself brings npm (as
# some builds of nodejs do, which then conflict with Debian's npm package),
# that one serves.
if { [ "$purpose" = web ] || [ "$purpose" = test ]; } && ! command -v npm >/dev/null; then
    missing+=(npm)
fi

# SDL2 for Windows and for the web is built from the source of Debian's own
# libsdl2 package, so apt needs source lists for the suites it already
# installs from.
need_sources=false
if { [ "$purpose" = windows ] || [ "$purpose" = web ] || [ "$purpose" = test ]; } && ! apt-cache showsrc libsdl2 2>/dev/null | grep -q '^Package: libsdl2$'; then
    need_sources=true
fi
[ "${#missing[@]}" -eq 0 ] && [ "$need_sources" = false ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "Korvelle needs these packages. Install them with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    [ "$need_sources" = true ] &&
        echo "and enable deb-src lines for the suites in /etc/apt/sources.list(.d)." >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
if [ "$need_sources" = true ]; then
    echo "Enabling Debian's source lists"
    # Only Debian's own lists: other repositories need not serve sources.
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed -E 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
            >/etc/apt/sources.list.d/korvelle-debian-src.sources
    fi
    if [ -f /etc/apt/sources.list ]; then
        sed -nE '/debian/s/^deb (.*)/deb-src \1/p' /etc/apt/sources.list >/etc/apt/sources.list.d/korvelle-debian-src.list
    fi
fi
echo "Installing ${missing[*]:-nothing new}"
apt-get update -qq
[ "${#missing[@]}" -eq 0 ] || apt-get install -y -qq "${missing[@]}" >/dev/null
