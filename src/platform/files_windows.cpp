// Windows: no FIFO can stand in a folder, so plain stdio opens are enough.
// log.txt is opened as text, so each line feed is written as CR LF. Paths
// are handed to the C runtime as they are, in the process's code page
// (UTF-8, by korvelle.exe's manifest).
#include <sys/stat.h>

#include "platform/files.h"

void guardStandardStreams() {}

std::FILE* openLogFile(const char* name) {
    return std::fopen(name, "w");
}

std::FILE* openRomFile(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return nullptr;
    // The check is made on the file that was opened.
    struct _stat64 info {};
    if (_fstat64(_fileno(file), &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}
