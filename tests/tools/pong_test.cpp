// rom/pong played whole, the way the program plays it: one instruction a
// pass, a delay-timer tick every 8, every presentation watched. The tests
// hold the whole screen to the game's state at the start of every frame,
// and play it with seeded players: one that works out where the ball will
// arrive, one that lazily chases it, and a second player on the right.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "rom_play.h"
#include "runner.h"

namespace {

const std::string kRoot = KORVELLE_SOURCE_DIR;

std::uint16_t pongLabel(const std::string& label) {
    return romLabel("pong", label);
}

// Pong keeps the ball and the paddles in registers: V3 the ball's column,
// V4 its row in half rows, V5 V6 its steps across (columns) and down (half
// rows), V7 V8 the paddles' top rows; the scores and the rest in memory.
constexpr int kBallX = 3, kBallY = 4, kBallDx = 5, kBallDy = 6, kLeftY = 7, kRightY = 8;
constexpr unsigned kLeftUp = 0x1, kLeftDown = 0x4, kRightUp = 0xC, kRightDown = 0xD;
constexpr int kTick = 8;           // instructions a delay-timer tick
constexpr int kFrame = 9 * kTick;  // instructions a frame
// The wait reads the timer at most 7 instructions apart, and a frame sets
// it in its second instruction and starts up to 3 after the read that found
// it run out: a frame whose work is done before its timer runs out is
// followed by the next at most this many instructions after the frame.
constexpr int kLate = 2 + 7 + 3;
// A key held this long is seen wherever it falls: the keys are looked at
// no further apart.
constexpr int kTap = 20;

constexpr unsigned bit(unsigned k) {
    return 1u << k;
}
int signedByte(std::uint8_t v) {
    return v >= 0x80 ? v - 256 : v;
}

struct Pong : RomPlay {
    explicit Pong(unsigned seed = 11) : RomPlay("pong", seed) {}
    int score(bool left) const { return cpu.memory[left ? scoreLeft : scoreRight]; }
    bool atFrame() const { return cpu.PC == frameAt; }
    bool over() const { return cpu.PC >= endAt && cpu.PC < resultAt; }
    int ballRow() const { return cpu.V[kBallY] / 2; }
    // Runs until PC is at the address, at most limit instructions.
    template <typename Keys>
    bool runTo(std::uint16_t address, std::int64_t limit, Keys keys) {
        for (std::int64_t i = 0; i < limit; ++i) {
            run(1, keys);
            if (cpu.PC == address) return true;
        }
        return false;
    }
    bool runTo(std::uint16_t address, std::int64_t limit, unsigned held = 0) {
        return runTo(address, limit, [held](std::int64_t) { return held; });
    }
    // From the title, a key that moves no paddle starts the game.
    void start() {
        EXPECT_TRUE(runTo(titleAt, 2000));
        EXPECT_TRUE(runTo(frameAt, 3000, bit(0x7)));
    }

    const std::uint16_t frameAt = pongLabel("frame");
    const std::uint16_t titleAt = pongLabel("title_wait");
    const std::uint16_t endAt = pongLabel("end_pause");
    const std::uint16_t keysUpAt = pongLabel("keys_up");
    const std::uint16_t resultAt = pongLabel("result");
    const std::uint16_t scoreLeft = pongLabel("score_left");
    const std::uint16_t scoreRight = pongLabel("score_right");
};

// The screen as the game's state says it must be.
struct Picture : ExpectedScreen {
    void word(const Pong& pong, const std::string& label, int letters, int x, int y) {
        const std::uint16_t at = pongLabel(label);
        for (int i = 0; i < letters; ++i) sprite(&pong.cpu.memory[at + i * 5], 5, x + i * 5, y);
    }
};

enum class Phase { kTitle, kPlay, kEnd };

Picture expected(const Pong& pong, Phase phase) {
    Picture p;
    for (int x = 0; x < 64; x += 2) p.set(x, 5);
    for (int row = 0; row < 5; ++row) {
        p.set(2, pong.cpu.V[kLeftY] + row);
        p.set(60, pong.cpu.V[kRightY] + row);
    }
    if (phase == Phase::kTitle) {
        p.word(pong, "word_pong", 4, 22, 10);
        p.word(pong, "word_press_a_key", 11, 5, 20);
        return p;
    }
    p.sprite(&kFont[pong.score(true) * 5], 5, 24, 0);
    p.sprite(&kFont[pong.score(false) * 5], 5, 36, 0);
    if (phase == Phase::kPlay) {
        p.set(pong.cpu.V[kBallX], pong.ballRow());
        return p;
    }
    const bool leftWon = pong.score(true) == 9;
    if (pong.cpu.memory[pongLabel("players")] != 0) {
        if (leftWon) {
            p.word(pong, "word_left_wins", 9, 10, 14);
        } else {
            p.word(pong, "word_right_wins", 10, 7, 14);
        }
    } else if (leftWon) {
        p.word(pong, "word_you_win", 7, 14, 14);
    } else {
        p.word(pong, "word_cpu_wins", 8, 12, 14);
    }
    return p;
}

std::string screenFault(const Pong& pong, Phase phase) {
    return expected(pong, phase).faultIn(pong.cpu.display);
}

// The ball's row when it next reaches the column of the paddle it heads
// for, by the game's rules: a step a frame, mirrored at the top and the
// bottom of the field.
int arrivalRow(const Pong& pong) {
    int x = pong.cpu.V[kBallX], y = pong.cpu.V[kBallY];
    const int dx = signedByte(pong.cpu.V[kBallDx]);
    int dy = signedByte(pong.cpu.V[kBallDy]);
    for (int frame = 0; frame < 100; ++frame) {
        const int nx = x + dx;
        int ny = y + dy;
        if (ny < 12 || ny > 60) {
            ny = ny < 12 ? 24 - ny : 120 - ny;
            dy = -dy;
        }
        if (nx < 3 || nx > 59) return ny / 2;
        x = nx;
        y = ny;
    }
    return y / 2;
}

// The keys that take a paddle (top row at top) towards the top row target,
// or none at it.
unsigned towards(int top, int target, unsigned up, unsigned down) {
    return top > target ? bit(up) : top < target ? bit(down) : 0u;
}

// A player that works out where the ball will arrive and goes there, meeting
// it with a row of the paddle of its seeded choice (mostly an end row, for
// a steep return); while the ball goes away it waits in the middle.
struct Predictor {
    Predictor(unsigned seed, bool left) : random(seed), left(left) {}
    // Decides at the start of each frame, and holds to it through the
    // frame's work (where the ball's registers change one by one).
    unsigned keys(const Pong& pong) {
        const int top = pong.cpu.V[left ? kLeftY : kRightY];
        const unsigned up = left ? kLeftUp : kRightUp, down = left ? kLeftDown : kRightDown;
        if (pong.atFrame()) target = aim(pong);
        return towards(top, target, up, down);
    }
    int aim(const Pong& pong) {
        const bool coming = (pong.cpu.V[kBallDx] >= 0x80) == left;
        if (!coming) {
            aimed = false;
            return 16;
        }
        if (!aimed) {
            const int rows[] = {0, 1, 3, 4, 2, 0, 4};
            meet = rows[std::uniform_int_distribution<int>(0, 6)(random)];
            aimed = true;
        }
        // The paddle's top is always even: of the even tops that cover the
        // row, the one nearest to meeting it with the chosen row.
        const int row = arrivalRow(pong);
        int best = 16, bestDistance = 100;
        for (int t = 6; t <= 26; t += 2) {
            if (row - t < 0 || row - t > 4) continue;
            const int distance = std::abs(row - t - meet);
            if (distance < bestDistance) {
                best = t;
                bestDistance = distance;
            }
        }
        return best;
    }
    std::mt19937 random;
    bool left;
    bool aimed = false;
    int meet = 0;
    int target = 16;
};

// A player that chases the ball's row with its paddle, on a seeded half of
// the frames only.
struct Chaser {
    explicit Chaser(unsigned seed, bool left = true) : random(seed), left(left) {}
    unsigned keys(const Pong& pong) {
        if (pong.atFrame()) awake = std::uniform_int_distribution<int>(0, 1)(random) == 1;
        if (!awake) return 0;
        const int top = pong.cpu.V[left ? kLeftY : kRightY], row = pong.ballRow();
        const unsigned up = left ? kLeftUp : kRightUp, down = left ? kLeftDown : kRightDown;
        return row < top + 1 ? bit(up) : row > top + 3 ? bit(down) : 0u;
    }
    std::mt19937 random;
    bool left;
    bool awake = false;
};

// What a whole game saw.
struct Game {
    std::string fault;
    bool leftWon = false;
    int frames = 0;
    int returns = 0;
    int servesMissed = 0;  // points lost on the ball's first way after a serve
    int slopes[4] = {};    // hits by the size of the slope they gave (1 to 3 half rows)
    int fastest = 0;       // the most columns a frame the ball went
    // Frames in machine instructions, from one start to the next; the work
    // is from the start to the wait. Frames that scored a point are left out.
    int longestWork = 0;      // of the frames without a hit
    int longestHitWork = 0;   // of those in which a paddle returned the ball
    int lateFrames = 0;       // without a hit whose work outlasted their timer
    int longestFrame = 0;     // from the start of one without a hit to the next
    int longestHitFrame = 0;  // the same from one with a hit
    std::int64_t paced = 0;   // instructions of the frames counted
    int pacedFrames = 0;
    std::int64_t blind[2] = {};  // the most instructions between two looks at keys 1 and C
};

// Whether the instruction at PC can see keypad key k: LD Vx, K sees any,
// SKP and SKNP the one their register names.
bool looksAt(const CPU& cpu, unsigned k) {
    const unsigned high = cpu.memory[cpu.PC & 0xFFF], low = cpu.memory[(cpu.PC + 1) & 0xFFF];
    if ((high & 0xF0) == 0xF0 && low == 0x0A) return true;
    return (high & 0xF0) == 0xE0 && (low == 0x9E || low == 0xA1) && cpu.V[high & 0xF] == k;
}

// Plays from the frame where a game has begun to its end, checking the
// screen at every frame and every presentation for a paddle of other than
// five rows. Left and right give the keys of each side (right may give none:
// the computer plays).
template <typename Left, typename Right>
Game playGame(Pong& pong, Left& left, Right& right, std::int64_t limit = 3000000) {
    Game game;
    const std::uint16_t serveAt = pongLabel("serve");
    const std::uint16_t bouncedAt = pongLabel("speed_known");
    const std::uint16_t waitAt = pongLabel("wait");
    bool firstWay = false;
    std::int64_t frameBegan = -1, lastLook[2] = {pong.step, pong.step};
    bool hit = false, pointScored = false, working = false;
    pong.watch = [&](const RomPlay::Presentation&) {
        for (int x : {2, 60}) {
            int lit = 0;
            for (int y = 6; y <= 30; ++y) lit += pong.lit(x, y);
            if (lit != 5 && game.fault.empty())
                game.fault = "a paddle of " + std::to_string(lit) + " rows at instruction " +
                             std::to_string(pong.step);
        }
    };
    const std::int64_t end = pong.step + limit;
    while (pong.step < end && game.fault.empty()) {
        const int scores = pong.score(true) + pong.score(false);
        for (int i = 0; i < 2; ++i) {
            if (!looksAt(pong.cpu, i == 0 ? kLeftUp : kRightUp)) continue;
            game.blind[i] = std::max(game.blind[i], pong.step - lastLook[i]);
            lastLook[i] = pong.step;
        }
        pong.run(1, [&](std::int64_t) { return left.keys(pong) | right.keys(pong); });
        if (pong.cpu.PC == serveAt) firstWay = pointScored = true;
        if (pong.cpu.PC == waitAt && working) {
            working = false;
            if (!pointScored) {
                const int work = static_cast<int>(pong.step - frameBegan);
                (hit ? game.longestHitWork : game.longestWork) =
                    std::max(hit ? game.longestHitWork : game.longestWork, work);
                game.lateFrames += !hit && pong.machine.delayTimer() == 0;
            }
        }
        if (pong.score(true) + pong.score(false) != scores) {
            game.servesMissed += firstWay;
            firstWay = false;
        }
        if (pong.cpu.PC == bouncedAt) {
            // A paddle returned the ball, with this slope.
            ++game.returns;
            hit = true;
            ++game.slopes[std::min(3, std::abs(signedByte(pong.cpu.V[kBallDy])))];
            firstWay = false;
        }
        if (pong.over()) {
            game.leftWon = pong.score(true) == 9;
            if (!pong.runTo(pong.keysUpAt, 1000)) game.fault = "no wait for the keys";
            if (game.fault.empty()) game.fault = screenFault(pong, Phase::kEnd);
            pong.watch = nullptr;
            return game;
        }
        if (!pong.atFrame()) continue;
        if (frameBegan >= 0 && !pointScored) {
            const int length = static_cast<int>(pong.step - frameBegan);
            (hit ? game.longestHitFrame : game.longestFrame) =
                std::max(hit ? game.longestHitFrame : game.longestFrame, length);
            game.paced += length;
            ++game.pacedFrames;
        }
        frameBegan = pong.step;
        hit = pointScored = false;
        working = true;
        ++game.frames;
        game.fastest = std::max(game.fastest, std::abs(signedByte(pong.cpu.V[kBallDx])));
        const std::string fault = screenFault(pong, Phase::kPlay);
        if (!fault.empty()) game.fault = fault + " at frame " + std::to_string(game.frames);
    }
    if (game.fault.empty()) game.fault = "the game did not end";
    pong.watch = nullptr;
    return game;
}

struct Nobody {
    unsigned keys(const Pong&) { return 0; }
};

// Whole games against the computer, and on odd seeds of two players (the
// predicting player on one side, the lazy one on the other), each followed
// by a new one started by a key after the end: the screen is what the state
// says at every frame, a paddle is always five rows std::int64_t, nothing vanishes,
// and the result names the winner.
class PongGames : public testing::TestWithParam<unsigned> {};

TEST_P(PongGames, TheScreenShowsTheStateAtEveryFrameToTheEndAndThroughARestart) {
    const unsigned seed = GetParam();
    Pong pong(seed);
    ASSERT_TRUE(pong.runTo(pong.titleAt, 2000));
    EXPECT_EQ(screenFault(pong, Phase::kTitle), "") << "the title";
    pong.start();
    for (int round = 0; round < 2; ++round) {
        Predictor left(seed * 7 + round, true), predictingRight(seed * 13 + round, false);
        Chaser lazyLeft(seed * 7 + round, true), lazyRight(seed * 13 + round, false);
        Nobody nobody;
        const Game game = seed % 2 == 0 ? playGame(pong, left, nobody)
                          : round == 0  ? playGame(pong, left, lazyRight)
                                        : playGame(pong, lazyLeft, predictingRight);
        ASSERT_EQ(game.fault, "") << "seed " << seed << ", game " << round + 1;
        EXPECT_GE(game.returns, 9) << "rallies were played";
        // The pace, in the machine's own instructions: every frame without
        // a hit has done its work before its timer runs out, and the next
        // starts as the timer ends; one with a hit runs at most a frame over.
        std::cout << "seed " << seed << ", game " << round + 1 << ": work up to " << game.longestWork
                  << " instructions (" << game.longestHitWork << " with a hit), frames up to "
                  << game.longestFrame << " (" << game.longestHitFrame << "), on average "
                  << static_cast<double>(game.paced) / game.pacedFrames << "; keys 1 and C looked at "
                  << game.blind[0] << " and " << game.blind[1] << " instructions apart at most\n";
        EXPECT_EQ(game.lateFrames, 0) << "frames whose work outlasted their timer";
        EXPECT_LE(game.longestFrame, kFrame + kLate);
        EXPECT_LE(game.longestHitFrame, 2 * kFrame + kLate);
        EXPECT_LE(game.blind[0], kTap) << "the left paddle's keys";
        EXPECT_LE(game.blind[1], kTap) << "the right paddle's keys";
        EXPECT_EQ(pong.cpu.memory[pongLabel("players")] != 0, seed % 2 == 1)
            << "two played, or one against the computer";
        // The result stands while no key is pressed; a key held through the
        // end and let go after is no new game either.
        pong.run(1000);
        EXPECT_TRUE(pong.over()) << "the game stays over";
        EXPECT_EQ(screenFault(pong, Phase::kEnd), "");
        ASSERT_TRUE(pong.runTo(pong.frameAt, 3000, bit((seed + round) % 16))) << "a key starts a new game";
        EXPECT_EQ(pong.score(true) + pong.score(false), 0);
        EXPECT_EQ(screenFault(pong, Phase::kPlay), "") << "the result has gone";
    }
    EXPECT_EQ(pong.flickers(), 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, PongGames, testing::Values(1u, 2u, 8u, 13u, 42u));

// Ten games each: a player that works out where the ball arrives wins at
// least six against the computer; one that chases the ball on half of the
// frames wins at most two. The computer returns every serve it meets, and
// so does the predicting player: a serve is always within reach.
TEST(Pong, TheComputerCanBeBeatenButNotByALazyPlayer) {
    int predictorWins = 0, chaserWins = 0, servesMissed = 0, slopes[4] = {}, fastest = 0;
    Nobody nobody;
    for (unsigned seed = 1; seed <= 10; ++seed) {
        {
            Pong pong(seed);
            pong.start();
            Predictor player(seed, true);
            const Game game = playGame(pong, player, nobody);
            ASSERT_EQ(game.fault, "") << seed;
            predictorWins += game.leftWon;
            servesMissed += game.servesMissed;
            for (int i = 0; i < 4; ++i) slopes[i] += game.slopes[i];
            fastest = std::max(fastest, game.fastest);
        }
        {
            Pong pong(seed);
            pong.start();
            Chaser player(seed);
            const Game game = playGame(pong, player, nobody);
            ASSERT_EQ(game.fault, "") << seed;
            chaserWins += game.leftWon;
        }
    }
    std::cout << "of 10 games, the predicting player won " << predictorWins << ", the lazy one " << chaserWins
              << "; slopes 1, 2, 3: " << slopes[1] << ", " << slopes[2] << ", " << slopes[3] << "\n";
    EXPECT_GE(predictorWins, 6);
    EXPECT_LE(chaserWins, 2);
    EXPECT_EQ(servesMissed, 0) << "points lost on a serve's first way";
    for (int dy = 1; dy <= 3; ++dy) EXPECT_GT(slopes[dy], 0) << "returns of slope " << dy;
    EXPECT_EQ(fastest, 4) << "rallies speed up";
}

// Until a key is pressed, the title stands: two seconds without a key change
// nothing and draw nothing after the title.
TEST(Pong, TheTitleWaitsForAKey) {
    Pong pong;
    ASSERT_TRUE(pong.runTo(pong.titleAt, 2000));
    const std::size_t drawn = pong.presentations.size();
    const std::vector<std::uint8_t> memory(std::begin(pong.cpu.memory), std::end(pong.cpu.memory));
    pong.run(1000);
    EXPECT_EQ(screenFault(pong, Phase::kTitle), "");
    EXPECT_EQ(pong.presentations.size(), drawn);
    EXPECT_TRUE(std::equal(memory.begin(), memory.end(), std::begin(pong.cpu.memory)));
    ASSERT_TRUE(pong.runTo(pong.frameAt, 3000, bit(0x7)));
    EXPECT_EQ(screenFault(pong, Phase::kPlay), "") << "the title gave way to the scores and the ball";
}

// The left paddle's top after a hold of the key for length instructions
// begun offset instructions into a frame (the ball still waits to be served).
int topAfterHold(unsigned held, std::int64_t offset, std::int64_t length, int paddle = kLeftY) {
    Pong pong;
    pong.start();
    pong.run(offset);
    pong.run(length, [held](std::int64_t) { return bit(held); });
    pong.run(3 * kFrame);
    return pong.cpu.V[paddle];
}

// A hold of 40 ms (20 instructions) moves the paddle exactly once (two
// rows), wherever it falls in a frame; a hold of n frames moves it n or n + 1
// times, and it stops within a frame of the release.
TEST(Pong, APaddleMovesOncePerTapAndStopsWhenReleased) {
    const int start = topAfterHold(kLeftDown, 0, 0);
    for (std::int64_t offset = 0; offset < kFrame; ++offset) {
        EXPECT_EQ(topAfterHold(kLeftDown, offset, 20), start + 2) << "Q held 20 at +" << offset;
        EXPECT_EQ(topAfterHold(kLeftUp, offset, 20), start - 2) << "1 held 20 at +" << offset;
        // The right paddle's too, which the computer moves meanwhile.
        EXPECT_EQ(
            topAfterHold(kRightDown, offset, 20, kRightY) - topAfterHold(kRightDown, offset, 0, kRightY), 2)
            << "R held 20 at +" << offset;
    }
    for (int frames : {1, 2, 4}) {
        const int moves = (topAfterHold(kLeftDown, 40, frames * kFrame) - start) / 2;
        EXPECT_GE(moves, frames) << frames << " frames held";
        EXPECT_LE(moves, frames + 1) << frames << " frames held";
    }
}

// A key held all game that moves no paddle changes nothing: the same game
// is played, the computer moving as without it.
struct Holding {
    unsigned held;
    unsigned keys(const Pong&) const { return held; }
};

TEST(Pong, AKeyThatMovesNoPaddleChangesNothing) {
    for (const unsigned seed : {3u, 4u}) {
        Pong plain(seed), held(seed);
        plain.start();
        held.start();
        Predictor left(seed, true), sameLeft(seed, true);
        Nobody nobody;
        Holding seven{bit(0x7)};
        const Game a = playGame(plain, left, nobody), b = playGame(held, sameLeft, seven);
        ASSERT_EQ(a.fault, "");
        ASSERT_EQ(b.fault, "");
        EXPECT_EQ(b.frames, a.frames) << seed;
        EXPECT_EQ(b.returns, a.returns) << seed;
        EXPECT_EQ(b.leftWon, a.leftWon) << seed;
        EXPECT_EQ(held.score(false), plain.score(false)) << seed;
        EXPECT_EQ(held.cpu.memory[pongLabel("players")], 0) << "one player still";
        EXPECT_EQ(b.lateFrames, 0) << "and the pace holds";
        std::cout << "seed " << seed << ", a key held: work up to " << b.longestWork << " instructions\n";
    }
}

struct PaddleCase {
    unsigned key;
    int paddleRegister;
    int wall;
    int column;
};

class PongPaddles : public testing::TestWithParam<PaddleCase> {};

TEST_P(PongPaddles, MoveWhileTheirKeyIsHeldAndStopAtTheWall) {
    const auto c = GetParam();
    Pong pong;
    pong.start();
    const int before = pong.cpu.V[c.paddleRegister];
    pong.run(300, [&](std::int64_t) { return bit(c.key); });
    EXPECT_NE(pong.cpu.V[c.paddleRegister], before) << "the paddle moved";
    pong.run(3000, [&](std::int64_t) { return bit(c.key); });
    EXPECT_EQ(pong.cpu.V[c.paddleRegister], c.wall);
    for (int row = 0; row < 5; ++row) EXPECT_TRUE(pong.lit(c.column, c.wall + row)) << row;
    EXPECT_FALSE(pong.lit(c.column, c.wall == 6 ? 11 : 25)) << "and is five rows std::int64_t";
}

INSTANTIATE_TEST_SUITE_P(Keys, PongPaddles,
                         testing::Values(PaddleCase{kLeftUp, kLeftY, 6, 2},
                                         PaddleCase{kLeftDown, kLeftY, 26, 2},
                                         PaddleCase{kRightUp, kRightY, 6, 60},
                                         PaddleCase{kRightDown, kRightY, 26, 60}),
                         [](const auto& info) { return "Key" + std::to_string(info.param.key); });

// Each point: the digit shown is the score, and the ball is served from the
// middle towards the side that lost the point. At 9 the game ends.
TEST(Pong, PointsAreShownAndServedToTheLoserUntilNineWins) {
    Pong pong;
    pong.start();
    const std::uint16_t serveAt = pongLabel("serve");
    int points = 0;
    const auto holdUp = [](std::int64_t) { return bit(kLeftUp); };  // the left paddle sits at the top
    int leftScore = 0, rightScore = 0;
    while (!pong.over() && pong.step < 1000000) {
        pong.run(1, holdUp);
        if (pong.cpu.PC != serveAt || pong.score(true) + pong.score(false) == 0) continue;
        ++points;
        const bool leftScored = pong.score(true) != leftScore;
        leftScore = pong.score(true);
        rightScore = pong.score(false);
        ASSERT_TRUE(pong.runTo(pong.frameAt, 200, holdUp));
        EXPECT_EQ(pong.cpu.V[kBallX], 32) << "served from the middle";
        EXPECT_EQ(signedByte(pong.cpu.V[kBallDx]), leftScored ? 2 : -2) << "towards the side that lost";
        EXPECT_EQ(pong.digitAt(24), leftScore);
        EXPECT_EQ(pong.digitAt(36), rightScore);
    }
    ASSERT_TRUE(pong.over());
    EXPECT_EQ(pong.score(false), 9);
    EXPECT_EQ(points, 8 + pong.score(true)) << "the winning point is served no more";
    EXPECT_EQ(pong.flickers(), 0);
}

// A key held through the last point, or pressed in the moment after it,
// starts nothing: the result stands until all keys are up and a key is
// pressed again.
TEST(Pong, AKeyAtTheEndDoesNotSkipTheResult) {
    Pong pong;
    pong.start();
    const auto holdUp = [](std::int64_t) { return bit(kLeftUp); };  // the computer wins every point
    while (!pong.over() && pong.step < 1000000) pong.run(1, holdUp);
    ASSERT_TRUE(pong.over());
    pong.run(3000, holdUp);
    EXPECT_TRUE(pong.over()) << "a key held from before the end";
    EXPECT_EQ(screenFault(pong, Phase::kEnd), "");
    Pong again;
    again.start();
    while (!again.over() && again.step < 1000000) again.run(1, holdUp);
    again.run(100);
    again.run(100, [](std::int64_t) { return bit(0x5); });  // during the pause
    again.run(2000);
    EXPECT_TRUE(again.over()) << "a key pressed and let go in the pause";
    ASSERT_TRUE(again.runTo(again.frameAt, 3000, bit(0x5)));
    EXPECT_EQ(again.score(true) + again.score(false), 0) << "a new game";
}

// The runner's screen after a fixed script, pinned. After a change to the
// game, the golden file is made again by
//   korvelle-run rom/pong --steps 6230 --seed 7 --hold 1@500-900 --hold 4@1500-2600
//       --hold C@3000-3400 --hold D@4000-4300 > tests/tools/pong_golden.txt
// (one command line).
TEST(Pong, ScreenAfterAFixedScriptMatchesTheGoldenOne) {
    Machine machine;
    std::string error;
    ASSERT_TRUE(loadRomFile(kRoot + "/rom/pong", machine, 7, error)) << error;
    RunOptions options;
    options.steps = 6230;
    options.holds = {{0x1, 500, 900}, {0x4, 1500, 2600}, {0xC, 3000, 3400}, {0xD, 4000, 4300}};
    runHeadless(machine, options, nullptr);
    EXPECT_EQ(displayText(machine.cpu), readText(kRoot + "/tests/tools/pong_golden.txt"));
}

}  // namespace
