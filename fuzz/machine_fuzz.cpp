// The machine on arbitrary input: bytes 0..1 the held keys (one bit each),
// bytes 2..3 the number of steps (up to 8191), the rest the memory image
// placed at 0x200. Every step must stay inside the machine's arrays (the
// sanitizers check that), report that execution may continue, keep every
// display byte 0 or 1 and the stack depth within 0..16.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/cpu.h"
#include "core/delay_timer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const unsigned keyBits = data[0] | data[1] << 8;
    const unsigned steps = (data[2] | data[3] << 8) & 0x1FFF;
    data += 4;
    size -= 4;

    static CPU cpu;
    cpu = CPU();
    const auto imageSize = static_cast<std::uint16_t>(size > 0xFFFF ? 0xFFFF : size);
    if (!cpu.loadRom(data, imageSize)) {
        if (imageSize <= kProgramSize) std::abort();  // a fitting image was refused
        return 0;
    }
    cpu.reset();
    std::srand(1);
    setDelayTimer(0);
    for (unsigned step = 0; step < steps; ++step) {
        for (int key = 0; key < 16; ++key) cpu.keys[key] = (keyBits >> ((key + step / 64) % 16)) & 1;
        if (!cpu.step()) std::abort();
        if (cpu.SP > 16) std::abort();
        if (step % 8 == 7) delayTimerTick(16, nullptr);
    }
    for (auto pixel : cpu.display) {
        if (pixel > 1) std::abort();
    }
    return 0;
}
