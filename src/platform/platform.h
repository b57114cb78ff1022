#pragma once

#include <cstddef>

struct SDL_Window;

// The few operating-system services the program needs beyond SDL's. One
// implementation per system is linked; the tests link a recording fake.

// Shows a modal box with a single OK button and no icon, and returns when the
// user has dismissed it, or when a stop is requested (see watchStopSignals)
// while it is up; where the system allows it the box is then closed. Without
// a display it returns at once.
void showMessageBox(const char* caption, const char* text);

// Hands one complete line (line feed included) to the debugger channel.
void writeDebugLine(const char* line);

// From now on the stop signals (SIGINT and SIGTERM, and SIGHUP where the
// system has it) only note a request to stop, which stopRequested reports;
// nothing else acts on them, so none can be lost however full SDL's event
// queue is. A signal that was ignored when the program started (nohup)
// stays ignored. Called first of all; SDL is told to leave the signals alone.
// On POSIX it also puts SIGCHLD back to its default, so that the program's
// own children (the dialog, the box) can be waited on whatever a parent
// handed down.
void watchStopSignals();
bool stopRequested();

// Asks the window system not to send window the pointer's crossings,
// motion and buttons, which the program never reads, gives the new window
// the keyboard focus where nothing else gives it out (X with no window
// manager, where the focus follows the pointer), and a black background,
// which X shows wherever the window is uncovered while nothing draws (the
// dialog is up). SDL answers every
// crossing and focus change with round trips to the X server, so a pointer
// swept across the window tens of thousands of times would otherwise hold
// up a quit for seconds. Where the window system is another, it does
// nothing.
void muteUnusedWindowInput(SDL_Window* window);

// Lets the user pick one existing file, starting in initialDir, with every
// file listed. On success the full NUL-terminated path is in path and true is
// returned. On cancel or failure path holds an empty string, *errorCode an
// error code and false is returned. On POSIX the code is the system's error
// number, or the dialog program's exit status, and 0 for a plain cancel; on
// Windows it is GetLastError's value, whatever the dialog left there (Wine
// leaves 1400 on a cancel). A path that does not fit capacity is a failure,
// never a cut path. A dialog that a signal stops (on POSIX) is ended, and is
// a failure with the code -1. A stop requested before or while the dialog is up ends
// the dialog at once (with everything it started, on POSIX) and is a failure
// with the code EINTR; stopRequested stays true.
bool chooseFile(const char* initialDir, char* path, std::size_t capacity, long* errorCode);
