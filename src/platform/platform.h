#pragma once

#include <cstddef>
#include <string>

struct SDL_Window;

// The few operating-system services the program needs beyond SDL's. One
// implementation per system is linked; the tests link a recording fake.

// Shows a modal box with a single OK button and no icon. Returns when the
// user has dismissed it, when a stop is requested while it is up (the box
// is then closed where the system allows it), or at once without a display.
void showMessageBox(const char* caption, const char* text);

// Hands one complete line (line feed included) to the debugger channel.
void writeDebugLine(const char* line);

// From now on SIGINT, SIGTERM (and SIGHUP where the system has it) only note
// a stop request, which stopRequested reports; one that was ignored at start
// (nohup) stays ignored. Called first of all, before SDL starts.
void watchStopSignals();
bool stopRequested();

// Keeps the pointer's crossings, motion and buttons, which the program never
// reads, from reaching window, gives it the keyboard focus where nothing
// else gives it out, and a black background wherever it is uncovered before
// anything draws. Does nothing where the window system needs none of it.
void muteUnusedWindowInput(SDL_Window* window);

// What the open-file dialog came to: true when a file was chosen. Otherwise
// code is the number the log's dialog line carries (on POSIX an error
// number, the dialog program's exit status or 0 for a plain cancel; on
// Windows GetLastError's value) and error says why in words, empty for a
// plain cancel.
struct FileChoice {
    bool chosen = false;
    long code = 0;
    std::string error;

    explicit operator bool() const { return chosen; }
};

// Lets the user pick one existing file, starting in initialDir, with every
// file listed, and puts its full path in path (empty when none was chosen).
// A path that does not fit capacity is a failure, never a cut path. A stop
// requested before or while the dialog is up ends it at once, with whatever
// it started, and is a failure.
FileChoice chooseFile(const char* initialDir, char* path, std::size_t capacity);
