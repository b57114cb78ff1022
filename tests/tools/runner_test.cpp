/*
 * Checks the runner's argument parser, ROM loader, instruction loop and text dumps by calling them
 * directly, without starting a process. The argument tests pass a list of words through one helper
 * and look at the options filled in or the error message set. The runner tests start a machine
 * from a few hand-assembled bytes, let runHeadless advance it under given options, then read the
 * machine's state and the text written to a string stream. The same machine object is passed by
 * reference throughout, so its state after the run is the result.
 */
#include "runner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The list is taken by value so that the program name can go in front, where argv[0] stands. No
// null pointer ends the array: the count alone bounds it.
bool parse(std::vector<const char*> args, RunOptions& options, std::string& error) {
    args.insert(args.begin(), "korvelle-run");
    return parseRunArguments(static_cast<int>(args.size()), args.data(), options, error);
}

TEST(RunnerArguments, AcceptsTheDocumentedOptions) {
    RunOptions options;
    std::string error;
    // Each hex digit before the @ becomes a hold of its own with the same range, so 1C@10-20 gives
    // two and f@0 the third. Digits may be in either case, and a hold with no end is stored with
    // to = -1.
    ASSERT_TRUE(parse({"game.ch8", "--steps", "500", "--seed", "9", "--hold", "1C@10-20", "--hold", "f@0",
                       "--registers", "--trace"},
                      options, error))
        << error;
    EXPECT_EQ(options.romPath, "game.ch8");
    EXPECT_EQ(options.steps, 500);
    EXPECT_EQ(options.seed, 9u);
    // This must stop the test on a mismatch, since the lines below index the holds.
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
                                                                  {"a", "--hold", "1@99999999999999999999"},
                                                                  {"a", "--steps", "0x10"},
                                                                  {"a", "--steps", "+5"},
                                                                  {"a", "--steps", " 5"},
                                                                  {"a", "--every", "0"},
                                                                  {"a", "--every", "1e3"},
                                                                  {"a", "--frobnicate"}}) {
        // Both are fresh for each case, so a message left by the case before cannot satisfy the
        // check for a non-empty error.
        RunOptions options;
        std::string error;
        // The empty list has no args[1], hence the size test before it is printed.
        EXPECT_FALSE(parse(args, options, error)) << (args.size() > 1 ? args[1] : "(none)");
        EXPECT_FALSE(error.empty());
    }
}

// Counts are whole decimal numbers up to 2^53, the largest a JavaScript
// number holds exactly, so the workbench's command lines always fit.
TEST(RunnerArguments, CountsRunFromZeroTo2To53) {
    struct Case {
        const char* option;
        const char* value;
        bool taken;
    };
    // The limit is tested on both sides, at 2^53 and one above. The two longest values are the
    // largest signed 64-bit number and the one after it, which must be refused rather than wrap
    // round. Both ends of a hold's range obey the same limit.
    for (const Case& c : std::vector<Case>{{"--steps", "0", true},
                                           {"--steps", "9007199254740992", true},
                                           {"--steps", "9007199254740993", false},
                                           {"--steps", "9223372036854775807", false},
                                           {"--steps", "9223372036854775808", false},
                                           {"--steps", "-1", false},
                                           {"--steps", "1.5", false},
                                           {"--steps", "1e3", false},
                                           {"--steps", "", false},
                                           {"--steps", "5 ", false},
                                           {"--every", "9007199254740992", true},
                                           {"--every", "9007199254740993", false},
                                           {"--hold", "1@9007199254740991-9007199254740992", true},
                                           {"--hold", "1@9007199254740992", true},
                                           {"--hold", "1@9007199254740993", false},
                                           {"--hold", "1@0-9007199254740993", false},
                                           {"--hold", "1@-1", false},
                                           {"--hold", "1@2147483648-4294967299", true}}) {
        RunOptions options;
        std::string error;
        EXPECT_EQ(parse({"a", c.option, c.value}, options, error), c.taken) << c.option << " " << c.value;
        // A refusal has to quote the value it refused.
        if (!c.taken) {
            EXPECT_NE(error.find(c.value), std::string::npos) << error;
        }
    }
    RunOptions options;
    std::string error;
    ASSERT_TRUE(
        parse({"a", "--steps", "9007199254740992", "--hold", "3@2147483648-4294967299"}, options, error));
    EXPECT_EQ(options.steps, std::int64_t{1} << 53);
    // These are 2^31 and 2^32 + 3: cut to 32 bits, the second would become 3 and end before it
    // starts.
    EXPECT_EQ(options.holds[0].from, 2147483648);
    EXPECT_EQ(options.holds[0].to, 4294967299);
    RunOptions refused;
    EXPECT_FALSE(parse({"a", "--steps", "9007199254740993"}, refused, error));
    EXPECT_NE(error.find("0 to 9007199254740992"), std::string::npos) << error;
}

TEST(RunnerArguments, NumbersAreDecimalEvenWithALeadingZero) {
    RunOptions options;
    std::string error;
    // Read as octal, 010 would be 8. The seed is 2^32 - 1, the largest unsigned 32-bit value.
    ASSERT_TRUE(parse({"a", "--steps", "010", "--every", "007", "--seed", "4294967295"}, options, error))
        << error;
    EXPECT_EQ(options.steps, 10);
    EXPECT_EQ(options.every, 7);
    EXPECT_EQ(options.seed, 4294967295u);
}

TEST(RunnerRom, RefusesMissingAndOversizedFiles) {
    Machine machine;
    std::string error;
    EXPECT_FALSE(loadRomFile("/nonexistent/rom", machine, 1, error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
    const std::string path = testing::TempDir() + "big.ch8";
    // One byte too many: a program starts at 0x200 in 4096 bytes of memory, which leaves 4096 -
    // 512 = 3584. The unnamed stream closes at the end of the statement, so the file is complete
    // before it is loaded.
    std::ofstream(path, std::ios::binary) << std::string(3585, '\x12');
    EXPECT_FALSE(loadRomFile(path, machine, 1, error));
    EXPECT_NE(error.find("3584"), std::string::npos);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(3584, '\x12');
    EXPECT_TRUE(loadRomFile(path, machine, 1, error)) << error;
    // The last of 3584 bytes lands at 0x200 + 3583 = 0xFFF, the top of memory.
    EXPECT_EQ(machine.cpu.memory[0xFFF], 0x12);
    std::remove(path.c_str());
}

// A machine started on a ROM given as bytes, seed 1.
Machine machineWith(std::initializer_list<std::uint8_t> rom) {
    Machine machine;
    const std::vector<std::uint8_t> bytes(rom);
    machine.start(bytes.data(), bytes.size(), 1);
    return machine;
}

TEST(Runner, TicksTheDelayTimerEveryEightInstructions) {
    Machine machine = machineWith({0x60, 10, 0xF0, 0x15, 0x12, 0x04});  // DT = 10; loop
    RunOptions options;
    // The timer is set by the second instruction, before the first tick, so five ticks take it
    // from 10 to 5.
    options.steps = 40;  // ticks after instructions 8, 16, 24, 32 and 40
    runHeadless(machine, options, nullptr);
    EXPECT_EQ(machine.delayTimer(), 5);
    EXPECT_NE(registerText(machine).find("DT=05"), std::string::npos);
}

TEST(Runner, TracesEachInstructionAndAppliesHolds) {
    Machine machine = machineWith({0x00, 0xE0, 0xF5, 0x0A, 0x12, 0x02});  // CLS; loop: V5 = key
    RunOptions options;
    options.steps = 5;
    options.trace = true;
    // Key 9 is held from 3 on, with no end.
    options.holds = {{0x9, 3, -1}};
    std::ostringstream out;
    runHeadless(machine, options, &out);
    const std::string trace = out.str();
    // Five steps give five lines, each with address, opcode and mnemonic; the key instruction is
    // listed once each time round the loop.
    EXPECT_EQ(trace,
              "0200  00E0  CLS\n0202  F50A  LD V5, K\n0204  1202  JP 0x202\n"
              "0202  F50A  LD V5, K\n0204  1202  JP 0x202\n");
    EXPECT_EQ(machine.cpu.V[5], 9);
    EXPECT_NE(registerText(machine).find("V5=09"), std::string::npos);
    // The fifth instruction was the jump, so PC already points at its target.
    EXPECT_NE(registerText(machine).find("PC=0202"), std::string::npos);
}

// A flip-book: the display after every N instructions, each headed by the
// count of instructions run so far.
TEST(Runner, EveryNInstructionsPrintsTheDisplay) {
    // Draw the glyph of 0 at (0, 0), erase it, loop: draw, erase, jump, ...
    Machine machine = machineWith({0xD0, 0x05, 0xD0, 0x05, 0x12, 0x00});
    RunOptions options;
    options.steps = 9;
    options.every = 4;
    std::ostringstream out;
    runHeadless(machine, options, &out);
    const std::string text = out.str();
    // Four characters of heading, "@ 4" and its newline, then 32 lines of 64 pixels and a newline:
    // 2084 in all. This holds while the count has one digit.
    const std::size_t frame = 4 + 32 * 65;
    ASSERT_EQ(text.size(), 2 * frame) << "frames after instructions 4 and 8 only";
    EXPECT_EQ(text.substr(0, 8), "@ 4\n####") << "drawn by the fourth instruction";
    EXPECT_EQ(text.substr(frame, 8), "@ 8\n....") << "erased by the eighth";
    // The ninth instruction still runs, though it completes no group of four and prints nothing.
    EXPECT_EQ(machine.count, 9);
}

TEST(Runner, DisplayTextIs32LinesOf64) {
    CPU cpu;
    cpu.display[0] = 1;
    // The display is stored row by row, so this is index 2047, the bottom right pixel.
    cpu.display[31 * 64 + 63] = 1;
    const std::string text = displayText(cpu);
    ASSERT_EQ(text.size(), 32u * 65u);
    EXPECT_EQ(text.substr(0, 2), "#.");
    // The last line ends in a newline too, which makes 32 * 65 = 2080 characters.
    EXPECT_EQ(text.substr(text.size() - 3), ".#\n");
}

}  // namespace
