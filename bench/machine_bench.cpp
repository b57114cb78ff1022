// Speed of the machine: the headless machine (CPU::step with its clock and
// key holds) on four mixes, each beside the plain switch loop of
// baseline.cpp doing the same job: keys from the same holds, a tick every 8
// instructions, the same timer and generator. Before its timing, each pair
// runs a stretch side by side and must reach the same state. Built for
// Linux and, under Wine, for Windows.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "baseline.h"
#include "core/cpu.h"
#include "core/delay_timer.h"
#include "machine.h"

namespace {

constexpr std::int64_t kStepsPerIteration = 1000;

std::vector<std::uint8_t> bytesOf(std::initializer_list<std::uint16_t> words) {
    std::vector<std::uint8_t> bytes;
    for (auto word : words) {
        bytes.push_back(static_cast<std::uint8_t>(word >> 8));
        bytes.push_back(static_cast<std::uint8_t>(word));
    }
    return bytes;
}

std::vector<std::uint8_t> romFile(const char* name) {
    std::ifstream in(std::string(KORVELLE_SOURCE_DIR "/rom/") + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A key pressed now and then for a while, over more instructions than any
// benchmark runs: a player's plan.
std::vector<KeyHold> playerHolds(std::initializer_list<std::uint8_t> keys) {
    std::vector<KeyHold> holds;
    std::uint32_t seed = 12345;
    for (std::int64_t from = 300; from < (std::int64_t{1} << 28); from += 1000) {
        seed = seed * 1103515245 + 12345;
        const std::uint8_t key = *(keys.begin() + (seed >> 16) % keys.size());
        holds.push_back({key, from, from + 100 + (seed >> 8) % 400});
    }
    return holds;
}

struct Mix {
    std::vector<std::uint8_t> rom;
    std::vector<KeyHold> holds;
};

// Pong with a player on both paddles.
Mix pongMix() {
    return {romFile("pong"), playerHolds({0x1, 0x4, 0xC, 0xD})};
}
// A loop that waits for a key and for the timer, as menus and frames do:
// FX0A, FX07 and a skip round and round, setting the timer now and then.
Mix keyWaitMix() {
    return {bytesOf({0xF10A, 0xF007, 0x3000, 0x1200, 0x6A08, 0xFA15, 0x1200}), playerHolds({0x5, 0x9})};
}
Mix arithmeticMix() {
    return {bytesOf({0x6105, 0x6203, 0x7107, 0x8124, 0x8215, 0x8316, 0x831E, 0x8121, 0x8232, 0x8313, 0x8127,
                     0xC3FF, 0xF31E, 0xA300, 0x1200}),
            {}};
}
// Eight-row sprites across the edges, interleaved with the moves.
Mix drawingMix() {
    return {bytesOf({0xA000, 0xD128, 0x713D, 0xD12F, 0x7219, 0xD125, 0x1202}), {}};
}

// The switch loop's run: the holds as events in order with a cursor, a
// tick after every 8th instruction, as such a loop is usually written.
struct BaselineRun {
    BaselineMachine machine;
    CRandom random;
    struct Event {
        std::int64_t at;
        std::uint8_t key;
        bool press;
    };
    std::vector<Event> events;
    std::size_t next = 0;
    std::uint32_t held[16] = {};
    std::int64_t count = 0;

    explicit BaselineRun(const Mix& mix) {
        random.seed(1);
        baselineLoad(machine, mix.rom.data(), mix.rom.size(), &random);
        setDelayTimer(0);
        for (const KeyHold& h : mix.holds) {
            events.push_back({h.from, h.key, true});
            events.push_back({h.to, h.key, false});
        }
        std::stable_sort(events.begin(), events.end(),
                         [](const Event& a, const Event& b) { return a.at < b.at; });
    }
    void advance(std::int64_t steps) {
        for (const std::int64_t end = count + steps; count < end; ++count) {
            for (; next < events.size() && events[next].at == count; ++next) {
                const Event& e = events[next];
                held[e.key] += e.press ? 1 : -1;
                machine.keys[e.key] = held[e.key] != 0;
            }
            baselineStep(machine);
            if ((count & 7) == 7) delayTimerTick(16, nullptr);
        }
    }
};

// Where the two disagree after the same run; empty when they agree.
std::string difference(const Machine& core, const BaselineMachine& plain) {
    const CPU& c = core.cpu;
    if (std::memcmp(c.memory, plain.memory, sizeof c.memory) != 0) return "memory";
    if (std::memcmp(c.V, plain.V, sizeof c.V) != 0) return "registers";
    if (c.I != plain.I || c.PC != plain.PC || c.SP != plain.SP) return "I, PC or SP";
    if (std::memcmp(c.display, plain.display, sizeof c.display) != 0) return "display";
    if (std::memcmp(c.keys, plain.keys, sizeof c.keys) != 0) return "keys";
    if (core.delayTimer() != readDelayTimer()) return "delay timer";  // the switch loop's, put back
    return "";
}

void startCore(Machine& machine, const Mix& mix) {
    machine.start(mix.rom.data(), mix.rom.size(), 1);
    machine.setHolds(mix.holds);
}

// Both side by side for a stretch: they must agree before either is timed.
bool agree(benchmark::State& state, const Mix& mix) {
    static Machine core;
    startCore(core, mix);
    static BaselineRun* plain = nullptr;
    delete plain;
    plain = new BaselineRun(mix);
    // The process has one delay timer: the machine keeps its own count
    // beside it between two runs, and the switch loop's is kept here.
    DelayTimerState plainTimer{0, 0};
    for (int i = 0; i < 200; ++i) {
        core.advance(997);
        restoreDelayTimer(plainTimer);
        plain->advance(997);
        plainTimer = saveDelayTimer();
        const std::string where = difference(core, plain->machine);
        if (!where.empty()) {
            state.SkipWithError(("the machine and the switch loop disagree: " + where).c_str());
            return false;
        }
    }
    return true;
}

void runCore(benchmark::State& state, const Mix& mix) {
    if (!agree(state, mix)) return;
    static Machine machine;
    startCore(machine, mix);
    for (auto _ : state) benchmark::DoNotOptimize(machine.advance(kStepsPerIteration));
    state.SetItemsProcessed(state.iterations() * kStepsPerIteration);
}

void runBaseline(benchmark::State& state, const Mix& mix) {
    if (!agree(state, mix)) return;
    static BaselineRun* run = nullptr;
    delete run;
    run = new BaselineRun(mix);
    for (auto _ : state) {
        run->advance(kStepsPerIteration);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kStepsPerIteration);
}

void MachinePong(benchmark::State& state) {
    runCore(state, pongMix());
}
void BaselinePong(benchmark::State& state) {
    runBaseline(state, pongMix());
}
void MachineKeyWait(benchmark::State& state) {
    runCore(state, keyWaitMix());
}
void BaselineKeyWait(benchmark::State& state) {
    runBaseline(state, keyWaitMix());
}
void MachineArithmetic(benchmark::State& state) {
    runCore(state, arithmeticMix());
}
void BaselineArithmetic(benchmark::State& state) {
    runBaseline(state, arithmeticMix());
}
void MachineDrawing(benchmark::State& state) {
    runCore(state, drawingMix());
}
void BaselineDrawing(benchmark::State& state) {
    runBaseline(state, drawingMix());
}

}  // namespace

// Each pair one after the other, so that both meet the machine in the same
// mood; the ratios are printed by bench/ratios.awk.
BENCHMARK(MachinePong);
BENCHMARK(BaselinePong);
BENCHMARK(MachineKeyWait);
BENCHMARK(BaselineKeyWait);
BENCHMARK(MachineArithmetic);
BENCHMARK(BaselineArithmetic);
BENCHMARK(MachineDrawing);
BENCHMARK(BaselineDrawing);
