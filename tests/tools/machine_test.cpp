#include "machine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "rom_play.h"

namespace {

std::vector<std::uint8_t> bytesOf(std::initializer_list<std::uint16_t> words) {
    std::vector<std::uint8_t> bytes;
    for (auto word : words) {
        bytes.push_back(static_cast<std::uint8_t>(word >> 8));
        bytes.push_back(static_cast<std::uint8_t>(word));
    }
    return bytes;
}

void startWith(Machine& machine, std::initializer_list<std::uint16_t> words, unsigned seed = 1) {
    const auto bytes = bytesOf(words);
    ASSERT_TRUE(machine.start(bytes.data(), bytes.size(), seed));
}

std::vector<std::uint8_t> romBytes(const std::string& name) {
    const std::string text = readText(std::string(KORVELLE_SOURCE_DIR) + "/rom/" + name);
    return {text.begin(), text.end()};
}

// Where two machine records differ, in words; empty when they agree.
std::string difference(const CPU& a, const CPU& b) {
    if (std::memcmp(a.memory, b.memory, sizeof a.memory) != 0) return "memory";
    if (std::memcmp(a.V, b.V, sizeof a.V) != 0) return "registers";
    if (a.I != b.I || a.PC != b.PC || a.SP != b.SP) return "I, PC or SP";
    if (std::memcmp(a.stack, b.stack, sizeof a.stack) != 0) return "stack";
    if (std::memcmp(a.display, b.display, sizeof a.display) != 0) return "display";
    if (std::memcmp(a.keys, b.keys, sizeof a.keys) != 0) return "keys";
    if (a.drawFlag != b.drawFlag) return "draw flag";
    return "";
}

// DT = 255 at the second instruction, then a loop.
constexpr std::initializer_list<std::uint16_t> kTimerRom = {0x6AFF, 0xFA15, 0x1204};

TEST(Machine, TicksTheTimerAfterEveryEighthInstruction) {
    Machine machine;
    startWith(machine, kTimerRom);
    for (std::int64_t count = 1; count <= 64; ++count) {
        ASSERT_EQ(machine.advance(1), 1);
        ASSERT_EQ(machine.count, count);
        EXPECT_EQ(machine.delayTimer(), count < 2 ? 0 : 255 - count / 8) << "after " << count;
    }
    // The same counts whatever the slices: 64 at once, or 3 + 13 + 48.
    Machine whole, sliced;
    startWith(whole, kTimerRom);
    startWith(sliced, kTimerRom);
    whole.advance(64);
    sliced.advance(3);
    sliced.advance(0);
    sliced.advance(13);
    sliced.advance(-5);
    sliced.advance(48);
    EXPECT_EQ(whole.delayTimer(), 247);
    EXPECT_EQ(sliced.delayTimer(), 247);
    EXPECT_EQ(sliced.count, 64);
}

// The process has one delay timer; each machine keeps its own count.
TEST(Machine, TwoMachinesKeepTheirOwnTimerAndGenerator) {
    Machine a, b;
    startWith(a, {0x6A14, 0xFA15, 0xC0FF, 0x1204}, 5);
    startWith(b, {0x6A64, 0xFA15, 0xC0FF, 0x1204}, 5);
    for (int i = 0; i < 20; ++i) {
        a.advance(5);
        b.advance(5);
    }
    EXPECT_EQ(a.delayTimer(), 20 - 100 / 8);
    EXPECT_EQ(b.delayTimer(), 100 - 100 / 8);
    EXPECT_EQ(a.cpu.V[0], b.cpu.V[0]) << "the same seed, the same draws";
}

TEST(Machine, DrawsGlibcsNumbersForItsSeed) {
    Machine machine;
    startWith(machine, {0xC0FF, 0xC1FF, 0xC2FF, 0xC37F}, 12345);
    machine.advance(4);
    // glibc's first draws for seed 12345, masked as the instructions mask them.
    CRandom reference;
    reference.seed(12345);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(machine.cpu.V[i], reference.draw() & (i == 3 ? 0x7F : 0xFF)) << i;
#ifdef __GLIBC__
    std::srand(12345);
    CRandom generator;
    generator.seed(12345);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(generator.draw(), std::rand()) << "draw " << i;
#endif
    EXPECT_FALSE(machine.start(bytesOf({}).data(), 3585, 1)) << "past the program area";
    EXPECT_EQ(machine.count, 4) << "and nothing changed";
}

// A ROM whose state depends on the keys at every step: FX0A into V1 added
// up in V2, and EX9E over the keys in turn counted in V4.
constexpr std::initializer_list<std::uint16_t> kKeyRom = {0x650F, 0xF10A, 0x8214, 0xE39E,
                                                          0x7401, 0x7301, 0x8352, 0x1202};

bool heldAt(const std::vector<KeyHold>& holds, int key, std::int64_t count) {
    for (const KeyHold& h : holds) {
        if (h.key == key && count >= h.from && (h.to < 0 || count < h.to)) return true;
    }
    return false;
}

// The holds against a scan of every hold at every step, on plans with
// overlaps, one key held twice, holds that never end, empty ones and many.
TEST(Machine, HoldsGiveTheKeysOfANaiveScan) {
    std::mt19937 random(7);
    for (int plan = 0; plan < 40; ++plan) {
        const int holdCount = plan < 30 ? plan % 10 + 1 : 500;
        std::vector<KeyHold> holds;
        for (int i = 0; i < holdCount; ++i) {
            const auto key = static_cast<std::uint8_t>(random() % (plan % 3 == 0 ? 2 : 16));
            const std::int64_t from = random() % 600;
            const std::int64_t length = random() % 40;
            holds.push_back({key, from, random() % 8 == 0 ? -1 : from + length});
        }
        holds.push_back({3, 10, 10});  // holds nothing
        Machine machine, reference;
        startWith(machine, kKeyRom);
        startWith(reference, kKeyRom);
        machine.setHolds(holds);
        while (reference.count < 700) {
            for (int k = 0; k < 16; ++k) reference.cpu.keys[k] = heldAt(holds, k, reference.count) ? 1 : 0;
            // Step by step, or in slices of 17.
            if (plan % 2 == 0 || reference.count % 17 == 0) {
                machine.advance(reference.count - machine.count);
                ASSERT_EQ(difference(machine.cpu, reference.cpu), "")
                    << "plan " << plan << " at " << reference.count;
            }
            reference.advance(1);
        }
        machine.advance(reference.count - machine.count);
        EXPECT_EQ(difference(machine.cpu, reference.cpu), "") << "plan " << plan;
    }
}

TEST(Machine, ARunSplitBySaveAndRestoreEqualsTheWholeRun) {
    const std::vector<std::uint8_t> pong = romBytes("pong");
    const std::vector<KeyHold> holds = {
        {0x1, 500, 900}, {0x4, 1500, 2600}, {0x1, 700, -1}, {0xD, 4000, 4300}};
    Machine whole;
    whole.start(pong.data(), pong.size(), 3);
    whole.setHolds(holds);
    whole.advance(6000);
    for (const std::int64_t at : {0, 1, 8, 501, 899, 900, 2000, 5999, 6000}) {
        Machine split;
        split.start(pong.data(), pong.size(), 3);
        split.setHolds(holds);
        split.advance(at);
        const MachineState saved = split.save();
        split.advance(1234);  // a detour, then back
        split.restore(saved);
        EXPECT_EQ(split.count, at);
        split.advance(6000 - at);
        EXPECT_EQ(difference(split.cpu, whole.cpu), "") << "saved at " << at;
        EXPECT_EQ(split.delayTimer(), whole.delayTimer()) << "saved at " << at;
        // Into another machine with the same holds, too.
        Machine other;
        other.setHolds(holds);
        other.restore(saved);
        other.advance(6000 - at);
        EXPECT_EQ(difference(other.cpu, whole.cpu), "") << "restored elsewhere, saved at " << at;
    }
}

// A state saved under some holds, restored after they changed from its
// count on, goes on under the new ones: the keys are worked out again.
TEST(Machine, RestoreAfterTheHoldsChangedFollowsTheNewHolds) {
    const std::vector<KeyHold> before = {{0x1, 100, 300}, {0x5, 250, -1}};
    const std::vector<KeyHold> after = {{0x1, 100, 200}, {0x5, 250, -1}, {0x7, 120, 400}};
    Machine changed, fresh;
    startWith(changed, kKeyRom);
    startWith(fresh, kKeyRom);
    changed.setHolds(before);
    changed.advance(120);
    const MachineState saved = changed.save();
    changed.advance(500);
    changed.setHolds(after);
    changed.restore(saved);
    EXPECT_EQ(changed.cpu.keys[0x7], 1) << "held from 120 on under the new holds";
    EXPECT_EQ(changed.cpu.keys[0x1], 1);
    fresh.setHolds(after);
    fresh.advance(120);
    EXPECT_EQ(difference(changed.cpu, fresh.cpu), "");
    changed.advance(500);
    fresh.advance(500);
    EXPECT_EQ(difference(changed.cpu, fresh.cpu), "");
    // Fewer holds: a key held before is released at once.
    changed.setHolds({});
    for (auto key : changed.cpu.keys) EXPECT_EQ(key, 0);
}

TEST(Machine, AdvanceUntilStopsBeforeTheInstructionAsked) {
    Machine machine;
    startWith(machine, {0x6001, 0x7001, 0x1202});
    // 1, 2, jump, 3, jump, 4, jump, 5, and then the check stops it.
    EXPECT_EQ(machine.advanceUntil(100, [](const CPU& cpu) { return cpu.V[0] == 5; }), 8);
    EXPECT_EQ(machine.cpu.V[0], 5);
    EXPECT_EQ(machine.advanceUntil(100, [](const CPU& cpu) { return cpu.V[0] == 5; }), 0)
        << "the check comes before the first instruction too";
    EXPECT_EQ(machine.advanceUntil(7, [](const CPU&) { return false; }), 7);
    EXPECT_EQ(machine.count, 15);
}

}  // namespace
