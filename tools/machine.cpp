#include "machine.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <utility>

namespace {

// The one place that knows the headless clock: the program's main loop runs
// at most 500 instructions a second, and the delay timer ticks every 16 ms.
constexpr std::int64_t kStepsPerTick = 8;
constexpr std::uint32_t kTickInterval = 16;

int drawFrom(void* generator) {
    return static_cast<CRandom*>(generator)->draw();
}

// Each set of holds of every machine in the process gets a number of its
// own, so that a state saved under one set is never taken for another's.
std::atomic<std::uint64_t> g_holdsVersions{0};

}  // namespace

Machine::Machine() {
    start(nullptr, 0, 1);
}

bool Machine::start(const std::uint8_t* rom, std::size_t size, unsigned seed) {
    if (size > kProgramSize) return false;
    cpu = CPU();
    cpu.loadRom(rom, static_cast<std::uint16_t>(size));
    cpu.reset();
    random_.seed(seed);
    timer_ = {0, 0};
    count = 0;
    reposition();
    return true;
}

void Machine::setHolds(std::vector<KeyHold> holds) {
    holds_ = std::move(holds);
    events_.clear();
    for (const KeyHold& hold : holds_) {
        if (hold.to >= 0 && hold.to <= hold.from) continue;
        const auto key = static_cast<std::uint8_t>(hold.key & 0xF);
        events_.push_back({hold.from, key, true});
        if (hold.to >= 0) events_.push_back({hold.to, key, false});
    }
    std::stable_sort(events_.begin(), events_.end(),
                     [](const HoldEvent& a, const HoldEvent& b) { return a.at < b.at; });
    holdsVersion_ = ++g_holdsVersions;
    reposition();
}

std::int64_t Machine::advance(std::int64_t steps) {
    return advanceUntil(steps, [](const CPU&) { return false; });
}

MachineState Machine::save() const {
    MachineState state{cpu, timer_, random_, count, cursor_, {}, holdsVersion_};
    std::copy(std::begin(held_), std::end(held_), state.held);
    return state;
}

void Machine::restore(const MachineState& state) {
    cpu = state.cpu;
    timer_ = state.timer;
    random_ = state.random;
    count = state.count;
    if (state.holdsVersion == holdsVersion_) {
        cursor_ = state.holdCursor;
        std::copy(std::begin(state.held), std::end(state.held), held_);
    } else {
        reposition();
    }
}

// The timer is the process's own (the program shares it with SDL's timer
// thread), so a machine's count is put there while it runs and taken back
// after: several machines in one process each keep their own.
void Machine::enter() {
    restoreDelayTimer(timer_);
    cpu.randomSource = drawFrom;
    cpu.randomState = &random_;
    applyHolds();
}

// Every change of keys due by the next instruction.
void Machine::applyHolds() {
    for (; cursor_ < events_.size() && events_[cursor_].at <= count; ++cursor_) {
        const HoldEvent& event = events_[cursor_];
        held_[event.key] = event.press ? held_[event.key] + 1 : held_[event.key] - 1;
        cpu.keys[event.key] = held_[event.key] != 0 ? 1 : 0;
    }
}

// The next count at which something besides a step is due: the end, a
// tick, or a change of keys.
std::int64_t Machine::nextStop(std::int64_t end) const {
    const std::int64_t tick = (count / kStepsPerTick + 1) * kStepsPerTick;
    const std::int64_t change =
        cursor_ < events_.size() ? events_[cursor_].at : std::numeric_limits<std::int64_t>::max();
    return std::min({end, tick, change});
}

void Machine::tickIfDue() {
    if (count % kStepsPerTick == 0) delayTimerTick(kTickInterval, nullptr);
}

// The keys as the holds give them for the current instruction, worked out
// from the first event.
void Machine::reposition() {
    cursor_ = 0;
    std::fill(std::begin(held_), std::end(held_), 0u);
    std::fill(std::begin(cpu.keys), std::end(cpu.keys), std::uint8_t{0});
    applyHolds();
}
