#!/usr/bin/env bash
# Sets up, builds and runs every test: the source layout check, the unit and
# program tests under AddressSanitizer and UndefinedBehaviorSanitizer (real
# windows under Xvfb), the release build, the plain Release build with its
# tests as a packager makes it, the Debian package installed and run, the
# delay timer under ThreadSanitizer, a short run of each fuzz target, the web
# build with its tests under Node and in Chromium, and the Windows build with
# its tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test
jobs=$(nproc)

echo "== layout: clang-format"
git ls-files -- '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

echo "== debug build with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$jobs"
ctest --preset debug -j "$jobs"

echo "== release build of the program, as the run command makes it"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"

echo "== the plain build a packager runs: Release with the tests, warnings not errors"
cmake -S . -B build/plain -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/plain -j "$jobs"
ctest --test-dir build/plain -j "$jobs" --output-on-failure

echo "== the Debian package, installed and run, then removed"
scripts/package.sh
bash tests/package/package_test.sh build/package/korvelle_*_amd64.deb

echo "== delay timer under ThreadSanitizer"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs" --target korvelle_core_tests
ctest --preset tsan -j "$jobs"

echo "== a short run of every fuzz target"
fuzz/run.sh 10

echo "== the web page: the machine's tests under Node, the local server, the page in Chromium"
scripts/web.sh
ctest --preset web
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
node tests/web/server_test.mjs web/serve.mjs
node tests/web/browser_test.mjs build/web/site build/debug/tests/fixtures/showkey

echo "== korvelle.exe and the machine's tests under Wine"
scripts/windows.sh
ctest --preset windows
