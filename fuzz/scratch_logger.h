#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "log/logger.h"

// Gives a fuzz target a logger of its own in a scratch folder, with standard
// output going nowhere, so a long run fills neither the disk nor a terminal.
inline void startScratchLogger() {
    static char dir[] = "/tmp/korvelle-fuzz-XXXXXX";
    if (mkdtemp(dir) == nullptr || chdir(dir) != 0) std::abort();
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
    g_logger = new Logger();
}
