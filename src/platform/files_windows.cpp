// Windows: no FIFO can stand in a folder, so plain stdio opens are enough.
// log.txt is opened as text, so each line feed is written as CR LF.
#include <filesystem>
#include <system_error>

#include "platform/files.h"

void guardStandardStreams() {}

std::FILE* openLogFile(const char* name) {
    return std::fopen(name, "w");
}

std::FILE* openRomFile(const char* path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return nullptr;
    return std::fopen(path, "rb");
}
