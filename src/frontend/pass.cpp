#include "frontend/pass.h"

#include "frontend/keypad.h"
#include "frontend/presenter.h"
#include "log/logger.h"
#include "platform/platform.h"

namespace {

int noteWindowEvent(void* userdata, SDL_Event* event) {
    if (event->type != SDL_WINDOWEVENT) return 1;
    auto* session = static_cast<Session*>(userdata);
    if (event->window.event == SDL_WINDOWEVENT_SIZE_CHANGED) session->resized = true;
    if (event->window.event == SDL_WINDOWEVENT_EXPOSED) session->exposed = true;
    // A close request still arrives: SDL sends its quit event on its own.
    return 0;
}

// A window manager may resize even this fixed-size window, which leaves the
// window surface invalid, and a window that was covered or minimised may
// have lost its content. Either way the last picture is shown again,
// stretched onto the window as it now is; no instruction runs for it.
void redrawWindow(Session& session) {
    if (session.resized) session.windowSurface = SDL_GetWindowSurface(session.window.get());
    if (session.resized || session.exposed) {
        showCanvas(session.canvas.get(), session.windowSurface, session.window.get());
    }
    session.resized = false;
    session.exposed = false;
}

}  // namespace

// The program acts on no window event but a redraw, and thousands of them (a
// pointer crossing the window, a window mapped and unmapped) would otherwise
// fill SDL's queue ahead of a quit request, or push it out of a full queue.
void noteWindowEvents(Session& session) {
    SDL_SetEventFilter(noteWindowEvent, &session);
}

void runPass(Session& session) {
    SDL_Event event;
    if (SDL_PollEvent(&event) != 0 && event.type == SDL_QUIT) {
        session.running = false;
    }
    if (stopRequested()) session.running = false;
    redrawWindow(session);
    const Uint8* keyboard = SDL_GetKeyboardState(nullptr);
    if (keyboard[SDL_SCANCODE_ESCAPE] != 0) {
        session.running = false;
    }
    updateKeypad(*session.cpu, keyboard);
    if (session.cpuRunning) {
        if (!session.cpu->step()) {
            session.cpuRunning = false;
            g_logger->info("CPU stopped.");
        }
        presentDisplay(*session.cpu, session.canvas.get(), session.windowSurface, session.window.get());
    }
}
