#pragma once

#include <cstdint>

// The delay timer's count and running flag live outside the CPU because SDL's
// timer thread updates them. Every access, from either thread, goes through
// these functions and thus under one lock.

// The periodic tick, in the shape of SDL's timer callback: counts a running
// timer down by one and returns interval unchanged.
std::uint32_t delayTimerTick(std::uint32_t interval, void* param);

// FX15: sets the count and starts the timer, or stops it when value is 0.
void setDelayTimer(std::uint8_t value);
// FX07: the current count; 0 once the timer has stopped.
std::uint8_t readDelayTimer();
bool delayTimerActive();
