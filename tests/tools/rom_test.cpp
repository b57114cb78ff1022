// The bundled ROMs, run headless the way the program runs them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "assembler.h"
#include "runner.h"

namespace {

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

const std::string kRoot = KORVELLE_SOURCE_DIR;

class BundledRom : public testing::TestWithParam<const char*> {};

TEST_P(BundledRom, CommittedBinaryIsItsAssembledSource) {
    const std::string name = GetParam();
    const Assembly assembly = assemble(readText(kRoot + "/rom-src/" + name + ".asm"));
    ASSERT_TRUE(assembly.errors.empty()) << assembly.errorText(name + ".asm");
    const std::string committed = readText(kRoot + "/rom/" + name);
    ASSERT_FALSE(committed.empty());
    EXPECT_EQ(std::string(assembly.bytes.begin(), assembly.bytes.end()), committed)
        << "rom/" << name << " is out of date: assemble rom-src/" << name << ".asm again";
}

INSTANTIATE_TEST_SUITE_P(Roms, BundledRom, testing::Values("pong", "keypad"));

// A machine with a bundled ROM loaded and reset.
struct Machine {
    explicit Machine(const std::string& name) {
        std::string error;
        EXPECT_TRUE(loadRomFile(kRoot + "/rom/" + name, cpu, error)) << error;
    }
    void run(long steps, std::vector<KeyHold> holds = {}) {
        RunOptions options;
        options.steps = steps;
        options.seed = 7;
        options.holds = std::move(holds);
        runHeadless(cpu, options, nullptr);
    }
    bool lit(int x, int y) const { return cpu.display[y * 64 + x] != 0; }
    CPU cpu;
};

// Pong keeps its state in registers: V7 and V8 the paddles' top rows, V9
// and VA the left and right scores.
constexpr int kLeftY = 7, kRightY = 8, kLeftScore = 9, kRightScore = 0xA;

struct PaddleCase {
    std::uint8_t key;
    int paddleRegister;
    int wall;
    int column;
};

class PongPaddles : public testing::TestWithParam<PaddleCase> {};

TEST_P(PongPaddles, MoveWhileTheirKeyIsHeldAndStopAtTheWall) {
    const auto c = GetParam();
    Machine pong("pong");
    pong.run(400);  // past the first serve
    const int before = pong.cpu.V[c.paddleRegister];
    pong.run(300, {{c.key, 0, -1}});
    EXPECT_NE(pong.cpu.V[c.paddleRegister], before) << "the paddle moved";
    pong.run(3000, {{c.key, 0, -1}});
    EXPECT_EQ(pong.cpu.V[c.paddleRegister], c.wall);
    for (int row = 0; row < 5; ++row) EXPECT_TRUE(pong.lit(c.column, c.wall + row)) << row;
    pong.run(500);
    if (c.column == 2) {
        EXPECT_EQ(pong.cpu.V[c.paddleRegister], c.wall) << "it stays when released";
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, PongPaddles,
                         testing::Values(PaddleCase{0x1, kLeftY, 6, 2}, PaddleCase{0x4, kLeftY, 26, 2},
                                         PaddleCase{0xC, kRightY, 6, 60}, PaddleCase{0xD, kRightY, 26, 60}),
                         [](const auto& info) { return "Key" + std::to_string(info.param.key); });

TEST(Pong, UnguardedSideLosesPointsToTheOther) {
    Machine pong("pong");
    // The left paddle sits still at the top and the right paddle is held
    // at the bottom, so balls that come to either side are missed in time.
    pong.run(30000, {{0x1, 0, -1}, {0xD, 0, -1}});
    EXPECT_GE(pong.cpu.V[kLeftScore] + pong.cpu.V[kRightScore], 3);
    EXPECT_GE(pong.cpu.V[kRightScore], 1);
    // The scores are drawn at the top: the left's ones digit at column 23.
    bool anyDigitPixel = false;
    for (int y = 0; y < 5; ++y) {
        for (int x = 37; x < 46; ++x) anyDigitPixel = anyDigitPixel || pong.lit(x, y);
    }
    EXPECT_TRUE(anyDigitPixel);
}

TEST(Pong, BallBouncesOffAPaddleThatMeetsIt) {
    Machine pong("pong");
    // With no key held the computer guards the right side. The ball turns
    // round (XOR V5 with 0xFC) only after a draw that reported a collision.
    RunOptions options;
    options.steps = 20000;
    options.trace = true;
    std::ostringstream trace;
    runHeadless(pong.cpu, options, &trace);
    std::istringstream lines(trace.str());
    std::string line, previous, beforeThat;
    int bounces = 0;
    while (std::getline(lines, line)) {
        if (line.find("XOR V5, V0") != std::string::npos) {
            ++bounces;
            EXPECT_NE(beforeThat.find("SE VF, 0x01"), std::string::npos) << beforeThat;
        }
        beforeThat = previous;
        previous = line;
    }
    EXPECT_GE(bounces, 1);
}

TEST(Pong, ScreenAfterAFixedScriptMatchesTheGoldenOne) {
    Machine pong("pong");
    pong.run(6230, {{0x1, 500, 900}, {0x4, 1500, 2600}, {0xC, 3000, 3400}, {0xD, 4000, 4300}});
    EXPECT_EQ(displayText(pong.cpu), readText(kRoot + "/tests/tools/pong_golden.txt"));
}

TEST(Keypad, HoldingKeysMarksExactlyThoseKeys) {
    // Keypad key -> its cell's marker block corner (column, row).
    const int cell[16][2] = {{20, 24}, {4, 0},   {20, 0}, {36, 0},  {4, 8},  {20, 8}, {36, 8},  {4, 16},
                             {20, 16}, {36, 16}, {4, 24}, {36, 24}, {52, 0}, {52, 8}, {52, 16}, {52, 24}};
    for (const std::vector<std::uint8_t>& held :
         {std::vector<std::uint8_t>{}, {0x5}, {0x0, 0xF}, {0x1, 0x2, 0x3, 0xC, 0xA}}) {
        Machine keypad("keypad");
        std::vector<KeyHold> holds;
        for (auto key : held) holds.push_back({key, 0, -1});
        keypad.run(3000, holds);
        for (int key = 0; key < 16; ++key) {
            const bool expected = std::find(held.begin(), held.end(), key) != held.end();
            EXPECT_EQ(keypad.lit(cell[key][0], cell[key][1]), expected) << "key " << key;
        }
        // Released again, every mark goes.
        keypad.run(3000);
        for (int key = 0; key < 16; ++key) EXPECT_FALSE(keypad.lit(cell[key][0], cell[key][1])) << key;
    }
}

TEST(Keypad, ShowsTheDigitsInTheKeyboardsLayout) {
    Machine keypad("keypad");
    keypad.run(400);
    // The "1" glyph's stem at the first cell, the "F" glyph's top bar at the last.
    EXPECT_TRUE(keypad.lit(8, 1));
    EXPECT_TRUE(keypad.lit(7, 2));
    for (int x = 54; x < 58; ++x) EXPECT_TRUE(keypad.lit(x, 25)) << x;
}

}  // namespace
