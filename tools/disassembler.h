#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Turns a ROM image back into source that korvelle-asm assembles into the
// same bytes. Code is found by following the program from 0x200 through its
// jumps, calls and skips; labels stand at jump and call targets ("L204") and
// at the addresses LD I points at ("D300"). What is never reached, and every
// word that no instruction encodes exactly, is written as db.
struct DisassemblyOptions {
    bool addresses = false;  // each line's address and bytes in a comment
};

std::string disassembleRom(const std::vector<std::uint8_t>& rom, const DisassemblyOptions& options);
