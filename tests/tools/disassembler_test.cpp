#include "disassembler.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "assembler.h"
#include "tool_io.h"

namespace {

std::vector<std::uint8_t> reassembled(const std::string& source) {
    const Assembly assembly = assemble(source);
    EXPECT_TRUE(!assembly.hasErrors()) << assembly.errorText("dis.asm") << source;
    return assembly.bytes;
}

TEST(Disassembler, EveryBundledRomRoundTripsByteForByte) {
    for (const char* name : {"pong", "keypad", "blocks", "snake", "bricks", "cycles"}) {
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

}  // namespace
