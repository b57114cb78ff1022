#!/usr/bin/env bash
# Sets up, builds and runs the tests, in tiers (ctest labels):
#   bash scripts/test.sh        every tier: the source layout check, the unit,
#                               program and X11 tests under AddressSanitizer and
#                               UndefinedBehaviorSanitizer (real windows under
#                               Xvfb), the plain Release build with its tests
#                               as a packager makes it, the Debian package
#                               installed and run, the delay timer under
#                               ThreadSanitizer, a short run of each fuzz
#                               target, the web build with its tests under
#                               Node and in Chromium (the player's page, and
#                               the workbench against the package build's
#                               korvelle-asm and korvelle-run), and the
#                               Windows build with its tests under Wine
#   bash scripts/test.sh quick  the edit-and-test loop: the layout check, the
#                               sanitizer build, the unit tests and the
#                               program's tests under SDL's dummy driver
set -euo pipefail
cd "$(dirname "$0")/.."
tier=${1:-full}
case "$tier" in
    full | quick) ;;
    *) echo "usage: bash scripts/test.sh [quick]" >&2; exit 2 ;;
esac
scripts/setup.sh test
jobs=$(nproc)

echo "== layout: clang-format"
git ls-files -- '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

echo "== debug build with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$jobs"
if [ "$tier" = quick ]; then
    ctest --preset quick -j "$jobs"
    exit 0
fi
ctest --preset debug -j "$jobs"

# The release preset the run command builds has no stage of its own: the
# package stage below builds the same sources with the same settings
# (Release, warnings as errors, no tests), and the plain build runs the
# tests on a Release build.
echo "== the plain build a packager runs: Release with the tests, warnings not errors"
cmake -S . -B build/plain -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/plain -j "$jobs"
ctest --test-dir build/plain -j "$jobs" --output-on-failure -LE '^package$'

echo "== the Debian package, installed and run, then removed"
scripts/package.sh
ctest --preset package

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
node tests/web/log_file_test.mjs web/log_file.mjs
node tests/web/browser_test.mjs build/web/site build/debug/tests/fixtures/showkey
node tests/web/workbench_test.mjs build/web/site build/package/tree

echo "== korvelle.exe and the machine's tests under Wine"
scripts/windows.sh
ctest --preset windows
