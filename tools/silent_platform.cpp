// The operating-system layer of the headless tools: no box, no debugger
// channel, no dialog. Nothing calls them, since the tools create no logger,
// but the machine's library refers to them.
#include "platform/platform.h"

void showMessageBox(const char*, const char*) {}
void writeDebugLine(const char*) {}
bool chooseFile(const char*, char* path, std::size_t capacity, long* errorCode) {
    if (capacity > 0) path[0] = '\0';
    *errorCode = 0;
    return false;
}
