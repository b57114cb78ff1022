#include "disassembler.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "assembler.h"
#include "isa.h"
#include "tool_io.h"

namespace {

std::vector<std::uint8_t> reassembled(const std::string& source) {
    const Assembly assembly = assemble(source);
    EXPECT_TRUE(!assembly.hasErrors()) << assembly.errorText("dis.asm") << source;
    return assembly.bytes;
}

TEST(Disassembler, EveryBundledRomRoundTripsByteForByte) {
    for (const char* name : {"pong", "keypad", "blocks", "snake", "bricks"}) {
        std::vector<std::uint8_t> rom;
        std::string error;
        ASSERT_TRUE(readRomImage(std::string(KORVELLE_SOURCE_DIR) + "/rom/" + name, rom, error)) << error;
        for (bool addresses : {false, true}) {
            EXPECT_EQ(reassembled(disassembleRom(rom, {addresses})), rom) << name;
        }
    }
}

// Code found by following the program, labels at its targets, data as db.
TEST(Disassembler, LabelsTargetsAndWritesWhatIsNeverReachedAsData) {
    const std::vector<std::uint8_t> rom = {
        0xA2, 0x0A,  // 200 LD I, data
        0x22, 0x08,  // 202 CALL sub
        0x12, 0x02,  // 204 JP 202
        0x01, 0x23,  // 206 never reached
        0x00, 0xEE,  // 208 sub: RET
        0xF0, 0x0F,  // 20A data
        0x55,        // 20C an odd last byte
    };
    const std::string text = disassembleRom(rom, {});
    EXPECT_NE(text.find("        LD I, D20A\n"), std::string::npos) << text;
    EXPECT_NE(text.find("        CALL L208\n"), std::string::npos) << text;
    EXPECT_NE(text.find("L202:\n        CALL L208\n        JP L202\n"), std::string::npos) << text;
    EXPECT_NE(text.find("        db 0x01, 0x23\nL208:\n        RET\n"), std::string::npos) << text;
    EXPECT_NE(text.find("D20A:\n        db 0xF0, 0x0F, 0x55\n"), std::string::npos) << text;
    EXPECT_EQ(reassembled(text), rom);
}

TEST(Disassembler, OddTargetsSkipsAndJumpsPastTheImageStillRoundTrip) {
    const std::vector<std::uint8_t> rom = {
        0x32, 0x00,  // 200 SE V2, 0: the next word may be passed over
        0x12, 0x07,  // 202 JP 207: an odd address, inside a word of data
        0x1F, 0x00,  // 204 JP F00, past the image
        0x60, 0x12,  // 206
        0xB2, 0x00,  // 208
    };
    const std::string text = disassembleRom(rom, {true});
    EXPECT_NE(text.find("L207:\n        JP L2B2"), std::string::npos) << text;
    EXPECT_NE(text.find("LF00 = 0xF00\n"), std::string::npos) << text;
    EXPECT_NE(text.find("; 200  32 00"), std::string::npos) << text;
    EXPECT_EQ(reassembled(text), rom);
}

TEST(Disassembler, AnyImageRoundTrips) {
    std::mt19937 random(7);
    for (int image = 0; image < 300; ++image) {
        std::vector<std::uint8_t> rom(1 + random() % 600);
        for (auto& byte : rom) byte = static_cast<std::uint8_t>(random());
        // Jumps and calls into the image, so that the trace has work to do.
        for (std::size_t i = 0; i + 1 < rom.size(); i += 8) {
            const unsigned target = 0x200 + random() % rom.size();
            rom[i] = static_cast<std::uint8_t>((random() % 2 == 0 ? 0x10 : 0x20) | target >> 8);
            rom[i + 1] = static_cast<std::uint8_t>(target);
        }
        ASSERT_EQ(reassembled(disassembleRom(rom, {image % 2 == 0})), rom) << "image " << image;
    }
}

// The instruction table shared by the assembler, the disassembler and the
// workbench's hover, against the machine's manual: each form's word, and the
// words of what it says of this machine's own ways.
struct FormCase {
    const char* form;  // mnemonic and operands, as the assembler names them
    const char* word;
    const char* says;  // a part of its description
};

// clang-format off
constexpr FormCase kForms[] = {
    {"CLS", "00E0", "Clears the display"},
    {"RET", "00EE", "With an empty stack it goes on with the next instruction"},
    {"JP addr", "1NNN", "Jumps to addr"},
    {"JP V0, addr", "BNNN", "not cut to 12 bits"},
    {"CALL addr", "2NNN", "a 17th nested call jumps without keeping one"},
    {"SE Vx, byte", "3XNN", "if Vx equals byte"},
    {"SNE Vx, byte", "4XNN", "if Vx is not byte"},
    {"SE Vx, Vy", "5XY0", "if Vx equals Vy"},
    {"LD Vx, byte", "6XNN", "Vx = byte"},
    {"ADD Vx, byte", "7XNN", "there is no carry"},
    {"LD Vx, Vy", "8XY0", "Vx = Vy"},
    {"OR Vx, Vy", "8XY1", "VF is left alone"},
    {"AND Vx, Vy", "8XY2", "VF is left alone"},
    {"XOR Vx, Vy", "8XY3", "VF is left alone"},
    {"ADD Vx, Vy", "8XY4", "ADD VF, Vy leaves the sum in VF"},
    {"SUB Vx, Vy", "8XY5", "equal values give 0"},
    {"SHR Vx", "8X06", "SHR VF leaves VF = 0"},
    {"SHR Vx, Vy", "8XY6", "Vy is ignored"},
    {"SUBN Vx, Vy", "8XY7", "equal values give 0"},
    {"SHL Vx", "8X0E", "SHL VF leaves VF = 0 or 2"},
    {"SHL Vx, Vy", "8XYE", "Vy is ignored"},
    {"SNE Vx, Vy", "9XY0", "if Vx is not Vy"},
    {"LD I, addr", "ANNN", "I = addr"},
    {"RND Vx, byte", "CXNN", "also when byte is 0"},
    {"DRW Vx, Vy, nibble", "DXYN", "wraps around both edges"},
    {"SKP Vx", "EX9E", "if key Vx is held"},
    {"SKNP Vx", "EXA1", "if key Vx is not held"},
    {"LD Vx, DT", "FX07", "every 16 ms"},
    {"LD Vx, K", "FX0A", "Does not wait for a key"},
    {"LD DT, Vx", "FX15", "There is no sound timer"},
    {"ADD I, Vx", "FX1E", "VF is left alone"},
    {"LD F, Vx", "FX29", "0x10 and above point past the font"},
    {"LD B, Vx", "FX33", "I is unchanged"},
    {"LD [I], Vx", "FX55", "then I = I + x + 1"},
    {"LD Vx, [I]", "FX65", "then I = I + x + 1"},
};
// clang-format on

TEST(InstructionTable, EachFormHasItsWordAndSaysWhatThisMachineDoes) {
    ASSERT_EQ(kInstructionFormCount, static_cast<int>(std::size(kForms)));
    for (int f = 0; f < kInstructionFormCount; ++f) {
        const InstructionForm& form = kInstructionForms[f];
        const std::string operands = formOperands(form);
        const std::string name = std::string(form.mnemonic) + (operands.empty() ? "" : " " + operands);
        EXPECT_EQ(name, kForms[f].form);
        EXPECT_EQ(formWord(form), kForms[f].word) << name;
        EXPECT_NE(std::string(form.description).find(kForms[f].says), std::string::npos)
            << name << ": " << form.description;
        // The word's fixed digits are the form's: its mask and base agree
        // with what the pattern names.
        for (int digit = 0; digit < 4; ++digit) {
            const char c = kForms[f].word[digit];
            const unsigned nibble = (form.mask >> (12 - 4 * digit)) & 0xF;
            const bool named = c == 'X' || c == 'Y' || c == 'N';
            EXPECT_EQ(nibble, named ? 0u : 0xFu) << name << " digit " << digit;
        }
    }
}

}  // namespace
