// rom/bricks played whole, the way the program plays it: one instruction a
// pass, a delay-timer tick every 8, every presentation watched.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "assembler.h"
#include "rom_play.h"
#include "runner.h"

namespace {

const std::string kRoot = KORVELLE_SOURCE_DIR;

// The address of a label of rom-src/bricks.asm.
std::uint16_t label(const std::string& name) {
    static const std::map<std::string, std::uint16_t> labels = [] {
        std::ifstream in(kRoot + "/rom-src/bricks.asm", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::map<std::string, std::uint16_t> found;
        for (const ListingLine& line : assemble(text.str()).listing) {
            const std::size_t colon = line.source.find(':');
            if (colon != std::string::npos && line.source[0] != ' ' && line.source[0] != ';')
                found.emplace(line.source.substr(0, colon), line.address);
        }
        return found;
    }();
    const auto found = labels.find(name);
    if (found != labels.end()) return found->second;
    ADD_FAILURE() << "no label " << name;
    return 0;
}

// The game's state: V4 V5 the ball's column and row, V6 V7 its steps, V8
// the paddle's leftmost column, VA the score; in memory the balls left and
// each brick's entry (its own number while it stands, 0xFF once broken).
constexpr int kBallX = 4, kBallY = 5, kStepX = 6, kStepY = 7, kPaddle = 8, kScore = 0xA;
constexpr std::uint8_t kUp = 0xFF, kDown = 1, kBroken = 0xFF;
constexpr int kPaddleRow = 30, kBricks = 32, kAllPoints = 80;

constexpr unsigned key(int k) {
    return 1u << k;
}
constexpr unsigned kLeft = key(0x7), kRight = key(0x9);

enum class Phase { Play, Serve, Over, Other };

// Bricks, watched also for draws since the last look at the screen and for
// a ball missing from the window.
struct BricksPlay : RomPlay {
    explicit BricksPlay(unsigned seed = 11) : RomPlay("bricks", seed) {
        watch = [this](const Presentation&) {
            drawnSinceCheck = true;
            // Only the start of a game draws where no ball stands.
            ballGaps += !(cpu.PC > start && cpu.PC <= serveWait) && !ballShown();
        };
    }
    // Whether anything but standing bricks is lit in the ball's rows.
    bool ballShown() const {
        for (int y = 7; y < kPaddleRow; ++y) {
            for (int x = 0; x < 64; ++x) {
                const int i =
                    y >= 9 && y < 21 && (y - 9) % 3 != 2 && x % 8 != 7 ? (y - 9) / 3 * 8 + x / 8 : -1;
                if (lit(x, y) && (i < 0 || brick(i) != i)) return true;
            }
        }
        return false;
    }
    // Runs until pc is reached (at most limit instructions); false if not.
    template <typename Keys>
    bool runTo(std::uint16_t pc, Keys keys, long limit = 20000) {
        for (long end = step + limit; step < end;) {
            run(1, keys);
            if (cpu.PC == pc) return true;
        }
        return false;
    }
    bool runTo(std::uint16_t pc) {
        return runTo(pc, [](long) { return 0u; });
    }
    // Which of its waiting loops the game is in: for the next frame (four
    // words from wait), to serve (serve_wait's four and serve_key's three),
    // for a new game (keys_up's four and key_down's three).
    Phase phase() const {
        const auto in = [this](std::uint16_t from, std::uint16_t last) {
            return cpu.PC >= from && cpu.PC <= last;
        };
        if (in(wait, wait + 6)) return Phase::Play;
        if (in(serveWait, serveKey + 4)) return Phase::Serve;
        if (in(keysUp, keyDown + 4)) return Phase::Over;
        return Phase::Other;
    }
    int balls() const { return cpu.memory[ballsAt]; }
    int brick(int i) const { return cpu.memory[bricksAt + i]; }
    int standing() const {
        int count = 0;
        for (int i = 0; i < kBricks; ++i) count += brick(i) == i;
        return count;
    }

    const std::uint16_t start = label("start"), wait = label("wait"), frame = label("frame"),
                        serveWait = label("serve_wait"), serveKey = label("serve_key"),
                        keysUp = label("keys_up"), keyDown = label("key_down"), ballsAt = label("balls"),
                        bricksAt = label("bricks");
    bool drawnSinceCheck = true;
    // Presentations that showed no ball (nor WIN or END in its place): its
    // old place was erased before the new one was drawn.
    int ballGaps = 0;
};

// The screen as the game's state says it must be, pixel for pixel.
struct Picture {
    std::array<bool, 2048> px{};
    std::string fault;

    void sprite(int x, int y, std::initializer_list<std::uint8_t> rows) {
        for (std::uint8_t bits : rows) {
            for (int k = 0; k < 8; ++k) {
                if (((bits << k) & 0x80) == 0) continue;
                bool& p = px[(y % 32) * 64 + (x + k) % 64];
                if (p && fault.empty())
                    fault = "two things overlap at " + std::to_string(x + k) + "," + std::to_string(y);
                p = true;
            }
            ++y;
        }
    }
    void row(int x, int y, std::uint8_t bits) { sprite(x, y, {bits}); }
    void glyph(int x, int y, int digit) {
        for (int r = 0; r < 5; ++r) row(x, y + r, kFont[digit * 5 + r]);
    }
    void glyph(int x, int y, const std::uint8_t (&rows)[5]) {
        for (int r = 0; r < 5; ++r) row(x, y + r, rows[r]);
    }
};

constexpr std::uint8_t kW[5] = {0x88, 0x88, 0xA8, 0xA8, 0x50};
constexpr std::uint8_t kI[5] = {0xE0, 0x40, 0x40, 0x40, 0xE0};
constexpr std::uint8_t kN[5] = {0x90, 0xD0, 0xB0, 0x90, 0x90};

// Where the state and the screen part, or "".
std::string screenFault(const BricksPlay& game) {
    const CPU& cpu = game.cpu;
    const Phase phase = game.phase();
    Picture want;
    const int score = cpu.V[kScore];
    if (score > kAllPoints) return "a score of " + std::to_string(score);
    want.glyph(1, 0, score / 10);
    want.glyph(6, 0, score % 10);
    want.sprite(53, 1, {0x40, 0xE0, 0x40});
    if (game.balls() > 3) return "balls left: " + std::to_string(game.balls());
    want.glyph(59, 0, game.balls());
    for (int x = 0; x < 64; x += 8) want.row(x, 6, 0xFF);
    for (int i = 0; i < kBricks; ++i) {
        if (game.brick(i) == i) {
            want.sprite(i % 8 * 8, 9 + i / 8 * 3, {0xFE, 0xFE});
        } else if (game.brick(i) != kBroken) {
            return "brick " + std::to_string(i) + "'s entry is " + std::to_string(game.brick(i));
        }
    }
    const int paddle = cpu.V[kPaddle];
    if (paddle > 56 || paddle % 2 != 0) return "the paddle at " + std::to_string(paddle);
    want.row(paddle, kPaddleRow, 0xFF);
    if (phase == Phase::Over) {
        if (game.balls() == 0) {
            want.glyph(25, 22, 0xE);
            want.glyph(30, 22, kN);
            want.glyph(35, 22, 0xD);
        } else if (score == kAllPoints && game.standing() == 0) {
            want.glyph(25, 22, kW);
            want.glyph(31, 22, kI);
            want.glyph(35, 22, kN);
        } else {
            return "the game ended with balls and bricks left";
        }
    } else {
        const int x = cpu.V[kBallX], y = cpu.V[kBallY];
        if (x > 63 || y < 7 || y > 29) return "the ball at " + std::to_string(x) + "," + std::to_string(y);
        if (phase == Phase::Serve && ((x != paddle + 3 && x != paddle + 4) || y != 29))
            return "the ball to serve is not on the paddle";
        want.row(x, y, 0x80);
    }
    if (!want.fault.empty()) return want.fault;
    for (int i = 0; i < 2048; ++i) {
        if (want.px[i] != (cpu.display[i] != 0)) {
            return std::string(want.px[i] ? "missing" : "left behind") + ": pixel " + std::to_string(i % 64) +
                   "," + std::to_string(i / 64);
        }
    }
    return "";
}

// Where a ball now falling meets row 29, by the walls alone (nothing stands
// under the bricks).
int landing(int x, int y, int dx) {
    for (; y < 29; ++y) {
        int next = x + dx;
        if (next < 0 || next > 63) {
            dx = -dx;
            next = x + dx;
        }
        x = next;
    }
    return x;
}

int signedStep(std::uint8_t step) {
    return static_cast<std::int8_t>(step);
}

// A player by a seeded plan: while the ball falls it aims a chosen column
// of the paddle (0..7) at the place the ball will land, and on a share of
// the falls it aims wide and loses the ball; it presses other keys now and
// then; at a serve or an end it waits a while and presses a random key.
struct Player {
    Player(unsigned seed, double missShare) : random(seed), missShare(missShare) {}

    unsigned operator()(const BricksPlay& game) {
        const CPU& cpu = game.cpu;
        const Phase phase = game.phase();
        if (phase != Phase::Other && phase != lastPhase) {
            lastPhase = phase;
            waiting = false;
        }
        if (phase == Phase::Serve || phase == Phase::Over) {
            if (!waiting) {
                waiting = true;
                pressFrom = game.step + pick(20, 400);
                pressTo = pressFrom + pick(3, 80);
                pressed = key(pick(0, 15));
            }
            return game.step >= pressFrom && game.step < pressTo ? pressed : 0u;
        }
        const bool falling = cpu.V[kStepY] == kDown;
        if (falling && !wasFalling) {
            aim = pick(0, 7);
            wide = std::uniform_real_distribution<double>(0, 1)(random) < missShare;
            if (std::uniform_real_distribution<double>(0, 1)(random) < 0.2) noise = key(pick(0, 15));
        }
        if (!falling) noise = 0;
        wasFalling = falling;
        const int x = cpu.V[kBallX];
        const int paddle = cpu.V[kPaddle];
        const int lands = landing(x, cpu.V[kBallY], signedStep(cpu.V[kStepX]));
        // Too far to meet it with the column aimed: the nearest end will do.
        if (falling && std::abs(lands - aim - paddle) > 2 * (29 - cpu.V[kBallY]))
            aim = std::clamp(lands - paddle, 0, 7);
        int target = falling ? lands - aim : x - 4;
        if (falling && wide) target = x < 32 ? 56 : 0;
        // Within a column of the target (the paddle moves two at a time),
        // and with the landing place on the paddle.
        int lowest = target - 1, highest = target + 1;
        if (falling && !wide) {
            lowest = std::max(lowest, lands - 7);
            highest = std::min(highest, lands);
        }
        const unsigned move = paddle > highest ? kLeft : paddle < lowest ? kRight : 0u;
        return move | noise;
    }
    int pick(int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); }

    std::mt19937 random;
    double missShare;
    Phase lastPhase = Phase::Other;
    bool waiting = false, wasFalling = false, wide = false;
    long pressFrom = 0, pressTo = 0;
    unsigned pressed = 0, noise = 0;
    int aim = 4;
};

struct GameCase {
    unsigned seed;
    double missShare;
};

class BricksGames : public testing::TestWithParam<GameCase> {};

// Whole games, two of them back to back, with the seeded player: at every
// instruction where the game waits for its next frame, to serve or for a
// new game, the screen is exactly what the state says. Each broken brick
// scores its row's points; each lost ball counts down; the game ends with
// WIN or END and a key starts a new one with three balls, 0 and every brick.
TEST_P(BricksGames, TheScreenIsTheStateAtEveryWaitThroughWholeGames) {
    const GameCase c = GetParam();
    BricksPlay game(c.seed);
    Player player(c.seed, c.missShare);
    int games = 0, wins = 0, score = 0, balls = 3;
    std::array<int, kBricks> bricks{};
    for (int i = 0; i < kBricks; ++i) bricks[i] = i;
    Phase last = Phase::Other;
    std::uint8_t stepY = kUp;  // the ball's step down at the last frame's wait
    const auto keys = [&](long) { return player(game); };
    while (games < 2 && game.step < 2000000) {
        game.run(1, keys);
        const Phase phase = game.phase();
        if (phase == Phase::Other) continue;
        if (last == Phase::Over && phase != Phase::Over) {
            // A new game: three balls, 0 and every brick.
            score = 0;
            balls = 3;
            for (int i = 0; i < kBricks; ++i) bricks[i] = i;
            EXPECT_EQ(phase, Phase::Serve);
            EXPECT_EQ(game.cpu.V[kScore], 0);
            EXPECT_EQ(game.balls(), 3);
            EXPECT_EQ(game.standing(), kBricks);
        }
        // The state moves only by the rules.
        int points = 0;
        for (int i = 0; i < kBricks; ++i) {
            if (game.brick(i) == bricks[i]) continue;
            ASSERT_EQ(game.brick(i), kBroken) << "brick " << i << " at instruction " << game.step;
            points += 4 - i / 8;
            bricks[i] = kBroken;
        }
        ASSERT_EQ(game.cpu.V[kScore], score + points) << "at instruction " << game.step;
        score += points;
        // A brick turns the ball up or down (unless it then meets the
        // ceiling, which turns it down again).
        if (phase == Phase::Play && game.cpu.PC == game.wait) {
            if (points > 0 && game.cpu.V[kBallY] != 7) {
                EXPECT_NE(game.cpu.V[kStepY], stepY) << "at instruction " << game.step;
            }
            stepY = game.cpu.V[kStepY];
        }
        if (game.balls() != balls) {
            ASSERT_EQ(game.balls(), balls - 1) << "at instruction " << game.step;
            balls = game.balls();
        }
        if (phase != last || game.drawnSinceCheck) {
            game.drawnSinceCheck = false;
            const std::string fault = screenFault(game);
            ASSERT_EQ(fault, "") << "at instruction " << game.step << " (seed " << c.seed << ")";
        }
        if (phase == Phase::Over && last != Phase::Over) {
            ++games;
            wins += balls > 0;
            EXPECT_TRUE(balls == 0 || game.standing() == 0)
                << "a game ends on its last ball or its last brick";
        }
        last = phase;
    }
    EXPECT_EQ(games, 2) << "two whole games in " << game.step << " instructions; score " << score
                        << ", balls " << balls << ", PC " << game.cpu.PC << ", ball "
                        << int{game.cpu.V[kBallX]} << "," << int{game.cpu.V[kBallY]};
    if (c.missShare == 0) {
        EXPECT_GE(wins, 1) << "a player who never aims wide clears the bricks";
    }
    EXPECT_EQ(game.flickers(), 0);
    EXPECT_EQ(game.ballGaps, 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, BricksGames,
                         testing::Values(GameCase{1, 0.0}, GameCase{2, 0.3}, GameCase{7, 0.0},
                                         GameCase{13, 0.6}, GameCase{42, 0.15}),
                         [](const auto& info) { return "Seed" + std::to_string(info.param.seed); });

// Serves the first ball with a tap of key 5 and runs to its first frame.
void serve(BricksPlay& game) {
    ASSERT_TRUE(game.runTo(game.serveKey));
    const long from = game.step;
    ASSERT_TRUE(game.runTo(game.wait, [from](long step) { return step < from + 10 ? key(0x5) : 0u; }));
}

// Each column of the paddle gives the ball its own step across: two to the
// left from the outer left quarter, one from the inner one, and so on to
// the right; the ball then moves by that step every frame.
TEST(Bricks, WhereTheBallMeetsThePaddleSetsItsStepAcross) {
    const int expected[8] = {-2, -2, -1, -1, 1, 1, 2, 2};
    BricksPlay game(5);
    Player player(5, 0.2);
    std::map<int, int> steps;         // the paddle's column -> the step it gave
    std::uint8_t stepY = 0, row = 0;  // at the last frame's wait
    while (steps.size() < 8 && game.step < 1000000) {
        game.run(1, [&](long) { return player(game); });
        if (game.cpu.PC != game.wait) continue;
        // Fallen from row 28 and turned up at row 29 (not served there).
        if (stepY == kDown && row == 28 && game.cpu.V[kStepY] == kUp && game.cpu.V[kBallY] == 29) {
            const int column = game.cpu.V[kBallX] - game.cpu.V[kPaddle];
            ASSERT_GE(column, 0);
            ASSERT_LE(column, 7);
            const int step = signedStep(game.cpu.V[kStepX]);
            EXPECT_EQ(step, expected[column]) << "met at column " << column;
            steps[column] = step;
            // The next frame: one row up, the step across (or its
            // mirror at a wall).
            const int x = game.cpu.V[kBallX];
            ASSERT_TRUE(game.runTo(game.frame, [&](long) { return player(game); }));
            ASSERT_TRUE(game.runTo(game.wait, [&](long) { return player(game); }));
            EXPECT_EQ(game.cpu.V[kBallY], 28);
            const int moved = game.cpu.V[kBallX] - x;
            if (x + step >= 0 && x + step <= 63) {
                EXPECT_EQ(moved, step);
            } else {
                EXPECT_EQ(moved, -step);
            }
        }
        stepY = game.cpu.V[kStepY];
        row = game.cpu.V[kBallY];
    }
    EXPECT_EQ(steps.size(), 8u) << "the ball met every column of the paddle";
    std::set<int> distinct;
    for (const auto& [column, step] : steps) distinct.insert(step);
    EXPECT_EQ(distinct.size(), 4u) << "four steps across";
}

// A tap of 40 ms is about 19 passes of the main loop. Wherever in the frame
// it falls, the paddle moves.
TEST(Bricks, EveryShortTapMovesThePaddle) {
    for (int offset = 0; offset < 128; offset += 3) {
        // The same game three times: untouched, and with a tap of 7 or 9
        // at the same moment.
        const auto paddle = [offset](unsigned tapped) {
            BricksPlay game;
            serve(game);
            const long from = game.step + offset;
            game.run(offset + 19 + 150,
                     [&](long step) { return step >= from && step < from + 19 ? tapped : 0u; });
            return int{game.cpu.V[kPaddle]};
        };
        const int untouched = paddle(0);
        EXPECT_LT(paddle(kLeft), untouched) << "7 tapped at +" << offset;
        EXPECT_GT(paddle(kRight), untouched) << "9 tapped at +" << offset;
    }
}

struct WallCase {
    unsigned held;
    int wall;
};

class BricksPaddle : public testing::TestWithParam<WallCase> {};

TEST_P(BricksPaddle, MovesWhileItsKeyIsHeldAndStopsAtTheWall) {
    const WallCase c = GetParam();
    BricksPlay game;
    serve(game);
    const int before = game.cpu.V[kPaddle];
    const auto hold = [&](long) { return c.held; };
    game.run(200, hold);
    EXPECT_NE(game.cpu.V[kPaddle], before) << "the paddle moved";
    game.run(2000, hold);
    EXPECT_EQ(game.cpu.V[kPaddle], c.wall);
    for (int x = 0; x < 64; ++x) EXPECT_EQ(game.lit(x, kPaddleRow), x >= c.wall && x < c.wall + 8) << x;
    game.run(1000);
    EXPECT_EQ(game.cpu.V[kPaddle], c.wall) << "it stays when released";
    EXPECT_EQ(game.flickers(), 0);
    EXPECT_EQ(game.ballGaps, 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, BricksPaddle, testing::Values(WallCase{kLeft, 0}, WallCase{kRight, 56}),
                         [](const auto& info) { return info.param.wall == 0 ? "Left7" : "Right9"; });

// The ball waits on the paddle, however long, until a key goes down: any
// of the sixteen serves it, upwards. A key already held when the wait
// begins serves only once it has been let go and pressed again.
TEST(Bricks, AnyKeyServesTheBallAndNothingElseDoes) {
    for (int k = 0; k < 16; ++k) {
        BricksPlay game;
        game.run(3000);
        ASSERT_EQ(game.phase(), Phase::Serve) << "the first ball waits";
        const int x = game.cpu.V[kBallX];
        EXPECT_TRUE(x == game.cpu.V[kPaddle] + 3 || x == game.cpu.V[kPaddle] + 4) << x;
        EXPECT_TRUE(game.lit(x, 29));
        game.run(5000);
        EXPECT_EQ(game.phase(), Phase::Serve) << "it still waits";
        const long from = game.step;
        game.run(400, [&](long step) { return step < from + 5 ? key(k) : 0u; });
        EXPECT_EQ(game.cpu.V[kStepY], kUp) << "key " << k;
        EXPECT_LT(game.cpu.V[kBallY], 29) << "key " << k << " served the ball";
        EXPECT_EQ(std::abs(signedStep(game.cpu.V[kStepX])), 1);
    }
    BricksPlay game;
    ASSERT_TRUE(game.runTo(game.serveWait, [](long) { return key(0x3); }));
    game.run(2000, [](long) { return key(0x3); });
    EXPECT_EQ(game.phase(), Phase::Serve) << "a key held from before does not serve";
    game.run(20);
    game.run(400, [](long) { return key(0x3); });
    EXPECT_LT(game.cpu.V[kBallY], 29) << "pressed again, it does";
}

// A paddle that never moves loses the balls one by one, the digit counting
// down, each new ball waiting on the paddle. After the third END stays,
// the ball gone, until a key, pressed once all keys are up, starts a new
// game.
TEST(Bricks, ThreeBallsLostEndTheGameAndAKeyStartsANewOne) {
    BricksPlay game;
    for (int ball = 3; ball > 0; --ball) {
        ASSERT_TRUE(game.runTo(
            game.serveKey, [](long) { return 0u; }, 100000));
        EXPECT_EQ(game.balls(), ball);
        EXPECT_EQ(game.digitAt(59), ball);
        const long from = game.step;
        // Served with a tap of F, the ball is left to fall.
        game.runTo(
            game.keysUp, [from](long step) { return step < from + 5 ? key(0xF) : 0u; }, 60000);
        if (game.phase() == Phase::Over) break;
    }
    ASSERT_EQ(game.phase(), Phase::Over);
    EXPECT_EQ(game.balls(), 0);
    EXPECT_EQ(game.digitAt(59), 0);
    EXPECT_EQ(screenFault(game), "") << "END and no ball";
    EXPECT_GT(game.standing(), 0);
    const int score = game.cpu.V[kScore];
    EXPECT_EQ(game.digitAt(1) * 10 + game.digitAt(6), score);
    // Held keys and time change nothing.
    game.run(3000, [](long) { return kLeft | kRight; });
    EXPECT_EQ(game.phase(), Phase::Over);
    EXPECT_EQ(game.cpu.V[kScore], score);
    game.run(50);
    game.run(300, [](long) { return key(0x9); });
    ASSERT_TRUE(game.runTo(
        game.serveWait, [](long) { return 0u; }, 5000));
    EXPECT_EQ(game.cpu.V[kScore], 0);
    EXPECT_EQ(game.balls(), 3);
    EXPECT_EQ(game.standing(), kBricks);
    EXPECT_EQ(screenFault(game), "");
    EXPECT_EQ(game.flickers(), 0);
    EXPECT_EQ(game.ballGaps, 0);
}

// A frame lasts the 11 delay-timer ticks it sets (88 instructions); the
// frames where a brick breaks may run longer, none shorter. The figures
// are printed.
TEST(Bricks, AFrameIsPacedByTheDelayTimer) {
    BricksPlay game(3);
    Player player(3, 0.0);
    std::vector<long> lengths;
    long start = -1;
    while (lengths.size() < 600 && game.step < 400000) {
        game.run(1, [&](long) { return player(game); });
        if (game.phase() == Phase::Serve) start = -1;  // no frame runs there
        if (game.cpu.PC != game.frame) continue;
        if (start >= 0) lengths.push_back(game.step - start);
        start = game.step;
    }
    ASSERT_EQ(lengths.size(), 600u);
    std::sort(lengths.begin(), lengths.end());
    const long median = lengths[lengths.size() / 2];
    std::cout << "frame: " << lengths.front() * 2 << " to " << lengths.back() * 2 << " ms, median "
              << median * 2 << " ms\n";
    EXPECT_EQ(median, 88);
    EXPECT_GE(lengths.front(), 88 - 8) << "the first tick may come after 1 to 8 instructions";
    EXPECT_LE(lengths.back(), 2 * 88) << "a brick's frame runs a little longer at most";
}

}  // namespace
