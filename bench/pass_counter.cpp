// Loaded into the real program with LD_PRELOAD by measure_program.sh: counts
// the main loop's passes (one SDL_Delay each) and, at exit, writes the count
// and the time between the first and the last pass to the file named by
// KORVELLE_PASS_COUNT_FILE.
#include <SDL.h>
#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;
long g_passes = 0;
Clock::time_point g_first;
Clock::time_point g_last;

struct Report {
    ~Report() {
        const char* path = std::getenv("KORVELLE_PASS_COUNT_FILE");
        if (path == nullptr || g_passes == 0) return;
        if (std::FILE* out = std::fopen(path, "w")) {
            std::fprintf(out, "%ld %.6f\n", g_passes,
                         std::chrono::duration<double>(g_last - g_first).count());
            std::fclose(out);
        }
    }
} g_report;

}  // namespace

extern "C" void SDL_Delay(Uint32 ms) {
    using Delay = void (*)(Uint32);
    static const Delay real = reinterpret_cast<Delay>(dlsym(RTLD_NEXT, "SDL_Delay"));
    g_last = Clock::now();
    if (g_passes++ == 0) g_first = g_last;
    real(ms);
}
