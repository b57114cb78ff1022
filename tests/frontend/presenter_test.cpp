/*
 * Runs presentDisplay on SDL software surfaces and reads the resulting pixels back. A test sets
 * bytes in cpu.display, presents them through the 64 x 32 canvas to the window, and checks that
 * each machine pixel has become a 4 x 4 block. The tests rely on a fresh CPU having its draw flag
 * set, so the first call paints and clears the flag.
 */
#include "frontend/presenter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Software surfaces stand in for the window: the canvas as the program makes
// it, and a 256 x 128 window surface in a chosen format.
class PresenterTest : public testing::Test {
protected:
    void SetUp() override {
        canvas = SDL_CreateRGBSurface(0, 64, 32, 32, 0, 0, 0, 0);
        ASSERT_NE(canvas, nullptr);
        useWindowFormat(SDL_PIXELFORMAT_RGB888);
    }
    // SDL_FreeSurface accepts null, so this also works when SetUp stopped before making a surface.
    void TearDown() override {
        SDL_FreeSurface(window);
        SDL_FreeSurface(canvas);
    }
    // Replaces the window surface, so a test may call it again after SetUp; on the first call
    // there is nothing to free.
    void useWindowFormat(Uint32 format) {
        SDL_FreeSurface(window);
        window = SDL_CreateRGBSurfaceWithFormat(0, 256, 128, SDL_BITSPERPIXEL(format), format);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        // The fill is neither black nor white, so a pixel that presentDisplay leaves unpainted
        // fails either comparison.
        SDL_FillRect(window, nullptr, SDL_MapRGB(window->format, 0x12, 0x34, 0x56));
    }
    // The colour of a window pixel as (r, g, b) packed into 0xRRGGBB.
    Uint32 windowColour(int x, int y) const {
        const auto* row = static_cast<const Uint8*>(window->pixels) + y * window->pitch;
        Uint32 value = 0;
        // Copies 2, 3 or 4 bytes into a zeroed value, because a 24-bit pixel has no integer type
        // of its own and may lie unaligned.
        std::memcpy(&value, row + x * window->format->BytesPerPixel, window->format->BytesPerPixel);
        Uint8 r, g, b;
        // SDL_GetRGB widens short components to the full range, so white in RGB565 also reads as
        // 0xFFFFFF.
        SDL_GetRGB(value, window->format, &r, &g, &b);
        return static_cast<Uint32>(r << 16 | g << 8 | b);
    }
    // Every window pixel is white exactly inside the 4 x 4 blocks of lit
    // machine pixels, and black elsewhere.
    void expectBlocks() const {
        for (int y = 0; y < 128; ++y) {
            for (int x = 0; x < 256; ++x) {
                // Window pixel (255, 127) belongs to machine pixel (63, 31), index 31 * 64 + 63 =
                // 2047.
                const bool lit = cpu.display[(y / 4) * 64 + x / 4] != 0;
                ASSERT_EQ(windowColour(x, y), lit ? 0xFFFFFFu : 0x000000u) << "at " << x << "," << y;
            }
        }
    }
    CPU cpu;
    SDL_Surface* canvas = nullptr;
    SDL_Surface* window = nullptr;
};

TEST_F(PresenterTest, CornerPixelsBecomeCornerBlocks) {
    cpu.display[0] = 1;
    cpu.display[31 * 64 + 63] = 1;
    presentDisplay(cpu, canvas, window, nullptr);
    EXPECT_FALSE(cpu.drawFlag);
    EXPECT_EQ(windowColour(0, 0), 0xFFFFFFu);
    EXPECT_EQ(windowColour(3, 3), 0xFFFFFFu);
    EXPECT_EQ(windowColour(4, 0), 0x000000u);
    EXPECT_EQ(windowColour(252, 124), 0xFFFFFFu);
    EXPECT_EQ(windowColour(255, 127), 0xFFFFFFu);
    // The lit block covers x 252 to 255, so 251 is the nearest column outside it.
    EXPECT_EQ(windowColour(251, 127), 0x000000u);
    expectBlocks();
}

TEST_F(PresenterTest, CanvasHoldsOnlyTheTwoWordsAndBytesAboveOneAreOn) {
    cpu.display[5] = 7;
    cpu.display[64 + 1] = 1;
    presentDisplay(cpu, canvas, window, nullptr);
    const auto* words = static_cast<const Uint32*>(canvas->pixels);
    for (int i = 0; i < 2048; ++i) {
        const int x = i % 64, y = i / 64;
        // The pitch is in bytes, so a quarter of it is the row length in 32-bit words.
        const Uint32 word = words[y * (canvas->pitch / 4) + x];
        ASSERT_EQ(word, (i == 5 || i == 65) ? kPixelOn : kPixelOff) << i;
    }
    expectBlocks();
}

TEST_F(PresenterTest, DoesNothingWhileTheFlagIsClear) {
    presentDisplay(cpu, canvas, window, nullptr);  // the fresh CPU's first picture
    cpu.display[0] = 1;
    // The first call has cleared the flag and painted the window. Filling it again makes a second
    // paint visible, although display[0] has changed meanwhile.
    SDL_FillRect(window, nullptr, SDL_MapRGB(window->format, 0x12, 0x34, 0x56));
    presentDisplay(cpu, canvas, window, nullptr);
    EXPECT_EQ(windowColour(0, 0), 0x123456u);
    EXPECT_EQ(windowColour(100, 100), 0x123456u);
}

class PresenterFormats : public PresenterTest, public testing::WithParamInterface<Uint32> {};

TEST_P(PresenterFormats, ShowsWhiteOnBlackInAnyWindowFormat) {
    useWindowFormat(GetParam());
    // As 64 is not a multiple of 3, the pattern shifts from row to row: row 0 starts at x = 0, row
    // 1 at x = 2 (index 66).
    for (int i = 0; i < 2048; i += 3) cpu.display[i] = 1;
    presentDisplay(cpu, canvas, window, nullptr);
    expectBlocks();
}

INSTANTIATE_TEST_SUITE_P(Formats, PresenterFormats,
                         testing::Values(SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_PIXELFORMAT_BGR888, SDL_PIXELFORMAT_RGBA8888,
                                         SDL_PIXELFORMAT_RGB565, SDL_PIXELFORMAT_RGB24),
                         [](const auto& info) {
                             std::string name = SDL_GetPixelFormatName(info.param);
                             // Keeps what follows the last underscore: SDL_PIXELFORMAT_RGB565
                             // gives RGB565.
                             return name.substr(name.rfind('_') + 1);
                         });

}  // namespace
