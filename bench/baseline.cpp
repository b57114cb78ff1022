#include "baseline.h"

#include <cstring>

#include "core/cpu.h"
#include "core/delay_timer.h"

void baselineLoad(BaselineMachine& m, const std::uint8_t* rom, std::size_t size, CRandom* random) {
    std::memset(&m, 0, sizeof m);
    std::memcpy(m.memory, kFont, sizeof kFont);
    std::memcpy(m.memory + 0x200, rom, size);
    m.PC = 0x200;
    m.random = random;
}

bool baselineStep(BaselineMachine& m) {
    const std::uint16_t word =
        static_cast<std::uint16_t>(m.memory[m.PC & 0xFFF] << 8 | m.memory[(m.PC + 1) & 0xFFF]);
    m.PC = static_cast<std::uint16_t>(m.PC + 2);
    const unsigned x = (word >> 8) & 0xF, y = (word >> 4) & 0xF, nn = word & 0xFF, nnn = word & 0xFFF;
    std::uint8_t& vx = m.V[x];
    const std::uint8_t vy = m.V[y];
    switch (word >> 12) {
        case 0x0:
            if (nn == 0xE0) {
                std::memset(m.display, 0, sizeof m.display);
                m.drawFlag = true;
            } else if (nn == 0xEE) {
                m.PC = m.stack[--m.SP & 0xF];
            }
            break;
        case 0x1: m.PC = static_cast<std::uint16_t>(nnn); break;
        case 0x2:
            m.stack[m.SP++ & 0xF] = m.PC;
            m.PC = static_cast<std::uint16_t>(nnn);
            break;
        case 0x3: m.PC = static_cast<std::uint16_t>(m.PC + (vx == nn ? 2 : 0)); break;
        case 0x4: m.PC = static_cast<std::uint16_t>(m.PC + (vx != nn ? 2 : 0)); break;
        case 0x5: m.PC = static_cast<std::uint16_t>(m.PC + (vx == vy ? 2 : 0)); break;
        case 0x6: vx = static_cast<std::uint8_t>(nn); break;
        case 0x7: vx = static_cast<std::uint8_t>(vx + nn); break;
        case 0x8: {
            const std::uint8_t before = vx;
            switch (word & 0xF) {
                case 0x0: vx = vy; break;
                case 0x1: vx = before | vy; break;
                case 0x2: vx = before & vy; break;
                case 0x3: vx = before ^ vy; break;
                case 0x4:
                    m.V[0xF] = before + vy > 0xFF;
                    vx = static_cast<std::uint8_t>(before + vy);
                    break;
                case 0x5:
                    m.V[0xF] = before > vy;
                    vx = static_cast<std::uint8_t>(before - vy);
                    break;
                case 0x6:
                    m.V[0xF] = before & 1;
                    vx = static_cast<std::uint8_t>(vx >> 1);
                    break;
                case 0x7:
                    m.V[0xF] = vy > before;
                    vx = static_cast<std::uint8_t>(vy - before);
                    break;
                case 0xE:
                    m.V[0xF] = before >> 7;
                    vx = static_cast<std::uint8_t>(vx << 1);
                    break;
                default: break;
            }
            break;
        }
        case 0x9: m.PC = static_cast<std::uint16_t>(m.PC + (vx != vy ? 2 : 0)); break;
        case 0xA: m.I = static_cast<std::uint16_t>(nnn); break;
        case 0xB: m.PC = static_cast<std::uint16_t>(nnn + m.V[0]); break;
        case 0xC: vx = static_cast<std::uint8_t>(m.random->draw() & nn); break;
        case 0xD: {
            m.V[0xF] = 0;
            for (unsigned r = 0; r < (word & 0xF); ++r) {
                const std::uint8_t bits = m.memory[(m.I + r) & 0xFFF];
                for (unsigned k = 0; k < 8; ++k) {
                    if ((bits & (0x80 >> k)) == 0) continue;
                    std::uint8_t& pixel = m.display[((vy + r) % 32) * 64 + (vx + k) % 64];
                    m.V[0xF] |= pixel;
                    pixel ^= 1;
                }
            }
            m.drawFlag = true;
            break;
        }
        case 0xE:
            if (nn == 0x9E) m.PC = static_cast<std::uint16_t>(m.PC + (m.keys[vx & 0xF] ? 2 : 0));
            if (nn == 0xA1) m.PC = static_cast<std::uint16_t>(m.PC + (m.keys[vx & 0xF] ? 0 : 2));
            break;
        case 0xF:
            switch (nn) {
                case 0x07: vx = readDelayTimer(); break;
                case 0x15: setDelayTimer(vx); break;
                case 0x0A:
                    for (unsigned k = 0; k < 16; ++k) {
                        if (m.keys[k]) vx = static_cast<std::uint8_t>(k);
                    }
                    break;
                case 0x1E: m.I = static_cast<std::uint16_t>(m.I + vx); break;
                case 0x29: m.I = static_cast<std::uint16_t>(vx * 5); break;
                case 0x33:
                    m.memory[m.I & 0xFFF] = vx / 100;
                    m.memory[(m.I + 1) & 0xFFF] = vx / 10 % 10;
                    m.memory[(m.I + 2) & 0xFFF] = vx % 10;
                    break;
                case 0x55:
                    for (unsigned i = 0; i <= x; ++i) m.memory[(m.I + i) & 0xFFF] = m.V[i];
                    m.I = static_cast<std::uint16_t>(m.I + x + 1);
                    break;
                case 0x65:
                    for (unsigned i = 0; i <= x; ++i) m.V[i] = m.memory[(m.I + i) & 0xFFF];
                    m.I = static_cast<std::uint16_t>(m.I + x + 1);
                    break;
                default: break;
            }
            break;
    }
    return true;
}
