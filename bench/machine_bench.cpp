// Speed of the machine: CPU::step on a few kinds of program, beside the
// plain switch loop of baseline.cpp on the same programs. Built for Linux
// and, under Wine, for Windows.
#include <benchmark/benchmark.h>

#include <fstream>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "baseline.h"
#include "core/cpu.h"
#include "machine.h"

namespace {

constexpr int kStepsPerIteration = 1000;

std::vector<std::uint8_t> bytesOf(std::initializer_list<std::uint16_t> words) {
    std::vector<std::uint8_t> bytes;
    for (auto word : words) {
        bytes.push_back(static_cast<std::uint8_t>(word >> 8));
        bytes.push_back(static_cast<std::uint8_t>(word));
    }
    return bytes;
}

void loadWords(CPU& cpu, std::initializer_list<std::uint16_t> words) {
    const auto bytes = bytesOf(words);
    cpu.loadRom(bytes.data(), static_cast<std::uint16_t>(bytes.size()));
    cpu.reset();
}

void runSteps(benchmark::State& state, CPU& cpu) {
    for (auto _ : state) {
        for (int i = 0; i < kStepsPerIteration; ++i) benchmark::DoNotOptimize(cpu.step());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kStepsPerIteration);
}

// The same programs on the plain switch loop, for the ratio beside each.
void runBaseline(benchmark::State& state, std::initializer_list<std::uint16_t> words) {
    static BaselineMachine machine;
    const auto bytes = bytesOf(words);
    baselineLoad(machine, bytes.data(), static_cast<std::uint16_t>(bytes.size()));
    for (auto _ : state) {
        for (int i = 0; i < kStepsPerIteration; ++i) benchmark::DoNotOptimize(baselineStep(machine));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kStepsPerIteration);
}

constexpr std::initializer_list<std::uint16_t> kArithmeticMix = {0x6105, 0x6203, 0x7107, 0x8124, 0x8215,
                                                                 0x8316, 0x831E, 0x8121, 0x8232, 0x8313,
                                                                 0x8127, 0xC3FF, 0xF31E, 0xA300, 0x1200};
// Skips taken and not taken, a call and its return, and the loop's jump.
constexpr std::initializer_list<std::uint16_t> kJumpsAndSkips = {0x3100, 0x0000, 0x4101, 0x0000, 0x5120,
                                                                 0x0000, 0x9120, 0x2212, 0x1200, 0x00EE};

void StepArithmeticMix(benchmark::State& state) {
    static CPU cpu;
    loadWords(cpu, kArithmeticMix);
    runSteps(state, cpu);
}
void BaselineArithmeticMix(benchmark::State& state) {
    runBaseline(state, kArithmeticMix);
}

void StepJumpsAndSkips(benchmark::State& state) {
    static CPU cpu;
    loadWords(cpu, kJumpsAndSkips);
    runSteps(state, cpu);
}
void BaselineJumpsAndSkips(benchmark::State& state) {
    runBaseline(state, kJumpsAndSkips);
}

void StepDrawHeavy(benchmark::State& state) {
    static CPU cpu;
    // Eight-row sprites across the edges, interleaved with the moves.
    loadWords(cpu, {0xA000, 0xD128, 0x713D, 0xD12F, 0x7219, 0xD125, 0x1202});
    runSteps(state, cpu);
}

void StepPong(benchmark::State& state) {
    static Machine machine;
    std::ifstream in(KORVELLE_SOURCE_DIR "/rom/pong", std::ios::binary);
    const std::vector<char> rom((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    machine.start(reinterpret_cast<const std::uint8_t*>(rom.data()), rom.size(), 1);
    for (auto _ : state) benchmark::DoNotOptimize(machine.advance(kStepsPerIteration));
    state.SetItemsProcessed(state.iterations() * kStepsPerIteration);
}

}  // namespace

BENCHMARK(StepArithmeticMix);
BENCHMARK(BaselineArithmeticMix);
BENCHMARK(StepJumpsAndSkips);
BENCHMARK(BaselineJumpsAndSkips);
BENCHMARK(StepDrawHeavy);
BENCHMARK(StepPong);
