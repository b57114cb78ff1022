#pragma once

#include <cstdio>
#include <memory>
#include <string>

// The files and standard streams the program opens, one implementation per
// system. None of them can block, whatever the path names, and none needs
// SDL, so the tests link the real ones.

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
// A stdio stream, closed when its holder goes.
using FileStream = std::unique_ptr<std::FILE, FileCloser>;

// What an open came to: true with the stream, or false with the reason in
// words (the system's, or that the path is no regular file).
struct OpenedFile {
    FileStream stream;
    std::string error;

    explicit operator bool() const { return stream != nullptr; }
};

// Gives every standard stream that is closed the null device, so that no
// file opened later takes its place, and makes a write to a closed pipe fail
// with an error instead of ending the program. Called first of all, before
// log.txt is opened.
void guardStandardStreams();

// log.txt: opened for writing as text, created if missing, emptied if it
// exists. Refused when it is no regular file (a FIFO, a device, a directory,
// a symbolic link, which is not followed).
OpenedFile openLogFile(const char* name);

// A ROM file: opened for reading without line-end translation. Refused when
// it is no regular file. The check is made on the file that was opened, so
// nothing can be swapped in between.
OpenedFile openRomFile(const char* path);
