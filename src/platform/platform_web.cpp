// The web page: the browser console as the debugger channel and a modal box
// of the page's own. The page has no blocking file dialog: it offers the
// choice itself and continues start-up when it is made
// (frontend/main_web.cpp), so there is no chooseFile here.
#include <emscripten.h>

#include "platform/platform.h"

// clang-format off
EM_JS(void, showPageBox, (const char* caption, const char* text), {
    Module.korvelleShowBox(UTF8ToString(caption), UTF8ToString(text));
});
EM_JS(void, writeConsoleDebug, (const char* line), {
    Module.korvelleDebug(UTF8ToString(line));
});
// clang-format on

// A browser cannot hold the program in a call until a box is dismissed:
// the box stays up on the page, and the program goes on at once.
void showMessageBox(const char* caption, const char* text) {
    showPageBox(caption, text);
}

void writeDebugLine(const char* line) {
    writeConsoleDebug(line);
}

// A page has no signals; its stop button asks through the window's close
// request instead (SDL_QUIT).
void watchStopSignals() {}

bool stopRequested() {
    return false;
}

void muteUnusedWindowInput(SDL_Window*) {}
