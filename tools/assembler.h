#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A two-pass assembler for the classic CHIP-8 mnemonics. A source line is
//   [label:] [MNEMONIC operand, ...] [; comment]
//   name = value                 (a constant; also "name equ value")
//   [label:] db value, ...       (data bytes)
// Values are decimal, 0x hex or 0b binary numbers, labels and constants,
// joined with + and -. Mnemonics and register names ignore case; labels and
// constants do not. The program starts at 0x200.

struct AssemblyError {
    int line;
    int column;
    std::string message;
};

struct ListingLine {
    std::uint16_t address;
    std::vector<std::uint8_t> bytes;
    std::string source;
};

struct Assembly {
    std::vector<std::uint8_t> bytes;
    std::vector<ListingLine> listing;
    std::vector<AssemblyError> errors;  // empty when the source assembled

    // "file:line:column: error: message" lines.
    std::string errorText(const std::string& file) const;
    // "address  bytes  source" lines.
    std::string listingText() const;
};

Assembly assemble(const std::string& source);
