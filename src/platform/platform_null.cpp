// The platform of hosts with no one to show anything to: the ROM tools and
// the fuzz targets. There is no box, no debugger channel, no dialog and no
// window; lines still reach log.txt and standard output through the logger.
#include "platform/platform.h"

void showMessageBox(const char*, const char*) {}

void writeDebugLine(const char*) {}

void watchStopSignals() {}

bool stopRequested() {
    return false;
}

void muteUnusedWindowInput(SDL_Window*) {}

// Nobody can pick a file here: every call is a plain cancel.
FileChoice chooseFile(const char*, char* path, std::size_t capacity) {
    if (capacity > 0) path[0] = '\0';
    return FileChoice{};
}
