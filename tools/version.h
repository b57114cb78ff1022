#pragma once

#include <cstring>
#include <iostream>

// Every tool answers --version, given anywhere among its arguments, with its
// name and Korvelle's version (the build's one version, CMake's project
// version), as "korvelle-asm 0.1".
inline bool versionAsked(int argc, const char* const argv[]) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) return true;
    }
    return false;
}

inline void printVersion(const char* tool) {
    std::cout << tool << " " << KORVELLE_VERSION << "\n";
}
