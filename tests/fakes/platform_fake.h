#pragma once

#include <string>
#include <vector>

// What the code under test handed to the operating-system layer.
struct PlatformRecord {
    struct Box {
        std::string caption;
        std::string text;
        // Bytes of log.txt and of standard output at the moment the box
        // appeared, to check what was already written.
        long logFileSizeAtBox;
    };
    std::vector<Box> boxes;
    std::vector<std::string> debugLines;
    // The answer chooseFile gives: a path, or failure with this error code.
    bool chooseSucceeds = false;
    std::string chosenPath;
    long chooseError = 0;
    std::vector<std::string> dialogFolders;

    void clear() { *this = PlatformRecord{}; }
};

extern PlatformRecord g_platformRecord;
