#include "core/delay_timer.h"

namespace {

// The count in the low byte, the running flag (0 or 1) in the high one.
constexpr std::uint16_t wordOf(std::uint8_t count, std::uint8_t active) {
    return static_cast<std::uint16_t>(active << 8 | count);
}

}  // namespace

// Nothing else is shared between the two threads, so relaxed order serves:
// each access is one atomic step on this one word.
std::atomic<std::uint16_t> g_delayTimerWord{0};

std::uint32_t delayTimerTick(std::uint32_t interval, void* /*param*/) {
    std::uint16_t word = g_delayTimerWord.load(std::memory_order_relaxed);
    // A stopped timer is left alone; a running one falls by one and stops
    // as it leaves 1. A FX15 between the load and the exchange makes the
    // exchange fail, and the tick counts down the new value instead.
    while ((word >> 8) != 0) {
        const auto count = static_cast<std::uint8_t>(word);
        const std::uint16_t next =
            count == 1 ? wordOf(0, 0) : wordOf(static_cast<std::uint8_t>(count - 1), 1);
        if (g_delayTimerWord.compare_exchange_weak(word, next, std::memory_order_relaxed)) break;
    }
    return interval;
}

void setDelayTimer(std::uint8_t value) {
    g_delayTimerWord.store(wordOf(value, value != 0 ? 1 : 0), std::memory_order_relaxed);
}

bool delayTimerActive() {
    return (g_delayTimerWord.load(std::memory_order_relaxed) >> 8) != 0;
}

DelayTimerState saveDelayTimer() {
    const std::uint16_t word = g_delayTimerWord.load(std::memory_order_relaxed);
    return {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8)};
}

void restoreDelayTimer(DelayTimerState state) {
    g_delayTimerWord.store(wordOf(state.count, state.active != 0 ? 1 : 0), std::memory_order_relaxed);
}
