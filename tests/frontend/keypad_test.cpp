/*
 * Feeds updateKeypad a keyboard array indexed by SDL scancode and compares all sixteen entries of
 * cpu.keys with what should be held. The table cases try combinations and unmapped keys, one test
 * runs two passes on the same CPU to see a release, and the last walks the 4 x 4 block one key at
 * a time.
 */
#include "frontend/keypad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// expectedKeys lists the keypad keys that must be 1, in no particular order; the others must be 0.
// The name appears in failure messages only, since its spaces are not allowed in a GoogleTest case
// name, which is built from the index.
struct KeypadCase {
    const char* name;
    std::vector<SDL_Scancode> held;
    std::vector<int> expectedKeys;
};

class KeypadTest : public testing::TestWithParam<KeypadCase> {};

TEST_P(KeypadTest, HeldKeyboardKeysBecomeExactlyTheirKeypadKeys) {
    const auto& c = GetParam();
    Uint8 keyboard[SDL_NUM_SCANCODES] = {};
    for (auto code : c.held) keyboard[code] = 1;
    CPU cpu;
    // Starting from all ones shows that updateKeypad also writes the zeros: with nothing held, all
    // sixteen must change.
    for (auto& key : cpu.keys) key = 1;  // stale state from an earlier pass
    updateKeypad(cpu, keyboard);
    for (int key = 0; key < 16; ++key) {
        const bool expected =
            std::find(c.expectedKeys.begin(), c.expectedKeys.end(), key) != c.expectedKeys.end();
        EXPECT_EQ(cpu.keys[key], expected ? 1 : 0) << c.name << ": keypad key " << key;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Map, KeypadTest,
    testing::Values(
        KeypadCase{"nothing held", {}, {}}, KeypadCase{"X is 0", {SDL_SCANCODE_X}, {0x0}},
        KeypadCase{"W is 5", {SDL_SCANCODE_W}, {0x5}},
        KeypadCase{"1 Q V together", {SDL_SCANCODE_1, SDL_SCANCODE_Q, SDL_SCANCODE_V}, {0x1, 0x4, 0xF}},
        KeypadCase{"F is E, 4 is C", {SDL_SCANCODE_F, SDL_SCANCODE_4}, {0xE, 0xC}},
        KeypadCase{"keys outside the map",
                   {SDL_SCANCODE_G, SDL_SCANCODE_5, SDL_SCANCODE_UP, SDL_SCANCODE_SPACE, SDL_SCANCODE_ESCAPE},
                   {}},
        KeypadCase{
            "the whole block",
            {SDL_SCANCODE_1, SDL_SCANCODE_2, SDL_SCANCODE_3, SDL_SCANCODE_4, SDL_SCANCODE_Q, SDL_SCANCODE_W,
             SDL_SCANCODE_E, SDL_SCANCODE_R, SDL_SCANCODE_A, SDL_SCANCODE_S, SDL_SCANCODE_D, SDL_SCANCODE_F,
             SDL_SCANCODE_Z, SDL_SCANCODE_X, SDL_SCANCODE_C, SDL_SCANCODE_V},
            {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(KeypadRelease, ReleasingAKeyClearsItOnTheNextPass) {
    Uint8 keyboard[SDL_NUM_SCANCODES] = {};
    CPU cpu;
    keyboard[SDL_SCANCODE_X] = 1;
    updateKeypad(cpu, keyboard);
    EXPECT_EQ(cpu.keys[0], 1);
    // The CPU still holds 1 from the first pass, so the 0 below has to come from the second.
    keyboard[SDL_SCANCODE_X] = 0;
    updateKeypad(cpu, keyboard);
    EXPECT_EQ(cpu.keys[0], 0);
}

// The left-hand 4 x 4 block, by position, row for row: each key held alone
// sets its one keypad key and no other.
struct BlockKey {
    SDL_Scancode held;
    int keypadKey;
};
// Position decides, not the digit on the key: 4 ends the first row and gives 0xC, while Q starts
// the second and gives 0x4.
constexpr BlockKey kBlock[16] = {
    {SDL_SCANCODE_1, 0x1}, {SDL_SCANCODE_2, 0x2}, {SDL_SCANCODE_3, 0x3}, {SDL_SCANCODE_4, 0xC},
    {SDL_SCANCODE_Q, 0x4}, {SDL_SCANCODE_W, 0x5}, {SDL_SCANCODE_E, 0x6}, {SDL_SCANCODE_R, 0xD},
    {SDL_SCANCODE_A, 0x7}, {SDL_SCANCODE_S, 0x8}, {SDL_SCANCODE_D, 0x9}, {SDL_SCANCODE_F, 0xE},
    {SDL_SCANCODE_Z, 0xA}, {SDL_SCANCODE_X, 0x0}, {SDL_SCANCODE_C, 0xB}, {SDL_SCANCODE_V, 0xF},
};

TEST(KeypadBlock, EachKeyOfTheBlockHeldAloneSetsItsKeypadKey) {
    for (const BlockKey& row : kBlock) {
        // A new array in each round releases the previous row's key.
        Uint8 keyboard[SDL_NUM_SCANCODES] = {};
        keyboard[row.held] = 1;
        CPU cpu;
        updateKeypad(cpu, keyboard);
        for (int key = 0; key < 16; ++key) {
            EXPECT_EQ(cpu.keys[key], key == row.keypadKey ? 1 : 0)
                << SDL_GetScancodeName(row.held) << " held: keypad key " << key;
        }
    }
}

}  // namespace
