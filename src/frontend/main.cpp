// main is our own on every system: SDL is told so, rather than renaming it
// and supplying the Windows entry point itself.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/cpu.h"
#include "core/delay_timer.h"
#include "frontend/keypad.h"
#include "frontend/presenter.h"
#include "frontend/rom_file.h"
#include "log/logger.h"
#include "platform/files.h"
#include "platform/platform.h"

char g_romPath[2048];

namespace {

constexpr int kVersionMajor = 0;
constexpr int kVersionMinor = 1;
constexpr int kWindowX = 20;
constexpr int kWindowY = 20;
constexpr int kWindowWidth = 256;
constexpr int kWindowHeight = 128;
constexpr const char* kDefaultRom = "rom/pong";
constexpr const char* kDialogFolder = "./rom/";
constexpr Uint32 kTimerInterval = 16;
constexpr Uint32 kPassSleep = 2;

// Where no display can be reached SDL falls back to its offscreen driver,
// and the game would run in a window nobody can see or close. That is no
// start, unless that driver was asked for by name.
bool videoIsVisible() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) return false;
    if (std::strcmp(driver, "offscreen") != 0) return true;
    const char* requested = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return requested != nullptr && std::strstr(requested, "offscreen") != nullptr;
}

// Only a quit request and the window's own events are acted on. Every other
// kind is turned off at its source, so that input the program never reads
// (pointer motion, key and text events, and the like) cannot pile up in the
// queue ahead of a quit. The keyboard state stays current without them.
void ignoreUnusedEvents() {
    for (Uint32 type = SDL_FIRSTEVENT + 1; type < SDL_LASTEVENT; ++type) {
        if (type != SDL_QUIT && type != SDL_WINDOWEVENT) {
            SDL_EventState(type, SDL_IGNORE);
        }
    }
}

// A window manager may resize even this fixed-size window, which leaves the
// window surface invalid, and a window that was covered or minimised may
// have lost its content. Either way the last picture is shown again,
// stretched onto the window as it now is; no instruction runs for it.
SDL_Surface* redrawWindow(Uint8 windowEvent, SDL_Window* window, SDL_Surface* canvas, SDL_Surface* surface) {
    if (windowEvent == SDL_WINDOWEVENT_SIZE_CHANGED) {
        surface = SDL_GetWindowSurface(window);
    }
    if (windowEvent == SDL_WINDOWEVENT_SIZE_CHANGED || windowEvent == SDL_WINDOWEVENT_EXPOSED) {
        showCanvas(canvas, surface, window);
    }
    return surface;
}

void shutDown(SDL_Surface* canvas, SDL_Window* window) {
    SDL_FreeSurface(canvas);
    SDL_DestroyWindow(window);
    SDL_Quit();
    g_logger->info("Goodbye");
}

}  // namespace

int main(int /*argc*/, char* /*argv*/[]) {
    guardStandardStreams();
    g_logger = new Logger();
    g_logger->info("Korvelle version %d.%d", kVersionMajor, kVersionMinor);
    g_logger->info("Written by the Korvelle developers");

    // The window surface is a plain software framebuffer. Left to itself SDL
    // would back it with a GPU renderer, which for a 256 x 128 picture costs
    // far more memory and start-up time than it saves.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetMainReady();
    if (SDL_Init(SDL_INIT_VIDEO) < 0 || !videoIsVisible()) {
        g_logger->fatal("SDL_Init failed");
        return 1;
    }
    ignoreUnusedEvents();
    quitOnHangup();
    g_logger->success("SDL_Init successful");

    SDL_Window* window =
        SDL_CreateWindow("Korvelle", kWindowX, kWindowY, kWindowWidth, kWindowHeight, SDL_WINDOW_SHOWN);
    if (window == nullptr) {
        g_logger->fatal("Cannot create main window");
        return 1;
    }
    g_logger->success("Main window created");

    SDL_Surface* windowSurface = SDL_GetWindowSurface(window);
    if (windowSurface == nullptr) {
        g_logger->fatal("Cannot get window surface!");
        return 1;
    }
    SDL_Surface* canvas = SDL_CreateRGBSurface(0, kDisplayWidth, kDisplayHeight, 32, 0, 0, 0, 0);
    if (canvas == nullptr) {
        g_logger->fatal("Cannot create canvas surface!");
        return 1;
    }

    // A cancelled or failed dialog is no failure: the bundled game runs.
    long dialogError = 0;
    if (!chooseFile(kDialogFolder, g_romPath, sizeof g_romPath, &dialogError)) {
        g_logger->debug("GetOpenFileName problem!: %d", static_cast<int>(dialogError));
        std::snprintf(g_romPath, sizeof g_romPath, "%s", kDefaultRom);
    }
    // A request to end the program while the dialog was up (the dialog is
    // gone by now) is a quit like one during play.
    if (SDL_QuitRequested()) {
        shutDown(canvas, window);
        return 0;
    }
    g_logger->info("Opening %s", g_romPath);

    static std::uint8_t rom[kRomFileMax];
    long romSize = 0;
    if (!readRomFile(g_romPath, rom, &romSize)) {
        return 1;
    }

    g_logger->info("Creating CPU");
    g_cpu = new CPU();
    if (!g_cpu->loadRom(rom, static_cast<std::uint16_t>(romSize))) {
        return 1;
    }
    g_logger->info("ROM copied to memory");
    g_cpu->reset();

    std::srand(static_cast<std::uint32_t>(std::time(nullptr)));
    g_logger->info("Seed initialized");

    bool running = true;
    bool cpuRunning = true;
    SDL_AddTimer(kTimerInterval, delayTimerTick, nullptr);

    // One instruction per pass. A quit request or a held Escape ends the loop
    // only after the pass in which it was seen has been completed.
    SDL_Event event;
    while (running) {
        if (SDL_PollEvent(&event) != 0) {
            if (event.type == SDL_QUIT) {
                running = false;
            } else if (event.type == SDL_WINDOWEVENT) {
                windowSurface = redrawWindow(event.window.event, window, canvas, windowSurface);
            }
        }
        const Uint8* keyboard = SDL_GetKeyboardState(nullptr);
        if (keyboard[SDL_SCANCODE_ESCAPE] != 0) {
            running = false;
        }
        updateKeypad(*g_cpu, keyboard);
        if (cpuRunning) {
            if (!g_cpu->step()) {
                cpuRunning = false;
                g_logger->info("CPU stopped.");
            }
            presentDisplay(*g_cpu, canvas, windowSurface, window);
        }
        SDL_Delay(kPassSleep);
    }

    shutDown(canvas, window);
    return 0;
}
