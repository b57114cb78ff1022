// Speed of the host side: the presentation, the keypad and the logger.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "core/cpu.h"
#include "frontend/keypad.h"
#include "frontend/presenter.h"
#include "log/logger.h"

namespace {

void PresentDisplay(benchmark::State& state) {
    static CPU cpu;
    for (int i = 0; i < 2048; ++i) cpu.display[i] = (i * 7 + i / 64) % 3 == 0;
    SDL_Surface* canvas = SDL_CreateRGBSurface(0, 64, 32, 32, 0, 0, 0, 0);
    SDL_Surface* window =
        SDL_CreateRGBSurfaceWithFormat(0, 256, 128, 32, static_cast<Uint32>(state.range(0)));
    for (auto _ : state) {
        cpu.drawFlag = true;
        presentDisplay(cpu, canvas, window, nullptr);
        benchmark::ClobberMemory();
    }
    state.SetLabel(SDL_GetPixelFormatName(static_cast<Uint32>(state.range(0))));
    SDL_FreeSurface(window);
    SDL_FreeSurface(canvas);
}

void UpdateKeypad(benchmark::State& state) {
    static CPU cpu;
    Uint8 keyboard[SDL_NUM_SCANCODES] = {};
    keyboard[SDL_SCANCODE_W] = 1;
    keyboard[SDL_SCANCODE_4] = 1;
    for (auto _ : state) {
        updateKeypad(cpu, keyboard);
        benchmark::ClobberMemory();
    }
}

void LoggerLine(benchmark::State& state) {
    // In a scratch folder, with standard output going nowhere, as when the
    // program runs without a terminal.
    char dir[] = "/tmp/korvelle-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr || chdir(dir) != 0) {
        state.SkipWithError("no scratch folder");
        return;
    }
    std::fflush(stdout);
    const int savedStdout = dup(1);
    std::freopen("/dev/null", "w", stdout);
    static Logger logger;
    int line = 0;
    for (auto _ : state) logger.info("Opening %s (%d)", "rom/pong", ++line);
    std::fflush(stdout);
    dup2(savedStdout, 1);
    close(savedStdout);
    std::remove("log.txt");
    rmdir(dir);
}

}  // namespace

BENCHMARK(PresentDisplay)->Arg(SDL_PIXELFORMAT_RGB888)->Arg(SDL_PIXELFORMAT_RGB565);
BENCHMARK(UpdateKeypad);
BENCHMARK(LoggerLine);
