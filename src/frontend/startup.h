#pragma once

#include "frontend/pass.h"
#include "platform/platform.h"

// The program's start-up and shutdown, in two halves around the open-file
// dialog, so that a host whose dialog cannot block (a web page, which waits
// for a click) continues start-up when the choice is made. Each half
// returns kStartGoesOn while start-up goes on, or else the exit code.
inline constexpr int kStartGoesOn = -1;

// The logger and its banner, SDL, the window and the canvas.
int startBeforeDialog(Session& session);

// What follows the dialog: when choice is true g_romPath holds the chosen
// file; otherwise rom/pong runs. Then the file, the CPU, the ROM, the seed
// and the delay timer. A stop requested before or during the dialog is a
// quit (0).
int startAfterDialog(Session& session, const FileChoice& choice);

// After the last pass: the SDL objects are released and "Goodbye" logged.
void shutDown(Session& session);

// Whether SDL's video driver hint (one driver name, or several separated by
// commas) names the driver `name` the way SDL picks a driver by it: an entry
// matches when it is the whole name, in any mix of upper and lower case.
// A null hint names none.
bool hintNamesVideoDriver(const char* hint, const char* name);

// The ROM file's path: the file chosen in the dialog, or rom/pong.
extern char g_romPath[2048];

// The dialog's starting folder.
inline constexpr const char* kDialogFolder = "./rom/";
