// The headless machine on arbitrary input: bytes 0..1 the held keys (one
// bit each, turned one key on every 64 instructions), bytes 2..3 the number
// of steps (up to 8191), the rest the memory image placed at 0x200. Every
// step must stay inside the machine's arrays (the sanitizers check that)
// and keep the stack depth within 0..16 and every display byte 0 or 1; a
// run from a state saved halfway must end exactly as the whole run did.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/cpu.h"
#include "machine.h"

namespace {

bool sameMachine(const CPU& a, const CPU& b) {
    return std::memcmp(a.memory, b.memory, sizeof a.memory) == 0 && std::memcmp(a.V, b.V, sizeof a.V) == 0 &&
           a.I == b.I && a.PC == b.PC && a.SP == b.SP && std::memcmp(a.stack, b.stack, sizeof a.stack) == 0 &&
           std::memcmp(a.display, b.display, sizeof a.display) == 0 &&
           std::memcmp(a.keys, b.keys, sizeof a.keys) == 0 && a.drawFlag == b.drawFlag;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const unsigned keyBits = data[0] | data[1] << 8;
    const std::int64_t steps = (data[2] | data[3] << 8) & 0x1FFF;
    data += 4;
    size -= 4;

    static Machine machine;
    if (!machine.start(data, size, 1)) {
        if (size <= kProgramSize) std::abort();  // a fitting image was refused
        return 0;
    }
    std::vector<KeyHold> holds;
    for (std::int64_t from = 0; from < steps; from += 64) {
        for (int key = 0; key < 16; ++key) {
            if ((keyBits >> ((key + from / 64) % 16)) & 1)
                holds.push_back({static_cast<std::uint8_t>(key), from, from + 64});
        }
    }
    machine.setHolds(holds);
    const auto checked = [](const CPU& cpu) {
        if (cpu.SP > 16) std::abort();
        return false;
    };
    machine.advanceUntil(steps / 2, checked);
    const MachineState half = machine.save();
    machine.advanceUntil(steps - steps / 2, checked);
    for (auto pixel : machine.cpu.display) {
        if (pixel > 1) std::abort();
    }
    static CPU whole;
    whole = machine.cpu;
    const std::uint8_t timer = machine.delayTimer();
    machine.restore(half);
    machine.advance(steps - steps / 2);
    if (!sameMachine(machine.cpu, whole) || machine.delayTimer() != timer) std::abort();
    return 0;
}
