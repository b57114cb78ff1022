#include "frontend/presenter.h"

void presentDisplay(CPU& cpu, SDL_Surface* canvas, SDL_Surface* windowSurface, SDL_Window* window) {
    if (!cpu.drawFlag) {
        return;
    }
    cpu.drawFlag = false;

    SDL_LockSurface(canvas);
    auto* row = static_cast<Uint8*>(canvas->pixels);
    for (int y = 0; y < kDisplayHeight; ++y, row += canvas->pitch) {
        auto* words = reinterpret_cast<Uint32*>(row);
        for (int x = 0; x < kDisplayWidth; ++x) {
            words[x] = cpu.display[y * kDisplayWidth + x] != 0 ? kPixelOn : kPixelOff;
        }
    }
    SDL_UnlockSurface(canvas);
    showCanvas(canvas, windowSurface, window);
}

void showCanvas(SDL_Surface* canvas, SDL_Surface* windowSurface, SDL_Window* window) {
    if (windowSurface == nullptr) {
        return;
    }
    // SDL_SoftStretch joins only surfaces of one format. A window surface in
    // another format (a 16-bit X11 visual, a BGR one) gets the scaled blit
    // instead, which converts each pixel while it stretches.
    if (canvas->format->format == windowSurface->format->format) {
        SDL_SoftStretch(canvas, nullptr, windowSurface, nullptr);
    } else {
        SDL_BlitScaled(canvas, nullptr, windowSurface, nullptr);
    }
    if (window != nullptr) {
        SDL_UpdateWindowSurface(window);
    }
}
