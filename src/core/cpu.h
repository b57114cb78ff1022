#pragma once

#include <cstdint>

// The CHIP-8 machine: its whole state and the instruction interpreter. It
// knows nothing of the host: the host writes keys, calls step and reads
// display.
struct CPU {
    std::uint8_t memory[4096];
    std::uint8_t V[16];
    std::uint16_t I;
    std::uint16_t PC;
    std::uint16_t stack[16];
    std::uint8_t SP;
    std::uint8_t display[2048];
    std::uint8_t keys[16];
    bool drawFlag;
    // Where CXNN draws its numbers. Null, as constructed, is the C library's
    // rand, as the program draws them; a headless machine hands in its own
    // generator, called with randomState, so that its draws are part of the
    // state it can keep and put back.
    int (*randomSource)(void* state) = nullptr;
    void* randomState = nullptr;

    CPU();
    // Copies a ROM image to 0x200; refuses (and leaves memory alone) an image
    // longer than the 3584-byte program area.
    bool loadRom(const std::uint8_t* data, std::uint16_t size);
    void reset();
    void push(std::uint16_t value);
    std::uint16_t pop();
    // Executes exactly one instruction; true while execution may continue,
    // which is every time.
    bool step();

    // Memory as the instructions see it: addresses past 0xFFF read as 0 and
    // writes to them are dropped, so no ROM can reach outside memory.
    std::uint8_t readMemory(std::uint32_t address) const;
    void writeMemory(std::uint32_t address, std::uint8_t value);

    void clearDisplay();
    void drawSprite(std::uint8_t x, std::uint8_t y, std::uint8_t rows);
};

extern CPU* g_cpu;

constexpr std::uint16_t kProgramStart = 0x200;
constexpr std::uint16_t kProgramSize = 0xE00;
constexpr int kDisplayWidth = 64;
constexpr int kDisplayHeight = 32;

extern const std::uint8_t kFont[80];
