#pragma once

#include <atomic>
#include <cstdint>

// The delay timer's count and running flag live outside the CPU because SDL's
// timer thread updates them. The two bytes are held together in one atomic
// word (the count in the low byte, the flag in the high one), and every
// access, from either thread, reads or replaces both in one atomic step: a
// tick never combines the count of one FX15 with the flag of another, and a
// count that FX15 stores is never overwritten by a tick that read an older
// one.

// The two bytes as they stand at one moment. Invariant of every state the
// timer reaches by itself: active is 1 exactly when count is not 0.
struct DelayTimerState {
    std::uint8_t count;
    std::uint8_t active;
};

// The periodic tick, in the shape of SDL's timer callback: counts a running
// timer down by one and returns interval unchanged.
std::uint32_t delayTimerTick(std::uint32_t interval, void* param);

// FX15: sets the count and starts the timer, or stops it when value is 0.
void setDelayTimer(std::uint8_t value);

extern std::atomic<std::uint16_t> g_delayTimerWord;
static_assert(std::atomic<std::uint16_t>::is_always_lock_free);

// FX07: the current count; 0 once the timer has stopped. Inline, since
// waiting loops read it all the time.
inline std::uint8_t readDelayTimer() {
    return static_cast<std::uint8_t>(g_delayTimerWord.load(std::memory_order_relaxed));
}
bool delayTimerActive();

// Both bytes at once, for a headless machine that keeps its timer with the
// rest of its state; restoreDelayTimer puts back what saveDelayTimer gave.
DelayTimerState saveDelayTimer();
void restoreDelayTimer(DelayTimerState state);
