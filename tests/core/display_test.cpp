/*
 * Checks how sprites are drawn on the 64 by 32 display and how it is cleared. Most tests go
 * through draw, which builds one DXYN instruction in memory and steps the CPU once, and then look
 * at single pixels, the number of lit ones and VF as the collision flag. Pixels stay from one draw
 * to the next within a test, which the collision tests build on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "core/cpu.h"

namespace {

// A fresh machine with no logger: the display rules need none.
class DisplayTest : public testing::Test {
protected:
    // Runs one DXYN with the sprite rows placed at 0x300.
    void draw(std::uint8_t x, std::uint8_t y, std::initializer_list<std::uint8_t> rows,
              std::uint8_t xRegister = 1, std::uint8_t yRegister = 2) {
        std::copy(rows.begin(), rows.end(), cpu.memory + 0x300);
        cpu.I = 0x300;
        // When both parameters name the same register, y is written last and wins, so such a
        // caller must pass equal coordinates.
        cpu.V[xRegister] = x;
        cpu.V[yRegister] = y;
        const auto n = static_cast<std::uint8_t>(rows.size());
        cpu.memory[0x200] = static_cast<std::uint8_t>(0xD0 | xRegister);
        // The low nibble holds the row count, so at most 15 rows fit. Five rows with the default
        // registers give the bytes 0xD1 and 0x25.
        cpu.memory[0x201] = static_cast<std::uint8_t>(yRegister << 4 | n);
        cpu.PC = 0x200;
        ASSERT_TRUE(cpu.step());
    }
    bool on(int x, int y) const { return cpu.display[y * 64 + x] != 0; }
    int lit() const {
        // Counts bytes equal to 1, so it relies on the display holding nothing but 0 and 1, which
        // the last test checks.
        return static_cast<int>(std::count(std::begin(cpu.display), std::end(cpu.display), 1));
    }
    CPU cpu;
};

TEST_F(DisplayTest, SpriteWrapsAcrossTheRightEdgeOnTheSameRow) {
    draw(60, 0, {0xFF});
    for (int x : {60, 61, 62, 63, 0, 1, 2, 3}) EXPECT_TRUE(on(x, 0)) << x;
    EXPECT_EQ(lit(), 8);
    EXPECT_EQ(cpu.V[0xF], 0);
}

TEST_F(DisplayTest, SpriteWrapsFromTheBottomRowToTheTop) {
    draw(0, 30, {0x80, 0x80, 0x80, 0x80, 0x80});
    for (int y : {30, 31, 0, 1, 2}) EXPECT_TRUE(on(0, y)) << y;
    EXPECT_EQ(lit(), 5);
}

TEST_F(DisplayTest, StartBeyondTheScreenIsTakenModulo) {
    // 70 - 64 = 6 and 40 - 32 = 8.
    draw(70, 40, {0x80});
    EXPECT_TRUE(on(6, 8));
    EXPECT_EQ(lit(), 1);
}

TEST_F(DisplayTest, DrawingTwiceRestoresTheScreenAndReportsTheCollision) {
    const std::initializer_list<std::uint8_t> zero = {0xF0, 0x90, 0x90, 0x90, 0xF0};
    draw(10, 10, zero);
    EXPECT_EQ(cpu.V[0xF], 0);
    // Four pixels in the top and bottom rows and two in each of the three between: 4 + 6 + 4 = 14.
    EXPECT_EQ(lit(), 14);
    draw(10, 10, zero);
    EXPECT_EQ(cpu.V[0xF], 1);
    EXPECT_EQ(lit(), 0);
}

TEST_F(DisplayTest, CollisionInTheFirstRowOnlyStillSetsTheFlag) {
    draw(0, 0, {0x80});
    // Only the first of three rows meets a lit pixel; the later rows must not clear the flag
    // again.
    draw(0, 0, {0x80, 0x40, 0x20});
    EXPECT_EQ(cpu.V[0xF], 1);
    EXPECT_FALSE(on(0, 0));
    EXPECT_TRUE(on(1, 1));
    EXPECT_TRUE(on(2, 2));
}

TEST_F(DisplayTest, TurningPixelsOnOnlyClearsAnEarlierFlag) {
    cpu.V[0xF] = 1;
    draw(5, 5, {0xAA, 0x00, 0x55});
    EXPECT_EQ(cpu.V[0xF], 0);
    EXPECT_EQ(lit(), 8);
    for (int x = 0; x < 64; ++x) EXPECT_FALSE(on(x, 6)) << "a 0x00 row changes nothing";
}

TEST_F(DisplayTest, ZeroRowSpriteDrawsNothingButClearsVFAndSetsTheFlag) {
    cpu.drawFlag = false;
    cpu.V[0xF] = 1;
    draw(3, 3, {});
    EXPECT_EQ(cpu.V[0xF], 0);
    EXPECT_EQ(lit(), 0);
    EXPECT_TRUE(cpu.drawFlag);
}

TEST_F(DisplayTest, ClearIgnoresTheSecondNibbleAndAlwaysSetsTheFlag) {
    for (std::uint16_t word : {0x00E0, 0x01E0, 0x03E0, 0x0FE0}) {
        draw(0, 0, {0xFF, 0xFF});
        cpu.drawFlag = false;
        cpu.memory[0x200] = static_cast<std::uint8_t>(word >> 8);
        cpu.memory[0x201] = static_cast<std::uint8_t>(word);
        cpu.PC = 0x200;
        cpu.step();
        EXPECT_EQ(lit(), 0) << std::hex << word;
        EXPECT_TRUE(cpu.drawFlag) << std::hex << word;
        EXPECT_EQ(cpu.PC, 0x202);
    }
    cpu.drawFlag = false;
    // 0x0FE0 from the last round is still in memory, so this clears a second time.
    cpu.PC = 0x200;
    cpu.step();
    EXPECT_TRUE(cpu.drawFlag) << "clearing a clear screen still sets the flag";
}

TEST_F(DisplayTest, SpriteRowsPastMemoryDrawNothing) {
    // The only row inside memory lights eight pixels; the other 14 must not be read from the font
    // at address 0.
    cpu.memory[0xFFF] = 0xFF;
    cpu.I = 0xFFF;
    cpu.V[1] = 0;
    cpu.V[2] = 0;
    cpu.memory[0x200] = 0xD1;
    cpu.memory[0x201] = 0x2F;  // 15 rows, 14 of them past 0xFFF
    cpu.PC = 0x200;
    cpu.step();
    EXPECT_EQ(lit(), 8);
    for (int x = 0; x < 8; ++x) EXPECT_TRUE(on(x, 0));

    cpu.I = 0xFFFF;  // every row past memory, and I + r past 16 bits
    cpu.PC = 0x200;
    cpu.step();
    // Still the eight pixels of the first draw: a row taken from a wrapped address would have
    // toggled some.
    EXPECT_EQ(lit(), 8);
    EXPECT_EQ(cpu.V[0xF], 0);
}

TEST_F(DisplayTest, VFAsCoordinateIsReadBeforeTheFlagIsCleared) {
    // VF = 8 as X and Y: the sprite lands at (8, 8), where VF pointed when the
    // instruction began, even though the drawing clears VF first.
    draw(8, 8, {0xC0, 0xC0}, 0xF, 0xF);
    EXPECT_TRUE(on(8, 8));
    EXPECT_TRUE(on(9, 9));
    EXPECT_EQ(lit(), 4);
    EXPECT_EQ(cpu.V[0xF], 0);
    // The first draw left VF at 0, and draw sets it to 8 again. This time only X comes from VF,
    // and the same four pixels go off.
    draw(8, 8, {0xC0, 0xC0}, 0xF, 2);
    EXPECT_EQ(lit(), 0);
    EXPECT_EQ(cpu.V[0xF], 1);
}

TEST_F(DisplayTest, DisplayBytesStayZeroOrOne) {
    // The steps of 7 and 3 spread 200 overlapping sprites over the screen, across its edges too,
    // so pixels are toggled many times.
    for (int i = 0; i < 200; ++i) {
        draw(static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(i * 3),
             {static_cast<std::uint8_t>(i * 37), 0xFF, static_cast<std::uint8_t>(i)});
    }
    for (auto pixel : cpu.display) ASSERT_LE(pixel, 1);
}

}  // namespace
