// The pace a main loop can reach at best on this machine: nothing but
// SDL_Delay(2), pass after pass, for the given number of seconds. Prints the
// passes per second, the yardstick for the real program's count.
// Usage: korvelle_bare_loop SECONDS
// SDL is told that main is our own, as in the program.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    long passes = 0;
    double elapsed = 0;
    while (elapsed < seconds) {
        SDL_Delay(2);
        ++passes;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    }
    std::printf("%.1f\n", static_cast<double>(passes) / elapsed);
    return 0;
}
