#include "frontend/startup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "fakes/platform_fake.h"

namespace {

// Whichever road start-up takes, what it made is owned by the Session: once
// the session goes, SDL has been quit, g_cpu and g_logger point nowhere and
// log.txt is closed with its last line in it. A canvas or window left behind
// would be reported by the sanitizer's leak check at the end of the run.
struct RoadCase {
    const char* name;
    const char* videoDriver;
    // Bytes of rom/pong, or -1 for none.
    long romBytes;
    int status;  // of the start-up half that ends it; 0 for a run and quit
    const char* lastLine;
};

class StartUpRoads : public testing::TestWithParam<RoadCase> {
protected:
    void SetUp() override {
        previous_ = std::filesystem::current_path();
        dir_ = std::filesystem::temp_directory_path() /
               ("korvelle-startup-" + std::to_string(std::random_device{}()));
        ASSERT_TRUE(std::filesystem::create_directories(dir_ / "rom"));
        std::filesystem::current_path(dir_);
        g_platformRecord.clear();
    }
    void TearDown() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path previous_;
    std::filesystem::path dir_;
};

TEST_P(StartUpRoads, TheSessionFreesWhatStartUpMade) {
    const auto& c = GetParam();
    setenv("SDL_VIDEODRIVER", c.videoDriver, 1);
    if (c.romBytes >= 0) {
        // 0x1200, a jump to itself: the ROM runs and waits for the quit.
        std::ofstream rom("rom/pong", std::ios::binary);
        for (long i = 0; i < c.romBytes; i += 2) rom << '\x12' << '\x00';
    }
    int status = kStartGoesOn;
    {
        Session session;
        status = startBeforeDialog(session);
        if (status == kStartGoesOn) status = startAfterDialog(session, FileChoice{});
        if (status == kStartGoesOn) {
            ASSERT_NE(g_cpu, nullptr);
            runPass(session);
            EXPECT_EQ(g_cpu->PC, 0x200) << "the jump ran";
            shutDown(session);
            status = 0;
        }
        EXPECT_EQ(g_logger, session.logger.get());
    }
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(SDL_WasInit(0), 0u) << "SDL is quit";
    EXPECT_EQ(g_cpu, nullptr);
    EXPECT_EQ(g_logger, nullptr);

    std::ifstream log("log.txt");
    std::string line;
    std::string last;
    while (std::getline(log, line)) last = line;
    ASSERT_GT(last.size(), 10u);
    EXPECT_EQ(last.substr(10), c.lastLine);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, StartUpRoads,
    testing::Values(RoadCase{"NoVideo", "no-such-driver", 2, 1, "[FATAL]\tSDL_Init failed"},
                    RoadCase{"NoRom", "dummy", -1, 1, "[ERROR]\tCannot load rom/pong"},
                    RoadCase{"RomTooLongForMemory", "dummy", 4000, 1, "[FATAL]\tROM size is too big!"},
                    RoadCase{"RunAndQuit", "dummy", 2, 0, "[INFO]\tGoodbye"}),
    [](const testing::TestParamInfo<RoadCase>& info) { return std::string(info.param.name); });

// The start-up tells SDL's offscreen fallback from a request for that
// driver by the hint, so it has to read the hint as SDL does when it picks
// the driver.
struct DriverHintCase {
    const char* hint;
    bool namesOffscreen;
};

TEST(HintNamesVideoDriver, ReadsTheListAsSdlDoes) {
    const DriverHintCase cases[] = {
        {"offscreen", true},
        {"OFFSCREEN", true},
        {"OffScreen", true},
        {"x11,offscreen", true},
        {"offscreen,x11", true},
        {"wayland,X11,OFFSCREEN", true},
        {",offscreen", true},
        {"offscreen,", true},
        {"x11,,offscreen", true},
        // SDL trims no space: such an entry names no driver.
        {" offscreen", false},
        {"offscreen ", false},
        {"x11, offscreen", false},
        // A name is matched whole, never as a part of an entry.
        {"offscreenx", false},
        {"notoffscreen", false},
        {"off", false},
        {"offscreen-x11", false},
        {"x11", false},
        {"dummy", false},
        {"", false},
        {",", false},
        {nullptr, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hintNamesVideoDriver(c.hint, "offscreen"), c.namesOffscreen)
            << "hint \"" << (c.hint != nullptr ? c.hint : "(none)") << "\"";
    }
}

}  // namespace
