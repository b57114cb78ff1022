#include "fakes/platform_fake.h"

#include <cstring>
#include <filesystem>

#include "platform/platform.h"

PlatformRecord g_platformRecord;

void showMessageBox(const char* caption, const char* text) {
    std::error_code error;
    const auto size = std::filesystem::file_size("log.txt", error);
    g_platformRecord.boxes.push_back({caption, text, error ? -1L : static_cast<long>(size)});
}

void writeDebugLine(const char* line) {
    g_platformRecord.debugLines.emplace_back(line);
}

bool chooseFile(const char* initialDir, char* path, std::size_t capacity, long* errorCode) {
    g_platformRecord.dialogFolders.emplace_back(initialDir);
    path[0] = '\0';
    if (!g_platformRecord.chooseSucceeds || g_platformRecord.chosenPath.size() >= capacity) {
        *errorCode = g_platformRecord.chooseError;
        return false;
    }
    std::memcpy(path, g_platformRecord.chosenPath.c_str(), g_platformRecord.chosenPath.size() + 1);
    *errorCode = 0;
    return true;
}

// The fake's start-up takes no signals and never stops.
void watchStopSignals() {}

bool stopRequested() {
    return false;
}

void muteUnusedWindowInput(SDL_Window*) {}
