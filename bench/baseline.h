#pragma once

#include <cstdint>

#include "c_random.h"

// A plain switch interpreter of the same instructions, as lean as such a
// loop is usually written: the yardstick that the machine is measured
// against. Its delay timer is the core's own (the one atomic word, read and
// ticked the way the core reads and ticks it), and CXNN draws from the same
// generator, so that both run the same program to the same state. It lives
// in its own file, so that it too pays a call per instruction.
struct BaselineMachine {
    std::uint8_t memory[4096];
    std::uint8_t V[16];
    std::uint16_t I;
    std::uint16_t PC;
    std::uint16_t stack[16];
    std::uint8_t SP;
    std::uint8_t display[2048];
    std::uint8_t keys[16];
    bool drawFlag;
    CRandom* random;
};

void baselineLoad(BaselineMachine& machine, const std::uint8_t* rom, std::size_t size, CRandom* random);
bool baselineStep(BaselineMachine& machine);
