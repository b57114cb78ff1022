#pragma once

#include <cstdint>
#include <string>

// The instruction forms of the classic CHIP-8 mnemonics, shared by the
// assembler and the disassembler so that the two cannot disagree.

enum class Operand : std::uint8_t {
    None,
    RegX,       // Vx in bits 8..11
    RegY,       // Vy in bits 4..7
    Byte,       // NN in bits 0..7
    Nibble,     // N in bits 0..3
    Addr,       // NNN in bits 0..11
    V0,         // the literal V0 of JP V0, addr
    I,          // the literal I
    IndirectI,  // [I]
    DT,
    K,
    F,
    B,
};

// Each operand's name, in the enumeration's order: how the assembler lists
// a mnemonic's forms ("Vx, byte"), and for the operands from V0 on, the
// word itself that the source writes.
inline constexpr const char* kOperandNames[] = {"",  "Vx",  "Vy", "byte", "nibble", "addr", "V0",
                                                "I", "[I]", "DT", "K",    "F",      "B"};
static_assert(sizeof kOperandNames / sizeof kOperandNames[0] == static_cast<int>(Operand::B) + 1);

inline const char* operandName(Operand operand) {
    return kOperandNames[static_cast<int>(operand)];
}

// V0, I, [I], DT, K, F and B: operands that are a fixed word, not a value.
inline bool isLiteralOperand(Operand operand) {
    return operand >= Operand::V0;
}

struct InstructionForm {
    const char* mnemonic;
    Operand operands[3];
    std::uint16_t base;  // the word with every operand field zero
    std::uint16_t mask;  // the bits fixed by the form
    // What it does on this machine, in a sentence or three, with this
    // machine's own ways (for a reader of the source: the workbench's hover).
    const char* description;
};

extern const InstructionForm kInstructionForms[];
extern const int kInstructionFormCount;

// The form's operands as the assembler's messages write them: "Vx, K",
// "V0, addr", or "" for none.
std::string formOperands(const InstructionForm& form);

// The form's word with its fields named: "FX0A", "8XY6", "DXYN", "1NNN",
// "3XNN"; a field that the form leaves at 0 is written as 0 ("8X06").
std::string formWord(const InstructionForm& form);

// The operand fields of a form that a word fills.
std::uint16_t encodeOperand(Operand operand, std::uint16_t value);
std::uint16_t decodeOperand(Operand operand, std::uint16_t word);

// The assembler text of one word: its instruction where a form encodes it
// exactly, otherwise a db line of its two bytes (words that the machine
// ignores, or that it runs like another form, such as 5127).
std::string disassemble(std::uint16_t word);
