/*
 * Ties CHIP-8 word patterns to mnemonics, operands and effects in one table, and turns words into
 * text by searching it. A row gives a word's fixed bits as base and mask, while encodeOperand and
 * decodeOperand place and pick out the variable fields. Row order matters: disassemble takes the
 * first row that fits, so the one-operand SHR and SHL must stand before their two-operand forms,
 * or 8106 would read SHR V1, V0. None may fill only the trailing slots of a row, since disassemble
 * stops at the first one. formOperands and formWord describe a row itself, without a particular
 * word.
 */
#include "isa.h"

#include <cstdio>

using O = Operand;

// clang-format off
const InstructionForm kInstructionForms[] = {
    {"CLS", {O::None, O::None, O::None}, 0x00E0, 0xFFFF,
     "Clears the display: every pixel off."},
    {"RET", {O::None, O::None, O::None}, 0x00EE, 0xFFFF,
     "Returns from a subroutine: PC takes the address on top of the stack. With an empty stack it goes"
     " on with the next instruction."},
    {"JP", {O::Addr, O::None, O::None}, 0x1000, 0xF000,
     "Jumps to addr."},
    {"JP", {O::V0, O::Addr, O::None}, 0xB000, 0xF000,
     "Jumps to addr + V0. The sum is not cut to 12 bits: it reaches up to 0x10FE, past memory, where "
     "words read as 0."},
    {"CALL", {O::Addr, O::None, O::None}, 0x2000, 0xF000,
     "Calls the subroutine at addr: pushes the address of the next instruction and jumps. The stack "
     "holds 16 return addresses; a 17th nested call jumps without keeping one."},
    {"SE", {O::RegX, O::Byte, O::None}, 0x3000, 0xF000,
     "Skips the next instruction if Vx equals byte."},
    {"SNE", {O::RegX, O::Byte, O::None}, 0x4000, 0xF000,
     "Skips the next instruction if Vx is not byte."},
    {"SE", {O::RegX, O::RegY, O::None}, 0x5000, 0xF00F,
     "Skips the next instruction if Vx equals Vy."},
    {"LD", {O::RegX, O::Byte, O::None}, 0x6000, 0xF000,
     "Vx = byte."},
    {"ADD", {O::RegX, O::Byte, O::None}, 0x7000, 0xF000,
     "Vx = Vx + byte, modulo 256. VF is left alone: there is no carry."},
    {"LD", {O::RegX, O::RegY, O::None}, 0x8000, 0xF00F,
     "Vx = Vy."},
    {"OR", {O::RegX, O::RegY, O::None}, 0x8001, 0xF00F,
     "Vx = Vx OR Vy. VF is left alone."},
    {"AND", {O::RegX, O::RegY, O::None}, 0x8002, 0xF00F,
     "Vx = Vx AND Vy. VF is left alone."},
    {"XOR", {O::RegX, O::RegY, O::None}, 0x8003, 0xF00F,
     "Vx = Vx XOR Vy. VF is left alone."},
    {"ADD", {O::RegX, O::RegY, O::None}, 0x8004, 0xF00F,
     "Vx = Vx + Vy, modulo 256; VF = 1 if the sum passed 255, else 0. The flag is written first and Vx"
     " last, so ADD VF, Vy leaves the sum in VF."},
    {"SUB", {O::RegX, O::RegY, O::None}, 0x8005, 0xF00F,
     "Vx = Vx - Vy, modulo 256; VF = 1 if Vx > Vy, else 0 (equal values give 0). The flag is written "
     "first and Vx last, so SUB VF, Vy leaves the difference in VF."},
    {"SHR", {O::RegX, O::None, O::None}, 0x8006, 0xF0FF,
     "Shifts Vx right by one bit; VF = the bit shifted out. VF is written first, then Vx is shifted, "
     "so SHR VF leaves VF = 0."},
    {"SHR", {O::RegX, O::RegY, O::None}, 0x8006, 0xF00F,
     "Shifts Vx itself right by one bit: Vy is ignored. VF = the bit shifted out, written before the "
     "shift, so SHR VF, Vy leaves VF = 0."},
    {"SUBN", {O::RegX, O::RegY, O::None}, 0x8007, 0xF00F,
     "Vx = Vy - Vx, modulo 256; VF = 1 if Vy > Vx, else 0 (equal values give 0). The flag is written "
     "first and Vx last, so SUBN VF, Vy leaves the difference in VF."},
    {"SHL", {O::RegX, O::None, O::None}, 0x800E, 0xF0FF,
     "Shifts Vx left by one bit, modulo 256; VF = the bit shifted out. VF is written first, then Vx is"
     " shifted, so SHL VF leaves VF = 0 or 2."},
    {"SHL", {O::RegX, O::RegY, O::None}, 0x800E, 0xF00F,
     "Shifts Vx itself left by one bit, modulo 256: Vy is ignored. VF = the bit shifted out, written "
     "before the shift, so SHL VF, Vy leaves VF = 0 or 2."},
    {"SNE", {O::RegX, O::RegY, O::None}, 0x9000, 0xF00F,
     "Skips the next instruction if Vx is not Vy."},
    {"LD", {O::I, O::Addr, O::None}, 0xA000, 0xF000,
     "I = addr."},
    {"RND", {O::RegX, O::Byte, O::None}, 0xC000, 0xF000,
     "Vx = a random number AND byte. Each one draws a number from the random generator, also when byte"
     " is 0."},
    {"DRW", {O::RegX, O::RegY, O::Nibble}, 0xD000, 0xF000,
     "Draws nibble rows of 8 pixels from memory at I at column Vx, row Vy, each lit bit flipping its "
     "pixel. The sprite wraps around both edges, pixel by pixel; nothing is clipped. VF = 1 if a pixel"
     " went off, else 0. With 0 rows it draws nothing and VF = 0."},
    {"SKP", {O::RegX, O::None, O::None}, 0xE09E, 0xF0FF,
     "Skips the next instruction if key Vx is held."},
    {"SKNP", {O::RegX, O::None, O::None}, 0xE0A1, 0xF0FF,
     "Skips the next instruction if key Vx is not held."},
    {"LD", {O::RegX, O::DT, O::None}, 0xF007, 0xF0FF,
     "Vx = the delay timer, which falls by 1 every 16 ms (a tick every 8 instructions when run "
     "headless) and stops at 0."},
    {"LD", {O::RegX, O::K, O::None}, 0xF00A, 0xF0FF,
     "Does not wait for a key: Vx = the highest-numbered key held, and Vx keeps its value when none "
     "is. Either way the program goes on at once."},
    {"LD", {O::DT, O::RegX, O::None}, 0xF015, 0xF0FF,
     "Delay timer = Vx; it then falls by 1 every 16 ms down to 0. There is no sound timer."},
    {"ADD", {O::I, O::RegX, O::None}, 0xF01E, 0xF0FF,
     "I = I + Vx, modulo 65536: it may pass 0xFFF. VF is left alone."},
    {"LD", {O::F, O::RegX, O::None}, 0xF029, 0xF0FF,
     "I = Vx * 5, the font glyph of digit Vx. Vx is used whole: 0x10 and above point past the font."},
    {"LD", {O::B, O::RegX, O::None}, 0xF033, 0xF0FF,
     "Writes Vx in decimal to memory at I, I + 1, I + 2: hundreds, tens, ones. I is unchanged."},
    {"LD", {O::IndirectI, O::RegX, O::None}, 0xF055, 0xF0FF,
     "Stores V0 to Vx in memory from I on, then I = I + x + 1, just past the last byte stored."},
    {"LD", {O::RegX, O::IndirectI, O::None}, 0xF065, 0xF0FF,
     "Loads V0 to Vx from memory from I on, then I = I + x + 1, just past the last byte loaded."},
};
// clang-format on
const int kInstructionFormCount = sizeof kInstructionForms / sizeof kInstructionForms[0];

// Masks the value before shifting it, so that an operand cannot spill into its neighbour's bits:
// RegX with 0x1A gives 0x0A00. Bits cut off this way are not reported, so a caller that cares
// about range has to check it first.
std::uint16_t encodeOperand(Operand operand, std::uint16_t value) {
    switch (operand) {
        case O::RegX: return static_cast<std::uint16_t>((value & 0xF) << 8);
        case O::RegY: return static_cast<std::uint16_t>((value & 0xF) << 4);
        case O::Byte: return value & 0xFF;
        case O::Nibble: return value & 0xF;
        case O::Addr: return value & 0xFFF;
        // None and the fixed words take up no bits: what sets LD Vx, DT apart is already in the
        // form's base. The 0 lets callers OR in all three operands without asking which kind they
        // are.
        default: return 0;
    }
}

// Reverses encodeOperand for one field and drops the bits around it: from 0xD125, RegX gives 1,
// RegY gives 2 and Nibble gives 5. It does not ask whether the word has such an operand, so the
// result means something only once a form has matched.
std::uint16_t decodeOperand(Operand operand, std::uint16_t word) {
    switch (operand) {
        case O::RegX: return (word >> 8) & 0xF;
        case O::RegY: return (word >> 4) & 0xF;
        case O::Byte: return word & 0xFF;
        case O::Nibble: return word & 0xF;
        case O::Addr: return word & 0xFFF;
        default: return 0;
    }
}

std::string formOperands(const InstructionForm& form) {
    std::string text;
    for (const Operand operand : form.operands) {
        if (operand == O::None) continue;
        // The comma is written ahead of an operand, and only when text already holds one, so none
        // is left over at either end.
        text += (text.empty() ? "" : ", ") + std::string(operandName(operand));
    }
    return text;
}

// Builds the pattern one hex digit at a time from the top, taking the digit of base unless an
// operand's field covers it.
std::string formWord(const InstructionForm& form) {
    std::string word;
    for (int shift = 12; shift >= 0; shift -= 4) {
        char digit = "0123456789ABCDEF"[(form.base >> shift) & 0xF];
        for (const Operand operand : form.operands) {
            // Encoding all ones yields the mask of the operand's field: RegY gives 0x00F0 and so
            // claims only the digit at shift 4. For SHR Vx, Vy, with base 0x8006, the digits come
            // out as 8, X, Y, 6. Fixed words give 0 and leave the base digit as it is.
            if (((encodeOperand(operand, 0xFFFF) >> shift) & 0xF) == 0) continue;
            digit = operand == O::RegX ? 'X' : operand == O::RegY ? 'Y' : 'N';
        }
        word += digit;
    }
    return word;
}

namespace {

// Writes an operand as the source spells it. Registers take one hex digit, so number 10 is VA; a
// nibble is decimal, and bytes and addresses are padded hex, as in 0x05 and 0x00A.
std::string operandText(Operand operand, std::uint16_t value) {
    char text[16];
    switch (operand) {
        case O::RegX:
        case O::RegY: std::snprintf(text, sizeof text, "V%X", value); break;
        case O::Byte: std::snprintf(text, sizeof text, "0x%02X", value); break;
        case O::Nibble: std::snprintf(text, sizeof text, "%u", value); break;
        case O::Addr: std::snprintf(text, sizeof text, "0x%03X", value); break;
        // The name of a fixed word is also its source text. For the operands above it would be
        // only a placeholder such as Vx or byte.
        default: return operandName(operand);
    }
    return text;
}

}  // namespace

// Searches the table for the first form that gives the word back exactly, then writes its mnemonic
// and decoded operands: 0xD125 becomes DRW V1, V2, 5.
std::string disassemble(std::uint16_t word) {
    for (int f = 0; f < kInstructionFormCount; ++f) {
        const InstructionForm& form = kInstructionForms[f];
        // Compares only the bits the form fixes. 0x8126 fails the one-operand SHR, as masking with
        // 0xF0FF leaves 0x8026 and not 0x8006, and goes on to match SHR Vx, Vy, whose mask 0xF00F
        // ignores the Y field.
        if ((word & form.mask) != form.base) continue;
        std::uint16_t encoded = form.base;
        // Rebuilds the word from its own decoded operands. Equality proves that the text about to
        // be written carries every bit of it, which is what lets the source assemble back to the
        // same bytes.
        for (Operand operand : form.operands) encoded |= encodeOperand(operand, decodeOperand(operand, word));
        if (encoded != word) continue;  // bits the form leaves unused are set
        std::string text = form.mnemonic;
        const char* separator = " ";
        for (Operand operand : form.operands) {
            // Leaves the mnemonic without a trailing space when there are no operands, as for CLS
            // and RET.
            if (operand == O::None) break;
            text += separator + operandText(operand, decodeOperand(operand, word));
            separator = ", ";
        }
        return text;
    }
    char text[32];
    // Reached when no form fits: 0x5127 masked with 0xF00F is 0x5007, not the 0x5000 of SE Vx, Vy.
    // The high byte comes first, as in memory. disassembleRom recognises this result by its
    // leading db and then puts no label into it.
    std::snprintf(text, sizeof text, "db 0x%02X, 0x%02X", word >> 8, word & 0xFF);
    return text;
}
