// The bundled ROMs, run headless the way the program runs them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "assembler.h"
#include "rom_play.h"
#include "runner.h"

namespace {

const std::string kRoot = KORVELLE_SOURCE_DIR;

class BundledRom : public testing::TestWithParam<const char*> {};

TEST_P(BundledRom, CommittedBinaryIsItsAssembledSource) {
    const std::string name = GetParam();
    const Assembly assembly = assemble(readText(kRoot + "/rom-src/" + name + ".asm"));
    ASSERT_TRUE(!assembly.hasErrors()) << assembly.errorText(name + ".asm");
    const std::string committed = readText(kRoot + "/rom/" + name);
    ASSERT_FALSE(committed.empty());
    EXPECT_EQ(std::string(assembly.bytes.begin(), assembly.bytes.end()), committed)
        << "rom/" << name << " is out of date: assemble rom-src/" << name << ".asm again";
}

INSTANTIATE_TEST_SUITE_P(Roms, BundledRom,
                         testing::Values("pong", "keypad", "blocks", "snake", "bricks", "cycles"));

// The files of rom/ that the repository holds (git tracks), or nothing when
// the tree is no git checkout.
std::vector<std::string> trackedRoms() {
    std::vector<std::string> names;
    const std::string command = "git -C '" + kRoot + "' ls-files -z -- rom 2>/dev/null";
    std::FILE* list = popen(command.c_str(), "r");
    if (list == nullptr) return names;
    std::string name;
    for (int c = std::fgetc(list); c != EOF; c = std::fgetc(list)) {
        if (c != '\0') {
            name += static_cast<char>(c);
        } else {
            names.push_back(name.substr(4));  // without "rom/"
            name.clear();
        }
    }
    pclose(list);
    return names;
}

// The dialog opens in rom/ and lists everything there, so the repository
// puts nothing but ROMs there, each with its source in rom-src/. A user's
// own ROMs beside them are theirs, and no fault of the repository's.
TEST(BundledRoms, TheRepositoryKeepsNothingButRomsInRom) {
    const std::vector<std::string> names = trackedRoms();
    if (names.empty()) GTEST_SKIP() << "not a git checkout";
    for (const std::string& name : names) {
        const std::filesystem::path path = kRoot + "/rom/" + name;
        EXPECT_TRUE(std::filesystem::is_regular_file(path)) << name;
        EXPECT_LE(std::filesystem::file_size(path), 3584u) << name;
        EXPECT_TRUE(std::filesystem::exists(kRoot + "/rom-src/" + name + ".asm")) << name;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"blocks", "bricks", "cycles", "keypad", "pong", "snake"}));
}

// A bundled ROM run as korvelle-run runs it, seed 7; the holds of each run
// count from the start.
struct BundledRun {
    explicit BundledRun(const std::string& name) {
        std::string error;
        EXPECT_TRUE(loadRomFile(kRoot + "/rom/" + name, machine, 7, error)) << error;
    }
    void run(std::int64_t steps, std::vector<KeyHold> holds = {}) {
        RunOptions options;
        options.steps = steps;
        options.holds = std::move(holds);
        runHeadless(machine, options, nullptr);
    }
    bool lit(int x, int y) const { return machine.cpu.display[y * 64 + x] != 0; }
    Machine machine;
};

TEST(Keypad, HoldingKeysMarksExactlyThoseKeys) {
    // Keypad key -> its cell's marker block corner (column, row).
    const int cell[16][2] = {{20, 24}, {4, 0},   {20, 0}, {36, 0},  {4, 8},  {20, 8}, {36, 8},  {4, 16},
                             {20, 16}, {36, 16}, {4, 24}, {36, 24}, {52, 0}, {52, 8}, {52, 16}, {52, 24}};
    for (const std::vector<std::uint8_t>& held :
         {std::vector<std::uint8_t>{}, {0x5}, {0x0, 0xF}, {0x1, 0x2, 0x3, 0xC, 0xA}}) {
        BundledRun keypad("keypad");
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
    BundledRun keypad("keypad");
    keypad.run(400);
    // The "1" glyph's stem at the first cell, the "F" glyph's top bar at the last.
    EXPECT_TRUE(keypad.lit(8, 1));
    EXPECT_TRUE(keypad.lit(7, 2));
    for (int x = 54; x < 58; ++x) EXPECT_TRUE(keypad.lit(x, 25)) << x;
}

}  // namespace
