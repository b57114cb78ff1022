#include "core/delay_timer.h"

#include <mutex>

namespace {

std::mutex g_delayTimerLock;
// Guarded by g_delayTimerLock. Invariant: g_delayTimerActive is 1 exactly when
// g_delayTimer is not 0.
std::uint8_t g_delayTimer = 0;
std::uint8_t g_delayTimerActive = 0;

}  // namespace

std::uint32_t delayTimerTick(std::uint32_t interval, void* /*param*/) {
    const std::lock_guard lock(g_delayTimerLock);
    if (g_delayTimerActive != 0) {
        if (g_delayTimer == 1) {
            g_delayTimerActive = 0;
        }
        --g_delayTimer;
    }
    return interval;
}

void setDelayTimer(std::uint8_t value) {
    const std::lock_guard lock(g_delayTimerLock);
    g_delayTimer = value;
    g_delayTimerActive = value != 0 ? 1 : 0;
}

std::uint8_t readDelayTimer() {
    const std::lock_guard lock(g_delayTimerLock);
    return g_delayTimer;
}

bool delayTimerActive() {
    const std::lock_guard lock(g_delayTimerLock);
    return g_delayTimerActive != 0;
}
