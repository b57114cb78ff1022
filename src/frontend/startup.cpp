#include "frontend/startup.h"

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include "core/cpu.h"
#include "core/delay_timer.h"
#include "frontend/rom_file.h"
#include "log/logger.h"
#include "platform/files.h"
#include "platform/platform.h"

char g_romPath[2048];

namespace {

// From the build's one version (CMake's project version).
constexpr int kVersionMajor = KORVELLE_VERSION_MAJOR;
constexpr int kVersionMinor = KORVELLE_VERSION_MINOR;
constexpr int kWindowX = 20;
constexpr int kWindowY = 20;
constexpr int kWindowWidth = 256;
constexpr int kWindowHeight = 128;
constexpr const char* kDefaultRom = "rom/pong";
constexpr Uint32 kTimerInterval = 16;

// Where no display can be reached SDL falls back to its offscreen driver,
// and the game would run in a window nobody can see or close. That is no
// start, unless that driver was asked for by name. The request is read as
// SDL reads it, from its hint (which SDL fills from the environment).
bool videoIsVisible() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) return false;
    if (std::strcmp(driver, "offscreen") != 0) return true;
    return hintNamesVideoDriver(SDL_GetHint(SDL_HINT_VIDEODRIVER), "offscreen");
}

// SDL falls back to its offscreen driver when every driver that could show
// a window failed, and its error then speaks only of that fallback. Each of
// those drivers is tried once more by name: one that comes up now (an X
// server that was resetting, say) serves, and the reason of each that does
// not goes to standard error, which is no sink of the log. Either way no
// offscreen video is left behind for the FATAL box to stumble over.
bool retryVisibleDrivers() {
    std::fprintf(stderr, "korvelle: SDL fell back to its offscreen video driver; trying the others again\n");
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* name = SDL_GetVideoDriver(i);
        // SDL lists the drivers that need no display after those that do.
        if (std::strcmp(name, "offscreen") == 0) break;
        if (SDL_VideoInit(name) == 0) return true;
        std::fprintf(stderr, "korvelle: the %s video driver did not start: %s\n", name, SDL_GetError());
    }
    SDL_VideoQuit();
    return false;
}

// Korvelle's icon, the one the package and korvelle.exe carry: a Pong field
// of 16 x 16 machine pixels (bit 15 leftmost), shown at twice that size.
constexpr std::uint16_t kIconRows[16] = {0x0000, 0x0000, 0x0100, 0x0000, 0x4100, 0x4000, 0x4100, 0x4008,
                                         0x4108, 0x0128, 0x0008, 0x0108, 0x0000, 0x0100, 0x0000, 0x0000};
constexpr int kIconScale = 2;

// A window without it shows the desktop's generic icon; a failure here
// costs nothing else, so it is not reported.
void setWindowIcon(SDL_Window* window) {
    constexpr int kSide = 16 * kIconScale;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_ARGB8888);
    if (icon == nullptr) return;
    for (int y = 0; y < kSide; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(icon->pixels) + y * icon->pitch);
        for (int x = 0; x < kSide; ++x) {
            const bool lit = (kIconRows[y / kIconScale] >> (15 - x / kIconScale) & 1) != 0;
            row[x] = lit ? 0xFFFFFFFF : 0xFF000000;
        }
    }
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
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

}  // namespace

// SDL compares each entry of the list whole, as a run of bytes up to the next
// comma, and trims nothing: an entry with a space in it names no driver.
bool hintNamesVideoDriver(const char* hint, const char* name) {
    if (hint == nullptr) return false;
    const std::size_t length = std::strlen(name);
    for (const char* entry = hint;; ++entry) {
        const char* end = std::strchr(entry, ',');
        const std::size_t entryLength =
            end != nullptr ? static_cast<std::size_t>(end - entry) : std::strlen(entry);
        if (entryLength == length && SDL_strncasecmp(entry, name, length) == 0) return true;
        if (end == nullptr) return false;
        entry = end;
    }
}

void shutDown(Session& session) {
    session.canvas.reset();
    session.window.reset();
    session.sdl.release();
    g_logger->info("Goodbye");
}

int startBeforeDialog(Session& session) {
    guardStandardStreams();
    watchStopSignals();
    session.logger = std::make_unique<Logger>();
    g_logger = session.logger.get();
    g_logger->info("Korvelle version %d.%d", kVersionMajor, kVersionMinor);
    g_logger->info("Written by the Korvelle developers");

    // The window surface is a plain software framebuffer. Left to itself SDL
    // would back it with a GPU renderer, which for a 256 x 128 picture costs
    // far more memory and start-up time than it saves.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The stop signals are the platform layer's (watchStopSignals), so that
    // none is lost in a full event queue and none that was ignored at start
    // is taken over.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetMainReady();
    // Held even when it fails: SDL_Init can leave half of itself started.
    session.sdl.held = true;
    if (SDL_Init(SDL_INIT_VIDEO) < 0 || !(videoIsVisible() || retryVisibleDrivers())) {
        g_logger->fatal("SDL_Init failed");
        return 1;
    }
    ignoreUnusedEvents();
    noteWindowEvents(session);
    g_logger->success("SDL_Init successful");

    session.window.reset(
        SDL_CreateWindow("Korvelle", kWindowX, kWindowY, kWindowWidth, kWindowHeight, SDL_WINDOW_SHOWN));
    if (session.window == nullptr) {
        g_logger->fatal("Cannot create main window");
        return 1;
    }
    g_logger->success("Main window created");
    muteUnusedWindowInput(session.window.get());
    setWindowIcon(session.window.get());

    session.windowSurface = SDL_GetWindowSurface(session.window.get());
    if (session.windowSurface == nullptr) {
        g_logger->fatal("Cannot get window surface!");
        return 1;
    }
    session.canvas.reset(SDL_CreateRGBSurface(0, kDisplayWidth, kDisplayHeight, 32, 0, 0, 0, 0));
    if (session.canvas == nullptr) {
        g_logger->fatal("Cannot create canvas surface!");
        return 1;
    }
    // The window shows black from the start, not what was on the screen
    // beneath it, while the dialog is up and until the first picture.
    SDL_FillRect(session.windowSurface, nullptr, SDL_MapRGB(session.windowSurface->format, 0, 0, 0));
    SDL_UpdateWindowSurface(session.window.get());
    return kStartGoesOn;
}

int startAfterDialog(Session& session, const FileChoice& choice) {
    // A cancelled or failed dialog is no failure: the bundled game runs.
    if (!choice) {
        g_logger->debug("GetOpenFileName problem!: %d", static_cast<int>(choice.code));
        std::snprintf(g_romPath, sizeof g_romPath, "%s", kDefaultRom);
    }
    // A request to end the program before or while the dialog was up (the
    // dialog is gone by now) is a quit like one during play.
    if (stopRequested() || SDL_QuitRequested()) {
        shutDown(session);
        return 0;
    }
    // The log's line carries only the code; why a dialog failed (rather than
    // was cancelled) is told in words where a developer looks.
    if (!choice && !choice.error.empty()) {
        std::fprintf(stderr, "korvelle: no file was chosen: %s; %s runs\n", choice.error.c_str(),
                     kDefaultRom);
    }
    g_logger->info("Opening %s", g_romPath);

    static std::uint8_t rom[kRomFileMax];
    long romSize = 0;
    if (!readRomFile(g_romPath, rom, &romSize)) {
        return 1;
    }

    g_logger->info("Creating CPU");
    session.cpu.reset(new CPU());
    g_cpu = session.cpu.get();
    if (!g_cpu->loadRom(rom, static_cast<std::uint16_t>(romSize))) {
        return 1;
    }
    g_logger->info("ROM copied to memory");
    g_cpu->reset();

    std::srand(static_cast<std::uint32_t>(std::time(nullptr)));
    g_logger->info("Seed initialized");

    // Without its tick the delay timer would never fall, and every ROM that
    // paces itself with it would freeze: that is no start.
    if (SDL_AddTimer(kTimerInterval, delayTimerTick, nullptr) == 0) {
        g_logger->fatal("Cannot start the delay timer");
        return 1;
    }
    session.running = true;
    session.cpuRunning = true;
    return kStartGoesOn;
}
