// The bundled Snake, played the way the program plays it: one instruction
// per pass, a delay-timer tick every 8, every presentation watched. The
// tests keep their own model of the snake, built from the moves they see,
// and hold the screen to it at every instruction where the game waits for
// its next frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "assembler.h"
#include "core/delay_timer.h"
#include "runner.h"

namespace {

const std::string kRoot = KORVELLE_SOURCE_DIR;

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The address of a label of rom-src/snake.asm.
std::uint16_t snakeLabel(const std::string& label) {
    static const std::map<std::string, std::uint16_t> labels = [] {
        std::map<std::string, std::uint16_t> found;
        for (const ListingLine& line : assemble(readText(kRoot + "/rom-src/snake.asm")).listing) {
            const std::size_t colon = line.source.find(':');
            if (colon != std::string::npos && line.source.find_first_of(" ;") > colon)
                found[line.source.substr(0, colon)] = line.address;
        }
        return found;
    }();
    const auto at = labels.find(label);
    if (at != labels.end()) return at->second;
    ADD_FAILURE() << "no label " << label;
    return 0;
}

// What the game keeps where: the head's and the tail's grid index, the way
// the head goes, the ticks per frame and the score in registers; the field
// as a 16 x 16 grid of bytes (row 0 and column 0 wall) at the label grid.
constexpr int kHead = 5, kTail = 8, kWay = 9, kPace = 0xB, kScore = 0xC;
constexpr std::uint8_t kGridFood = 2;

// A cell's grid index and the steps of the four ways, with their keys.
struct Way {
    int step;
    unsigned key;
};
constexpr Way kUp{-16, 0x5}, kLeft{-1, 0x7}, kDown{16, 0x8}, kRight{1, 0x9};
constexpr Way kWays[] = {kUp, kRight, kDown, kLeft};  // clockwise

int next(int cell, int step) {
    return (cell + step) & 0xFF;
}
bool inside(int cell) {
    return (cell & 0x0F) != 0 && (cell >> 4) != 0;
}
int keyOf(int step) {
    for (const Way& way : kWays) {
        if (way.step == step) return static_cast<int>(way.key);
    }
    return -1;
}
constexpr unsigned bit(unsigned key) {
    return 1u << key;
}

constexpr int kStartLength = 3;
constexpr int kCells = 225;

struct SnakeGame {
    SnakeGame() {
        std::string error;
        EXPECT_TRUE(loadRomFile(kRoot + "/rom/snake", cpu, error)) << error;
        setDelayTimer(0);
        std::fill(std::begin(darkSince), std::end(darkSince), -1L);
    }

    // One instruction with the keys of the mask held.
    void step1(unsigned held) {
        for (int k = 0; k < 16; ++k) cpu.keys[k] = (held >> k) & 1;
        cpu.step();
        ++step;
        if (step % 8 == 0) {
            delayTimerTick(16, nullptr);
            ++ticks;
        }
        if (!cpu.drawFlag) return;
        cpu.drawFlag = false;
        const bool cleared =
            std::all_of(std::begin(cpu.display), std::end(cpu.display), [](auto p) { return p == 0; });
        for (int i = 0; i < 2048; ++i) {
            const bool on = cpu.display[i] != 0;
            if (on && !shown[i]) {
                // A pixel dark for a visible moment (3 or more instructions)
                // and lit again soon after blinked; the clear of a new game
                // is no blink.
                const long dark = step - darkSince[i];
                if (darkSince[i] >= 0 && dark >= 3 && dark <= 12) ++blinks;
                darkSince[i] = -1;
            } else if (!on && shown[i]) {
                darkSince[i] = cleared ? -1 : step;
            }
            shown[i] = on;
        }
        if (fieldLit() < floor) ++dips;
    }
    // Lit pixels in the field, the wall's included.
    int fieldLit() const {
        int lit = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) lit += cpu.display[y * 64 + x] != 0;
        }
        return lit;
    }
    void run(long steps, unsigned held = 0) {
        for (long i = 0; i < steps; ++i) step1(held);
    }
    // Runs until PC is at the address, at most limit instructions.
    bool runTo(std::uint16_t address, long limit, unsigned held = 0) {
        for (long i = 0; i < limit; ++i) {
            step1(held);
            if (cpu.PC == address) return true;
        }
        return false;
    }
    std::uint8_t grid(int cell) const { return cpu.memory[gridAt + cell]; }
    bool lit(int x, int y) const { return cpu.display[(y & 31) * 64 + (x & 63)] != 0; }

    CPU cpu;
    long step = 0;
    long ticks = 0;
    int blinks = 0;
    // Presentations that showed the field with fewer lit pixels than it had
    // when the frame began: something (a cell of the snake) was missing.
    int floor = 0;
    int dips = 0;
    bool shown[2048] = {};
    long darkSince[2048];
    const std::uint16_t gridAt = snakeLabel("grid");
    const std::uint16_t waitAt = snakeLabel("wait");
    const std::uint16_t endAt = snakeLabel("the_end");
    const std::uint16_t keysUpAt = snakeLabel("keys_up");
};

// The screen as the model says it must be: the wall, the title, the score,
// the snake's cells (2 x 2 pixels), the food (two diagonal pixels), and
// nothing else.
struct Picture {
    bool pixel[2048] = {};
    void set(int x, int y) { pixel[(y & 31) * 64 + (x & 63)] = true; }
    void sprite(const std::uint8_t* rows, int n, int x, int y) {
        for (int r = 0; r < n; ++r) {
            for (int k = 0; k < 8; ++k) {
                if ((rows[r] << k) & 0x80) set(x + k, y + r);
            }
        }
    }
};

int columnOf(int cell) {
    return (cell & 0x0F) * 2 - 1;
}
int rowOf(int cell) {
    return (cell >> 4) * 2 - 1;
}

// The model of one game: the snake's cells, tail first, the food and the
// score, advanced by each move the game makes and checked against the
// rules of the game.
struct Model {
    std::deque<int> body{131, 132, 133};  // row 8, columns 3 to 5
    int food = -1;
    int score = 0;
    int way = kRight.step;
    unsigned keysSinceMove = 0;
    int eaten = 0;  // pieces eaten in this model's game
    std::map<int, std::vector<long>> framesByLength;

    bool onSnake(int cell) const { return std::find(body.begin(), body.end(), cell) != body.end(); }
    int head() const { return body.back(); }

    // The game moved its head to cell: a fault, or "".
    std::string move(int cell, const SnakeGame& game) {
        const int step = ((cell - head()) + 256) & 0xFF;
        const int signedStep = step > 128 ? step - 256 : step;
        if (keyOf(signedStep) < 0)
            return "the head jumped from " + std::to_string(head()) + " to " + std::to_string(cell);
        if (signedStep == -way) return "the snake turned straight back";
        if (signedStep != way && !(keysSinceMove & bit(keyOf(signedStep))))
            return "it turned without its key";
        if (!inside(cell)) return "the head went into the wall";
        const bool eats = cell == food;
        if (!eats) body.pop_front();
        if (onSnake(cell)) return "the head went into the snake";
        body.push_back(cell);
        way = signedStep;
        keysSinceMove = 0;
        if (eats) {
            ++score;
            ++eaten;
            food = foodInGrid(game);
        }
        return "";
    }
    // The one cell of the grid that holds food, or -1.
    static int foodInGrid(const SnakeGame& game) {
        int found = -1;
        for (int cell = 0; cell < 256; ++cell) {
            if (game.grid(cell) != kGridFood) continue;
            if (found >= 0) return -2;
            found = cell;
        }
        return found;
    }
};

// The title, five letters of five rows from column 36 in row 2, as the
// game's own sprite data holds them.
void title(Picture& p, const SnakeGame& game, const std::string& label, int letters, int x, int y) {
    const std::uint16_t at = snakeLabel(label);
    for (int letter = 0; letter < letters; ++letter)
        p.sprite(&game.cpu.memory[at + letter * 5], 5, x + letter * 5, y);
}

Picture expected(const Model& model, const SnakeGame& game) {
    Picture p;
    for (int i = 0; i < 32; ++i) {
        p.set(i, 0);
        p.set(i, 31);
        p.set(0, i);
        p.set(31, i);
    }
    title(p, game, "word_snake", 5, 36, 2);
    const int digits[3] = {model.score / 100, model.score / 10 % 10, model.score % 10};
    for (int d = 0; d < 3; ++d) p.sprite(&kFont[digits[d] * 5], 5, 41 + d * 5, 13);
    for (int cell : model.body) {
        const int x = columnOf(cell), y = rowOf(cell);
        p.set(x, y);
        p.set(x + 1, y);
        p.set(x, y + 1);
        p.set(x + 1, y + 1);
    }
    if (model.food >= 0) {
        p.set(columnOf(model.food), rowOf(model.food));
        p.set(columnOf(model.food) + 1, rowOf(model.food) + 1);
    }
    return p;
}

// Where the screen and the model part: "" when nowhere.
std::string screenFault(const Model& model, const SnakeGame& game) {
    const Picture p = expected(model, game);
    int missing = 0, extra = 0, first = -1;
    for (int i = 0; i < 2048; ++i) {
        const bool on = game.cpu.display[i] != 0;
        if (on == p.pixel[i]) continue;
        (on ? extra : missing) += 1;
        if (first < 0) first = i;
    }
    if (missing + extra == 0) return "";
    return std::to_string(missing) + " pixels missing and " + std::to_string(extra) +
           " left behind, first at (" + std::to_string(first % 64) + ", " + std::to_string(first / 64) + ")";
}

// The game's own record agrees with the model: head, tail, score, and a
// grid that holds the snake's cells and the food and nothing else inside
// the wall.
std::string stateFault(const Model& model, const SnakeGame& game) {
    const CPU& cpu = game.cpu;
    if (cpu.V[kHead] != model.head()) return "V5 is not the head";
    if (cpu.V[kTail] != model.body.front()) return "V8 is not the tail";
    if (cpu.V[kScore] != model.score) return "VC is not the score";
    if (cpu.V[3] != columnOf(model.head()) || cpu.V[4] != rowOf(model.head()))
        return "V3 V4 are not the head's pixel";
    if (cpu.V[6] != columnOf(model.body.front()) || cpu.V[7] != rowOf(model.body.front()))
        return "V6 V7 are not the tail's pixel";
    for (int cell = 0; cell < 256; ++cell) {
        const int value = game.grid(cell);
        if (!inside(cell)) {
            if (value != 1) return "the wall has a gap in the grid at " + std::to_string(cell);
        } else if (model.onSnake(cell)) {
            if (keyOf(value == 4 ? -16 : value == 8 ? -1 : value == 12 ? 1 : value == 16 ? 16 : 0) < 0)
                return "a snake cell holds no way in the grid";
        } else if (value != (cell == model.food ? kGridFood : 0)) {
            return "the grid holds " + std::to_string(value) + " at empty cell " + std::to_string(cell);
        }
    }
    if (model.food >= 0 && model.onSnake(model.food)) return "the food is on the snake";
    if (model.food == -2) return "more than one piece of food";
    if (model.food == -1 && static_cast<int>(model.body.size()) < kCells) return "no food";
    return "";
}

// A player that steers by a seeded plan: towards the food along safe cells,
// now and then a random safe turn, a stray key (one that does not steer, or
// the way straight back) between its turns, taps of random length at random
// moments; and from a seeded score on, an end of its plan's choice: straight
// on into the wall, or round and round into itself.
struct Player {
    explicit Player(unsigned seed) : random(seed) {}

    // The keys to hold at this instruction.
    unsigned keys(long step) const { return step >= pressFrom && step < pressTo ? pressed : 0u; }

    // The model has just moved (or a game has just begun): plan the next press.
    void plan(const Model& model, long step) {
        if (model.eaten == 0 && model.body.size() == kStartLength && !ending) {
            endAt = std::uniform_int_distribution<int>(3, 30)(random);
            spiral = std::uniform_int_distribution<int>(0, 1)(random) == 1;
        }
        ending = model.score >= endAt;
        int want = model.way;
        if (ending) {
            if (spiral) want = clockwise(model.way);
        } else {
            want = steer(model);
        }
        pressFrom = step + std::uniform_int_distribution<long>(0, 10)(random);
        pressTo = pressFrom + std::uniform_int_distribution<long>(19, 40)(random);
        if (want != model.way) {
            pressed = bit(keyOf(want));
        } else if (std::uniform_int_distribution<int>(0, 7)(random) == 0) {
            const unsigned stray[] = {0x0, 0x1, 0x4, 0x6, 0xA, 0xF};
            pressed = std::uniform_int_distribution<int>(0, 1)(random) == 0
                          ? bit(keyOf(-model.way))
                          : bit(stray[std::uniform_int_distribution<int>(0, 5)(random)]);
        } else {
            pressed = 0;
        }
    }
    static int clockwise(int way) {
        for (int i = 0; i < 4; ++i) {
            if (kWays[i].step == way) return kWays[(i + 1) % 4].step;
        }
        return way;
    }
    int steer(const Model& model) {
        std::vector<int> safe, closer;
        const auto distance = [&](int cell) {
            return std::abs((cell & 15) - (model.food & 15)) + std::abs((cell >> 4) - (model.food >> 4));
        };
        for (const Way& way : kWays) {
            if (way.step == -model.way) continue;
            const int cell = next(model.head(), way.step);
            const bool free = inside(cell) && (!model.onSnake(cell) || cell == model.body.front());
            if (!free) continue;
            safe.push_back(way.step);
            if (model.food >= 0 && distance(cell) < distance(model.head())) closer.push_back(way.step);
        }
        if (safe.empty()) return model.way;
        const bool wander = std::uniform_int_distribution<int>(0, 9)(random) == 0;
        const std::vector<int>& from = closer.empty() || wander ? safe : closer;
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
    }

    std::mt19937 random;
    long pressFrom = 0, pressTo = 0;
    unsigned pressed = 0;
    int endAt = 10;
    bool spiral = false;
    bool ending = false;
};

// Plays one game from its first frame to its end, checking everything at
// each instruction where the game waits for its frame. Returns a fault, or
// "" with the model as the game ended.
std::string playToTheEnd(SnakeGame& game, Player& player, Model& model, long limit) {
    model.food = Model::foodInGrid(game);
    player.plan(model, game.step);
    const long end = game.step + limit;
    long lastMove = game.step;
    bool ateLastMove = false;
    while (game.step < end) {
        const unsigned held = player.keys(game.step);
        model.keysSinceMove |= held;
        game.step1(held);
        if (game.cpu.PC == game.endAt) {
            // The end: the head's next cell must be the wall or the snake
            // (not the tail's cell, which the tail leaves).
            const int way = game.cpu.V[kWay] == 4    ? -16
                            : game.cpu.V[kWay] == 8  ? -1
                            : game.cpu.V[kWay] == 12 ? 1
                                                     : 16;
            if (way == -model.way) return "the game ended by a turn straight back";
            if (way != model.way && !(model.keysSinceMove & bit(keyOf(way))))
                return "a turn without its key ended it";
            const int cell = next(model.head(), way);
            if (inside(cell) && (!model.onSnake(cell) || cell == model.body.front()))
                return "the game ended with the cell ahead free";
            return "";
        }
        if (game.cpu.PC != game.waitAt) continue;
        if (game.cpu.V[kHead] != model.head()) {
            const int before = model.score;
            const std::string fault = model.move(game.cpu.V[kHead], game);
            if (!fault.empty()) return fault + " at instruction " + std::to_string(game.step);
            // The frame's length, from move to move, by the snake's length
            // (frames that follow a piece eaten do more work and are left out).
            if (!ateLastMove)
                model.framesByLength[static_cast<int>(model.body.size())].push_back(game.step - lastMove);
            ateLastMove = model.score != before;
            lastMove = game.step;
            player.plan(model, game.step);
        }
        std::string fault = stateFault(model, game);
        if (fault.empty()) fault = screenFault(model, game);
        if (!fault.empty()) return fault + " at instruction " + std::to_string(game.step);
        game.floor = game.fieldLit();
    }
    return "the game did not end";
}

// The ending screen: the field as it was, and OVER under the score.
std::string endScreenFault(const Model& model, SnakeGame& game) {
    if (!game.runTo(game.keysUpAt, 200)) return "no wait for the keys to be released";
    Picture p = expected(model, game);
    title(p, game, "word_over", 4, 38, 24);
    for (int i = 0; i < 2048; ++i) {
        if ((game.cpu.display[i] != 0) != p.pixel[i])
            return "the end screen differs at (" + std::to_string(i % 64) + ", " + std::to_string(i / 64) +
                   ")";
    }
    return "";
}

class SnakeGames : public testing::TestWithParam<unsigned> {};

// Two whole games for each seed, the second begun by a key of the seed's
// choice after the first has ended.
TEST_P(SnakeGames, TheScreenShowsExactlyTheSnakeTheFoodAndTheScoreAtEveryFrame) {
    const unsigned seed = GetParam();
    std::srand(seed);
    SnakeGame game;
    Player player(seed);
    int pieces = 0;
    for (int round = 0; round < 2; ++round) {
        Model model;
        ASSERT_TRUE(game.runTo(game.waitAt, 2000)) << "the game starts";
        const std::string fault = playToTheEnd(game, player, model, 400000);
        ASSERT_EQ(fault, "") << "seed " << seed << ", game " << round + 1;
        EXPECT_EQ(model.score, model.eaten);
        EXPECT_EQ(static_cast<int>(model.body.size()), kStartLength + model.eaten)
            << "one cell more for each piece";
        ASSERT_EQ(endScreenFault(model, game), "");
        pieces += model.eaten;
        // All keys up, then the seed's key starts the next game.
        game.run(100);
        EXPECT_EQ(game.cpu.V[kScore], model.score) << "the game stays over while no key is pressed";
        const unsigned key = static_cast<unsigned>(seed + round * 7) % 16;
        game.floor = 0;
        game.run(30, bit(key));
        std::printf("seed %u game %d: score %d, ends at step %ld\n", seed, round, model.score, game.step);
        player = Player(seed * 31 + round);
    }
    EXPECT_GE(pieces, 3) << "the player ate";
    EXPECT_EQ(game.blinks, 0) << "pixels that blinked";
    EXPECT_EQ(game.dips, 0) << "presentations with a cell missing";
}

INSTANTIATE_TEST_SUITE_P(Seeds, SnakeGames, testing::Values(1u, 2u, 5u, 8u, 13u, 42u));

}  // namespace
