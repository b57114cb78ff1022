// rom/bricks played whole, the way the program plays it: one instruction a
// pass, a delay-timer tick every 8, every presentation watched.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "rom_play.h"

namespace {

std::uint16_t label(const std::string& name) {
    return romLabel("bricks", name);
}

// The game's state: V4 V5 the ball's column and row, V6 V7 its steps, V8
// the paddle's leftmost column, V9 the paddle's move this frame, VA the
// delay-timer ticks a frame; in memory each brick's entry (its own number
// while it stands, 0xFF once broken), then the score's three digits, the
// spare balls, the bricks left and the level.
constexpr int kBallX = 4, kBallY = 5, kStepX = 6, kStepY = 7, kPaddle = 8, kMove = 9, kTicks = 0xA;
constexpr std::uint8_t kUp = 0xFF, kDown = 1, kBroken = 0xFF;
constexpr int kPaddleRow = 30, kBricks = 32;

constexpr unsigned key(int k) {
    return 1u << k;
}
constexpr unsigned kLeft = key(0x7), kRight = key(0x9);

// Where the game waits: on its title, for a serve, in its frames, in the
// pause after a cleared wall or after the end, or for the key of a new game.
enum class Phase { Title, Serve, Play, WallPause, OverPause, Over, Other };

int signedStep(std::uint8_t step) {
    return static_cast<std::int8_t>(step);
}

struct BricksPlay : RomPlay {
    explicit BricksPlay(unsigned seed = 11) : RomPlay("bricks", seed) {
        watch = [this](const Presentation&) { drawnSinceCheck = true; };
    }
    template <typename Keys>
    bool runTo(std::uint16_t pc, Keys keys, long limit) {
        for (long end = step + limit; step < end;) {
            run(1, keys);
            if (cpu.PC == pc) return true;
        }
        return false;
    }
    bool runTo(std::uint16_t pc, long limit = 20000) { return runTo(pc, noKeys, limit); }
    static unsigned noKeys(long) { return 0u; }
    Phase phase() const {
        const auto in = [this](std::uint16_t from, int words) {
            return cpu.PC >= from && cpu.PC < from + 2 * words;
        };
        if (in(wait, 4)) return Phase::Play;
        if (in(wallPause, 3)) return Phase::WallPause;
        if (in(overPause, 3)) return Phase::OverPause;
        if (in(keyPress, 7) && cpu.SP > 0) {
            const std::uint16_t back = cpu.stack[cpu.SP - 1];
            if (back == titleKey + 2) return Phase::Title;
            if (back == serveKey + 2) return Phase::Serve;
            if (back == overKey + 2) return Phase::Over;
        }
        return Phase::Other;
    }
    int memory(std::uint16_t at, int offset = 0) const { return cpu.memory[at + offset]; }
    int brick(int i) const { return memory(bricksAt, i); }
    int score() const { return memory(scoreAt) * 100 + memory(scoreAt, 1) * 10 + memory(scoreAt, 2); }
    int spares() const { return memory(sparesAt); }
    int left() const { return memory(leftAt); }
    int level() const { return memory(levelAt); }
    int standing() const {
        int count = 0;
        for (int i = 0; i < kBricks; ++i) count += brick(i) == i;
        return count;
    }
    // Lit pixels in the paddle's row.
    int paddleWidth() const {
        int count = 0;
        for (int x = 0; x < 64; ++x) count += lit(x, kPaddleRow);
        return count;
    }

    const std::uint16_t wait = label("wait"), frame = label("frame"), keyPress = label("key_press"),
                        keyDown = label("key_down"), titleKey = label("title_key"),
                        serveKey = label("serve_key"), overKey = label("over_key"),
                        wallPause = label("wall_pause"), overPause = label("over_pause"),
                        bricksAt = label("bricks"), scoreAt = label("score"), sparesAt = label("spares"),
                        leftAt = label("left"), levelAt = label("level");
    bool drawnSinceCheck = true;
};

// The screen as the game's state says it must be, pixel for pixel.
struct Picture {
    std::array<bool, 2048> px{};
    std::string fault;

    void row(int x, int y, std::uint8_t bits) {
        for (int k = 0; k < 8; ++k) {
            if (((bits << k) & 0x80) == 0) continue;
            bool& p = px[(y % 32) * 64 + (x + k) % 64];
            if (p && fault.empty())
                fault = "two things overlap at " + std::to_string(x + k) + "," + std::to_string(y);
            p = true;
        }
    }
    void sprite(int x, int y, std::initializer_list<std::uint8_t> rows) {
        for (std::uint8_t bits : rows) row(x, y++, bits);
    }
    void glyph(int x, int y, int digit) {
        for (int r = 0; r < 5; ++r) row(x, y + r, kFont[digit * 5 + r]);
    }
    std::string against(const BricksPlay& game) const {
        if (!fault.empty()) return fault;
        for (int i = 0; i < 2048; ++i) {
            if (px[i] != (game.cpu.display[i] != 0))
                return std::string(px[i] ? "missing" : "left behind") + ": pixel " + std::to_string(i % 64) +
                       "," + std::to_string(i / 64);
        }
        return "";
    }
};

// The title: BRICKS, a row of seven bricks, a ball and the paddle.
Picture title() {
    Picture want;
    const std::uint8_t letters[6][5] = {{0xE0, 0x90, 0xE0, 0x90, 0xE0}, {0xE0, 0x90, 0xE0, 0xA0, 0x90},
                                        {0xE0, 0x40, 0x40, 0x40, 0xE0}, {0x70, 0x80, 0x80, 0x80, 0x70},
                                        {0x90, 0xA0, 0xC0, 0xA0, 0x90}, {0x70, 0x80, 0x60, 0x10, 0xE0}};
    for (int l = 0; l < 6; ++l) {
        for (int r = 0; r < 5; ++r) want.row(17 + 5 * l, 8 + r, letters[l][r]);
    }
    for (int x = 4; x < 60; x += 8) want.sprite(x, 18, {0xFE, 0xFE});
    want.row(31, 24, 0x80);
    want.row(28, kPaddleRow, 0xFF);
    return want;
}

// Where the state and the screen part, or "".
std::string screenFault(const BricksPlay& game) {
    const CPU& cpu = game.cpu;
    const Phase phase = game.phase();
    if (phase == Phase::Title) return title().against(game);
    Picture want;
    for (int d = 0; d < 3; ++d) {
        const int digit = game.memory(game.scoreAt, d);
        if (digit > 9) return "a score digit " + std::to_string(digit);
        want.glyph(1 + 5 * d, 0, digit);
    }
    if (game.level() < 1 || game.level() > 9) return "level " + std::to_string(game.level());
    want.sprite(27, 0, {0x80, 0x80, 0x80, 0x80, 0xF0});
    want.glyph(32, 0, game.level());
    if (game.spares() > 4) return "spare balls: " + std::to_string(game.spares());
    for (int s = 0; s < game.spares(); ++s) want.sprite(60 - 4 * s, 1, {0xC0, 0xC0});
    for (int x = 0; x < 64; x += 8) want.row(x, 6, 0xFF);
    for (int i = 0; i < kBricks; ++i) {
        if (game.brick(i) == i) {
            want.sprite(i % 8 * 8, 9 + i / 8 * 3, {0xFE, 0xFE});
        } else if (game.brick(i) != kBroken) {
            return "brick " + std::to_string(i) + "'s entry is " + std::to_string(game.brick(i));
        }
    }
    if (game.left() != game.standing()) return "bricks left " + std::to_string(game.left());
    const int paddle = cpu.V[kPaddle];
    if (paddle > 56) return "the paddle at " + std::to_string(paddle);
    want.row(paddle, kPaddleRow, 0xFF);
    if (phase == Phase::Over || phase == Phase::OverPause) {
        if (game.spares() != 0) return "the game ended with spare balls";
        want.glyph(25, 22, 0xE);
        want.sprite(30, 22, {0x90, 0xD0, 0xB0, 0x90, 0x90});
        want.glyph(35, 22, 0xD);
    } else {
        const int x = cpu.V[kBallX], y = cpu.V[kBallY];
        if (x > 63 || y < 7 || y > 29) return "the ball at " + std::to_string(x) + "," + std::to_string(y);
        if (phase == Phase::Serve && ((x != paddle + 3 && x != paddle + 4) || y != 29))
            return "the ball to serve is not on the paddle";
        if (phase == Phase::WallPause && game.standing() != 0) return "a pause with bricks standing";
        want.row(x, y, 0x80);
    }
    return want.against(game);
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

// The step across that the paddle's column gives, pushed one further the
// way a moving paddle moves (never 0, at most 2).
int bounceStep(int column, int move) {
    const int steps[8] = {-2, -2, -1, -1, 1, 1, 2, 2};
    int step = steps[column];
    if (move > 0) step = std::min(2, step == -1 ? 1 : step + 1);
    if (move < 0) step = std::max(-2, step == 1 ? -1 : step - 1);
    return step;
}

// Ticks a frame: 8, 7 or 6 as the level starts, one less at 20, 10 and 4
// bricks left, never under 5.
int ticksFor(int level, int left) {
    int ticks = level == 1 ? 8 : level == 2 ? 7 : 6;
    for (int at : {20, 10, 4}) ticks -= left <= at;
    return std::max(5, ticks);
}

// A player by a seeded plan: while the ball falls it aims a chosen column
// of the paddle (0..7) at the place the ball will land, and on a share of
// the falls it aims wide and loses the ball; it presses other keys now and
// then; at a title, a serve or an end it waits a while and presses a
// random key.
struct Player {
    Player(unsigned seed, double missShare) : random(seed), missShare(missShare) {}

    unsigned operator()(const BricksPlay& game) {
        const CPU& cpu = game.cpu;
        const Phase phase = game.phase();
        if (phase != Phase::Other && phase != lastPhase) {
            lastPhase = phase;
            waiting = false;
        }
        if (phase == Phase::Title || phase == Phase::Serve || phase == Phase::Over) {
            if (!waiting) {
                waiting = true;
                pressFrom = game.step + pick(20, 400);
                pressTo = pressFrom + pick(3, 80);
                pressed = key(pick(0, 15));
            }
            return game.step >= pressFrom && game.step < pressTo ? pressed : 0u;
        }
        if (phase == Phase::WallPause || phase == Phase::OverPause) return 0u;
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
// instruction where the game waits, when anything was drawn since the last
// look, the screen is exactly what the state says. Each broken brick scores
// its row's points; a cleared wall brings the next, a level up with a spare
// ball more; each lost ball takes a spare; the speed follows the level and
// the bricks left; every bounce off the paddle takes the step its column
// and the paddle's move give. The game ends with END after the last ball,
// and a key starts a new one.
TEST_P(BricksGames, TheScreenIsTheStateAtEveryWaitThroughWholeGames) {
    const GameCase c = GetParam();
    BricksPlay game(c.seed);
    Player player(c.seed, c.missShare);
    int games = 0, walls = 0, score = 0, spares = 2, level = 1, bounces = 0;
    std::array<int, kBricks> bricks{};
    for (int i = 0; i < kBricks; ++i) bricks[i] = i;
    Phase last = Phase::Other;
    long lastBrick = 0, longestHunt = 0;
    std::uint8_t stepY = kUp, row = 0;  // at the last frame's wait
    const auto keys = [&](long) { return player(game); };
    while (games < 2 && game.step < 3000000) {
        game.run(1, keys);
        const Phase phase = game.phase();
        if (phase == Phase::Other) continue;
        if (phase == Phase::Title) {
            ASSERT_EQ(screenFault(game), "");
            last = phase;
            continue;
        }
        if ((last == Phase::Over || last == Phase::Title) && phase == Phase::Serve) {
            score = 0;
            spares = 2;
            level = 1;
            for (int i = 0; i < kBricks; ++i) bricks[i] = i;
            EXPECT_EQ(game.score(), 0);
            EXPECT_EQ(game.level(), 1);
            lastBrick = game.step;
        }
        if (game.level() != level) {
            // A new wall: every brick again, a level up, a spare ball more.
            ASSERT_EQ(phase, Phase::Serve) << "at instruction " << game.step;
            ASSERT_EQ(game.level(), std::min(9, level + 1));
            for (int i = 0; i < kBricks; ++i) ASSERT_EQ(bricks[i], kBroken) << "the wall was cleared";
            level = game.level();
            spares = std::min(4, spares + 1);
            ASSERT_EQ(game.spares(), spares);
            for (int i = 0; i < kBricks; ++i) bricks[i] = i;
            ++walls;
        }
        int points = 0;
        for (int i = 0; i < kBricks; ++i) {
            if (game.brick(i) == bricks[i]) continue;
            ASSERT_EQ(game.brick(i), kBroken) << "brick " << i << " at instruction " << game.step;
            points += 4 - i / 8;
            bricks[i] = kBroken;
        }
        if (points > 0) {
            longestHunt = std::max(longestHunt, game.step - lastBrick);
            lastBrick = game.step;
        }
        ASSERT_EQ(game.score(), std::min(999, score + points)) << "at instruction " << game.step;
        score = game.score();
        if (game.spares() != spares) {
            ASSERT_EQ(game.spares(), spares - 1) << "at instruction " << game.step;
            spares = game.spares();
            lastBrick = game.step;
        }
        if (phase == Phase::Play && game.cpu.PC == game.wait) {
            EXPECT_EQ(game.cpu.V[kTicks], ticksFor(level, game.left())) << game.left() << " left";
            // Fallen from row 28 and turned up at row 29 over the paddle.
            if (stepY == kDown && row == 28 && game.cpu.V[kStepY] == kUp && game.cpu.V[kBallY] == 29) {
                const int column = game.cpu.V[kBallX] - game.cpu.V[kPaddle];
                ASSERT_TRUE(column >= 0 && column <= 7) << column;
                EXPECT_EQ(signedStep(game.cpu.V[kStepX]), bounceStep(column, signedStep(game.cpu.V[kMove])));
                ++bounces;
            }
            stepY = game.cpu.V[kStepY];
            row = game.cpu.V[kBallY];
        }
        if (phase != last || game.drawnSinceCheck) {
            game.drawnSinceCheck = false;
            const std::string fault = screenFault(game);
            ASSERT_EQ(fault, "") << "at instruction " << game.step << " (seed " << c.seed << ")";
        }
        if (phase == Phase::OverPause && last != Phase::OverPause) {
            ++games;
            EXPECT_EQ(spares, 0);
        }
        last = phase;
    }
    std::cout << "seed " << c.seed << ": " << walls << " walls cleared, " << bounces
              << " bounces, the longest time without a brick " << longestHunt * 2 / 1000 << " s\n";
    EXPECT_EQ(games, 2) << "two whole games in " << game.step << " instructions; score " << score;
    if (c.missShare == 0) {
        EXPECT_GE(walls, 1) << "a player who never aims wide clears a wall";
    }
    EXPECT_GE(bounces, c.missShare > 0.5 ? 3 : 10);
    EXPECT_LE(longestHunt, 30000) << "no minute-long hunt for the last bricks";
    EXPECT_EQ(game.flickers(), 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, BricksGames,
                         testing::Values(GameCase{1, 0.0}, GameCase{2, 0.3}, GameCase{7, 0.0},
                                         GameCase{13, 0.6}, GameCase{42, 0.1}),
                         [](const auto& info) { return "Seed" + std::to_string(info.param.seed); });

// The title, before any key: for a second and more nothing but the title is
// shown and no game has begun. A key (pressed once all are up) starts the
// game: score 000, level 1, every brick, the ball waiting on the paddle.
TEST(Bricks, TheTitleWaitsForAKeyAndTheGameBeginsWithIt) {
    BricksPlay game;
    game.run(100);
    EXPECT_EQ(title().against(game), "") << "the title";
    const std::string shown = displayText(game.cpu);
    for (int tenth = 0; tenth < 10; ++tenth) {
        game.run(50);
        EXPECT_EQ(game.phase(), Phase::Title);
        EXPECT_EQ(displayText(game.cpu), shown) << "nothing changes but the title";
    }
    const long from = game.step;
    ASSERT_TRUE(game.runTo(
        game.keyPress, [from](long step) { return step < from + 20 ? key(0xA) : 0u; }, 2000));
    EXPECT_LT(game.step - from, 600) << "the field is drawn in little more than a second";
    ASSERT_EQ(game.phase(), Phase::Serve);
    EXPECT_EQ(game.score(), 0);
    EXPECT_EQ(game.level(), 1);
    EXPECT_EQ(game.spares(), 2);
    EXPECT_EQ(game.standing(), kBricks);
    EXPECT_EQ(screenFault(game), "");
    EXPECT_EQ(game.flickers(), 0);
}

// Past the title with a tap of key 5, and the first ball served with another.
void serve(BricksPlay& game) {
    game.run(300);
    game.run(20, [](long) { return key(0x5); });
    ASSERT_TRUE(game.runTo(game.keyDown, 2000));
    ASSERT_EQ(game.phase(), Phase::Serve);
    const long from = game.step;
    ASSERT_TRUE(game.runTo(
        game.wait, [from](long step) { return step < from + 10 ? key(0x5) : 0u; }, 20000));
}

// A moving paddle shows its eight columns but for the one instruction
// between the draw of the columns it gains and the erasure of those it
// leaves.
TEST(Bricks, TheMovingPaddleKeepsItsWidth) {
    for (unsigned held : {kLeft, kRight}) {
        BricksPlay game;
        serve(game);
        int moves = 0, wrong = 0;
        int paddle = game.cpu.V[kPaddle];
        for (int i = 0; i < 1200; ++i) {
            game.run(1, [held](long) { return held; });
            wrong += game.paddleWidth() != 8;
            moves += game.cpu.V[kPaddle] != paddle;
            paddle = game.cpu.V[kPaddle];
        }
        EXPECT_GE(moves, 10);
        EXPECT_LE(wrong, moves) << "instructions with the paddle not eight columns wide";
    }
}

// A tap of 40 ms is about 19 passes of the main loop. Wherever in the frame
// it falls, the paddle moves.
TEST(Bricks, EveryShortTapMovesThePaddle) {
    for (int offset = 0; offset < 96; offset += 3) {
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
}

INSTANTIATE_TEST_SUITE_P(Keys, BricksPaddle, testing::Values(WallCase{kLeft, 0}, WallCase{kRight, 56}),
                         [](const auto& info) { return info.param.wall == 0 ? "Left7" : "Right9"; });

// The ball waits on the paddle, however long, until a key goes down: any
// of the sixteen serves it, upwards. A key already held when the wait
// begins serves only once it has been let go and pressed again.
TEST(Bricks, AnyKeyServesTheBallAndNothingElseDoes) {
    for (int k = 0; k < 16; ++k) {
        BricksPlay game;
        game.run(500);
        game.run(40, [](long) { return key(0x1); });
        game.run(3000);
        ASSERT_EQ(game.phase(), Phase::Serve) << "the first ball waits";
        const int x = game.cpu.V[kBallX];
        EXPECT_TRUE(x == game.cpu.V[kPaddle] + 3 || x == game.cpu.V[kPaddle] + 4) << x;
        const long from = game.step;
        game.run(400, [&](long step) { return step < from + 5 ? key(k) : 0u; });
        EXPECT_EQ(game.cpu.V[kStepY], kUp) << "key " << k;
        EXPECT_LT(game.cpu.V[kBallY], 29) << "key " << k << " served the ball";
        EXPECT_EQ(std::abs(signedStep(game.cpu.V[kStepX])), 1);
    }
    BricksPlay game;
    game.run(500);
    game.run(3000, [](long) { return key(0x3); });
    EXPECT_EQ(game.phase(), Phase::Serve) << "a key held from the title does not serve";
    game.run(20);
    game.run(400, [](long) { return key(0x3); });
    EXPECT_LT(game.cpu.V[kBallY], 29) << "pressed again, it does";
}

// A paddle that never moves loses the balls one by one, an icon going with
// each. After the last, END stays, the ball gone; a key held from the last
// ball, or pressed again during the pause that follows, starts nothing;
// after the pause a key starts a new game at once, without the title.
TEST(Bricks, LostBallsEndTheGameAndAKeyAfterThePauseStartsANewOne) {
    BricksPlay game;
    game.run(500);
    game.run(40, [](long) { return key(0x1); });
    for (int ball = 3; ball > 1; --ball) {
        ASSERT_TRUE(game.runTo(game.keyDown, 100000));
        ASSERT_EQ(game.phase(), Phase::Serve);
        EXPECT_EQ(game.spares(), ball - 1);
        EXPECT_EQ(screenFault(game), "");
        // Served with a tap of F, the ball is left to fall.
        const long from = game.step;
        game.run(20, [from](long step) { return step < from + 5 ? key(0xF) : 0u; });
    }
    // The last ball is served with F, and F stays held to the end.
    ASSERT_TRUE(game.runTo(game.keyDown, 100000));
    ASSERT_TRUE(game.runTo(
        game.overPause, [](long) { return key(0xF); }, 200000));
    const long ended = game.step;
    EXPECT_EQ(screenFault(game), "") << "END and no ball";
    const int score = game.score();
    EXPECT_EQ(game.digitAt(1) * 100 + game.digitAt(6) * 10 + game.digitAt(11), score);
    // Held on, then pressed again during the pause: nothing starts.
    game.run(200, [](long) { return key(0xF); });
    game.run(20);
    game.run(100, [](long) { return key(0x2); });
    EXPECT_EQ(game.phase(), Phase::OverPause);
    game.run(3000, [](long) { return key(0x2); });
    EXPECT_EQ(game.phase(), Phase::Over) << "the held key starts nothing";
    EXPECT_GE(game.step - ended, 480) << "the pause lasts about a second";
    EXPECT_EQ(game.score(), score);
    game.run(50);
    game.run(20, [](long) { return key(0x9); });
    ASSERT_TRUE(game.runTo(game.keyDown, 1000));
    ASSERT_EQ(game.phase(), Phase::Serve) << "a new game, straight away";
    EXPECT_EQ(game.score(), 0);
    EXPECT_EQ(game.spares(), 2);
    EXPECT_EQ(game.standing(), kBricks);
    EXPECT_EQ(screenFault(game), "");
    EXPECT_EQ(game.flickers(), 0);
}

// A player who never misses clears the first wall: the next one comes with
// every brick, level 2 shown, a third spare ball and a faster start, the
// ball waiting on the paddle.
TEST(Bricks, AClearedWallBringsTheNextLevel) {
    BricksPlay game(4);
    Player player(4, 0.0);
    const auto keys = [&](long) { return player(game); };
    int spares = 0;
    while (game.level() != 2 && game.step < 1500000) {
        spares = game.spares();
        game.run(1, keys);
    }
    ASSERT_EQ(game.level(), 2) << "score " << game.score() << ", bricks left " << game.left();
    ASSERT_TRUE(game.runTo(game.keyPress, keys, 1000));
    EXPECT_EQ(game.phase(), Phase::Serve);
    EXPECT_EQ(game.standing(), kBricks);
    EXPECT_EQ(game.digitAt(32), 2) << "the level shown";
    EXPECT_EQ(game.spares(), std::min(4, spares + 1)) << "a spare ball more";
    EXPECT_EQ(game.cpu.V[kTicks], 7);
    EXPECT_EQ(screenFault(game), "");
}

// A frame lasts the ticks it sets: 8 (64 instructions) at the start of the
// first wall, fewer as the bricks fall. The frames of the open field keep
// their ticks (at 5 ticks those with a paddle move run a few instructions
// over); those in the bricks' rows run longer, and those where a brick
// breaks longer still. The figures are printed.
TEST(Bricks, TheFramesGetShorterAsTheBricksFall) {
    BricksPlay game(3);
    Player player(3, 0.0);
    std::map<int, std::vector<long>> open, all;  // by ticks a frame
    long start = -1;
    int ticks = 0, row = 0;
    while (game.level() <= 1 && game.step < 1500000) {
        game.run(1, [&](long) { return player(game); });
        if (game.phase() != Phase::Play && game.phase() != Phase::Other) start = -1;
        if (game.cpu.PC != game.frame) continue;
        if (start >= 0) {
            all[ticks].push_back(game.step - start);
            if (row > 20) open[ticks].push_back(game.step - start);
        }
        start = game.step;
        ticks = game.cpu.V[kTicks];
        row = game.cpu.V[kBallY];
    }
    ASSERT_EQ(game.level(), 2);
    long previous = 1000;
    for (int t = 8; t >= 5; --t) {
        auto& list = open[t];
        ASSERT_FALSE(list.empty()) << t << " ticks";
        std::sort(list.begin(), list.end());
        std::sort(all[t].begin(), all[t].end());
        const long median = list[list.size() / 2];
        std::cout << t << " ticks: " << all[t].size() << " frames, " << all[t].front() * 2 << " to "
                  << all[t].back() * 2 << " ms, median " << all[t][all[t].size() / 2] * 2
                  << " ms; under the bricks, median " << median * 2 << " ms\n";
        // The wait notes keys and reads the timer in a loop of four.
        EXPECT_LE(median, 8 * t + (t == 5 ? 6 : 4)) << t << " ticks";
        EXPECT_GE(median, 8 * t - 8) << t << " ticks";
        EXPECT_LT(median, previous) << "faster at " << t << " ticks";
        EXPECT_LE(all[t].back(), 160) << "a brick breaks within 320 ms";
        previous = median;
    }
}

}  // namespace
