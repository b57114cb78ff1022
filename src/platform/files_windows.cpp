// Windows: no FIFO can stand in a folder, so plain stdio opens are enough.
// log.txt is opened as text, so each line feed is written as CR LF. Paths
// are handed to the C runtime as they are, in the process's code page
// (UTF-8, by korvelle.exe's manifest).
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/files.h"

void guardStandardStreams() {}

namespace {
OpenedFile opened(std::FILE* file) {
    if (file == nullptr) return OpenedFile{nullptr, std::strerror(errno)};
    return OpenedFile{FileStream(file), ""};
}
}  // namespace

OpenedFile openLogFile(const char* name) {
    return opened(std::fopen(name, "w"));
}

OpenedFile openRomFile(const char* path) {
    OpenedFile file = opened(std::fopen(path, "rb"));
    if (!file) return file;
    // The check is made on the file that was opened.
    struct _stat64 info {};
    if (_fstat64(_fileno(file.stream.get()), &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) {
        return OpenedFile{nullptr, "not a regular file"};
    }
    return file;
}
