#pragma once

#include <SDL.h>

#include "core/cpu.h"

inline constexpr Uint32 kPixelOn = 0xFFFFFFFF;
inline constexpr Uint32 kPixelOff = 0xFF000000;

// Shows the display when drawFlag is set, and clears the flag first: the
// display becomes the 64 x 32 canvas (white on black), which is stretched
// into the whole window surface, each machine pixel a 4 x 4 block. With the
// flag clear it does nothing at all. A null window (the tests) leaves the
// window alone and updates only the surface; a null windowSurface (one SDL
// could not give after a resize) shows nothing.
void presentDisplay(CPU& cpu, SDL_Surface* canvas, SDL_Surface* windowSurface, SDL_Window* window);

// Shows the canvas, the last picture converted, once more: stretched onto
// the whole window surface, whatever its size now, and the window updated.
// For a window whose content was lost or resized; it runs no instruction
// and leaves drawFlag alone.
void showCanvas(SDL_Surface* canvas, SDL_Surface* windowSurface, SDL_Window* window);
