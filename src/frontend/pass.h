#pragma once

#include <SDL.h>

#include "core/cpu.h"

// What one pass of the main loop works on. Every host owns only the loop
// around runPass: the desktop sleeps 2 ms after each pass, the web page runs
// as many passes per animation frame as the elapsed time owes.
struct Session {
    CPU* cpu = nullptr;
    SDL_Window* window = nullptr;
    SDL_Surface* windowSurface = nullptr;
    SDL_Surface* canvas = nullptr;
    bool running = true;
    bool cpuRunning = true;
    // Noted by the window-event filter as SDL receives the events; taken by
    // the next pass, which redraws once for all of them.
    bool resized = false;
    bool exposed = false;
};

// Window events are noted in session as SDL receives them instead of being
// queued: the program acts on none of them but a redraw, and thousands of
// them (a pointer crossing the window, a window mapped and unmapped) would
// otherwise fill SDL's queue ahead of a quit request, or push it out of a
// full queue. session must outlive the program's use of SDL.
void noteWindowEvents(Session& session);

// One pass: at most one event (a quit request ends the loop after this
// pass, as does a stop signal or a held Escape), the keyboard into the
// keypad, one instruction and its presentation while the CPU runs.
void runPass(Session& session);
