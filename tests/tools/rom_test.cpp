// The bundled ROMs, run headless the way the program runs them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "assembler.h"
#include "rom_play.h"
#include "runner.h"

namespace {

const std::string kRoot = KORVELLE_SOURCE_DIR;

class BundledRom : public testing::TestWithParam<const char*> {};

TEST_P(BundledRom, CommittedBinaryIsItsAssembledSource) {
    const std::string name = GetParam();
    const Assembly assembly = assemble(readText(kRoot + "/rom-src/" + name + ".asm"));
    ASSERT_TRUE(!assembly.hasErrors()) << assembly.errorText(name + ".asm");
    const std::string committed = readText(kRoot + "/rom/" + name);
    ASSERT_FALSE(committed.empty());
    EXPECT_EQ(std::string(assembly.bytes.begin(), assembly.bytes.end()), committed)
        << "rom/" << name << " is out of date: assemble rom-src/" << name << ".asm again";
}

INSTANTIATE_TEST_SUITE_P(Roms, BundledRom, testing::Values("pong", "keypad", "blocks", "snake", "bricks"));

// The files of rom/ that the repository holds (git tracks), or nothing when
// the tree is no git checkout.
std::vector<std::string> trackedRoms() {
    std::vector<std::string> names;
    const std::string command = "git -C '" + kRoot + "' ls-files -z -- rom 2>/dev/null";
    std::FILE* list = popen(command.c_str(), "r");
    if (list == nullptr) return names;
    std::string name;
    for (int c = std::fgetc(list); c != EOF; c = std::fgetc(list)) {
        if (c != '\0') {
            name += static_cast<char>(c);
        } else {
            names.push_back(name.substr(4));  // without "rom/"
            name.clear();
        }
    }
    pclose(list);
    return names;
}

// The dialog opens in rom/ and lists everything there, so the repository
// puts nothing but ROMs there, each with its source in rom-src/. A user's
// own ROMs beside them are theirs, and no fault of the repository's.
TEST(BundledRoms, TheRepositoryKeepsNothingButRomsInRom) {
    const std::vector<std::string> names = trackedRoms();
    if (names.empty()) GTEST_SKIP() << "not a git checkout";
    for (const std::string& name : names) {
        const std::filesystem::path path = kRoot + "/rom/" + name;
        EXPECT_TRUE(std::filesystem::is_regular_file(path)) << name;
        EXPECT_LE(std::filesystem::file_size(path), 3584u) << name;
        EXPECT_TRUE(std::filesystem::exists(kRoot + "/rom-src/" + name + ".asm")) << name;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"blocks", "bricks", "keypad", "pong", "snake"}));
}

// A bundled ROM run as korvelle-run runs it, seed 7; the holds of each run
// count from the start.
struct BundledRun {
    explicit BundledRun(const std::string& name) {
        std::string error;
        EXPECT_TRUE(loadRomFile(kRoot + "/rom/" + name, machine, 7, error)) << error;
    }
    void run(std::int64_t steps, std::vector<KeyHold> holds = {}) {
        RunOptions options;
        options.steps = steps;
        options.holds = std::move(holds);
        runHeadless(machine, options, nullptr);
    }
    bool lit(int x, int y) const { return machine.cpu.display[y * 64 + x] != 0; }
    Machine machine;
};

// Pong keeps its state in registers: V3 and V4 the ball's place, V5 its
// step across, V7 and V8 the paddles' top rows, V9 and VA the scores.
constexpr int kBallX = 3, kBallDx = 5, kLeftY = 7, kRightY = 8, kLeftScore = 9, kRightScore = 0xA;
constexpr std::uint8_t kRight = 2, kLeft = 0xFE;

// Pong, seeded as every Pong test here plays it.
struct PongPlay : RomPlay {
    explicit PongPlay(unsigned seed = 11) : RomPlay("pong", seed) {}
};

constexpr unsigned key(int k) {
    return 1u << k;
}

TEST(Pong, NothingVanishesInAMinuteOfPlay) {
    PongPlay pong;
    // The left player moves now and then; the computer plays the right.
    int points = 0;
    for (int second = 0; second < 60; ++second) {
        pong.run(500, [](long step) {
            const long phase = step % 1500;
            return phase < 200 ? key(0x1) : phase > 700 && phase < 900 ? key(0x4) : 0u;
        });
        points = std::max(points, pong.cpu.V[kLeftScore] + pong.cpu.V[kRightScore]);
    }
    EXPECT_GE(points, 1) << "points were played";
    EXPECT_EQ(pong.flickers(), 0);
}

TEST(Pong, NothingVanishesInATwoPlayerGameEither) {
    PongPlay pong;
    pong.run(30000, [](long step) {
        return (step % 900 < 300 ? key(0x4) : 0u) | (step % 700 < 250 ? key(0xC) : key(0xD));
    });
    EXPECT_EQ(pong.flickers(), 0);
}

// A tap of 40 ms is about 19 passes of the main loop. Wherever in the frame
// it falls, the paddle moves.
TEST(Pong, EveryShortTapMovesThePaddle) {
    for (int offset = 0; offset < 160; offset += 3) {
        // The same game three times: untouched, and with a tap up or down
        // of each paddle at the same moment.
        const auto game = [offset](unsigned tapped) {
            PongPlay pong;
            pong.run(1000);  // past the first serve's pause
            const long from = pong.step + offset;
            pong.run(offset + 19 + 200,
                     [&](long step) { return step >= from && step < from + 19 ? tapped : 0u; });
            return std::pair{int{pong.cpu.V[kLeftY]}, int{pong.cpu.V[kRightY]}};
        };
        const auto untouched = game(0);
        EXPECT_LT(game(key(0x1)).first, untouched.first) << "1 tapped at +" << offset;
        EXPECT_GT(game(key(0x4)).first, untouched.first) << "Q tapped at +" << offset;
        // The computer moves the right paddle too: a tap up and a tap down
        // end in different places.
        EXPECT_LT(game(key(0xC)).second, game(key(0xD)).second) << "4 and R tapped at +" << offset;
    }
}

struct PaddleCase {
    std::uint8_t key;
    int paddleRegister;
    int wall;
    int column;
};

class PongPaddles : public testing::TestWithParam<PaddleCase> {};

TEST_P(PongPaddles, MoveWhileTheirKeyIsHeldAndStopAtTheWall) {
    const auto c = GetParam();
    PongPlay pong;
    pong.run(1000);
    const int before = pong.cpu.V[c.paddleRegister];
    const auto hold = [&](long) { return key(c.key); };
    pong.run(300, hold);
    EXPECT_NE(pong.cpu.V[c.paddleRegister], before) << "the paddle moved";
    pong.run(3000, hold);
    EXPECT_EQ(pong.cpu.V[c.paddleRegister], c.wall);
    for (int row = 0; row < 5; ++row) EXPECT_TRUE(pong.lit(c.column, c.wall + row)) << row;
    EXPECT_FALSE(pong.lit(c.column, c.wall == 6 ? 11 : 25)) << "and is five rows long";
    if (c.column == 2) {
        pong.run(500);
        EXPECT_EQ(pong.cpu.V[c.paddleRegister], c.wall) << "it stays when released";
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, PongPaddles,
                         testing::Values(PaddleCase{0x1, kLeftY, 6, 2}, PaddleCase{0x4, kLeftY, 26, 2},
                                         PaddleCase{0xC, kRightY, 6, 60}, PaddleCase{0xD, kRightY, 26, 60}),
                         [](const auto& info) { return "Key" + std::to_string(info.param.key); });

// Each point: the digit shown is the score, and the ball is served towards
// the side that lost the point. At 9 the game ends; a key starts a new one.
TEST(Pong, PointsAreShownAndServedToTheLoserUntilNineWins) {
    PongPlay pong;
    int leftScore = 0, rightScore = 0, points = 0;
    // The left paddle sits at the top: the computer wins every point.
    const auto holdUp = [](long) { return key(0x1); };
    while (pong.cpu.V[kRightScore] < 9 && pong.step < 400000) {
        pong.run(1, holdUp);
        if (pong.cpu.V[kLeftScore] != leftScore || pong.cpu.V[kRightScore] != rightScore) {
            ++points;
            EXPECT_EQ(pong.cpu.V[kBallDx], pong.cpu.V[kLeftScore] != leftScore ? kRight : kLeft)
                << "served towards the side that lost";
            leftScore = pong.cpu.V[kLeftScore];
            rightScore = pong.cpu.V[kRightScore];
            pong.run(5, holdUp);
            EXPECT_EQ(pong.digitAt(24), leftScore);
            EXPECT_EQ(pong.digitAt(36), rightScore);
        }
    }
    ASSERT_EQ(pong.cpu.V[kRightScore], 9);
    EXPECT_EQ(points, 9 + leftScore);
    pong.run(2000, holdUp);
    EXPECT_EQ(pong.cpu.V[kRightScore], 9) << "the game has ended";
    EXPECT_TRUE(pong.lit(34, 14) && pong.lit(38, 14)) << "WIN stands on the winner's side";
    pong.run(500);  // all keys up
    pong.run(200, [](long) { return key(0x7); });
    pong.run(300);
    EXPECT_EQ(pong.cpu.V[kLeftScore] + pong.cpu.V[kRightScore], 0) << "a new game";
    EXPECT_EQ(pong.digitAt(24), 0);
    EXPECT_FALSE(pong.lit(38, 14)) << "WIN is gone";
    EXPECT_EQ(pong.flickers(), 0);
}

TEST(Pong, BallTurnsAtAPaddleThatMeetsIt) {
    PongPlay pong;
    int turns = 0;
    std::uint8_t dx = pong.cpu.V[kBallDx];
    while (pong.step < 20000) {
        pong.run(1);
        if (pong.cpu.V[kBallDx] != dx && pong.cpu.V[kBallX] >= 56) {
            ++turns;  // turned by the computer's paddle, not served
        }
        dx = pong.cpu.V[kBallDx];
    }
    EXPECT_GE(turns, 1);
}

// The address of a label of rom-src/pong.asm.
std::uint16_t pongLabel(const std::string& label) {
    const Assembly assembly = assemble(readText(kRoot + "/rom-src/pong.asm"));
    for (const ListingLine& line : assembly.listing) {
        if (line.source.rfind(label + ":", 0) == 0) return line.address;
    }
    ADD_FAILURE() << "no label " << label;
    return 0;
}

// What the field (rows 6 to 30) shows, checked whenever the game waits for
// its next frame: both paddles whole where their registers say, exactly one
// ball, and nothing else. A ball inside a paddle would leave a hole in it.
std::string fieldFault(const PongPlay& pong) {
    const CPU& cpu = pong.cpu;
    int lit = 0;
    for (int y = 6; y <= 30; ++y) {
        for (int x = 0; x < 64; ++x) lit += pong.lit(x, y);
    }
    for (int row = 0; row < 5; ++row) {
        if (!pong.lit(2, cpu.V[kLeftY] + row)) return "a hole in the left paddle";
        if (!pong.lit(60, cpu.V[kRightY] + row)) return "a hole in the right paddle";
    }
    if (!pong.lit(cpu.V[kBallX], cpu.V[4])) return "no ball where V3 and V4 say";
    if (lit != 11) return std::to_string(lit) + " pixels lit in the field, not 5 + 5 + 1";
    return "";
}

class PongGames : public testing::TestWithParam<unsigned> {};

// Whole games with a player who chases the ball with the left paddle
// against the computer, and on odd seeds long rallies of two such players:
// the ball is never lost inside a paddle, and chasing returns it.
TEST_P(PongGames, TheFieldShowsBothPaddlesAndOneBallAtEveryFrame) {
    PongPlay pong(GetParam());
    const bool twoPlayers = GetParam() % 2 != 0;
    const std::uint16_t wait = pongLabel("wait");
    const auto chase = [&](long) {
        const int ball = pong.cpu.V[4];
        const auto follow = [ball](int top, unsigned up, unsigned down) {
            return ball < top + 1 ? up : ball > top + 3 ? down : 0u;
        };
        unsigned held = follow(pong.cpu.V[kLeftY], key(0x1), key(0x4));
        if (twoPlayers) held |= follow(pong.cpu.V[kRightY], key(0xC), key(0xD));
        return held;
    };
    int frames = 0, returns = 0;
    std::uint8_t dx = pong.cpu.V[kBallDx];
    const long limit = twoPlayers ? 100000 : 600000;
    while (pong.cpu.V[kLeftScore] < 9 && pong.cpu.V[kRightScore] < 9 && pong.step < limit) {
        pong.run(1, chase);
        if (pong.cpu.V[kBallDx] != dx && (pong.cpu.V[kBallX] <= 4 || pong.cpu.V[kBallX] >= 58)) ++returns;
        dx = pong.cpu.V[kBallDx];
        if (pong.cpu.PC != wait) continue;
        ++frames;
        const std::string fault = fieldFault(pong);
        ASSERT_EQ(fault, "") << "at instruction " << pong.step << ", frame " << frames;
    }
    if (twoPlayers) {
        EXPECT_GE(returns, 40) << "two chasing paddles keep the ball in play";
    } else {
        EXPECT_TRUE(pong.cpu.V[kLeftScore] == 9 || pong.cpu.V[kRightScore] == 9) << "a whole game was played";
        EXPECT_GE(returns, 5) << "the chasing paddle returns the ball";
    }
    EXPECT_EQ(pong.flickers(), 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, PongGames, testing::Values(1u, 2u, 8u, 13u, 42u));

// From a key press to the paddle's visible move, wherever in the frame the
// press falls: at most one frame (72 instructions) and the instructions
// before the paddles are drawn. The figures, at 2 ms an instruction, are
// printed.
TEST(Pong, APaddleMovesWithinAFrameOfItsKey) {
    std::vector<long> delays;
    for (int offset = 0; offset < 144; offset += 2) {
        PongPlay pong;
        pong.run(1000);
        pong.run(offset);
        const long from = pong.step;
        const int top = pong.cpu.V[kLeftY];
        bool moved = false;
        while (!moved && pong.step < from + 400) {
            pong.run(1, [](long) { return key(0x4); });
            moved = pong.lit(2, top + 5);
        }
        ASSERT_TRUE(moved) << "Q pressed at +" << offset;
        delays.push_back(pong.step - from);
    }
    std::sort(delays.begin(), delays.end());
    const long median = delays[delays.size() / 2];
    std::cout << "key to paddle: " << delays.front() * 2 << " to " << delays.back() * 2 << " ms, median "
              << median * 2 << " ms\n";
    EXPECT_LE(delays.back(), 72 + 50) << "instructions from the press to the move";
}

TEST(Pong, ScreenAfterAFixedScriptMatchesTheGoldenOne) {
    BundledRun pong("pong");
    pong.run(6230, {{0x1, 500, 900}, {0x4, 1500, 2600}, {0xC, 3000, 3400}, {0xD, 4000, 4300}});
    EXPECT_EQ(displayText(pong.machine.cpu), readText(kRoot + "/tests/tools/pong_golden.txt"));
}

TEST(Keypad, HoldingKeysMarksExactlyThoseKeys) {
    // Keypad key -> its cell's marker block corner (column, row).
    const int cell[16][2] = {{20, 24}, {4, 0},   {20, 0}, {36, 0},  {4, 8},  {20, 8}, {36, 8},  {4, 16},
                             {20, 16}, {36, 16}, {4, 24}, {36, 24}, {52, 0}, {52, 8}, {52, 16}, {52, 24}};
    for (const std::vector<std::uint8_t>& held :
         {std::vector<std::uint8_t>{}, {0x5}, {0x0, 0xF}, {0x1, 0x2, 0x3, 0xC, 0xA}}) {
        BundledRun keypad("keypad");
        std::vector<KeyHold> holds;
        for (auto key : held) holds.push_back({key, 0, -1});
        keypad.run(3000, holds);
        for (int key = 0; key < 16; ++key) {
            const bool expected = std::find(held.begin(), held.end(), key) != held.end();
            EXPECT_EQ(keypad.lit(cell[key][0], cell[key][1]), expected) << "key " << key;
        }
        // Released again, every mark goes.
        keypad.run(3000);
        for (int key = 0; key < 16; ++key) EXPECT_FALSE(keypad.lit(cell[key][0], cell[key][1])) << key;
    }
}

TEST(Keypad, ShowsTheDigitsInTheKeyboardsLayout) {
    BundledRun keypad("keypad");
    keypad.run(400);
    // The "1" glyph's stem at the first cell, the "F" glyph's top bar at the last.
    EXPECT_TRUE(keypad.lit(8, 1));
    EXPECT_TRUE(keypad.lit(7, 2));
    for (int x = 54; x < 58; ++x) EXPECT_TRUE(keypad.lit(x, 25)) << x;
}

}  // namespace
