#include "isa.h"

#include <cstdio>

using O = Operand;

// clang-format off
const InstructionForm kInstructionForms[] = {
    {"CLS",  {O::None, O::None, O::None},      0x00E0, 0xFFFF},
    {"RET",  {O::None, O::None, O::None},      0x00EE, 0xFFFF},
    {"JP",   {O::Addr, O::None, O::None},      0x1000, 0xF000},
    {"JP",   {O::V0, O::Addr, O::None},        0xB000, 0xF000},
    {"CALL", {O::Addr, O::None, O::None},      0x2000, 0xF000},
    {"SE",   {O::RegX, O::Byte, O::None},      0x3000, 0xF000},
    {"SNE",  {O::RegX, O::Byte, O::None},      0x4000, 0xF000},
    {"SE",   {O::RegX, O::RegY, O::None},      0x5000, 0xF00F},
    {"LD",   {O::RegX, O::Byte, O::None},      0x6000, 0xF000},
    {"ADD",  {O::RegX, O::Byte, O::None},      0x7000, 0xF000},
    {"LD",   {O::RegX, O::RegY, O::None},      0x8000, 0xF00F},
    {"OR",   {O::RegX, O::RegY, O::None},      0x8001, 0xF00F},
    {"AND",  {O::RegX, O::RegY, O::None},      0x8002, 0xF00F},
    {"XOR",  {O::RegX, O::RegY, O::None},      0x8003, 0xF00F},
    {"ADD",  {O::RegX, O::RegY, O::None},      0x8004, 0xF00F},
    {"SUB",  {O::RegX, O::RegY, O::None},      0x8005, 0xF00F},
    {"SHR",  {O::RegX, O::None, O::None},      0x8006, 0xF0FF},
    {"SHR",  {O::RegX, O::RegY, O::None},      0x8006, 0xF00F},
    {"SUBN", {O::RegX, O::RegY, O::None},      0x8007, 0xF00F},
    {"SHL",  {O::RegX, O::None, O::None},      0x800E, 0xF0FF},
    {"SHL",  {O::RegX, O::RegY, O::None},      0x800E, 0xF00F},
    {"SNE",  {O::RegX, O::RegY, O::None},      0x9000, 0xF00F},
    {"LD",   {O::I, O::Addr, O::None},         0xA000, 0xF000},
    {"RND",  {O::RegX, O::Byte, O::None},      0xC000, 0xF000},
    {"DRW",  {O::RegX, O::RegY, O::Nibble},    0xD000, 0xF000},
    {"SKP",  {O::RegX, O::None, O::None},      0xE09E, 0xF0FF},
    {"SKNP", {O::RegX, O::None, O::None},      0xE0A1, 0xF0FF},
    {"LD",   {O::RegX, O::DT, O::None},        0xF007, 0xF0FF},
    {"LD",   {O::RegX, O::K, O::None},         0xF00A, 0xF0FF},
    {"LD",   {O::DT, O::RegX, O::None},        0xF015, 0xF0FF},
    {"ADD",  {O::I, O::RegX, O::None},         0xF01E, 0xF0FF},
    {"LD",   {O::F, O::RegX, O::None},         0xF029, 0xF0FF},
    {"LD",   {O::B, O::RegX, O::None},         0xF033, 0xF0FF},
    {"LD",   {O::IndirectI, O::RegX, O::None}, 0xF055, 0xF0FF},
    {"LD",   {O::RegX, O::IndirectI, O::None}, 0xF065, 0xF0FF},
};
// clang-format on
const int kInstructionFormCount = sizeof kInstructionForms / sizeof kInstructionForms[0];

std::uint16_t encodeOperand(Operand operand, std::uint16_t value) {
    switch (operand) {
        case O::RegX: return static_cast<std::uint16_t>((value & 0xF) << 8);
        case O::RegY: return static_cast<std::uint16_t>((value & 0xF) << 4);
        case O::Byte: return value & 0xFF;
        case O::Nibble: return value & 0xF;
        case O::Addr: return value & 0xFFF;
        default: return 0;
    }
}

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

namespace {

std::string operandText(Operand operand, std::uint16_t value) {
    char text[16];
    switch (operand) {
        case O::RegX:
        case O::RegY: std::snprintf(text, sizeof text, "V%X", value); break;
        case O::Byte: std::snprintf(text, sizeof text, "0x%02X", value); break;
        case O::Nibble: std::snprintf(text, sizeof text, "%u", value); break;
        case O::Addr: std::snprintf(text, sizeof text, "0x%03X", value); break;
        default: return operandName(operand);
    }
    return text;
}

}  // namespace

std::string disassemble(std::uint16_t word) {
    for (int f = 0; f < kInstructionFormCount; ++f) {
        const InstructionForm& form = kInstructionForms[f];
        if ((word & form.mask) != form.base) continue;
        std::uint16_t encoded = form.base;
        for (Operand operand : form.operands) encoded |= encodeOperand(operand, decodeOperand(operand, word));
        if (encoded != word) continue;  // bits the form leaves unused are set
        std::string text = form.mnemonic;
        const char* separator = " ";
        for (Operand operand : form.operands) {
            if (operand == O::None) break;
            text += separator + operandText(operand, decodeOperand(operand, word));
            separator = ", ";
        }
        return text;
    }
    char text[32];
    std::snprintf(text, sizeof text, "db 0x%02X, 0x%02X", word >> 8, word & 0xFF);
    return text;
}
