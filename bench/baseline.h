#pragma once

#include <cstdint>

// A plain switch interpreter of the same instructions, as lean as such a
// loop is usually written: the yardstick that CPU::step is measured against.
// It lives in its own file, so that it too pays a call per instruction.
struct BaselineMachine {
    std::uint8_t memory[4096];
    std::uint8_t V[16];
    std::uint16_t I;
    std::uint16_t PC;
    std::uint16_t stack[16];
    std::uint8_t SP;
    std::uint8_t display[2048];
    std::uint8_t keys[16];
    std::uint8_t delay;
    bool drawFlag;
};

void baselineLoad(BaselineMachine& machine, const std::uint8_t* rom, std::uint16_t size);
bool baselineStep(BaselineMachine& machine);
