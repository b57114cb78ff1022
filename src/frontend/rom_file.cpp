#include "frontend/rom_file.h"

#include <cstdio>

#include "log/logger.h"
#include "platform/files.h"

bool readRomFile(const char* path, std::uint8_t (&buffer)[kRomFileMax], long* size) {
    *size = 0;
    // Only a regular file is a ROM: a directory would open and then fail to
    // read, and a FIFO would block the program in the open itself.
    const OpenedFile opened = openRomFile(path);
    if (!opened) {
        g_logger->error("Cannot load %s", path);
        return false;
    }
    std::FILE* file = opened.stream.get();
    const long length = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
    if (length < 0) {
        g_logger->error("Cannot load %s", path);
        return false;
    }
    if (length > static_cast<long>(kRomFileMax)) {
        g_logger->fatal("Rom size > 4096...");
        return false;
    }
    std::fseek(file, 0, SEEK_SET);
    const std::size_t got = std::fread(buffer, 1, static_cast<std::size_t>(length), file);
    if (got != static_cast<std::size_t>(length)) {
        g_logger->error("Cannot load %s", path);
        return false;
    }
    *size = length;
    g_logger->success("%s opened (%dB)", path, static_cast<int>(length));
    return true;
}
