#!/usr/bin/env bash
# The Windows build's figures, under Wine: the machine's benchmarks with the
# ratios of CPU::step to the switch loop, a bare SDL_Delay(2) loop, and the
# main loop passes of korvelle.exe on rom/pong in a window under Xvfb,
# counted from Wine's trace of its Sleep calls. Google Benchmark for Windows
# is built once from the source of Debian's benchmark package into
# build/windows/benchmark/. Not part of the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/setup.sh test
scripts/windows.sh >/dev/null
seconds=${1:-10}
gb=$PWD/build/windows/benchmark
if [ ! -f "$gb/prefix/lib/cmake/benchmark/benchmarkConfig.cmake" ]; then
    echo "== Google Benchmark for Windows, from Debian's benchmark source"
    rm -rf "$gb"
    mkdir -p "$gb/source"
    (cd "$gb/source" && apt-get source -qq benchmark >/dev/null 2>&1)
    src=$(find "$gb/source" -mindepth 1 -maxdepth 1 -type d -name 'benchmark-*' | head -n 1)
    # The source carries no git history, so its version is given.
    cmake -S "$src" -B "$gb/build" --toolchain "$PWD/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release \
        -DGIT_VERSION="${src##*benchmark-}" -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_WERROR=OFF \
        -DCMAKE_INSTALL_PREFIX="$gb/prefix" >/dev/null
    cmake --build "$gb/build" -j "$(nproc)" >/dev/null
    cmake --install "$gb/build" >/dev/null
    rm -rf "$gb/source" "$gb/build"
fi
cmake --preset windows-bench >/dev/null
cmake --build --preset windows-bench -j "$(nproc)" >/dev/null
bin=$PWD/build/windows/bench/bench
cp build/windows/sdl2/prefix/bin/SDL2.dll "$bin/"

work=$(mktemp -d)
prefix=$work/prefix
source tests/x11/x11.sh
cleanup() {
    kill "${pid:-}" "${XVFB_PID:-}" 2>/dev/null
    bash "$root/tests/windows/wine.sh" stop "$prefix"
    rm -rf "$work"
}
trap cleanup EXIT
bash tests/windows/wine.sh start "$prefix"

bash tests/windows/wine.sh run "$prefix" "$bin/korvelle_bench.exe" | tee "$work/results"
awk -f bench/ratios.awk "$work/results"

# Wine traces every call of Sleep, with its time: a loop's passes are the
# Sleep(2) calls of SDL_Delay(2). The bare loop is counted the same way, so
# that the trace costs both the same.
WINEPREFIX=$prefix wine reg add 'HKCU\Software\Wine\Debug' /v RelayInclude /t REG_SZ \
    /d 'KERNEL32.Sleep' >/dev/null 2>&1
WINEPREFIX=$prefix wineserver -w
# passes_per_second TRACE: the Sleep(2) calls per second, past the first one.
passes_per_second() {
    awk -v seconds="$seconds" '/Call KERNEL32.Sleep\(00000002\)/ {
            split($0, field, ":"); t = field[1] + 0
            if (first == 0) first = t
            if (t >= first + 1 && t < first + 1 + seconds) count++
        }
        END { printf "%.1f", count / seconds }' "$1"
}
WINEDEBUG=+timestamp,+relay bash tests/windows/wine.sh run "$prefix" "$bin/korvelle_bare_loop.exe" $((seconds + 2)) \
    >/dev/null 2>"$work/bare-trace"
bare=$(passes_per_second "$work/bare-trace")
(cd "$work" && cmake -E tar xf "$root/build/windows/korvelle-windows-x64.zip")
start_xvfb
(cd "$work/korvelle" && WINEDEBUG=+timestamp,+relay exec bash "$root/tests/windows/wine.sh" window "$prefix" korvelle.exe \
    >/dev/null 2>"$work/trace") &
pid=$!
dialog=$(wait_for xdotool search --onlyvisible --name '^Open$')
xdotool windowfocus --sync "$dialog" key Escape
korvelle_window >/dev/null
sleep $((seconds + 2))
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=""
passes=$(passes_per_second "$work/trace")
awk -v passes="$passes" -v bare="$bare" 'BEGIN {
    printf "main loop passes per second under Wine: %.1f\n", passes
    printf "bare SDL_Delay(2) loop under Wine: %.1f\n", bare
    printf "main loop against the bare loop: %.3f\n", passes / bare
}'
