/*
 * Runs the interpreter on tiny programs and compares registers, memory, stack, display and log
 * lines with fixed expectations. A typical test places instruction words with load, presets state
 * after it, since load ends in a reset, and then calls step once for each instruction.
 * Instructions that touch little beyond registers and PC go through one table of cases; calls,
 * memory, random numbers and keys have tests of their own. Log checks read g_platformRecord, which
 * the fixture's log output ends up in. The delay timer lives outside the CPU object, so a test
 * that starts it must also stop it.
 */
#include "core/cpu.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/delay_timer.h"
#include "fakes/log_fixture.h"

namespace {

using Registers = std::vector<std::pair<int, std::uint8_t>>;

// cpu is a member, so it is built after the LogFixture base and anew for each test: no memory,
// display or stack contents carry over from one test to the next.
class CpuTest : public LogFixture {
protected:
    // Places instruction words at 0x200 on and resets, as the program does.
    void load(std::initializer_list<std::uint16_t> words) {
        std::vector<std::uint8_t> bytes;
        for (auto word : words) {
            // Words are stored high byte first, the order step fetches them in: 0x6A55 becomes
            // 0x6A at 0x200 and 0x55 at 0x201.
            bytes.push_back(static_cast<std::uint8_t>(word >> 8));
            bytes.push_back(static_cast<std::uint8_t>(word));
        }
        // A failed ASSERT leaves load only, not the test that called it; the reset below is then
        // skipped.
        ASSERT_TRUE(cpu.loadRom(bytes.data(), static_cast<std::uint16_t>(bytes.size())));
        // The reset puts PC back at 0x200 and clears V, I, SP and keys, so tests must set those
        // after load, never before. Memory and display stay as they were.
        cpu.reset();
    }
    int countLines(const std::string& levelAndMessage) const {
        int count = 0;
        for (const auto& line : g_platformRecord.debugLines) {
            // The first ten characters of a line are a prefix that the comparison leaves out. The
            // size is checked first because substr throws when its start lies past the end.
            if (line.size() > 10 && line.substr(10) == levelAndMessage) ++count;
        }
        return count;
    }
    CPU cpu;
};

TEST_F(CpuTest, ConstructionGivesTheDocumentedState) {
    CPU fresh;
    // The font fills the first 80 bytes: 16 digits of 5 bytes each.
    for (int i = 0; i < 80; ++i) EXPECT_EQ(fresh.memory[i], kFont[i]) << "font byte " << i;
    // ASSERT rather than EXPECT, so that a wrong memory image stops at its first bad byte instead
    // of reporting thousands.
    for (int i = 80; i < 4096; ++i) ASSERT_EQ(fresh.memory[i], 0) << "memory byte " << i;
    for (auto v : fresh.V) EXPECT_EQ(v, 0);
    for (auto s : fresh.stack) EXPECT_EQ(s, 0);
    for (auto d : fresh.display) ASSERT_EQ(d, 0);
    for (auto k : fresh.keys) EXPECT_EQ(k, 0);
    EXPECT_EQ(fresh.I, 0);
    EXPECT_EQ(fresh.PC, 0x200);
    EXPECT_EQ(fresh.SP, 0);
    EXPECT_TRUE(fresh.drawFlag);
    // The fixture's CPU logged first; the fresh one's two lines come last.
    const auto& lines = g_platformRecord.debugLines;
    // Must hold before the lines below index from the end: with fewer than two lines, size() - 2
    // would wrap to a huge index.
    ASSERT_GE(lines.size(), 2u);
    // The order shows that the constructor resets the machine before it reports the CPU as
    // created.
    EXPECT_EQ(lines[lines.size() - 2].substr(10), "[DEBUG]\tCPU reseted\n");
    EXPECT_EQ(lines[lines.size() - 1].substr(10), "[DEBUG]\tCPU created\n");
}

// The glyph of digit d starts at d * 5, so 8 takes bytes 40 to 44 and F takes 75 to 79, the last
// of the font. FX29 relies on this spacing.
TEST_F(CpuTest, FontGlyphsSitAtFiveBytesPerDigit) {
    const std::uint8_t eight[5] = {0xF0, 0x90, 0xF0, 0x90, 0xF0};
    const std::uint8_t f[5] = {0xF0, 0x80, 0xF0, 0x80, 0x80};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(cpu.memory[8 * 5 + i], eight[i]);
        EXPECT_EQ(cpu.memory[15 * 5 + i], f[i]);
    }
}

TEST_F(CpuTest, LoadRomAcceptsUpToTheProgramAreaAndRefusesMore) {
    // One byte more than fits: the program area from 0x200 to 0xFFF holds 4096 - 512 = 3584 bytes.
    std::vector<std::uint8_t> image(3585, 0xAB);
    // An empty image is accepted and writes nothing.
    EXPECT_TRUE(cpu.loadRom(image.data(), 0));
    EXPECT_EQ(cpu.memory[0x200], 0);

    EXPECT_FALSE(cpu.loadRom(image.data(), 3585));
    EXPECT_EQ(cpu.memory[0x200], 0) << "a refused image leaves memory untouched";
    EXPECT_TRUE(debugChannelHas("[FATAL]\tROM size is too big!\n"));
    // The refusal also puts up a message box, exactly one, which the fake platform records instead
    // of showing.
    ASSERT_EQ(g_platformRecord.boxes.size(), 1u);

    // The largest image that fits: its last byte lands on 0x200 + 3584 - 1 = 0xFFF, and the byte
    // just below 0x200 stays untouched.
    EXPECT_TRUE(cpu.loadRom(image.data(), 3584));
    EXPECT_EQ(cpu.memory[0x1FF], 0);
    EXPECT_EQ(cpu.memory[0x200], 0xAB);
    EXPECT_EQ(cpu.memory[0xFFF], 0xAB);
}

TEST_F(CpuTest, LoadRomKeepsProgramBytesBeyondTheImage) {
    const std::uint8_t first[4] = {1, 2, 3, 4};
    const std::uint8_t second[2] = {9, 9};
    // Loading copies only the image's own bytes and clears nothing after them, so the two loads
    // leave 9, 9, 3, 4 from 0x200 on.
    cpu.loadRom(first, 4);
    cpu.loadRom(second, 2);
    EXPECT_EQ(cpu.memory[0x201], 9);
    EXPECT_EQ(cpu.memory[0x202], 3);
    EXPECT_EQ(cpu.PC, 0x200) << "loadRom does not reset";
}

TEST_F(CpuTest, ResetClearsRegistersButKeepsMemoryDisplayStackAndFlag) {
    load({0x2208, 0x0000, 0x0000, 0x0000, 0x6A55, 0xA005, 0xD001});
    for (int i = 0; i < 4; ++i) cpu.step();
    cpu.keys[3] = 1;
    cpu.drawFlag = false;
    setDelayTimer(50);
    cpu.reset();
    EXPECT_EQ(cpu.PC, 0x200);
    EXPECT_EQ(cpu.I, 0);
    EXPECT_EQ(cpu.SP, 0);
    EXPECT_EQ(cpu.V[0xA], 0);
    EXPECT_EQ(cpu.keys[3], 0);
    EXPECT_EQ(cpu.stack[0], 0x202) << "stack entries survive a reset";
    EXPECT_FALSE(cpu.drawFlag);
    EXPECT_EQ(cpu.display[2], 1) << "the display survives a reset";
    EXPECT_EQ(cpu.memory[0x200], 0x22);
    EXPECT_TRUE(delayTimerActive()) << "a running count keeps running";
    EXPECT_EQ(readDelayTimer(), 50);
    // The count would outlive this test, so it is stopped here.
    setDelayTimer(0);
}

// One row of the table: V registers to set, V registers to check after a single step, and the PC
// expected then. Registers missing from after are not checked, so a row that must prove a register
// unchanged has to list it, as the "VF kept" rows do.
struct InstructionCase {
    const char* name;
    std::uint16_t word;
    Registers before;
    Registers after;
    // Counted from a start at 0x200: 0x202 when execution goes on, 0x204 when the next word is
    // skipped, otherwise the jump target.
    std::uint16_t pc;
};

class InstructionTest : public CpuTest, public testing::WithParamInterface<InstructionCase> {};

TEST_P(InstructionTest, SetsRegistersAndProgramCounter) {
    const auto& c = GetParam();
    load({c.word});
    // Set after load, because its reset would clear these values again.
    for (auto [index, value] : c.before) cpu.V[index] = value;
    EXPECT_TRUE(cpu.step());
    for (auto [index, value] : c.after) {
        EXPECT_EQ(cpu.V[index], value) << c.name << ": V" << std::hex << index;
    }
    EXPECT_EQ(cpu.PC, c.pc) << c.name;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Table, InstructionTest, testing::Values(
    InstructionCase{"0NNN does nothing", 0x0123, {{0, 1}}, {{0, 1}}, 0x202},
    InstructionCase{"00FF does nothing", 0x00FF, {}, {}, 0x202},
    InstructionCase{"1NNN jumps", 0x1ABC, {}, {}, 0xABC},
    InstructionCase{"3XNN skips when equal", 0x3342, {{3, 0x42}}, {}, 0x204},
    InstructionCase{"3XNN goes on when not", 0x3342, {{3, 0x41}}, {}, 0x202},
    InstructionCase{"4XNN skips when not equal", 0x4342, {{3, 0x41}}, {}, 0x204},
    InstructionCase{"4XNN goes on when equal", 0x4342, {{3, 0x42}}, {}, 0x202},
    InstructionCase{"5XY0 skips when equal", 0x5120, {{1, 7}, {2, 7}}, {}, 0x204},
    InstructionCase{"5XY7 ignores N", 0x5127, {{1, 7}, {2, 7}}, {}, 0x204},
    InstructionCase{"5XY0 goes on when not", 0x5120, {{1, 7}, {2, 8}}, {}, 0x202},
    InstructionCase{"6XNN loads", 0x6A99, {}, {{0xA, 0x99}}, 0x202},
    InstructionCase{"7XNN wraps without carry", 0x7502, {{5, 0xFF}, {0xF, 0}}, {{5, 0x01}, {0xF, 0}}, 0x202},
    InstructionCase{"7FNN adds to VF", 0x7F01, {{0xF, 1}}, {{0xF, 2}}, 0x202},
    InstructionCase{"8XY0 copies", 0x8120, {{2, 0x33}}, {{1, 0x33}}, 0x202},
    InstructionCase{"8XY1 ors, VF kept", 0x8121, {{1, 0x0F}, {2, 0xF0}, {0xF, 5}}, {{1, 0xFF}, {0xF, 5}}, 0x202},
    InstructionCase{"8XY2 ands, VF kept", 0x8122, {{1, 0x3C}, {2, 0x0F}, {0xF, 5}}, {{1, 0x0C}, {0xF, 5}}, 0x202},
    InstructionCase{"8XY3 xors, VF kept", 0x8123, {{1, 0xFF}, {2, 0x0F}, {0xF, 5}}, {{1, 0xF0}, {0xF, 5}}, 0x202},
    InstructionCase{"8XY4 carries", 0x8124, {{1, 0xFF}, {2, 0x01}}, {{1, 0x00}, {0xF, 1}}, 0x202},
    InstructionCase{"8XY4 clears the flag", 0x8124, {{1, 1}, {2, 1}, {0xF, 1}}, {{1, 2}, {0xF, 0}}, 0x202},
    InstructionCase{"8FY4 leaves the sum in VF", 0x8F14, {{1, 0xFF}, {0xF, 0x02}}, {{0xF, 0x01}}, 0x202},
    InstructionCase{"8XF4 adds VF as it stood", 0x81F4, {{1, 0x10}, {0xF, 0x20}}, {{1, 0x30}, {0xF, 0}}, 0x202},
    InstructionCase{"8XY5 no borrow", 0x8125, {{1, 5}, {2, 3}}, {{1, 2}, {0xF, 1}}, 0x202},
    InstructionCase{"8XY5 borrow", 0x8125, {{1, 3}, {2, 5}}, {{1, 0xFE}, {0xF, 0}}, 0x202},
    InstructionCase{"8XY5 equal gives VF 0", 0x8125, {{1, 9}, {2, 9}, {0xF, 1}}, {{1, 0}, {0xF, 0}}, 0x202},
    InstructionCase{"8FY5 leaves the difference in VF", 0x8F15, {{1, 1}, {0xF, 5}}, {{0xF, 4}}, 0x202},
    InstructionCase{"8XY6 shifts right", 0x8126, {{1, 0x03}, {2, 0xFF}}, {{1, 0x01}, {0xF, 1}, {2, 0xFF}}, 0x202},
    InstructionCase{"8XY6 even", 0x8126, {{1, 0x04}}, {{1, 0x02}, {0xF, 0}}, 0x202},
    InstructionCase{"8FY6 ends with VF 0", 0x8F26, {{0xF, 0x03}}, {{0xF, 0}}, 0x202},
    InstructionCase{"8XY7 no borrow", 0x8127, {{1, 3}, {2, 5}}, {{1, 2}, {0xF, 1}}, 0x202},
    InstructionCase{"8XY7 borrow", 0x8127, {{1, 5}, {2, 3}}, {{1, 0xFE}, {0xF, 0}}, 0x202},
    InstructionCase{"8XY7 equal gives VF 0", 0x8127, {{1, 9}, {2, 9}, {0xF, 1}}, {{1, 0}, {0xF, 0}}, 0x202},
    InstructionCase{"8XY8 does nothing", 0x8128, {{1, 1}, {2, 2}, {0xF, 7}}, {{1, 1}, {2, 2}, {0xF, 7}}, 0x202},
    InstructionCase{"8XYF does nothing", 0x812F, {{1, 1}, {2, 2}, {0xF, 7}}, {{1, 1}, {2, 2}, {0xF, 7}}, 0x202},
    InstructionCase{"8XYE shifts out bit 7", 0x812E, {{1, 0x80}}, {{1, 0x00}, {0xF, 1}}, 0x202},
    InstructionCase{"8XYE keeps bit 7 clear", 0x812E, {{1, 0x7F}}, {{1, 0xFE}, {0xF, 0}}, 0x202},
    InstructionCase{"8FYE doubles the flag: 2", 0x8F2E, {{0xF, 0x80}}, {{0xF, 2}}, 0x202},
    InstructionCase{"8FYE doubles the flag: 0", 0x8F2E, {{0xF, 0x7F}}, {{0xF, 0}}, 0x202},
    InstructionCase{"9XY0 skips when different", 0x9120, {{1, 1}, {2, 2}}, {}, 0x204},
    InstructionCase{"9XY3 ignores N", 0x9123, {{1, 1}, {2, 1}}, {}, 0x202},
    InstructionCase{"BNNN adds V0", 0xB300, {{0, 4}}, {}, 0x304},
    InstructionCase{"BNNN is not reduced to 12 bits", 0xBFFF, {{0, 0xFF}}, {}, 0x10FE},
    InstructionCase{"CX00 gives 0", 0xC500, {{5, 0x77}}, {{5, 0}}, 0x202},
    InstructionCase{"EXNN unassigned", 0xE1FF, {}, {}, 0x202},
    InstructionCase{"FX18 does nothing", 0xF118, {{1, 5}}, {{1, 5}}, 0x202},
    InstructionCase{"FXNN unassigned", 0xF1FF, {}, {}, 0x202}),
    [](const auto& info) {
        // Test names must be unique and may hold only letters, digits and underscores, so the
        // row's descriptive name cannot serve. Several rows share a word, hence the index in
        // front: the two 3XNN rows become 03_3342 and 04_3342.
        char name[32];
        std::snprintf(name, sizeof name, "%02zu_%04X", info.index, info.param.word);
        return std::string(name);
    });
// clang-format on

TEST_F(CpuTest, CallAndReturnResumeAfterTheCall) {
    // The call enters 0x206, where V1 becomes 2; the return at 0x208 leads back to 0x202, where V1
    // becomes 5. The jump at 0x204 only keeps the main path apart from the subroutine and is not
    // reached.
    load({0x2206, 0x6105, 0x1204, 0x6102, 0x00EE});
    cpu.step();
    EXPECT_EQ(cpu.PC, 0x206);
    EXPECT_EQ(cpu.SP, 1);
    EXPECT_EQ(cpu.stack[0], 0x202);
    cpu.step();
    EXPECT_EQ(cpu.V[1], 2);
    cpu.step();
    EXPECT_EQ(cpu.PC, 0x202);
    EXPECT_EQ(cpu.SP, 0);
    cpu.step();
    EXPECT_EQ(cpu.V[1], 5);
}

TEST_F(CpuTest, ReturnIgnoresTheSecondNibble) {
    // The word at 0x204 is 0x02EE, not 0x00EE, and must still return to 0x202.
    load({0x2204, 0x0000, 0x02EE});
    cpu.step();
    cpu.step();
    EXPECT_EQ(cpu.PC, 0x202);
}

TEST_F(CpuTest, SixteenNestedCallsLogOnceAtTheSixteenth) {
    load({0x2200});  // calls itself forever
    // Fifteen calls bring SP to 15 without a message; the sixteenth fills the last entry and logs
    // it.
    for (int i = 0; i < 15; ++i) cpu.step();
    EXPECT_EQ(countLines("[INFO]\tSP>15\n"), 0);
    cpu.step();
    EXPECT_EQ(cpu.SP, 16);
    EXPECT_EQ(countLines("[INFO]\tSP>15\n"), 1);
}

TEST_F(CpuTest, SeventeenthCallIsDroppedButStillJumps) {
    // Each call goes to the very next word, so every saved address is different: the first call
    // pushes 0x202, the sixteenth, at 0x21E, pushes 0x220. The seventeenth, at 0x220, finds the
    // stack full and goes to 0x300.
    load({0x2202, 0x2204, 0x2206, 0x2208, 0x220A, 0x220C, 0x220E, 0x2210, 0x2212, 0x2214, 0x2216, 0x2218,
          0x221A, 0x221C, 0x221E, 0x2220, 0x2300});
    for (int i = 0; i < 16; ++i) cpu.step();
    // Kept to show that the dropped call overwrites no entry, not merely that SP stays at 16.
    std::uint16_t saved[16];
    std::copy(std::begin(cpu.stack), std::end(cpu.stack), saved);
    cpu.step();
    EXPECT_EQ(cpu.PC, 0x300);
    EXPECT_EQ(cpu.SP, 16);
    EXPECT_TRUE(std::equal(std::begin(saved), std::end(saved), std::begin(cpu.stack)));
    EXPECT_EQ(cpu.pop(), 0x220) << "the newest kept entry is the sixteenth call's";
}

TEST_F(CpuTest, ReturnOnEmptyStackLogsAndGoesOn) {
    // With nothing to return to, the return acts as a step to the next word, so the load of V1 at
    // 0x202 runs as usual.
    load({0x00EE, 0x6107});
    cpu.step();
    EXPECT_TRUE(debugChannelHas("[INFO]\tSP<0\n"));
    EXPECT_EQ(cpu.SP, 0);
    EXPECT_EQ(cpu.PC, 0x202);
    cpu.step();
    EXPECT_EQ(cpu.V[1], 7);
}

TEST_F(CpuTest, FetchIsBigEndianAndAllowsOddAddresses) {
    // The jump goes to the odd address 0x203, where the bytes 0x6A and 0x42 form a load of VA. The
    // 0x00 at 0x202 is padding; a fetch rounded down to an even address would read it and get
    // another word.
    const std::uint8_t image[] = {0x12, 0x03, 0x00, 0x6A, 0x42};
    cpu.loadRom(image, sizeof image);
    cpu.step();
    EXPECT_EQ(cpu.PC, 0x203);
    cpu.step();
    EXPECT_EQ(cpu.V[0xA], 0x42);
    EXPECT_EQ(cpu.PC, 0x205);
}

TEST_F(CpuTest, FetchPastTheEndOfMemoryReadsZeroes) {
    // The missing low byte counts as 0, so the word is 0x6100. PC is not cut to 12 bits: 0xFFF + 2
    // gives 0x1001.
    cpu.memory[0xFFF] = 0x61;  // high byte in memory, low byte past it
    cpu.PC = 0xFFF;
    EXPECT_TRUE(cpu.step());
    EXPECT_EQ(cpu.V[1], 0x00);
    EXPECT_EQ(cpu.PC, 0x1001);
    EXPECT_TRUE(cpu.step()) << "0x0000 past memory is a no-op";
    EXPECT_EQ(cpu.PC, 0x1003);
    cpu.PC = 0xFFFF;
    EXPECT_TRUE(cpu.step());
    EXPECT_EQ(cpu.PC, 0x0001) << "PC wraps modulo 65536";
}

TEST_F(CpuTest, IndexInstructions) {
    load({0xA123, 0xF11E, 0xF229, 0xF329});
    cpu.V[1] = 0x10;
    cpu.V[2] = 0x0A;
    cpu.V[3] = 0x10;
    cpu.V[0xF] = 9;
    cpu.step();
    EXPECT_EQ(cpu.I, 0x123);
    cpu.step();
    EXPECT_EQ(cpu.I, 0x133);
    EXPECT_EQ(cpu.V[0xF], 9) << "FX1E leaves VF alone";
    cpu.step();
    EXPECT_EQ(cpu.I, 50);
    cpu.step();
    EXPECT_EQ(cpu.I, 80) << "FX29 uses VX whole";
}

TEST_F(CpuTest, AddToIndexCarriesPastMemoryAndWraps) {
    load({0xF11E, 0xF11E});
    cpu.I = 0xFFF;
    cpu.V[1] = 0x02;
    cpu.step();
    EXPECT_EQ(cpu.I, 0x1001);
    cpu.I = 0xFFFF;
    cpu.step();
    EXPECT_EQ(cpu.I, 0x0001);
    EXPECT_EQ(cpu.V[0xF], 0);
}

TEST_F(CpuTest, BcdWritesThreeDigitsAndKeepsIndex) {
    // The first element names the tuple type that the bare braces after it convert to. The 7
    // checks that leading zeros are written too.
    for (auto [value, h, t, o] : {std::tuple{255, 2, 5, 5}, {7, 0, 0, 7}, {120, 1, 2, 0}}) {
        // Loaded again in each round, since the step has moved PC past the instruction.
        load({0xF533});
        cpu.I = 0x300;
        cpu.V[5] = static_cast<std::uint8_t>(value);
        cpu.step();
        EXPECT_EQ(cpu.memory[0x300], h) << value;
        EXPECT_EQ(cpu.memory[0x301], t) << value;
        EXPECT_EQ(cpu.memory[0x302], o) << value;
        EXPECT_EQ(cpu.I, 0x300);
    }
}

TEST_F(CpuTest, StoreAndLoadRegistersMoveXPlusOneAndAdvanceIndex) {
    load({0xF055, 0xFF65, 0xF355});
    cpu.I = 0x300;
    cpu.V[0] = 0xAA;
    cpu.V[1] = 0xBB;
    cpu.step();
    EXPECT_EQ(cpu.memory[0x300], 0xAA);
    EXPECT_EQ(cpu.memory[0x301], 0) << "only V0 is stored";
    EXPECT_EQ(cpu.I, 0x301);

    for (int i = 0; i < 16; ++i) cpu.memory[0x400 + i] = static_cast<std::uint8_t>(0x10 + i);
    cpu.I = 0x400;
    cpu.step();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(cpu.V[i], 0x10 + i);
    EXPECT_EQ(cpu.I, 0x410);
}

TEST_F(CpuTest, MemoryInstructionsNeverReachPastMemory) {
    // Writes past 0xFFF are dropped; reads there give 0; I still advances.
    load({0xF355, 0xF365, 0xF033});
    for (int i = 0; i < 4; ++i) cpu.V[i] = static_cast<std::uint8_t>(0xC0 + i);
    cpu.I = 0xFFE;
    cpu.step();
    EXPECT_EQ(cpu.memory[0xFFE], 0xC0);
    EXPECT_EQ(cpu.memory[0xFFF], 0xC1);
    EXPECT_EQ(cpu.memory[0x000], kFont[0]) << "no wrap into the font";
    EXPECT_EQ(cpu.I, 0x1002);
    cpu.I = 0xFFE;
    cpu.step();
    EXPECT_EQ(cpu.V[0], 0xC0);
    EXPECT_EQ(cpu.V[1], 0xC1);
    // V2 and V3 held 0xC2 and 0xC3, so a 0 shows that the load wrote them instead of skipping
    // them.
    EXPECT_EQ(cpu.V[2], 0);
    EXPECT_EQ(cpu.V[3], 0);
    // The second and third digit would go to 0x10000 and 0x10001. An address cut to 16 bits would
    // put them on bytes 0 and 1, the start of the font.
    cpu.I = 0xFFFF;
    cpu.V[0] = 255;
    cpu.step();
    EXPECT_EQ(cpu.memory[0x000], kFont[0]);
    EXPECT_EQ(cpu.memory[0x001], kFont[1]);
}

TEST_F(CpuTest, RandomDrawsOneValuePerInstructionMaskedByNN) {
    load({0xC10F, 0xC200, 0xC3FF});
    // The same seed gives the same sequence, so the three values the program will draw are taken
    // first and the generator is then set back.
    std::srand(1234);
    const int first = std::rand(), second = std::rand(), third = std::rand();
    std::srand(1234);
    cpu.step();
    cpu.step();
    cpu.step();
    EXPECT_EQ(cpu.V[1], first & 0x0F);
    // A mask of 0 hides the value drawn here. That it was drawn shows in V3, which matches the
    // third value and not the second.
    EXPECT_EQ(cpu.V[2], 0);
    EXPECT_EQ(cpu.V[3], third & 0xFF) << "CX00 still drew a value";
    (void)second;
}

// A headless machine hands in a generator of its own; the C library's rand
// is then left alone.
TEST_F(CpuTest, RandomDrawsFromTheGivenSourceWhenOneIsSet) {
    load({0xC1F0, 0xC2FF});
    int draws = 0;
    // The function captures nothing and reaches its counter through randomState. It gives 0x1234
    // and then 0x1235; masked with 0xF0 and 0xFF these are 0x30 and 0x35.
    cpu.randomSource = [](void* state) { return 0x1234 + (*static_cast<int*>(state))++; };
    cpu.randomState = &draws;
    std::srand(99);
    // The first value after seed 99, noted before the seed is set again. Had either step called
    // rand, the call at the end would return a later value of the sequence.
    const int expected = std::rand();
    std::srand(99);
    cpu.step();
    cpu.step();
    EXPECT_EQ(cpu.V[1], 0x30);
    EXPECT_EQ(cpu.V[2], 0x35);
    EXPECT_EQ(draws, 2);
    EXPECT_EQ(std::rand(), expected) << "rand was not drawn";
    EXPECT_EQ(CPU().randomSource, nullptr) << "a new CPU draws from rand";
}

TEST_F(CpuTest, KeySkipsFollowTheKeyNamedByVX) {
    struct Case {
        std::uint16_t word;
        std::uint8_t vx;
        bool held;
        std::uint16_t pc;
    };
    // EX9E skips when the key is held and EXA1 when it is not, so each pair of rows expects
    // opposite results for the same key.
    for (const Case c : {Case{0xE19E, 5, true, 0x204}, Case{0xE19E, 5, false, 0x202},
                         Case{0xE1A1, 5, true, 0x202}, Case{0xE1A1, 5, false, 0x204},
                         // No key past 0xF exists, so none is held.
                         Case{0xE19E, 0x15, true, 0x202}, Case{0xE1A1, 0xFF, true, 0x204}}) {
        load({c.word});
        cpu.V[1] = c.vx;
        // Key 5 is the only one ever pressed. With VX = 0x15 it is held and still must not count,
        // which shows that VX is not reduced to its low nibble. The key is set after load, whose
        // reset releases all keys.
        cpu.keys[5] = c.held ? 1 : 0;
        cpu.step();
        EXPECT_EQ(cpu.PC, c.pc) << std::hex << c.word << " VX=" << int{c.vx};
    }
}

TEST_F(CpuTest, KeyReadTakesTheHighestHeldKeyAndNeverWaits) {
    // With keys 3 and 7 held the higher one wins. The second word runs with no key held and PC
    // still moves on to 0x204, so a program that wants to wait has to loop by itself.
    load({0xF50A, 0xF50A});
    cpu.V[5] = 0x33;
    cpu.keys[3] = 1;
    cpu.keys[7] = 1;
    cpu.step();
    EXPECT_EQ(cpu.V[5], 7);
    EXPECT_EQ(cpu.PC, 0x202);
    cpu.keys[3] = cpu.keys[7] = 0;
    cpu.step();
    EXPECT_EQ(cpu.V[5], 7) << "no key held leaves VX unchanged";
    EXPECT_EQ(cpu.PC, 0x204);
}

TEST_F(CpuTest, UnassignedWordsNeverStopTheMachine) {
    for (std::uint32_t word : {0x0000u, 0x0123u, 0x812Cu, 0xE000u, 0xF0FFu, 0xFFFFu}) {
        load({static_cast<std::uint16_t>(word)});
        EXPECT_TRUE(cpu.step()) << std::hex << word;
        EXPECT_EQ(cpu.PC, 0x202) << std::hex << word;
    }
}

// Uses no fixture, since LogFixture would bring a logger along.
TEST(CpuHeadless, RunsWithoutALogger) {
    // Checked first, because the test proves nothing while a logger is present.
    ASSERT_EQ(g_logger, nullptr);
    CPU cpu;
    cpu.SP = 0;
    // Both calls below take paths that log in the tests above, an empty stack and an image over
    // 3584 bytes; here they must return their results without a logger.
    EXPECT_EQ(cpu.pop(), 0x200);
    const std::vector<std::uint8_t> big(4000, 1);
    EXPECT_FALSE(cpu.loadRom(big.data(), 4000));
}

}  // namespace
