// The desktop program: start-up, the blocking open-file dialog, and a loop
// that sleeps 2 ms after every pass.
// main is our own on every system: SDL is told so, rather than renaming it
// and supplying the Windows entry point itself.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include "frontend/startup.h"
#include "platform/platform.h"

namespace {
constexpr Uint32 kPassSleep = 2;
}  // namespace

int main(int /*argc*/, char* /*argv*/[]) {
    // A local, not a static: when the X server goes away, Xlib ends the
    // program with exit(), and a window destroyed after that would wait on
    // the lost connection for ever. On every other road main returns and the
    // session frees what start-up made.
    Session session;
    int status = startBeforeDialog(session);
    if (status != kStartGoesOn) return status;
    status = startAfterDialog(session, chooseFile(kDialogFolder, g_romPath, sizeof g_romPath));
    if (status != kStartGoesOn) return status;

    // One instruction per pass. A quit request or a held Escape ends the loop
    // only after the pass in which it was seen has been completed.
    while (session.running) {
        runPass(session);
        SDL_Delay(kPassSleep);
    }
    shutDown(session);
    return 0;
}
