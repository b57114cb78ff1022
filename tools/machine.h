#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "c_random.h"
#include "core/cpu.h"
#include "core/delay_timer.h"

// The machine without a window, one value with its clock: a CPU, a
// delay-timer tick after every 8 instructions (500 instructions a second
// against a 16 ms tick, the pace of the program's main loop), its own
// random generator for CXNN, and key holds in place of a keyboard. The
// runner, the workbench, the tests of the games, the fuzz target and the
// benchmarks all drive it.

// A key held over a range of instructions, as korvelle-run's --hold gives it.
struct KeyHold {
    std::uint8_t key;   // 0x0..0xF
    std::int64_t from;  // first instruction (counted from 0) during which it is held
    std::int64_t to;    // first instruction during which it is released; -1: never
};

// Everything a machine is at one moment: restore puts it back exactly.
struct MachineState {
    CPU cpu;
    DelayTimerState timer;
    CRandom random;
    std::int64_t count;
    std::size_t holdCursor;
    std::uint32_t held[16];
    std::uint64_t holdsVersion;
};

struct Machine {
    // The machine state. Its keys are the holds' (start, setHolds and a
    // restore across a change of holds set them all); a caller that gives no
    // holds may write them itself between two calls.
    CPU cpu;
    // Instructions executed since start.
    std::int64_t count = 0;

    Machine();

    // A fresh run of a ROM image, as korvelle-run starts one: a new CPU with
    // the image at 0x200, reset, the generator seeded with seed, the timer
    // stopped, at instruction 0. The holds stay. False (and nothing
    // changed) for an image past the 3584 bytes of the program area.
    bool start(const std::uint8_t* rom, std::size_t size, unsigned seed);

    // The holds that decide the keys from now on, in any order; they may
    // overlap and name one key several times (a key is held while any of
    // its holds is). A hold whose TO is not above FROM (and not -1) holds
    // nothing. Applied at once to the current instruction.
    void setHolds(std::vector<KeyHold> holds);
    const std::vector<KeyHold>& holds() const { return holds_; }

    // Runs steps instructions (none for steps <= 0) and returns how many
    // ran. A step costs the same however many holds there are.
    std::int64_t advance(std::int64_t steps);
    // As advance, but stops before an instruction for which
    // stopBefore(cpu) is true (checked before each one, the first too).
    template <typename StopBefore>
    std::int64_t advanceUntil(std::int64_t steps, StopBefore stopBefore);

    MachineState save() const;
    // The state saved, with the keys worked out again when the holds have
    // changed since it was saved.
    void restore(const MachineState& state);

    // The delay timer's count, as FX07 would read it now.
    std::uint8_t delayTimer() const { return timer_.count; }

private:
    struct HoldEvent {
        std::int64_t at;  // the first instruction it applies to
        std::uint8_t key;
        bool press;
    };

    void enter();
    void leave() { timer_ = saveDelayTimer(); }
    void applyHolds();
    std::int64_t nextStop(std::int64_t end) const;
    void tickIfDue();
    void reposition();

    DelayTimerState timer_{};
    CRandom random_{};
    std::vector<KeyHold> holds_;
    std::vector<HoldEvent> events_;  // by instruction
    std::size_t cursor_ = 0;         // events_ before it are applied
    std::uint32_t held_[16] = {};    // holds of each key in force
    std::uint64_t holdsVersion_ = 0;
};

template <typename StopBefore>
std::int64_t Machine::advanceUntil(std::int64_t steps, StopBefore stopBefore) {
    const std::int64_t begin = count;
    const std::int64_t end = steps > 0 ? count + steps : count;
    enter();
    while (count < end) {
        // Up to the next tick or change of keys, nothing but steps.
        for (const std::int64_t stop = nextStop(end); count < stop; ++count) {
            if (stopBefore(static_cast<const CPU&>(cpu))) {
                leave();
                return count - begin;
            }
            cpu.step();
        }
        tickIfDue();
        applyHolds();
    }
    leave();
    return count - begin;
}
