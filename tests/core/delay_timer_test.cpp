/*
 * Checks the delay timer from both of its sides: the interpreter sets and reads it with FX15 and
 * FX07, while delayTimerTick, the timer callback, counts it down. The tests call the callback
 * directly, so no real time passes and each call is exactly one count. The count lives outside the
 * CPU object and survives its reset. The last test lets a second thread tick while this one sets
 * and reads.
 */
#include "core/delay_timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/cpu.h"

namespace {

// The count is process-wide, so each test starts from a stopped timer.
class DelayTimerTest : public testing::Test {
protected:
    void SetUp() override { setDelayTimer(0); }
    void TearDown() override { setDelayTimer(0); }
    // The 16 is the callback's interval argument, handed back as its result; it does not change
    // how much is counted.
    void tick(int times) {
        for (int i = 0; i < times; ++i) delayTimerTick(16, nullptr);
    }
    // FX15 with VA then FX07 into VB, through the interpreter.
    void setThroughCpu(std::uint8_t value) {
        // The instruction is written straight into memory and PC set back to it, so the helpers
        // can run in any order and any number of times.
        cpu.memory[0x200] = 0xFA;
        cpu.memory[0x201] = 0x15;
        cpu.PC = 0x200;
        cpu.V[0xA] = value;
        cpu.step();
    }
    std::uint8_t readThroughCpu() {
        cpu.memory[0x200] = 0xFB;
        cpu.memory[0x201] = 0x07;
        cpu.PC = 0x200;
        cpu.step();
        return cpu.V[0xB];
    }
    CPU cpu;
};

TEST_F(DelayTimerTest, StoppedTimerReadsZero) {
    cpu.V[0xB] = 0x55;
    EXPECT_EQ(readThroughCpu(), 0);
    EXPECT_FALSE(delayTimerActive());
    tick(3);
    EXPECT_EQ(readThroughCpu(), 0);
}

TEST_F(DelayTimerTest, CountsDownOnePerTickAndStopsAtZero) {
    setThroughCpu(3);
    EXPECT_EQ(readThroughCpu(), 3);
    EXPECT_TRUE(delayTimerActive());
    tick(1);
    EXPECT_EQ(readThroughCpu(), 2);
    tick(2);
    EXPECT_EQ(readThroughCpu(), 0);
    EXPECT_FALSE(delayTimerActive());
    tick(5);
    EXPECT_EQ(readThroughCpu(), 0);
}

TEST_F(DelayTimerTest, FullCountRunsOutOnThe255thTick) {
    setThroughCpu(255);
    // 255 - 254 = 1, so the timer is still active one tick before its end.
    tick(254);
    EXPECT_EQ(readThroughCpu(), 1);
    tick(1);
    EXPECT_EQ(readThroughCpu(), 0);
    EXPECT_FALSE(delayTimerActive());
}

TEST_F(DelayTimerTest, SettingWhileCountingStartsOverAndZeroStops) {
    setThroughCpu(10);
    // Six are left here; the new value replaces them and is not added.
    tick(4);
    setThroughCpu(20);
    EXPECT_EQ(readThroughCpu(), 20);
    tick(1);
    EXPECT_EQ(readThroughCpu(), 19);
    setThroughCpu(0);
    EXPECT_EQ(readThroughCpu(), 0);
    EXPECT_FALSE(delayTimerActive());
    tick(2);
    EXPECT_EQ(readThroughCpu(), 0);
}

TEST_F(DelayTimerTest, TickReturnsItsIntervalUnchanged) {
    // The timer is stopped in this loop; the check after it repeats the call with a count running.
    for (std::uint32_t interval : {16u, 0u, 1u, 4294967295u}) {
        EXPECT_EQ(delayTimerTick(interval, nullptr), interval);
    }
    setDelayTimer(2);
    EXPECT_EQ(delayTimerTick(16, nullptr), 16u);
}

TEST_F(DelayTimerTest, ResetLeavesTheCountRunning) {
    setThroughCpu(9);
    cpu.reset();
    EXPECT_EQ(readThroughCpu(), 9);
    EXPECT_TRUE(delayTimerActive());
}

TEST_F(DelayTimerTest, SaveAndRestoreCarryBothBytes) {
    setDelayTimer(7);
    const DelayTimerState running = saveDelayTimer();
    EXPECT_EQ(running.count, 7);
    EXPECT_EQ(running.active, 1);
    setDelayTimer(0);
    const DelayTimerState stopped = saveDelayTimer();
    EXPECT_EQ(stopped.count, 0);
    EXPECT_EQ(stopped.active, 0);
    restoreDelayTimer(running);
    EXPECT_EQ(readThroughCpu(), 7);
    EXPECT_TRUE(delayTimerActive());
    tick(7);
    EXPECT_EQ(readThroughCpu(), 0);
    EXPECT_FALSE(delayTimerActive());
    restoreDelayTimer(stopped);
    // A tick on a restored stopped timer must stay at 0 and not wrap to 255.
    tick(1);
    EXPECT_EQ(readThroughCpu(), 0);
}

// Ticks on another thread against FX15 and FX07 on this one. Under
// ThreadSanitizer this shows that every access is one atomic step; in every build it
// checks that the flag and the count never disagree.
TEST_F(DelayTimerTest, ConcurrentTicksKeepFlagAndCountConsistent) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "a web page has one thread: no second one meets this one at the delay timer";
#endif
    std::atomic<bool> stop{false};
    std::thread ticker([&] {
        while (!stop.load()) delayTimerTick(16, nullptr);
    });
    for (int i = 0; i < 20000; ++i) {
        // Values run from 0 to 6, so the timer is often stopped and started, and often runs out,
        // while the other thread ticks.
        setThroughCpu(static_cast<std::uint8_t>(i % 7));
        const std::uint8_t count = readThroughCpu();
        ASSERT_LE(count, i % 7) << "a tick never raises the count";
        // Both fields come from one call. Read with two calls, they could differ rightly, because
        // a tick may fall in between.
        const DelayTimerState state = saveDelayTimer();
        ASSERT_EQ(state.active != 0, state.count != 0) << "flag and count agree at every moment";
    }
    stop = true;
    // Once the thread has ended, the tick below is the only one, and the count goes exactly from 1
    // to 0.
    ticker.join();
    setDelayTimer(1);
    delayTimerTick(16, nullptr);
    EXPECT_EQ(readDelayTimer(), 0);
    EXPECT_FALSE(delayTimerActive());
}

}  // namespace
