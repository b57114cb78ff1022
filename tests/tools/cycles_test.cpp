// The bundled Light Cycles, played through rom_play.h the way the program
// plays it. The tests keep their own model of the field (the walls and
// every cell a trail has lit), follow each step the game makes, decide by
// the model whether a cycle crashed, and hold the whole screen to the model
// at every step.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "rom_play.h"

namespace {

std::uint16_t label(const std::string& name) {
    return romLabel("cycles", name);
}

constexpr unsigned bit(int key) {
    return 1u << key;
}

// The ways as the game numbers them; a side's keys by way / 2.
constexpr int kUp = 0, kRight = 2, kDown = 4, kLeft = 6;
constexpr int kWays[] = {kUp, kRight, kDown, kLeft};
constexpr int kKeys[2][4] = {{0x2, 0x6, 0x5, 0x4}, {0x9, 0xF, 0xB, 0x0}};
constexpr int kEmpty = 1;
constexpr int kColumns = 31, kRows = 15;
constexpr int kStepTicks = 10;

int dx(int way) {
    return way == kRight ? 1 : way == kLeft ? -1 : 0;
}
int dy(int way) {
    return way == kDown ? 1 : way == kUp ? -1 : 0;
}
unsigned keyOf(int side, int way) {
    return bit(kKeys[side][way / 2]);
}
// The cell of a pixel column or row the game keeps (2 x cell + 1; the wall
// beyond either edge is cell -1 or the last + 1).
int cellOf(int pixel) {
    return ((pixel + 1) & 0xFF) / 2 - 1;
}

// A side's record in the game's memory.
struct Side {
    int cpu, second, way, first, x, y;  // x, y in cells
};

// The game and the keys held at each instruction.
struct Game {
    explicit Game(unsigned seed = 1) : play("cycles", seed) {}
    void step1() {
        play.run(1, [this](long at) { return held ? held(at) : 0u; });
    }
    bool runTo(std::uint16_t address, long limit) {
        for (long i = 0; i < limit; ++i) {
            step1();
            if (play.cpu.PC == address) return true;
        }
        return false;
    }
    void run(long steps) {
        for (long i = 0; i < steps; ++i) step1();
    }
    Side side(int s) const {
        const std::uint8_t* r = &play.cpu.memory[rec + 6 * s];
        return {r[0], r[1], r[2], r[3], cellOf(r[4]), cellOf(r[5])};
    }
    int crashes() const { return play.cpu.V[0xB]; }
    long step() const { return play.step; }

    RomPlay play;
    std::function<unsigned(long)> held;
    const std::uint16_t rec = label("rec1");
    const std::uint16_t waitAt = label("wait");
    const std::uint16_t stepAt = label("step");
    const std::uint16_t overAt = label("over");
    const std::uint16_t resultAt = label("result_pause");
    const std::uint16_t keysUpAt = label("next_key");
    const std::uint16_t keyDownAt = label("key_down");
};

// ---- Pictures: what the screen must show.
struct Picture : ExpectedScreen {
    // Text in the game's letters, from column x in row y.
    void text(const std::string& words, int x, int y) {
        for (char c : words) {
            const Glyph& g = glyph(c);
            for (int row = 0; row < 5; ++row) {
                for (int k = 0; k < 8; ++k) {
                    if ((g.rows[row] << k) & 0x80) set(x + k, y + row);
                }
            }
            x += g.advance;
        }
    }
    void digit(int d, int x, int y) {
        for (int row = 0; row < 5; ++row) {
            for (int k = 0; k < 4; ++k) {
                if ((kFont[d * 5 + row] << k) & 0x80) set(x + k, y + row);
            }
        }
    }
    struct Glyph {
        char c;
        std::array<std::uint8_t, 5> rows;
        int advance;
    };
    static const Glyph& glyph(char c) {
        static const std::vector<Glyph> glyphs = {{'A', {0x60, 0x90, 0xF0, 0x90, 0x90}, 5},
                                                  {'C', {0x70, 0x80, 0x80, 0x80, 0x70}, 5},
                                                  {'D', {0xE0, 0x90, 0x90, 0x90, 0xE0}, 5},
                                                  {'E', {0xF0, 0x80, 0xE0, 0x80, 0xF0}, 5},
                                                  {'G', {0x70, 0x80, 0xB0, 0x90, 0x70}, 5},
                                                  {'H', {0x90, 0x90, 0xF0, 0x90, 0x90}, 5},
                                                  {'I', {0xE0, 0x40, 0x40, 0x40, 0xE0}, 4},
                                                  {'K', {0x90, 0xA0, 0xC0, 0xA0, 0x90}, 5},
                                                  {'L', {0x80, 0x80, 0x80, 0x80, 0xF0}, 5},
                                                  {'M', {0x88, 0xD8, 0xA8, 0x88, 0x88}, 6},
                                                  {'N', {0x90, 0xD0, 0xB0, 0x90, 0x90}, 5},
                                                  {'O', {0x60, 0x90, 0x90, 0x90, 0x60}, 5},
                                                  {'P', {0xE0, 0x90, 0xE0, 0x80, 0x80}, 5},
                                                  {'R', {0xE0, 0x90, 0xE0, 0xA0, 0x90}, 5},
                                                  {'S', {0x70, 0x80, 0x60, 0x10, 0xE0}, 5},
                                                  {'T', {0xE0, 0x40, 0x40, 0x40, 0x40}, 4},
                                                  {'U', {0x90, 0x90, 0x90, 0x90, 0x60}, 5},
                                                  {'V', {0xA0, 0xA0, 0xA0, 0xA0, 0x40}, 4},
                                                  {'W', {0x88, 0x88, 0xA8, 0xA8, 0x50}, 6},
                                                  {'Y', {0xA0, 0xA0, 0x40, 0x40, 0x40}, 4},
                                                  {'1', {0x40, 0xC0, 0x40, 0x40, 0xE0}, 4},
                                                  {'2', {0xE0, 0x10, 0x60, 0x80, 0xF0}, 5},
                                                  {' ', {0, 0, 0, 0, 0}, 3}};
        for (const Glyph& g : glyphs) {
            if (g.c == c) return g;
        }
        ADD_FAILURE() << "no letter " << c;
        return glyphs.back();
    }
};

// Where the screen and the picture part: "" when nowhere.
std::string differences(const Picture& p, const Game& game) {
    return p.faultIn(game.play.cpu.display);
}

Picture titlePicture() {
    Picture p;
    p.text("LIGHT CYCLES", 4, 2);
    p.text("P1", 4, 13);
    p.text("P2", 51, 13);
    for (int x : {14, 22, 34, 42}) p.block(x, 14, 8, 2);
    p.text("PRESS A KEY", 7, 25);
    return p;
}

// ---- The model of a round: the cells lit, where each cycle is and goes.
struct Model {
    Model() {
        for (int x = -1; x <= kColumns; ++x) lit[x + 1][0] = lit[x + 1][kRows + 1] = true;
        for (int y = -1; y <= kRows; ++y) lit[0][y + 1] = lit[kColumns + 1][y + 1] = true;
        light(x[0], y[0]);
        light(x[1], y[1]);
    }
    bool taken(int cx, int cy) const { return lit[cx + 1][cy + 1]; }
    void light(int cx, int cy) { lit[cx + 1][cy + 1] = true; }
    bool inside(int cx, int cy) const { return cx >= 0 && cx < kColumns && cy >= 0 && cy < kRows; }
    // Cells free and reachable from (cx, cy), that one included.
    int room(int cx, int cy) const {
        if (taken(cx, cy)) return 0;
        bool seen[kColumns + 2][kRows + 2] = {};
        std::vector<std::pair<int, int>> todo{{cx, cy}};
        seen[cx + 1][cy + 1] = true;
        int count = 0;
        while (!todo.empty()) {
            const auto [ax, ay] = todo.back();
            todo.pop_back();
            ++count;
            for (int way : kWays) {
                const int bx = ax + dx(way), by = ay + dy(way);
                if (taken(bx, by) || seen[bx + 1][by + 1]) continue;
                seen[bx + 1][by + 1] = true;
                todo.push_back({bx, by});
            }
        }
        return count;
    }
    Picture picture() const {
        Picture p;
        for (int i = 0; i < 64; ++i) p.set(i, 0), p.set(i, 31);
        for (int i = 0; i < 32; ++i) p.set(0, i), p.set(63, i);
        // Trails fill their cells; a head is two pixels, corner to corner.
        for (int cx = 0; cx < kColumns; ++cx) {
            for (int cy = 0; cy < kRows; ++cy) {
                const bool head =
                    (!crashed[0] && cx == x[0] && cy == y[0]) || (!crashed[1] && cx == x[1] && cy == y[1]);
                if (!taken(cx, cy)) continue;
                if (head) {
                    p.set(2 * cx + 1, 2 * cy + 1);
                    p.set(2 * cx + 2, 2 * cy + 2);
                } else {
                    p.block(2 * cx + 1, 2 * cy + 1, 2, 2);
                }
            }
        }
        return p;
    }

    bool lit[kColumns + 2][kRows + 2] = {};
    int x[2] = {7, 23}, y[2] = {7, 7};
    int way[2] = {kRight, kLeft};
    bool crashed[2] = {false, false};  // (a cycle that crashed shows no head)
    int steps = 0;
};

// ---- Players. Each plans its keys after every step.
struct Player {
    enum Kind { kIdle, kGood, kSimple, kBad, kScript };
    Player(Kind kind, int side, unsigned seed) : kind(kind), side(side), random(seed) {}
    // A player that asks for the way turns[n] before step n + 1, and
    // nothing else.
    // (delay instructions after the step).
    Player(int side, std::vector<std::pair<int, int>> turns, int delay = 5)
        : kind(kScript), side(side), turns(std::move(turns)), delay(delay) {}

    int pick(int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); }

    // The way this player wants from here.
    int choose(const Model& m) {
        const int at = m.way[side];
        std::vector<int> free;
        int best = at, bestRoom = -1;
        for (int way : kWays) {
            if (way == (at ^ 4)) continue;
            const int nx = m.x[side] + dx(way), ny = m.y[side] + dy(way);
            if (m.taken(nx, ny)) continue;
            free.push_back(way);
            // The cell the other cycle may take next counts against it.
            const int other = 1 - side;
            const bool contested = std::abs(nx - m.x[other]) + std::abs(ny - m.y[other]) == 1;
            const int room = m.room(nx, ny) - (contested ? 400 : 0) + (way == at ? 1 : 0);
            if (room > bestRoom) best = way, bestRoom = room;
        }
        if (free.empty()) return at;
        const bool ahead = std::find(free.begin(), free.end(), at) != free.end();
        switch (kind) {
            case kGood: return pick(0, 19) == 0 ? free[pick(0, free.size() - 1)] : best;
            case kSimple:  // one cell ahead, and now and then a turn
                if (ahead && pick(0, 9) != 0) return at;
                return free[pick(0, free.size() - 1)];
            case kBad:  // looks ahead only now and then
                if (pick(0, 5) == 0) return kWays[pick(0, 3)];
                if (ahead && pick(0, 2) != 0) return at;
                return pick(0, 1) == 0 ? free[pick(0, free.size() - 1)] : at;
            case kIdle:
            case kScript: break;
        }
        return at;
    }
    void plan(const Model& m, long step) {
        pressed = 0;
        if (kind == kIdle) return;
        if (kind == kScript) {
            for (const auto& [at, way] : turns) {
                if (at == m.steps) pressed = keyOf(side, way);
            }
            from = step + delay;
            to = from + 25;
            return;
        }
        const int want = choose(m);
        if (want == m.way[side]) {
            // Now and then a stray tap: the way it goes or straight back.
            if (pick(0, 7) == 0) pressed = keyOf(side, pick(0, 1) == 0 ? want : want ^ 4);
        } else {
            pressed = keyOf(side, want);
        }
        const int late = kind == kBad ? 40 : 8;
        from = step + pick(0, late);
        to = from + pick(20, 40);
    }
    unsigned keys(long step) const { return step >= from && step < to ? pressed : 0u; }

    Kind kind;
    int side;
    std::vector<std::pair<int, int>> turns;
    int delay = 5;
    std::mt19937 random;
    long from = 0, to = 0;
    unsigned pressed = 0;
};

// The ways a side's keys asked for, by the steps that saw them.
struct Asked {
    void note(unsigned held) {
        for (int s = 0; s < 2; ++s) {
            for (int way : kWays) {
                if (held & keyOf(s, way)) now[s] |= 1u << (way / 2);
            }
        }
    }
    void stepped() {
        for (int s = 0; s < 2; ++s) {
            before2[s] = before[s];
            before[s] = now[s];
            now[s] = 0;
        }
    }
    bool asked(int s, int way) const { return ((now[s] | before[s] | before2[s]) >> (way / 2)) & 1u; }
    unsigned now[2] = {}, before[2] = {}, before2[2] = {};
};

// The end of a round as the model saw it: bit 0 P1 crashed, bit 1 P2.
struct Ending {
    int crashed = 0;
    std::string fault;
    long longest[2] = {0, 0};  // the longest step's work: people only, with a computer
    int late = 0;              // steps whose work outlasted their ticks
    long slowest = 0;          // the longest time from a step's start to the next's
    int flickers = 0;          // in the round, as RomPlay counts them
};

// Checks the step the game has just made against the model, and moves the
// model on.
std::string checkStep(Model& m, const Game& game, const int cpu[2], const Asked& asked) {
    int target[2][2];
    bool taken[2];
    for (int s = 0; s < 2; ++s) {
        const Side r = game.side(s);
        const std::string who = s == 0 ? "P1 " : "P2 ";
        if (r.way == (m.way[s] ^ 4)) return who + "turned straight back";
        if (r.x != m.x[s] + dx(r.way) || r.y != m.y[s] + dy(r.way)) return who + "jumped";
        if (!cpu[s] && r.way != m.way[s] && !asked.asked(s, r.way)) return who + "turned without its key";
        target[s][0] = r.x;
        target[s][1] = r.y;
        taken[s] = m.taken(r.x, r.y);
        if (taken[s] && cpu[s]) {
            for (int way : kWays) {
                if (way != (m.way[s] ^ 4) && !m.taken(m.x[s] + dx(way), m.y[s] + dy(way)))
                    return who + "(the computer) crashed with a way free";
            }
        }
        m.crashed[s] = taken[s];
        if (!taken[s]) {
            m.light(r.x, r.y);
            m.x[s] = r.x;
            m.y[s] = r.y;
        }
        m.way[s] = r.way;
        if (r.second != kEmpty && r.first == kEmpty) return who + "has a second turn without a first";
    }
    const bool met = taken[1] && target[1][0] == target[0][0] && target[1][1] == target[0][1];
    const int expected = (taken[0] || met ? 1 : 0) | (taken[1] ? 2 : 0) | (met ? 4 : 0);
    m.crashed[0] = taken[0];  // met head-on, P1 has moved: its head shows
    if (game.crashes() != expected)
        return "crashes " + std::to_string(game.crashes()) + ", the model says " + std::to_string(expected);
    ++m.steps;
    return "";
}

// Plays the round that has just begun (the game at its first wait) to its
// end, every step checked and the screen held to the model after each.
// Returns the crashes that ended it.
Ending playRound(Game& game, Player& p1, Player& p2, Model& m, long limit = 200000) {
    Ending end;
    Asked asked;
    game.held = [&](long at) {
        const unsigned held = p1.keys(at) | p2.keys(at);
        asked.note(held);
        return held;
    };
    p1.plan(m, game.step());
    p2.plan(m, game.step());
    const std::size_t shownBefore = game.play.presentations.size();
    const long stop = game.step() + limit;
    long begun = -1;
    while (game.step() < stop) {
        if (!game.runTo(game.stepAt, stop - game.step())) break;
        if (begun >= 0) end.slowest = std::max(end.slowest, game.step() - begun);
        begun = game.step();
        const int cpu[2] = {game.side(0).cpu, game.side(1).cpu};
        long work = 0;
        while (game.play.cpu.PC != game.waitAt && game.play.cpu.PC != game.overAt && work < 400) {
            game.step1();
            ++work;
        }
        // People's moves fit in the step's ticks, but for a key pressed
        // just before, whose noting comes first; a computer's that has to
        // try other ways takes longer. (The step that ends the round is
        // not timed.)
        const int computers = cpu[0] + cpu[1];
        const bool last = game.play.cpu.PC == game.overAt;
        if (!last) end.longest[computers > 0] = std::max(end.longest[computers > 0], work);
        end.late += !last && work > 8 * kStepTicks;
        if (!last && work > 8 * kStepTicks + 48 + 48 * computers) {
            end.fault = "a step took " + std::to_string(work) + " instructions";
            return end;
        }
        end.fault = checkStep(m, game, cpu, asked);
        if (!end.fault.empty()) {
            end.fault +=
                " at step " + std::to_string(m.steps) + ", instruction " + std::to_string(game.step());
            return end;
        }
        asked.stepped();
        if (game.play.cpu.PC == game.overAt) {
            end.crashed = game.crashes() & 3;
            end.flickers = game.play.flickers(shownBefore);
            return end;
        }
        end.fault = differences(m.picture(), game);
        if (!end.fault.empty()) return end;
        p1.plan(m, game.step());
        p2.plan(m, game.step());
    }
    end.fault = "the round did not end";
    return end;
}

// The result screen for the round just ended, with the scores after it.
Picture resultPicture(int crashed, const int cpu[2], const int score[2]) {
    Picture p;
    if (crashed == 3) {
        p.text("DRAW", 23, 1);
    } else {
        const int winner = crashed == 1 ? 1 : 0;
        if (cpu[winner]) {
            p.text("CPU WINS", 13, 1);
        } else {
            p.text(winner == 0 ? "P1 WINS" : "P2 WINS", 15, 1);
        }
    }
    p.text(cpu[0] ? "CPU" : "P1", cpu[0] ? 7 : 10, 11);
    p.text(cpu[1] ? "CPU" : "P2", cpu[1] ? 43 : 46, 11);
    p.digit(score[0], 12, 19);
    p.digit(score[1], 48, 19);
    if (score[0] == 5 || score[1] == 5) p.text("MATCH OVER", 9, 26);
    return p;
}

// From the end of a round to its result on the screen; checks it.
std::string checkResult(Game& game, int crashed, const int score[2]) {
    if (!game.runTo(game.resultAt, 2000)) return "no result";
    const int cpu[2] = {game.side(0).cpu, game.side(1).cpu};
    const std::string fault = differences(resultPicture(crashed, cpu, score), game);
    return fault.empty() ? "" : "the result screen: " + fault;
}

// The title, all keys up, then the key pressed: at the first wait of a round.
void start(Game& game, unsigned key) {
    ASSERT_TRUE(game.runTo(game.keyDownAt, 2000)) << "the title waits for a key";
    game.held = [key](long) { return bit(key); };
    ASSERT_TRUE(game.runTo(game.waitAt, 2000)) << "the round begins";
    game.held = nullptr;
}

// Through the result's pause: all keys up, then the key pressed.
void next(Game& game, unsigned key, std::uint16_t to) {
    game.held = nullptr;
    ASSERT_TRUE(game.runTo(game.keyDownAt, 2000));
    game.held = [key](long) { return bit(key); };
    ASSERT_TRUE(game.runTo(to, 2000));
    game.held = nullptr;
}

// ---- Whole matches.
struct MatchCase {
    const char* name;
    Player::Kind p1, p2;
    unsigned startKey;  // the key at the title
    bool p2Joins;       // P2's key pressed at once, so a person drives it
};

void PrintTo(const MatchCase& c, std::ostream* out) {
    *out << c.name;
}

class CyclesMatches : public testing::TestWithParam<std::tuple<MatchCase, unsigned>> {};

// Whole matches, first to five, and the first round of the next one: every
// step checked against the model, every result screen against the score.
TEST_P(CyclesMatches, EveryStepIsTheModelsAndEveryResultItsScore) {
    const auto& [c, seed] = GetParam();
    Game game(seed);
    start(game, c.startKey);
    if (c.p2Joins) {
        // A repeat of the way P2 goes: it turns nothing, but a person
        // drives P2 from now on.
        game.held = [](long) { return keyOf(1, kLeft); };
        game.run(30);
        game.held = nullptr;
        game.run(40);
        ASSERT_EQ(game.side(1).cpu, 0);
    }
    Player p1(c.p1, 0, seed * 7 + 1), p2(c.p2, 1, seed * 7 + 2);
    int score[2] = {0, 0};
    int rounds = 0, draws = 0, late = 0, steps = 0, flickers = 0;
    long slowest = 0;
    long longest[2] = {0, 0};
    for (int match = 0; match < 2; ++match) {
        while (score[0] < 5 && score[1] < 5) {
            Model m;
            const Ending end = playRound(game, p1, p2, m);
            ASSERT_EQ(end.fault, "") << "seed " << seed << ", round " << rounds + 1;
            ++rounds;
            draws += end.crashed == 3;
            late += end.late;
            slowest = std::max(slowest, end.slowest);
            flickers += end.flickers;
            steps += m.steps;
            for (int k = 0; k < 2; ++k) longest[k] = std::max(longest[k], end.longest[k]);
            if (end.crashed == 1) ++score[1];
            if (end.crashed == 2) ++score[0];
            ASSERT_EQ(checkResult(game, end.crashed, score), "") << "round " << rounds;
            if (match == 1) {
                // The next match has begun and played a round.
                std::cout << rounds << " rounds (" << draws << " drawn), " << steps << " steps, " << late
                          << " of them longer than their ticks; the longest took " << longest[0]
                          << " instructions with people only, " << longest[1]
                          << " with a computer; from step to step at most " << slowest << " instructions\n";
                EXPECT_EQ(flickers, 0) << "something vanished for a visible moment during a round";
                // Most steps keep their pace, two computers' too (a long one is
                // a computer trying other ways or a key noted at the step).
                EXPECT_LE(late * 5, steps * 2) << "more than two steps in five outlasted their ticks";
                return;
            }
            next(game, 0x1, score[0] < 5 && score[1] < 5 ? game.waitAt : game.keysUpAt);
        }
        // The match is over: the title again, both sides the computer's
        // until a key says otherwise.
        EXPECT_EQ(differences(titlePicture(), game), "");
        EXPECT_EQ(game.side(0).cpu + game.side(1).cpu, 2);
        score[0] = score[1] = 0;
        start(game, kKeys[0][0]);
        if (c.p2Joins) {
            game.held = [](long) { return keyOf(1, kLeft); };
            game.run(30);
            game.held = nullptr;
        }
        EXPECT_LT(rounds, 60);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Players, CyclesMatches,
    testing::Combine(testing::Values(MatchCase{"GoodAgainstCpu", Player::kGood, Player::kIdle, 0x2, false},
                                     MatchCase{"BadAgainstCpu", Player::kBad, Player::kIdle, 0x5, false},
                                     MatchCase{"TwoPeople", Player::kGood, Player::kBad, 0x6, true},
                                     MatchCase{"TwoComputers", Player::kIdle, Player::kIdle, 0x1, false}),
                     testing::Values(1u, 7u, 42u)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "Seed" + std::to_string(std::get<1>(info.param));
    });

// A person on each side from the start: the title's key is P1's, and P2's
// key for the way it goes (which turns nothing) follows.
void startTwoPeople(Game& game) {
    start(game, kKeys[0][0]);
    game.held = [](long) { return keyOf(1, kLeft); };
    game.run(30);
    game.held = nullptr;
    game.run(40);
    ASSERT_EQ(game.side(0).cpu + game.side(1).cpu, 0);
}

struct CrashCase {
    const char* name;
    std::vector<std::pair<int, int>> p1, p2;  // the turns, before which step
    int crashed;                              // bit 0: P1 crashed, bit 1: P2
    int steps;
    int cell[2];      // the cell run into (P2's when both crashed)
    int p2Delay = 5;  // instructions from a step to P2's tap
};

void PrintTo(const CrashCase& c, std::ostream* out) {
    *out << c.name;
}

class CyclesCrashes : public testing::TestWithParam<CrashCase> {};

// Walls, trails and meetings: the model (which knows the field) and the
// game (which knows only the collision flag of each cell it draws) agree
// on every step; the round ends where and when it must, the cell run into
// blinks three times, and the result names the winner.
TEST_P(CyclesCrashes, EndTheRoundWhereTheCycleRunsIntoALitCell) {
    const CrashCase& c = GetParam();
    Game game;
    startTwoPeople(game);
    Player p1(0, c.p1), p2(1, c.p2, c.p2Delay);
    Model m;
    const Ending end = playRound(game, p1, p2, m);
    ASSERT_EQ(end.fault, "");
    EXPECT_EQ(end.crashed, c.crashed);
    EXPECT_EQ(m.steps, c.steps);
    const Side hit = game.side(c.crashed == 1 ? 0 : 1);
    EXPECT_EQ(hit.x, c.cell[0]);
    EXPECT_EQ(hit.y, c.cell[1]);
    // The cells run into blink, turned over and back three times; nothing
    // else changes. (Two that met in one cell blink it once.)
    std::vector<std::pair<int, int>> hits;
    for (int s = 0; s < 2; ++s) {
        const bool met = s == 0 && (game.crashes() & 4) != 0;
        if ((c.crashed >> s & 1) && !met) hits.push_back({game.side(s).x, game.side(s).y});
    }
    const Picture field = m.picture();
    const auto pixelOf = [](int cell, int size) { return (2 * cell + 1) & (size - 1); };
    int changes = 0;
    bool shown = true;
    while (game.play.cpu.PC != game.resultAt && game.step() < 5000000) {
        game.step1();
        const bool lit = game.play.lit(pixelOf(hits[0].first, 64), pixelOf(hits[0].second, 32));
        if (game.play.cpu.PC != label("blink_wait") || lit == shown) continue;
        ++changes;
        shown = lit;
        Picture now = field;
        for (const auto& [hx, hy] : hits) {
            for (int i = 0; i < 2 && changes % 2 == 1; ++i) {
                for (int j = 0; j < 2; ++j) {
                    bool& pixel = now.pixel[((pixelOf(hy, 32) + j) & 31) * 64 + ((pixelOf(hx, 64) + i) & 63)];
                    pixel = !pixel;
                }
            }
        }
        ASSERT_EQ(differences(now, game), "") << "blink " << changes;
    }
    EXPECT_EQ(changes, 6);
    const int cpu[2] = {0, 0};
    const int score[2] = {c.crashed == 2 ? 1 : 0, c.crashed == 1 ? 1 : 0};
    EXPECT_EQ(differences(resultPicture(c.crashed, cpu, score), game), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CyclesCrashes,
    testing::Values(CrashCase{"TopWall", {{0, kUp}}, {}, 1, 8, {7, -1}},
                    CrashCase{"BottomWall", {{0, kDown}}, {}, 1, 8, {7, 15}},
                    CrashCase{"LeftWall", {{0, kUp}, {1, kLeft}}, {}, 1, 9, {-1, 6}},
                    CrashCase{"RightWall", {}, {{0, kUp}, {1, kRight}}, 2, 9, {31, 6}},
                    CrashCase{"OwnTrail", {{0, kUp}, {1, kLeft}, {2, kDown}, {3, kRight}}, {}, 1, 4, {7, 7}},
                    CrashCase{"OthersTrail", {{0, kUp}, {6, kRight}}, {}, 2, 16, {7, 7}},
                    CrashCase{"HeadOnInOneCell", {}, {}, 3, 8, {15, 7}},
                    // P2's tap well after P1's, in the pause before the
                    // first step: P1's press is being noted meanwhile.
                    CrashCase{"BothIntoWallsAtOnce", {{0, kUp}}, {{0, kUp}}, 3, 8, {23, -1}, 100}),
    [](const auto& info) { return std::string(info.param.name); });

// A lit pixel the game never drew is as good as a trail: what decides a
// crash is the collision flag of the cell drawn, nothing the game keeps.
TEST(Cycles, ALitPixelAheadIsACrash) {
    Game game;
    startTwoPeople(game);
    // P1 goes right along row 7 (pixel rows 15 and 16); one pixel of cell
    // (12, 7) is lit behind the game's back.
    game.play.cpu.display[16 * 64 + 26] = 1;
    game.play.shown[16 * 64 + 26] = true;
    ASSERT_TRUE(game.runTo(game.overAt, 20000));
    EXPECT_EQ(game.crashes(), 1);
    EXPECT_EQ(game.side(0).x, 12);
    EXPECT_EQ(game.side(0).y, 7);
    EXPECT_TRUE(game.play.lit(26, 16)) << "the pixel is lit again at once";
    EXPECT_FALSE(game.play.lit(25, 15)) << "the rest of the cell stays dark";
    EXPECT_TRUE(game.play.lit(23, 15) && game.play.lit(24, 15)) << "P1's last cell is trail";
}

// The first second after power-on with no key: the title and nothing
// else, drawn once; the first key then starts a round with both cycles at
// their start, and the first step waits for the round's pause.
TEST(Cycles, TheFirstSecondWithoutAKeyChangesNothingButTheTitle) {
    Game game;
    ASSERT_TRUE(game.runTo(game.keyDownAt, 2000));
    const std::size_t drawn = game.play.presentations.size();
    EXPECT_EQ(differences(titlePicture(), game), "");
    game.run(500 - game.step());
    EXPECT_EQ(game.play.presentations.size(), drawn) << "nothing is drawn while the title waits";
    EXPECT_EQ(differences(titlePicture(), game), "");
    EXPECT_TRUE(game.play.cpu.PC >= game.keysUpAt && game.play.cpu.PC < label("take_side"));
    game.held = [](long) { return bit(0x6); };
    ASSERT_TRUE(game.runTo(game.waitAt, 1000));
    const long begun = game.step();
    EXPECT_EQ(differences(Model().picture(), game), "");
    ASSERT_TRUE(game.runTo(game.stepAt, 1000));
    EXPECT_GE(game.step() - begun, 8 * 39) << "the round's pause";
    EXPECT_EQ(differences(Model().picture(), game), "") << "nothing moved before the first step";
    EXPECT_EQ(game.side(0).cpu, 0) << "P1's key started it: P1 is a person's";
    EXPECT_EQ(game.side(1).cpu, 1);
    EXPECT_EQ(game.side(0).way, kRight) << "the key that starts the round turns nothing";
}

// Quick taps: each held 60 ms (30 instructions), 20 ms between two.
constexpr long kTap = 30, kTapEvery = 40;

// The way P1 goes after each of the next steps, with the keys of taps held
// from offset instructions into a step on (tap instructions each, one every
// every), both sides a person's and P2 holding otherHeld from a step before.
std::vector<int> waysAfterTaps(long offset, std::vector<int> taps, unsigned otherHeld = 0, long tap = kTap,
                               long every = kTapEvery, int side = 0) {
    Game game;
    startTwoPeople(game);
    EXPECT_TRUE(game.runTo(game.stepAt, 2000));
    game.held = [&](long) { return otherHeld; };  // held since a step before
    EXPECT_TRUE(game.runTo(game.stepAt, 2000));   // a step begins
    const long from = game.step() + offset;
    game.held = [&](long at) {
        const long t = at - from;
        if (t < 0 || t >= every * static_cast<long>(taps.size())) return otherHeld;
        return (t % every < tap ? keyOf(side, taps[t / every]) : 0u) | otherHeld;
    };
    std::vector<int> ways;
    for (int n = 0; n < 5; ++n) {
        EXPECT_TRUE(game.runTo(game.stepAt, 2000));
        ways.push_back(game.side(side).way);
    }
    return ways;
}

struct TapCase {
    const char* name;
    std::vector<int> taps;
    std::vector<int> turns;  // the ways P1 then takes, one a step
};

void PrintTo(const TapCase& c, std::ostream* out) {
    *out << c.name;
}

class CyclesTaps : public testing::TestWithParam<TapCase> {};

// Two quick taps at every instruction of a step: the turns they ask for
// follow one a step, in order; a repeat or a reversal never takes a noted
// turn's place.
TEST_P(CyclesTaps, TurnInOrderAtEveryTimingWithinAStep) {
    const TapCase& c = GetParam();
    for (long offset = 0; offset < 8 * kStepTicks; ++offset) {
        const std::vector<int> ways = waysAfterTaps(offset, c.taps);
        // The steps before the taps count go right; from the first turn on,
        // the turns follow one a step, then it goes on.
        std::size_t at = 0;
        while (at < ways.size() && ways[at] == kRight) ++at;
        ASSERT_LE(at, 2u) << "no turn at +" << offset;
        std::vector<int> seen;
        for (std::size_t i = at; i < ways.size(); ++i) {
            if (seen.empty() || ways[i] != seen.back()) seen.push_back(ways[i]);
        }
        EXPECT_EQ(seen, c.turns) << "taps at +" << offset;
        for (std::size_t i = 1; i < c.turns.size(); ++i)
            EXPECT_EQ(ways[at + i], c.turns[i]) << "the turns come one a step, +" << offset;
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, CyclesTaps,
                         testing::Values(TapCase{"UpThenLeft", {kUp, kLeft}, {kUp, kLeft}},
                                         TapCase{"DownThenLeft", {kDown, kLeft}, {kDown, kLeft}},
                                         TapCase{"RepeatThenUp", {kRight, kUp}, {kUp}},
                                         TapCase{"ReversalThenUp", {kLeft, kUp}, {kUp}},
                                         TapCase{"UpThenUp", {kUp, kUp}, {kUp}},
                                         TapCase{"UpThenItsReversal", {kUp, kDown}, {kUp}},
                                         TapCase{"ThreeTurns", {kUp, kLeft, kDown}, {kUp, kLeft}}),
                         [](const auto& info) { return std::string(info.param.name); });

// One player holding a key that LD K finds before the other's (P2's right
// over all of P1's keys, P1's right over P2's left; each a way its cycle
// ignores) hides nothing of the other's: two taps of 200 ms each, at every
// timing within a step, both turn the other cycle.
TEST(Cycles, TapsTurnWhileTheOtherPlayerHoldsAKey) {
    constexpr long kLongTap = 100;
    struct Case {
        int side, goes;
        unsigned otherHeld;
        std::vector<int> taps;
    };
    for (const Case& c :
         {Case{0, kRight, keyOf(1, kRight), {kUp, kLeft}}, Case{1, kLeft, keyOf(0, kRight), {kUp, kLeft}},
          Case{1, kLeft, keyOf(0, kRight), {kDown, kLeft}}}) {
        for (long offset = 0; offset < 8 * kStepTicks; ++offset) {
            const std::vector<int> ways =
                waysAfterTaps(offset, c.taps, c.otherHeld, kLongTap, kLongTap + 10, c.side);
            std::size_t at = 0;
            while (at < ways.size() && ways[at] == c.goes) ++at;
            std::vector<int> seen;
            for (std::size_t i = at; i < ways.size(); ++i) {
                if (seen.empty() || ways[i] != seen.back()) seen.push_back(ways[i]);
            }
            EXPECT_EQ(seen, c.taps) << "P" << c.side + 1 << "'s taps at +" << offset;
        }
    }
}

// A side nobody has touched is the computer's: P1 idle loses to it, and it
// never crashes while a way is free (checked at every step). Its first key
// hands it to a person, who then steers it.
TEST(Cycles, TheComputerDrivesASideNobodyTouches) {
    Game game;
    start(game, kKeys[0][1]);  // P1's right: a repeat, P1 goes on
    EXPECT_EQ(game.side(1).cpu, 1);
    Player idle(Player::kIdle, 0, 1), none(Player::kIdle, 1, 2);
    Model m;
    const Ending end = playRound(game, idle, none, m);
    ASSERT_EQ(end.fault, "");
    EXPECT_EQ(end.crashed, 1) << "the computer won";
    const int cpu[2] = {0, 1}, score[2] = {0, 1};
    ASSERT_EQ(checkResult(game, end.crashed, score), "");
    EXPECT_EQ(differences(resultPicture(1, cpu, score), game), "") << "CPU WINS";
    // The next round: P2's up key, and from then on P2 goes where its keys
    // say: up into the top wall.
    next(game, 0x1, game.waitAt);
    EXPECT_EQ(game.side(1).cpu, 1);
    Player script1(0, {}), script2(1, {{0, kUp}}, 60);
    Model fresh;
    const Ending mine = playRound(game, script1, script2, fresh);
    ASSERT_EQ(mine.fault, "");
    EXPECT_EQ(game.side(1).cpu, 0);
    EXPECT_EQ(mine.crashed, 2);
    EXPECT_EQ(game.side(1).y, -1) << "P2 went up into the wall";
}

// Against the computer a simple player (it looks one cell ahead and turns
// now and then) wins some rounds and loses some; a player who looks ahead
// at the room left wins more; one who never steers loses them all.
TEST(Cycles, TheComputerIsAFairOpponent) {
    const auto play = [](Player::Kind kind, unsigned seed, int rounds) {
        Game game(seed);
        start(game, kKeys[0][1]);
        Player me(kind, 0, seed), it(Player::kIdle, 1, seed + 1);
        int won = 0, lost = 0, drawn = 0;
        for (int r = 0; r < rounds; ++r) {
            Model m;
            const Ending end = playRound(game, me, it, m);
            EXPECT_EQ(end.fault, "");
            if (!end.fault.empty()) break;
            won += end.crashed == 2;
            lost += end.crashed == 1;
            drawn += end.crashed == 3;
            EXPECT_TRUE(game.runTo(game.resultAt, 2000));
            // The match's end goes back to the title: start again.
            const bool over =
                game.play.cpu.memory[label("scores")] == 5 || game.play.cpu.memory[label("scores") + 1] == 5;
            next(game, 0x1, over ? game.keysUpAt : game.waitAt);
            if (over) start(game, kKeys[0][1]);
        }
        return std::array<int, 3>{won, lost, drawn};
    };
    const auto simple = play(Player::kSimple, 3, 40);
    const auto good = play(Player::kGood, 4, 40);
    const auto idle = play(Player::kIdle, 5, 10);
    std::cout << "against the computer, of 40 rounds: a simple player won " << simple[0] << ", lost "
              << simple[1] << ", drew " << simple[2] << "; a good player won " << good[0] << ", lost "
              << good[1] << ", drew " << good[2] << "\n";
    EXPECT_GE(simple[0], 6) << "the computer can be beaten";
    EXPECT_GE(simple[1], 6) << "and beats a simple player too";
    EXPECT_GT(good[0], simple[0]);
    EXPECT_EQ(idle[0], 0);
}

// After a round, the result stands: a key held from the crash on, or
// pressed while the crash blinks, starts nothing; once all keys are up,
// a key starts the next round.
TEST(Cycles, AKeyHeldAtTheEndDoesNotSkipTheResult) {
    Game game;
    startTwoPeople(game);
    Player p1(0, {{0, kUp}}), p2(1, {});
    Model m;
    ASSERT_EQ(playRound(game, p1, p2, m).fault, "");
    // Held from the crash on, for five seconds.
    game.held = [](long) { return keyOf(0, kUp); };
    game.run(2500);
    EXPECT_TRUE(game.play.cpu.PC >= game.keysUpAt && game.play.cpu.PC < label("take_side"));
    const int cpu[2] = {0, 0}, score[2] = {0, 1};
    EXPECT_EQ(differences(resultPicture(1, cpu, score), game), "");
    // Let go, then a key: the next round.
    game.held = nullptr;
    game.run(20);
    game.held = [](long) { return bit(0xA); };
    EXPECT_TRUE(game.runTo(game.waitAt, 500));
    EXPECT_EQ(differences(Model().picture(), game), "");

    // A tap while the crash still blinks starts nothing either.
    Game other;
    startTwoPeople(other);
    Player q1(0, {{0, kUp}}), q2(1, {});
    Model n;
    ASSERT_EQ(playRound(other, q1, q2, n).fault, "");
    const long over = other.step();
    other.held = [over](long at) { return at >= over + 100 && at < over + 130 ? bit(0x3) : 0u; };
    ASSERT_TRUE(other.runTo(other.resultAt, 2000));
    other.run(1000);
    EXPECT_TRUE(other.play.cpu.PC >= other.keysUpAt && other.play.cpu.PC < label("take_side"));
}

}  // namespace
