/*
 * Message boxes, debugger lines and dialog folders are appended to g_platformRecord for tests to
 * inspect, while the file dialog answers from the values a test has put there.
 */
#include "fakes/platform_fake.h"

#include <cstring>
#include <filesystem>

#include "platform/platform.h"

PlatformRecord g_platformRecord;

void showMessageBox(const char* caption, const char* text) {
    std::error_code error;
    const auto size = std::filesystem::file_size("log.txt", error);
    // A log.txt whose size cannot be read is recorded as -1 instead of throwing.
    g_platformRecord.boxes.push_back({caption, text, error ? -1L : static_cast<long>(size)});
}

void writeDebugLine(const char* line) {
    g_platformRecord.debugLines.emplace_back(line);
}

FileChoice chooseFile(const char* initialDir, char* path, std::size_t capacity) {
    g_platformRecord.dialogFolders.emplace_back(initialDir);
    path[0] = '\0';
    // A path as long as capacity fails too, since its terminating null needs one more byte.
    if (!g_platformRecord.chooseSucceeds || g_platformRecord.chosenPath.size() >= capacity) {
        return FileChoice{false, g_platformRecord.chooseError, "the fake dialog was told to fail"};
    }
    std::memcpy(path, g_platformRecord.chosenPath.c_str(), g_platformRecord.chosenPath.size() + 1);
    return FileChoice{true, 0, ""};
}

// The fake's start-up takes no signals and never stops.
void watchStopSignals() {}

bool stopRequested() {
    return false;
}

void muteUnusedWindowInput(SDL_Window*) {}
