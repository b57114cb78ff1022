#pragma once

#include <cstddef>

// The few operating-system services the program needs beyond SDL's. One
// implementation per system is linked; the tests link a recording fake.

// Shows a modal box with a single OK button and no icon, and returns when the
// user has dismissed it. Without a display it returns at once.
void showMessageBox(const char* caption, const char* text);

// Hands one complete line (line feed included) to the debugger channel.
void writeDebugLine(const char* line);

// Makes a hang-up of the controlling terminal (SIGHUP) a quit request, as
// SDL already makes SIGINT and SIGTERM. Called after SDL_Init.
void quitOnHangup();

// Lets the user pick one existing file, starting in initialDir, with every
// file listed. On success the full NUL-terminated path is in path and true is
// returned. On cancel or failure path holds an empty string, *errorCode the
// system's error number (0 for a plain cancel) and false is returned. A path
// that does not fit capacity is a failure, never a cut path. A request to end
// the program while the dialog is up ends the dialog at once; the request is
// then passed on, so SDL_QuitRequested is true on return.
bool chooseFile(const char* initialDir, char* path, std::size_t capacity, long* errorCode);
