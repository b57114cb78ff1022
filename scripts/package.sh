#!/usr/bin/env bash
# Sets up and builds the Debian package of Korvelle with CPack:
# build/package/korvelle_<version>_amd64.deb. Install it with
#   sudo apt-get install ./build/package/korvelle_<version>_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh package
cmake --preset package >/dev/null
cmake --build --preset package -j "$(nproc)"
rm -f build/package/korvelle_*.deb
(cd build/package/tree && cpack -G DEB >/dev/null)
ls build/package/korvelle_*.deb
