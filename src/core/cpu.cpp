#include "core/cpu.h"

#include <cstdlib>
#include <cstring>

#include "core/delay_timer.h"
#include "log/logger.h"

CPU* g_cpu = nullptr;

const std::uint8_t kFont[80] = {
    0xF0, 0x90, 0x90, 0x90, 0xF0,  // 0
    0x20, 0x60, 0x20, 0x20, 0x70,  // 1
    0xF0, 0x10, 0xF0, 0x80, 0xF0,  // 2
    0xF0, 0x10, 0xF0, 0x10, 0xF0,  // 3
    0x90, 0x90, 0xF0, 0x10, 0x10,  // 4
    0xF0, 0x80, 0xF0, 0x10, 0xF0,  // 5
    0xF0, 0x80, 0xF0, 0x90, 0xF0,  // 6
    0xF0, 0x10, 0x20, 0x40, 0x40,  // 7
    0xF0, 0x90, 0xF0, 0x90, 0xF0,  // 8
    0xF0, 0x90, 0xF0, 0x10, 0xF0,  // 9
    0xF0, 0x90, 0xF0, 0x90, 0x90,  // A
    0xE0, 0x90, 0xE0, 0x90, 0xE0,  // B
    0xF0, 0x80, 0x80, 0x80, 0xF0,  // C
    0xE0, 0x90, 0x90, 0x90, 0xE0,  // D
    0xF0, 0x80, 0xF0, 0x80, 0xF0,  // E
    0xF0, 0x80, 0xF0, 0x80, 0x80,  // F
};

namespace {

constexpr std::uint32_t kMemorySize = sizeof(CPU::memory);
constexpr std::uint8_t kStackDepth = 16;

}  // namespace

// The machine also runs headless (tests, tools) where no logger exists.
#define CPU_LOG(level, ...)                                    \
    do {                                                       \
        if (g_logger != nullptr) g_logger->level(__VA_ARGS__); \
    } while (0)

// The rare paths of an instruction live out of line, marked cold, so that
// the common ones (arithmetic, jumps, skips, calls) do not pay for their
// registers and set-up on every step.
#define KORVELLE_COLD [[gnu::cold, gnu::noinline]]

namespace {

KORVELLE_COLD void logStackFull() {
    CPU_LOG(info, "SP>15");
}

KORVELLE_COLD void logStackEmpty() {
    CPU_LOG(info, "SP<0");
}

// The word at PC where one or both of its bytes lie past the end of memory,
// which read as 0.
KORVELLE_COLD std::uint16_t fetchAtTheEnd(const CPU& cpu) {
    return static_cast<std::uint16_t>(cpu.readMemory(cpu.PC) << 8 |
                                      cpu.readMemory(std::uint32_t{cpu.PC} + 1));
}

// FX33, FX55 and FX65: the transfers between the registers and memory.
KORVELLE_COLD void transfer(CPU& cpu, std::uint8_t x, std::uint8_t op) {
    std::uint8_t& vx = cpu.V[x];
    switch (op) {
        case 0x33:
            cpu.writeMemory(cpu.I, vx / 100);
            cpu.writeMemory(std::uint32_t{cpu.I} + 1, (vx / 10) % 10);
            cpu.writeMemory(std::uint32_t{cpu.I} + 2, vx % 10);
            break;
        case 0x55:
            for (std::uint32_t i = 0; i <= x; ++i) cpu.writeMemory(cpu.I + i, cpu.V[i]);
            cpu.I = static_cast<std::uint16_t>(cpu.I + x + 1);
            break;
        case 0x65:
            for (std::uint32_t i = 0; i <= x; ++i) cpu.V[i] = cpu.readMemory(cpu.I + i);
            cpu.I = static_cast<std::uint16_t>(cpu.I + x + 1);
            break;
        default: break;
    }
}

// CXNN calls out to a generator: kept out of step, it leaves nothing of
// step alive across the call.
[[gnu::noinline]] void random(CPU& cpu, std::uint8_t x, std::uint8_t mask) {
    const int value = cpu.randomSource != nullptr ? cpu.randomSource(cpu.randomState) : std::rand();
    cpu.V[x] = static_cast<std::uint8_t>(value & mask);
}

}  // namespace

CPU::CPU() {
    drawFlag = true;
    std::memset(memory, 0, sizeof memory);
    std::memset(display, 0, sizeof display);
    std::memset(stack, 0, sizeof stack);
    std::memcpy(memory, kFont, sizeof kFont);
    reset();
    CPU_LOG(debug, "CPU created");
}

bool CPU::loadRom(const std::uint8_t* data, std::uint16_t size) {
    if (size > kProgramSize) {
        CPU_LOG(fatal, "ROM size is too big!");
        return false;
    }
    if (size > 0) {
        std::memcpy(memory + kProgramStart, data, size);
    }
    return true;
}

void CPU::reset() {
    PC = kProgramStart;
    I = 0;
    SP = 0;
    std::memset(V, 0, sizeof V);
    std::memset(keys, 0, sizeof keys);
    CPU_LOG(debug, "CPU reseted");
}

void CPU::push(std::uint16_t value) {
    // A seventeenth nested call has no free entry: its return address is
    // dropped and the stack stays full; the jump itself still happens.
    if (SP < kStackDepth) {
        stack[SP] = value;
        ++SP;
    }
    if (SP > 15) {
        logStackFull();
    }
}

std::uint16_t CPU::pop() {
    if (SP == 0) {
        logStackEmpty();
        // A return with nothing to return to carries on with the next
        // instruction: PC has already been advanced past the 00EE.
        return PC;
    }
    --SP;
    return stack[SP];
}

std::uint8_t CPU::readMemory(std::uint32_t address) const {
    return address < kMemorySize ? memory[address] : 0;
}

void CPU::writeMemory(std::uint32_t address, std::uint8_t value) {
    if (address < kMemorySize) {
        memory[address] = value;
    }
}

// Out of line too, but not cold: games draw all the time, and a cold
// function is built for size.
[[gnu::noinline]] void CPU::clearDisplay() {
    std::memset(display, 0, sizeof display);
    drawFlag = true;
}

[[gnu::noinline]] void CPU::drawSprite(std::uint8_t x, std::uint8_t y, std::uint8_t rows) {
    // The coordinates are read by the caller before VF is cleared, so DFYN and
    // DXFN draw where VF pointed when the instruction began; VF itself is
    // then written once, at the end.
    std::uint8_t collided = 0;
    for (std::uint32_t r = 0; r < rows; ++r) {
        // A row past the end of memory reads as 0 and draws nothing.
        const std::uint8_t bits = readMemory(std::uint32_t{I} + r);
        if (bits == 0) continue;
        std::uint8_t* const line = display + (y + r) % kDisplayHeight * kDisplayWidth;
        for (unsigned k = 0; k < 8; ++k) {
            if ((bits & (0x80 >> k)) == 0) continue;
            std::uint8_t& pixel = line[(x + k) % kDisplayWidth];
            collided |= pixel == 1 ? 1 : 0;
            pixel ^= 1;
        }
    }
    V[0xF] = collided;
    drawFlag = true;
}

bool CPU::step() {
    // Both bytes lie inside memory for every PC below 0xFFF: one test serves
    // the two of them.
    const std::uint16_t word = PC < kMemorySize - 1
                                   ? static_cast<std::uint16_t>(memory[PC] << 8 | memory[PC + 1])
                                   : fetchAtTheEnd(*this);
    PC = static_cast<std::uint16_t>(PC + 2);

    const std::uint8_t x = (word >> 8) & 0xF;
    const std::uint8_t y = (word >> 4) & 0xF;
    const std::uint8_t n = word & 0xF;
    const std::uint8_t nn = word & 0xFF;
    const std::uint16_t nnn = word & 0xFFF;
    std::uint8_t& vx = V[x];
    const std::uint8_t vy = V[y];
    auto skipIf = [this](bool condition) {
        if (condition) PC = static_cast<std::uint16_t>(PC + 2);
    };
    // A key number past 0xF names no key, so it is never held.
    auto keyHeld = [this](std::uint8_t key) { return key < 16 && keys[key] != 0; };

    switch (word >> 12) {
        case 0x0:
            if (nn == 0xE0) {
                clearDisplay();
            } else if (nn == 0xEE) {
                PC = pop();
            }
            break;
        case 0x1: PC = nnn; break;
        case 0x2:
            push(PC);
            PC = nnn;
            break;
        case 0x3: skipIf(vx == nn); break;
        case 0x4: skipIf(vx != nn); break;
        case 0x5: skipIf(vx == vy); break;
        case 0x6: vx = nn; break;
        case 0x7: vx = static_cast<std::uint8_t>(vx + nn); break;
        case 0x8: {
            // Operands are read first, then VF is written, then VX: with X = F
            // the result replaces the flag.
            const std::uint8_t before = vx;
            switch (n) {
                case 0x0: vx = vy; break;
                case 0x1: vx = before | vy; break;
                case 0x2: vx = before & vy; break;
                case 0x3: vx = before ^ vy; break;
                case 0x4:
                    V[0xF] = before + vy > 0xFF ? 1 : 0;
                    vx = static_cast<std::uint8_t>(before + vy);
                    break;
                case 0x5:
                    V[0xF] = before > vy ? 1 : 0;
                    vx = static_cast<std::uint8_t>(before - vy);
                    break;
                case 0x6:
                    V[0xF] = before & 0x01;
                    vx = static_cast<std::uint8_t>(vx >> 1);
                    break;
                case 0x7:
                    V[0xF] = vy > before ? 1 : 0;
                    vx = static_cast<std::uint8_t>(vy - before);
                    break;
                case 0xE:
                    V[0xF] = (before >> 7) & 0x01;
                    vx = static_cast<std::uint8_t>(vx << 1);
                    break;
                default: break;
            }
            break;
        }
        case 0x9: skipIf(vx != vy); break;
        case 0xA: I = nnn; break;
        case 0xB: PC = static_cast<std::uint16_t>(nnn + V[0]); break;
        case 0xC: random(*this, x, nn); break;
        case 0xD: drawSprite(vx, vy, n); break;
        case 0xE:
            if (nn == 0x9E) {
                skipIf(keyHeld(vx));
            } else if (nn == 0xA1) {
                skipIf(!keyHeld(vx));
            }
            break;
        case 0xF:
            switch (nn) {
                case 0x07: vx = readDelayTimer(); break;
                case 0x15: setDelayTimer(vx); break;
                case 0x1E: I = static_cast<std::uint16_t>(I + vx); break;
                case 0x29: I = static_cast<std::uint16_t>(vx * 5); break;
                case 0x0A: {
                    // Waiting loops run this all the time: the scan stays
                    // here, rather than behind a call to a cold function.
                    unsigned highest = vx;
                    for (unsigned key = 0; key < 16; ++key) highest = keys[key] != 0 ? key : highest;
                    vx = static_cast<std::uint8_t>(highest);
                    break;
                }
                case 0x33:
                case 0x55:
                case 0x65: transfer(*this, x, nn); break;
                default: break;
            }
            break;
        default: break;
    }
    return true;
}
