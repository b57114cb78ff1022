#pragma once

#include <cstdio>

// The files and standard streams the program opens, one implementation per
// system. None of them can block, whatever the path names, and none needs
// SDL, so the tests link the real ones.

// Gives every standard stream that is closed (descriptors 0, 1 and 2 on
// POSIX) the null device, so that no file opened later takes its place, and
// makes a write to a closed pipe fail with an error instead of ending the
// program. Called first of all, before log.txt is opened.
void guardStandardStreams();

// log.txt: opened for writing as text, created if missing, emptied if it
// exists. Null when it cannot be opened or is no regular file (a FIFO, a
// device, a directory, a symbolic link, which is not followed).
std::FILE* openLogFile(const char* name);

// A ROM file: opened for reading without line-end translation. Null when it
// cannot be opened or is no regular file. The check is made on the file
// that was opened, so nothing can be swapped in between.
std::FILE* openRomFile(const char* path);
