#include "runner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/delay_timer.h"

namespace {

bool parse(std::vector<const char*> args, RunOptions& options, std::string& error) {
    args.insert(args.begin(), "korvelle-run");
    return parseRunArguments(static_cast<int>(args.size()), args.data(), options, error);
}

TEST(RunnerArguments, AcceptsTheDocumentedOptions) {
    RunOptions options;
    std::string error;
    ASSERT_TRUE(parse({"game.ch8", "--steps", "500", "--seed", "9", "--hold", "1C@10-20", "--hold", "f@0",
                       "--registers", "--trace"},
                      options, error))
        << error;
    EXPECT_EQ(options.romPath, "game.ch8");
    EXPECT_EQ(options.steps, 500);
    EXPECT_EQ(options.seed, 9u);
    ASSERT_EQ(options.holds.size(), 3u);
    EXPECT_EQ(options.holds[0].key, 0x1);
    EXPECT_EQ(options.holds[1].key, 0xC);
    EXPECT_EQ(options.holds[1].from, 10);
    EXPECT_EQ(options.holds[1].to, 20);
    EXPECT_EQ(options.holds[2].key, 0xF);
    EXPECT_EQ(options.holds[2].to, -1);
    EXPECT_TRUE(options.registers);
    EXPECT_TRUE(options.trace);
}

TEST(RunnerArguments, RefusesBadOnesWithAMessage) {
    for (const auto& args : std::vector<std::vector<const char*>>{{},
                                                                  {"a", "b"},
                                                                  {"a", "--steps"},
                                                                  {"a", "--steps", "ten"},
                                                                  {"a", "--steps", "-5"},
                                                                  {"a", "--hold", "G@1"},
                                                                  {"a", "--hold", "1"},
                                                                  {"a", "--hold", "1@5-2"},
                                                                  {"a", "--seed", "x"},
                                                                  {"a", "--steps", "99999999999999999999"},
                                                                  {"a", "--steps", "0x10"},
                                                                  {"a", "--steps", "+5"},
                                                                  {"a", "--steps", " 5"},
                                                                  {"a", "--every", "0"},
                                                                  {"a", "--every", "1e3"},
                                                                  {"a", "--frobnicate"}}) {
        RunOptions options;
        std::string error;
        EXPECT_FALSE(parse(args, options, error)) << (args.size() > 1 ? args[1] : "(none)");
        EXPECT_FALSE(error.empty());
    }
}

TEST(RunnerArguments, NumbersAreDecimalEvenWithALeadingZero) {
    RunOptions options;
    std::string error;
    ASSERT_TRUE(parse({"a", "--steps", "010", "--every", "007", "--seed", "4294967295"}, options, error))
        << error;
    EXPECT_EQ(options.steps, 10);
    EXPECT_EQ(options.every, 7);
    EXPECT_EQ(options.seed, 4294967295u);
}

TEST(RunnerRom, RefusesMissingAndOversizedFiles) {
    CPU cpu;
    std::string error;
    EXPECT_FALSE(loadRomFile("/nonexistent/rom", cpu, error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
    const std::string path = testing::TempDir() + "big.ch8";
    std::ofstream(path, std::ios::binary) << std::string(3585, '\x12');
    EXPECT_FALSE(loadRomFile(path, cpu, error));
    EXPECT_NE(error.find("3584"), std::string::npos);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(3584, '\x12');
    EXPECT_TRUE(loadRomFile(path, cpu, error)) << error;
    std::remove(path.c_str());
}

TEST(Runner, TicksTheDelayTimerEveryEightInstructions) {
    CPU cpu;
    const std::uint8_t rom[] = {0x60, 10, 0xF0, 0x15, 0x12, 0x04};  // DT = 10; loop
    cpu.loadRom(rom, sizeof rom);
    RunOptions options;
    options.steps = 40;  // ticks after instructions 8, 16, 24, 32 and 40
    runHeadless(cpu, options, nullptr);
    EXPECT_EQ(readDelayTimer(), 5);
    runHeadless(cpu, options, nullptr);  // a new run starts with a stopped timer
    EXPECT_EQ(readDelayTimer(), 0);
}

TEST(Runner, TracesEachInstructionAndAppliesHolds) {
    CPU cpu;
    const std::uint8_t rom[] = {0x00, 0xE0, 0xF5, 0x0A, 0x12, 0x02};  // CLS; loop: V5 = key
    cpu.loadRom(rom, sizeof rom);
    RunOptions options;
    options.steps = 5;
    options.trace = true;
    options.holds = {{0x9, 3, -1}};
    std::ostringstream out;
    runHeadless(cpu, options, &out);
    const std::string trace = out.str();
    EXPECT_EQ(trace,
              "0200  00E0  CLS\n0202  F50A  LD V5, K\n0204  1202  JP 0x202\n"
              "0202  F50A  LD V5, K\n0204  1202  JP 0x202\n");
    EXPECT_EQ(cpu.V[5], 9);
    EXPECT_NE(registerText(cpu).find("V5=09"), std::string::npos);
    EXPECT_NE(registerText(cpu).find("PC=0202"), std::string::npos);
}

// A flip-book: the display after every N instructions, each headed by the
// count of instructions run so far.
TEST(Runner, EveryNInstructionsPrintsTheDisplay) {
    CPU cpu;
    // Draw the glyph of 0 at (0, 0), erase it, loop: draw, erase, jump, ...
    const std::uint8_t rom[] = {0xD0, 0x05, 0xD0, 0x05, 0x12, 0x00};
    cpu.loadRom(rom, sizeof rom);
    RunOptions options;
    options.steps = 9;
    options.every = 4;
    std::ostringstream out;
    runHeadless(cpu, options, &out);
    const std::string text = out.str();
    const std::size_t frame = 4 + 32 * 65;
    ASSERT_EQ(text.size(), 2 * frame) << "frames after instructions 4 and 8 only";
    EXPECT_EQ(text.substr(0, 8), "@ 4\n####") << "drawn by the fourth instruction";
    EXPECT_EQ(text.substr(frame, 8), "@ 8\n....") << "erased by the eighth";
}

TEST(Runner, DisplayTextIs32LinesOf64) {
    CPU cpu;
    cpu.display[0] = 1;
    cpu.display[31 * 64 + 63] = 1;
    const std::string text = displayText(cpu);
    ASSERT_EQ(text.size(), 32u * 65u);
    EXPECT_EQ(text.substr(0, 2), "#.");
    EXPECT_EQ(text.substr(text.size() - 3), ".#\n");
}

}  // namespace
