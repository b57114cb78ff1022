#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A two-pass assembler for the classic CHIP-8 mnemonics. A source line is
//   [label:] [MNEMONIC operand, ...] [; comment]
//   name = value                 (a constant; also "name equ value")
//   [label:] db value, ...       (data bytes)
// Values are decimal, 0x hex or 0b binary numbers, labels and constants,
// joined with + and -; a value that leaves -0xFFFFFF..0xFFFFFF is an error.
// A byte operand takes -128..-1 as two's complement. Mnemonics and register
// names ignore case; labels and constants do not. The program starts at
// 0x200. A warning is not given for a line whose comment holds the word
// nowarn: the source means what it does there. An unknown label or
// mnemonic names the nearest known one ("did you mean 'loop'?"), and a
// mnemonic of another assembler this machine's own (MOV: LD).

enum class Severity { Error, Warning };

// An error, or a warning: something that assembles, but that this machine
// does its own way.
struct Diagnostic {
    Severity severity;
    int line;    // from 1
    int column;  // from 1; a tab counts as one column
    std::string message;
};

// One source line as assembled: every line of the source has one, in order,
// blank and comment lines too (with no bytes).
struct ListingLine {
    int line;               // the source line, from 1
    std::uint16_t address;  // where its bytes go, or would go
    std::vector<std::uint8_t> bytes;
    std::string source;  // the line's text, without its line end
};

enum class SymbolKind { Label, Constant };

// A name the source defines: a label (value: the address of the line it
// stands on) or a constant (value: what "name = value" worked out, in
// -0xFFFFFF..0xFFFFFF).
struct Symbol {
    std::string name;
    std::int32_t value;
    SymbolKind kind;
    int line;  // where it is defined, from 1
};

// How much of a source line longer than the window an error shows around
// its column, and how many errors are shown before the rest are only
// counted.
inline constexpr std::size_t kWindowBefore = 60;
inline constexpr std::size_t kWindowAfter = 20;
inline constexpr std::size_t kErrorsShown = 20;

struct Assembly {
    std::vector<std::uint8_t> bytes;
    std::vector<ListingLine> listing;
    std::vector<Diagnostic> diagnostics;  // in line order, then column order
    std::vector<std::string> sourceLines;
    // Every name defined, in line order (a line defines at most one). Kept
    // when there are errors too: the names that were defined without one,
    // labels at the address their line would have had.
    std::vector<Symbol> symbols;

    // True when the source did not assemble; bytes and listing are then
    // empty.
    bool hasErrors() const;
    // The symbol of that name (case counts), or null.
    const Symbol* symbol(const std::string& name) const;

    // Every diagnostic in line order, as "file:line:column: error: message"
    // (or "warning:"), then its source line (a window of it around the
    // column, for a line longer than the window) and a caret under the
    // column. After
    // kErrorsShown errors a last line says how many there were.
    std::string errorText(const std::string& file) const;
    // "address  bytes  source" lines.
    std::string listingText() const;
};

Assembly assemble(const std::string& source);
