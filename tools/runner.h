#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "core/cpu.h"
#include "machine.h"

// korvelle-run: a ROM on the headless machine (machine.h), with scripted key
// holds in place of a keyboard, and what it prints.

// The largest count an option takes: 2^53, the last whole number that a
// JavaScript number (the workbench's) holds exactly, and far beyond any run.
constexpr std::int64_t kMostInstructions = std::int64_t{1} << 53;

struct RunOptions {
    std::int64_t steps = 1000;
    unsigned seed = 1;
    std::vector<KeyHold> holds;
    bool registers = false;
    bool trace = false;
    std::int64_t every = 0;  // print the display after every this many instructions; 0: never
    bool help = false;       // --help: print the summary and run nothing
    std::string romPath;
};

// Parses korvelle-run's arguments; on failure returns false with a message.
// --help ends the parse with options.help set.
bool parseRunArguments(int argc, const char* const argv[], RunOptions& options, std::string& error);

// Starts machine on a ROM file (at most 3584 bytes) with the given seed.
bool loadRomFile(const std::string& path, Machine& machine, unsigned seed, std::string& error);

// Executes options.steps instructions on machine with options.holds (counted
// from the machine's start). To out, when it is not null, it writes as it
// goes: one line per instruction with options.trace, and the display after
// every options.every instructions, headed "@ N" (N instructions run so
// far). Nothing is held back, however long the run, and the run ends early
// once out fails (nobody reads it any more).
void runHeadless(Machine& machine, const RunOptions& options, std::ostream* out);

// The display as 32 lines of 64 characters, '#' lit and '.' dark.
std::string displayText(const CPU& cpu);
// V0..VF, then I, PC, SP and DT, as --registers prints them.
std::string registerText(const Machine& machine);
