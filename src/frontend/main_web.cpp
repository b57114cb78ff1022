// The web program. Start-up runs up to the dialog when the page loads; the
// page then offers the choice (a file, or the bundled game) and calls
// korvelleChoose, which finishes start-up and starts the loop. The browser
// calls back once per animation frame, and each frame runs the passes that
// the time since the last one owes, at one per 2 ms.
#include <SDL.h>
#include <emscripten.h>

#include <cstdio>

#include "frontend/startup.h"

namespace {

constexpr double kPassMs = 2.0;
// A hidden tab gets no frames; when it comes back, the time it missed is
// dropped rather than run at full speed: at most this many passes a frame.
constexpr int kMostPassesPerFrame = 50;

Session g_session;
double g_nextPass = 0;
long g_passes = 0;

// clang-format off
EM_JS(void, reportEnd, (int status), {
    Module.korvelleEnded(status);
});
EM_JS(void, offerChoice, (), {
    Module.korvelleOfferChoice();
});
// Shutting down takes the window, and with it the canvas's picture: the
// page keeps a copy of the last one first.
EM_JS(void, keepPicture, (), {
    Module.korvelleKeepPicture();
});
// clang-format on

void end(int status) {
    emscripten_cancel_main_loop();
    reportEnd(status);
}

void frame() {
    const double now = emscripten_get_now();
    int owed = 0;
    while (g_nextPass <= now && owed < kMostPassesPerFrame) {
        g_nextPass += kPassMs;
        ++owed;
    }
    if (g_nextPass <= now) g_nextPass = now + kPassMs;
    for (int i = 0; i < owed; ++i) {
        runPass(g_session);
        ++g_passes;
        if (!g_session.running) {
            keepPicture();
            shutDown(g_session);
            return end(0);
        }
    }
}

}  // namespace

int main() {
    const int status = startBeforeDialog(g_session);
    if (status != kStartGoesOn) {
        reportEnd(status);
        return status;
    }
    offerChoice();
    return 0;
}

// path: the chosen file in the page's file system, or empty for a cancel.
extern "C" EMSCRIPTEN_KEEPALIVE void korvelleChoose(const char* path) {
    const bool chosen = path != nullptr && path[0] != '\0';
    if (chosen) std::snprintf(g_romPath, sizeof g_romPath, "%s", path);
    // The page's chooser tells a cancel and nothing else.
    const int status = startAfterDialog(g_session, FileChoice{chosen, 0, ""});
    if (status != kStartGoesOn) return reportEnd(status);
    g_nextPass = emscripten_get_now();
    emscripten_set_main_loop(frame, 0, false);
}

// The page's stop button: the window's close request.
extern "C" EMSCRIPTEN_KEEPALIVE void korvelleClose() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

// Passes run so far, for the page's count of instructions a second.
extern "C" EMSCRIPTEN_KEEPALIVE double korvellePasses() {
    return static_cast<double>(g_passes);
}
