#!/usr/bin/env bash
# Sets up and builds the Debian package of Korvelle with CPack:
# build/package/korvelle_<version>_amd64.deb.
#   scripts/package.sh           build the package
#   scripts/package.sh install   build it, then install it with apt-get
#                                (through sudo when not run as root)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh package
cmake --preset package >/dev/null
cmake --build --preset package -j "$(nproc)"
rm -f build/package/korvelle_*.deb
(cd build/package/tree && cpack -G DEB >/dev/null)
deb=$(ls build/package/korvelle_*.deb)
echo "$deb"
if [ "${1:-}" = install ]; then
    as_root=()
    [ "$(id -u)" -eq 0 ] || as_root=(sudo)
    # apt-get takes a local package only as a path, hence the ./ before it.
    "${as_root[@]}" apt-get install -y "./$deb"
fi
