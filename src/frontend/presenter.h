#pragma once

#include <SDL.h>

#include "core/cpu.h"

inline constexpr Uint32 kPixelOn = 0xFFFFFFFF;
inline constexpr Uint32 kPixelOff = 0xFF000000;

// Shows the display when drawFlag is set, and clears the flag first: the
// display becomes the 64 x 32 canvas (white on black), which is stretched
// into the whole window surface, each machine pixel a 4 x 4 block. With the
// flag clear it does nothing at all. window may be null (tests), and then
// only the surface is updated.
void presentDisplay(CPU& cpu, SDL_Surface* canvas, SDL_Surface* windowSurface, SDL_Window* window);
