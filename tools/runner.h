#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "core/cpu.h"

// Runs a ROM on the machine without a window: the way the program runs it,
// with a delay-timer tick after every 8 instructions (500 instructions per
// second against a 16 ms tick) and scripted key holds in place of a keyboard.

struct KeyHold {
    std::uint8_t key;
    long from;  // first instruction (counted from 0) during which it is held
    long to;    // first instruction during which it is released; -1: never
};

struct RunOptions {
    long steps = 1000;
    unsigned seed = 1;
    std::vector<KeyHold> holds;
    bool registers = false;
    bool trace = false;
    long every = 0;     // print the display after every this many instructions; 0: never
    bool help = false;  // --help: print the summary and run nothing
    std::string romPath;
};

// Parses korvelle-run's arguments; on failure returns false with a message.
// --help ends the parse with options.help set.
bool parseRunArguments(int argc, const char* const argv[], RunOptions& options, std::string& error);

// Loads a ROM file (at most 3584 bytes) into a fresh machine state.
bool loadRomFile(const std::string& path, CPU& cpu, std::string& error);

// Executes options.steps instructions. To out, when it is not null, it
// writes as it goes: one line per instruction with options.trace, and the
// display after every options.every instructions, headed "@ N" (N
// instructions run so far). Nothing is held back, however long the run,
// and the run ends early once out fails (nobody reads it any more).
void runHeadless(CPU& cpu, const RunOptions& options, std::ostream* out);

// The display as 32 lines of 64 characters, '#' lit and '.' dark.
std::string displayText(const CPU& cpu);
std::string registerText(const CPU& cpu);
