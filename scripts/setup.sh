#!/usr/bin/env bash
# Installs the Debian packages that are missing for a purpose:
#   scripts/setup.sh run    what building and running Korvelle needs
#   scripts/setup.sh test   that, and what every test needs
# As root it installs them with apt-get; otherwise it prints the line to run.
set -euo pipefail

packages=(cmake g++ make libsdl2-dev zenity)
if [ "${1:-run}" = test ]; then
    packages+=(libgtest-dev libbenchmark-dev clang libclang-rt-dev clang-format libx11-dev
               xvfb xdotool x11-utils imagemagick g++-mingw-w64-x86-64)
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
[ "${#missing[@]}" -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "Korvelle needs these packages. Install them with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
fi
echo "Installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${missing[@]}" >/dev/null
