#pragma once

#include <SDL.h>

#include <memory>

#include "core/cpu.h"
#include "log/logger.h"

// Holders of what start-up makes: each frees its object when it goes, on
// every road out of the program, a failed start-up included.
struct WindowDestroyer {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};
struct SurfaceFreer {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
// g_cpu points at the held CPU while it lives.
struct CpuDeleter {
    void operator()(CPU* cpu) const {
        if (g_cpu == cpu) g_cpu = nullptr;
        delete cpu;
    }
};
// SDL itself, from SDL_Init on: quit once, when released or when it goes.
struct SdlHold {
    bool held = false;

    SdlHold() = default;
    SdlHold(const SdlHold&) = delete;
    SdlHold& operator=(const SdlHold&) = delete;
    ~SdlHold() { release(); }
    void release() {
        if (held) SDL_Quit();
        held = false;
    }
};

// What one pass of the main loop works on, and the owner of everything
// start-up made. Every host owns only the loop around runPass: the desktop
// sleeps 2 ms after each pass, the web page runs as many passes per
// animation frame as the elapsed time owes.
struct Session {
    // Declared in the order start-up makes them, so they go in reverse: the
    // canvas and the window before SDL, and the Logger (g_logger) last, so
    // that everything before it may still log.
    std::unique_ptr<Logger> logger;
    SdlHold sdl;
    std::unique_ptr<CPU, CpuDeleter> cpu;
    std::unique_ptr<SDL_Window, WindowDestroyer> window;
    // Belongs to the window, which frees it.
    SDL_Surface* windowSurface = nullptr;
    std::unique_ptr<SDL_Surface, SurfaceFreer> canvas;
    bool running = true;
    bool cpuRunning = true;
    // Noted by the window-event filter as SDL receives the events; taken by
    // the next pass, which redraws once for all of them.
    bool resized = false;
    bool exposed = false;
};

// From now on window events are noted in session as SDL receives them and
// never queued, so none can delay or push out a quit request; the next pass
// redraws once for all of them. session must outlive the program's use of
// SDL.
void noteWindowEvents(Session& session);

// One pass: at most one event (a quit request ends the loop after this
// pass, as does a stop signal or a held Escape), the keyboard into the
// keypad, one instruction and its presentation while the CPU runs.
void runPass(Session& session);
