#pragma once

#include <SDL.h>

#include <cstdint>

#include "core/cpu.h"

// The keyboard key that stands for each keypad key 0x0..0xF: the left-hand
// 4 x 4 block of the keyboard, by position, whatever the layout prints on it.
//   1 2 3 4      1 2 3 C
//   Q W E R  ->  4 5 6 D
//   A S D F      7 8 9 E
//   Z X C V      A 0 B F
inline constexpr std::uint16_t kKeyMap[16] = {
    SDL_SCANCODE_X, SDL_SCANCODE_1, SDL_SCANCODE_2, SDL_SCANCODE_3, SDL_SCANCODE_Q, SDL_SCANCODE_W,
    SDL_SCANCODE_E, SDL_SCANCODE_A, SDL_SCANCODE_S, SDL_SCANCODE_D, SDL_SCANCODE_Z, SDL_SCANCODE_C,
    SDL_SCANCODE_4, SDL_SCANCODE_R, SDL_SCANCODE_F, SDL_SCANCODE_V,
};

// Writes all sixteen keys of cpu from SDL's keyboard state array (indexed by
// scancode, non-zero meaning held).
void updateKeypad(CPU& cpu, const Uint8* keyboardState);
