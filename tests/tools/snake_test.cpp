// The bundled Snake, played the way the program plays it: one instruction
// per pass, a delay-timer tick every 8, every presentation watched. The
// tests keep their own model of the snake, built from the moves they see,
// and hold the screen to it at every instruction where the game waits for
// its next frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "assembler.h"
#include "core/delay_timer.h"
#include "rom_play.h"
#include "runner.h"

namespace {

const std::string kRoot = KORVELLE_SOURCE_DIR;

std::uint16_t snakeLabel(const std::string& label) {
    return romLabel("snake", label);
}

// What the game keeps where: the head's and the tail's grid index, the way
// the head goes, the two queued turns and the ticks per step in registers;
// the score in a byte at the label score; the field as a 16 x 16 grid of
// bytes (row 0 and column 0 wall) at the label grid.
constexpr int kHead = 5, kTail = 8, kWay = 9, kFirstTurn = 0xC, kSecondTurn = 0xD, kPace = 0xE;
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
// The way a grid cell of the snake (or V9) holds, as a step.
int stepOf(int value) {
    return value == 4 ? -16 : value == 8 ? -1 : value == 12 ? 1 : value == 16 ? 16 : 0;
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

// A Snake machine stepped through RomPlay, one instruction at a time, with
// what the tests look for counted as it goes.
struct SnakeGame {
    explicit SnakeGame(unsigned seed = 1) : play("snake", seed) {
        std::fill(std::begin(darkSince), std::end(darkSince), -1L);
        play.watch = [this](const RomPlay::Presentation&) { presented(); };
    }

    // One instruction with the keys of the mask held.
    void step1(unsigned held) {
        play.run(1, [held](std::int64_t) { return held; });
        step = play.step;
        queued += cpu.PC == queueAt;
        if (cpu.PC == waitAt && inStep) stepEnded();
        if (cpu.PC == endAt) inStep = false;
        if (cpu.PC == frameAt) {
            ++changes;
            inStep = true;
            // A step begins: what is lit now and still lit when it ends must
            // stay lit all through it.
            std::copy(std::begin(cpu.display), std::end(cpu.display), std::begin(litAtStep));
            std::fill(std::begin(darkInStep), std::end(darkInStep), false);
        }
    }
    void presented() {
        ++changes;
        const bool cleared =
            std::all_of(std::begin(cpu.display), std::end(cpu.display), [](auto p) { return p == 0; });
        for (int i = 0; i < 2048; ++i) {
            const bool on = cpu.display[i] != 0;
            darkInStep[i] = darkInStep[i] || !on;
            if (on && !was[i]) {
                // A pixel dark for a visible moment (3 or more instructions)
                // and lit again soon after blinked; the clear of a new game
                // is no blink.
                const std::int64_t dark = play.step - darkSince[i];
                if (darkSince[i] >= 0 && dark >= 3 && dark <= 12) ++blinks;
                darkSince[i] = -1;
            } else if (!on && was[i]) {
                darkSince[i] = cleared ? -1 : play.step;
            }
            was[i] = on;
        }
    }
    // At the end of a step: pixels of the field lit before and after it that
    // went dark in between (a cell of the snake that vanished for a moment).
    // A score digit is erased and redrawn back to back, which the blink
    // count covers.
    void stepEnded() {
        for (int i = 0; i < 2048; ++i)
            vanished += i % 64 < 32 && litAtStep[i] && cpu.display[i] && darkInStep[i];
        inStep = false;
    }
    void run(std::int64_t steps, unsigned held = 0) {
        for (std::int64_t i = 0; i < steps; ++i) step1(held);
    }
    // Runs until PC is at the address, at most limit instructions.
    bool runTo(std::uint16_t address, std::int64_t limit, unsigned held = 0) {
        for (std::int64_t i = 0; i < limit; ++i) {
            step1(held);
            if (cpu.PC == address) return true;
        }
        return false;
    }
    // Sets the display as a picture, shown as it is.
    void show(const bool* pixel) {
        for (int i = 0; i < 2048; ++i) cpu.display[i] = pixel[i];
        std::copy(pixel, pixel + 2048, std::begin(play.shown));
        std::copy(pixel, pixel + 2048, std::begin(was));
    }
    std::uint8_t grid(int cell) const { return cpu.memory[gridAt + cell]; }
    int score() const { return cpu.memory[scoreAt]; }

    RomPlay play;
    CPU& cpu = play.cpu;
    std::int64_t step = 0;
    int blinks = 0;
    int vanished = 0;
    std::int64_t changes = 0;  // steps begun and presentations
    bool was[2048] = {};
    std::int64_t darkSince[2048];
    std::uint8_t litAtStep[2048] = {};
    bool darkInStep[2048] = {};
    bool inStep = false;
    const std::uint16_t gridAt = snakeLabel("grid");
    const std::uint16_t scoreAt = snakeLabel("score");
    const std::uint16_t waitAt = snakeLabel("wait");
    const std::uint16_t frameAt = snakeLabel("frame");
    const std::uint16_t titleAt = snakeLabel("title");
    const std::uint16_t endAt = snakeLabel("the_end");
    const std::uint16_t keysUpAt = snakeLabel("keys_up");
    const std::uint16_t queueAt = snakeLabel("queue");
    std::int64_t queued = 0;  // keys that reached the turn queue's routine
};

// The screen as the model says it must be: the wall, the title, the score,
// the snake's cells (2 x 2 pixels), the food (two diagonal pixels), and
// nothing else.
using Picture = ExpectedScreen;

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
    // The keys held since the last move and in the two steps before it: a
    // turn waits in the game's queue behind at most one other, and a key
    // noted late in one step steers the next.
    unsigned keysSinceMove = 0;
    unsigned keysBefore = 0;
    unsigned keysLong = 0;
    bool title = false;  // the title's prompt stands where the score goes
    int eaten = 0;       // pieces eaten in this model's game
    int chases = 0;      // moves into the cell the tail was leaving
    std::string ending;
    std::vector<int> foods;  // where each piece after the first was put
    // The delay-timer ticks of each frame, by the snake's length.
    std::map<int, std::vector<std::int64_t>> ticksByLength;

    unsigned keys() const { return keysSinceMove | keysBefore | keysLong; }
    bool onSnake(int cell) const { return std::find(body.begin(), body.end(), cell) != body.end(); }
    int head() const { return body.back(); }

    // The game moved its head to cell: a fault, or "".
    std::string move(int cell, const SnakeGame& game) {
        const int step = ((cell - head()) + 256) & 0xFF;
        const int signedStep = step > 128 ? step - 256 : step;
        if (keyOf(signedStep) < 0)
            return "the head jumped from " + std::to_string(head()) + " to " + std::to_string(cell);
        if (signedStep == -way) return "the snake turned straight back";
        if (signedStep != way && !(keys() & bit(keyOf(signedStep)))) return "it turned without its key";
        if (!inside(cell)) return "the head went into the wall";
        const bool eats = cell == food;
        if (!eats) {
            chases += cell == body.front();
            body.pop_front();
        }
        if (onSnake(cell)) return "the head went into the snake";
        body.push_back(cell);
        way = signedStep;
        keysLong = keysBefore;
        keysBefore = keysSinceMove;
        keysSinceMove = 0;
        if (eats) {
            ++score;
            ++eaten;
            food = foodInGrid(game);
            foods.push_back(food);
        }
        return "";
    }
    // The one cell of the grid that holds food; -1 for none, -2 for more.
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

// The letters of five rows each at a label of the game's sprite data, side
// by side from (x, y).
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
    if (model.title) {
        title(p, game, "word_press", 5, 36, 13);
        title(p, game, "word_a_key", 5, 36, 20);
    } else {
        const int digits[3] = {model.score / 100, model.score / 10 % 10, model.score % 10};
        for (int d = 0; d < 3; ++d) p.sprite(&kFont[digits[d] * 5], 5, 41 + d * 5, 13);
    }
    // Each body cell is its top-left pixel and the pixel that joins it to
    // the next cell; the head is a 2 x 2 block.
    for (std::size_t i = 0; i + 1 < model.body.size(); ++i) {
        const int cell = model.body[i], to = model.body[i + 1];
        const int x = columnOf(cell), y = rowOf(cell);
        p.set(x, y);
        p.set((x + columnOf(to)) / 2, (y + rowOf(to)) / 2);
    }
    const int x = columnOf(model.head()), y = rowOf(model.head());
    p.set(x, y);
    p.set(x + 1, y);
    p.set(x, y + 1);
    p.set(x + 1, y + 1);
    if (model.food >= 0) {
        p.set(columnOf(model.food), rowOf(model.food));
        p.set(columnOf(model.food) + 1, rowOf(model.food) + 1);
    }
    return p;
}

// Where the screen and the model part: "" when nowhere.
std::string screenFault(const Model& model, const SnakeGame& game) {
    return expected(model, game).faultIn(game.cpu.display);
}

// The game's own record agrees with the model: head, tail, score, and a
// grid that holds the snake's cells and the food and nothing else inside
// the wall.
std::string stateFault(const Model& model, const SnakeGame& game) {
    const CPU& cpu = game.cpu;
    if (cpu.V[kHead] != model.head()) return "V5 is not the head";
    if (cpu.V[kTail] != model.body.front()) return "V8 is not the tail";
    if (game.score() != model.score) return "the score byte is not the score";
    if (cpu.V[3] != columnOf(model.head()) || cpu.V[4] != rowOf(model.head()))
        return "V3 V4 are not the head's pixel";
    if (cpu.V[6] != columnOf(model.body.front()) || cpu.V[7] != rowOf(model.body.front()))
        return "V6 V7 are not the tail's pixel";
    for (int cell = 0; cell < 256; ++cell) {
        const int value = game.grid(cell);
        if (!inside(cell)) {
            if (value != 1) return "the wall has a gap in the grid at " + std::to_string(cell);
        } else if (model.onSnake(cell)) {
            if (keyOf(stepOf(value)) < 0) return "a snake cell holds no way in the grid";
        } else if (value != (cell == model.food ? kGridFood : 0)) {
            return "the grid holds " + std::to_string(value) + " at empty cell " + std::to_string(cell);
        }
    }
    // Each cell of the snake holds the way to the next one, the head's the
    // way it goes: the way the tail will follow.
    for (std::size_t i = 0; i < model.body.size(); ++i) {
        const int way = i + 1 < model.body.size() ? model.body[i + 1] - model.body[i] : stepOf(cpu.V[kWay]);
        if (stepOf(game.grid(model.body[i])) != way)
            return "the grid loses the snake's way at " + std::to_string(model.body[i]);
    }
    if (model.food >= 0 && model.onSnake(model.food)) return "the food is on the snake";
    if (model.food == -2) return "more than one piece of food";
    if (model.food == -1 && static_cast<int>(model.body.size()) < kCells) return "no food";
    return "";
}

// Whether the head may go to cell: inside the wall, and off the snake but
// for the tail's cell, which the tail leaves in the same step.
bool mayEnter(const Model& model, int cell) {
    return inside(cell) && (!model.onSnake(cell) || cell == model.body.front());
}

// Whether the head of this snake could still reach its tail: a snake that
// can follow its tail is never trapped.
bool tailInReach(const std::deque<int>& body) {
    bool blocked[256] = {};
    for (int cell : body) blocked[cell] = true;
    std::vector<int> todo{body.back()};
    while (!todo.empty()) {
        const int cell = todo.back();
        todo.pop_back();
        for (const Way& way : kWays) {
            const int to = next(cell, way.step);
            if (to == body.front() && body.size() > 2) return true;
            if (blocked[to] || !inside(to)) continue;
            blocked[to] = true;
            todo.push_back(to);
        }
    }
    return false;
}

int clockwise(int way) {
    for (int i = 0; i < 4; ++i) {
        if (kWays[i].step == way) return kWays[(i + 1) % 4].step;
    }
    return way;
}

// A player that steers by a seeded plan: towards the food along cells that
// leave it room, now and then a random safe turn, a stray key (one that
// does not steer, or the way straight back) between its turns, taps of
// random length at random moments; and from a seeded score on, an end of
// its plan's choice: straight on into the wall, or, once the head is clear
// of the wall, turning round and round into itself.
struct Player {
    explicit Player(unsigned seed) : random(seed) {
        endAt = std::uniform_int_distribution<int>(3, 30)(random);
        spiral = std::uniform_int_distribution<int>(0, 1)(random) == 1;
    }
    Player(unsigned seed, int endAt, bool spiral) : random(seed), endAt(endAt), spiral(spiral) {}

    // The keys to hold at this instruction.
    unsigned keys(std::int64_t step) const { return step >= pressFrom && step < pressTo ? pressed : 0u; }

    // The model has just moved (or a game has just begun): plan the next press.
    void plan(const Model& model, std::int64_t step) {
        const int column = model.head() & 15, row = model.head() >> 4;
        spiralling = spiralling ||
                     (model.score >= endAt && spiral && column >= 3 && column <= 13 && row >= 3 && row <= 13);
        int want = model.way;
        if (spiralling) {
            want = clockwise(model.way);
        } else if (model.score < endAt || spiral) {
            want = steer(model);
        }
        pressFrom = step + std::uniform_int_distribution<std::int64_t>(0, 1)(random);
        pressTo = pressFrom + std::uniform_int_distribution<std::int64_t>(19, 40)(random);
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
    // Towards the food along moves after which the head can still reach
    // the tail; with none such, any move that does not end the game.
    int steer(const Model& model) {
        std::vector<int> safe, closer, alive;
        const auto distance = [&](int cell) {
            return std::abs((cell & 15) - (model.food & 15)) + std::abs((cell >> 4) - (model.food >> 4));
        };
        for (const Way& way : kWays) {
            const int cell = next(model.head(), way.step);
            if (way.step == -model.way || !mayEnter(model, cell)) continue;
            alive.push_back(way.step);
            std::deque<int> after = model.body;
            if (cell != model.food) after.pop_front();
            after.push_back(cell);
            if (!tailInReach(after)) continue;
            safe.push_back(way.step);
            if (model.food >= 0 && distance(cell) < distance(model.head())) closer.push_back(way.step);
        }
        const bool wander = std::uniform_int_distribution<int>(0, 9)(random) == 0;
        const std::vector<int>& from = !closer.empty() && !wander ? closer : !safe.empty() ? safe : alive;
        if (from.empty()) return model.way;
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
    }

    std::mt19937 random;
    int endAt;
    bool spiral;
    bool spiralling = false;
    std::int64_t pressFrom = 0, pressTo = 0;
    unsigned pressed = 0;
};

// A player that makes the given turns, one a move, then goes straight on,
// holding the keys of always all the while.
struct Script {
    void plan(const Model& model, std::int64_t step) {
        const std::size_t move = model.body.size() - kStartLength + moves++;
        pressed = always;
        if (move < ways.size() && ways[move] != model.way) pressed |= bit(keyOf(ways[move]));
        pressFrom = step + 5;
    }
    unsigned keys(std::int64_t step) const {
        return step >= pressFrom && step < pressFrom + 25 ? pressed : always;
    }

    std::vector<int> ways;
    unsigned always = 0;
    std::size_t moves = 0;
    std::int64_t pressFrom = 0;
    unsigned pressed = 0;
};

// Plays one game from where it stands to its end, checking everything at
// each instruction where the game waits for its frame, and the end against
// the rules. Returns a fault, or "" with the model as the game ended
// (model.ending "wall" or "snake").
template <typename Plan>
std::string playToTheEnd(SnakeGame& game, Plan& player, Model& model, std::int64_t limit) {
    if (model.food == -1) model.food = Model::foodInGrid(game);
    player.plan(model, game.step);
    const std::int64_t end = game.step + limit;
    std::int64_t checked = -1;
    std::int64_t frameStart = -1;
    int frameTicks = 0, scoreAtStart = 0, chasesAtStart = 0;
    std::int64_t queuedAtStart = 0;
    while (game.step < end) {
        const unsigned held = player.keys(game.step);
        model.keysSinceMove |= held;
        game.step1(held);
        if (game.cpu.PC == game.endAt) {
            // The piece that fills the field ends the game at once.
            if (game.cpu.V[kHead] != model.head()) {
                const std::string fault = model.move(game.cpu.V[kHead], game);
                if (!fault.empty()) return fault;
                if (static_cast<int>(model.body.size()) != kCells) return "the game ended on a piece eaten";
                model.ending = "full";
                return "";
            }
            // The end: the head's next cell must be the wall or the snake
            // (not the tail's cell, which the tail leaves).
            const int way = stepOf(game.cpu.V[kWay]);
            if (way == -model.way) return "the game ended by a turn straight back";
            if (way != model.way && !(model.keys() & bit(keyOf(way))))
                return "a turn without its key ended it";
            const int cell = next(model.head(), way);
            if (mayEnter(model, cell)) {
                return "the game ended with the cell ahead free";
            } else {
                model.ending = inside(cell) ? "snake" : "wall";
            }
            return "";
        }
        if (game.cpu.PC == game.frameAt + 2) {
            // The step has just set its ticks (its first instruction). The
            // one before, unless it ate or took the tail's cell (which do
            // more work), lasted as many: late by at most the wait's loop, a
            // turn taken from the queue, and each key that reached the
            // queue's routine.
            const std::int64_t length = game.step - frameStart;
            const std::int64_t late = 8 + 6 + 21 * (game.queued - queuedAtStart);
            if (frameStart >= 0 && model.score == scoreAtStart && model.chases == chasesAtStart &&
                (length <= 8 * (frameTicks - 1) || length > 8 * frameTicks + late))
                return "a step of " + std::to_string(frameTicks) + " ticks lasted " + std::to_string(length) +
                       " instructions";
            frameStart = game.step;
            frameTicks = readDelayTimer() + (game.step % 8 == 0);  // a tick may follow at once
            scoreAtStart = model.score;
            chasesAtStart = model.chases;
            queuedAtStart = game.queued;
            model.ticksByLength[static_cast<int>(model.body.size())].push_back(frameTicks);
        }
        if (game.cpu.PC != game.waitAt) continue;
        if (game.cpu.V[kHead] != model.head()) {
            const std::string fault = model.move(game.cpu.V[kHead], game);
            if (!fault.empty()) return fault + " at instruction " + std::to_string(game.step);
            player.plan(model, game.step);
        }
        // Within the wait nothing changes but the keys noted: the field is
        // checked again once a frame has run or something was drawn.
        if (game.changes == checked) continue;
        checked = game.changes;
        std::string fault = stateFault(model, game);
        if (fault.empty()) fault = screenFault(model, game);
        if (!fault.empty()) return fault + " at instruction " + std::to_string(game.step);
    }
    return "the game did not end";
}

// The end screen as it stands: the field as it was, and the word under the
// score.
std::string endPictureFault(const Model& model, const SnakeGame& game) {
    Picture p = expected(model, game);
    if (model.ending == "full") {
        title(p, game, "word_win", 3, 41, 24);
    } else {
        title(p, game, "word_over", 4, 38, 24);
    }
    for (int i = 0; i < 2048; ++i) {
        if ((game.cpu.display[i] != 0) != p.pixel[i])
            return "the end screen differs at (" + std::to_string(i % 64) + ", " + std::to_string(i / 64) +
                   ")";
    }
    return "";
}

// The end screen, once the game waits for the keys to be released.
std::string endScreenFault(const Model& model, SnakeGame& game) {
    if (!game.runTo(game.keysUpAt, 600)) return "no wait for the keys to be released";
    return endPictureFault(model, game);
}

// The keypad key that starts a game without steering it.
constexpr unsigned kStartKey = 0x0;

// A game begun: at its first wait for a step, started from the title by a
// key that does not steer.
struct Begun : SnakeGame {
    // The random generator seeded first: it places the first food.
    explicit Begun(unsigned seed = 1) : SnakeGame(seed) {
        EXPECT_TRUE(runTo(titleAt, 2000)) << "the title";
        EXPECT_TRUE(runTo(waitAt, 2000, bit(kStartKey))) << "the game starts";
    }
};

class SnakeGames : public testing::TestWithParam<unsigned> {};

// Two whole games for each seed, each begun by a key of the seed's choice
// (a steering key among them is the first turn): the first from the title,
// the second after the first has ended.
TEST_P(SnakeGames, TheScreenShowsExactlyTheSnakeTheFoodAndTheScoreAtEveryFrame) {
    const unsigned seed = GetParam();
    SnakeGame game(seed);
    ASSERT_TRUE(game.runTo(game.titleAt, 2000));
    Model titled;
    titled.title = true;
    EXPECT_EQ(screenFault(titled, game), "") << "the title";
    int pieces = 0;
    for (int round = 0; round < 2; ++round) {
        Player player(seed * 31 + round);
        Model model;
        const unsigned start = (seed + round * 7) % 16;
        model.keysSinceMove = bit(start);
        ASSERT_TRUE(game.runTo(game.waitAt, 2000, bit(start))) << "the game starts";
        const std::string fault = playToTheEnd(game, player, model, 400000);
        ASSERT_EQ(fault, "") << "seed " << seed << ", game " << round + 1;
        EXPECT_EQ(model.score, model.eaten);
        EXPECT_EQ(static_cast<int>(model.body.size()), kStartLength + model.eaten)
            << "one cell more for each piece";
        ASSERT_EQ(endScreenFault(model, game), "");
        pieces += model.eaten;
        // All keys up: the game stays over.
        game.run(100);
        EXPECT_TRUE(game.cpu.PC >= game.keysUpAt && game.cpu.PC < snakeLabel("ways"))
            << "the game stays over while no key is pressed";
    }
    EXPECT_GE(pieces, 6) << "the player ate";
    EXPECT_EQ(game.blinks, 0) << "pixels that blinked";
    EXPECT_EQ(game.vanished, 0) << "pixels lit before and after a step, dark in it";
}

INSTANTIATE_TEST_SUITE_P(Seeds, SnakeGames, testing::Values(1u, 2u, 5u, 8u, 13u, 42u));

// Until a key is pressed, the title stands and the snake waits: two
// seconds without a key change nothing, and draw nothing after the title.
// The key then starts the game: the score replaces the prompt, the food
// appears and the snake moves on its first step.
TEST(Snake, TheTitleWaitsForAKey) {
    SnakeGame game(3);
    ASSERT_TRUE(game.runTo(game.titleAt, 2000));
    const std::size_t drawn = game.play.presentations.size();
    const std::vector<std::uint8_t> memory(std::begin(game.cpu.memory), std::end(game.cpu.memory));
    const int head = game.cpu.V[kHead];
    game.run(1000);
    Model titled;
    titled.title = true;
    EXPECT_EQ(screenFault(titled, game), "");
    EXPECT_EQ(game.play.presentations.size(), drawn) << "nothing drawn while the title waits";
    EXPECT_EQ(game.cpu.V[kHead], head);
    EXPECT_TRUE(std::equal(memory.begin(), memory.end(), std::begin(game.cpu.memory)))
        << "the grid waits too";
    ASSERT_TRUE(game.runTo(game.waitAt, 2000, bit(kStartKey)));
    Model model;
    model.food = Model::foodInGrid(game);
    ASSERT_GE(model.food, 0);
    EXPECT_EQ(screenFault(model, game), "");
    EXPECT_EQ(stateFault(model, game), "");
    EXPECT_TRUE(game.runTo(game.frameAt, 11 * 8 + 8)) << "the first step comes one step's time after the key";
}

struct WallCase {
    const char* name;
    std::vector<int> ways;
    unsigned always;
    int lastHead;
};

void PrintTo(const WallCase& c, std::ostream* out) {
    *out << c.name;
}

class SnakeWalls : public testing::TestWithParam<WallCase> {};

// Each wall ends the game where the head would enter it, and keys that do
// not steer, or would turn the snake straight back, change nothing.
TEST_P(SnakeWalls, TheWallEndsTheGame) {
    const WallCase& c = GetParam();
    Begun game;
    Script script{c.ways, c.always};
    Model model;
    ASSERT_EQ(playToTheEnd(game, script, model, 20000), "");
    EXPECT_EQ(model.ending, "wall");
    EXPECT_EQ(model.head(), c.lastHead);
    EXPECT_EQ(endScreenFault(model, game), "");
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SnakeWalls,
    testing::Values(WallCase{"Right", {}, 0, 8 * 16 + 15}, WallCase{"Up", {kUp.step}, 0, 1 * 16 + 5},
                    WallCase{"Down", {kDown.step}, 0, 15 * 16 + 5},
                    WallCase{"Left", {kUp.step, kLeft.step}, 0, 7 * 16 + 1},
                    WallCase{"BackIgnored", {}, bit(kLeft.key), 8 * 16 + 15},
                    WallCase{"OtherKeysIgnored", {}, bit(0x0) | bit(0x6) | bit(0xF), 8 * 16 + 15}),
    [](const auto& info) { return std::string(info.param.name); });

// A game begun with the random generator seeded, and played by a Player
// of the given plan to its end, or for limit instructions.
struct Played {
    Played(unsigned seed, int endAt, bool spiral, std::int64_t limit)
        : game(seed), player(seed, endAt, spiral) {
        fault = playToTheEnd(game, player, model, limit);
    }
    Begun game;
    Player player;
    Model model;
    std::string fault;
};

// A snake of six or more that turns the same way four times meets itself.
TEST(Snake, TheSnakeItselfEndsTheGame) {
    for (unsigned seed : {3u, 4u, 9u}) {
        Played played(seed, 3, true, 100000);
        ASSERT_EQ(played.fault, "") << seed;
        EXPECT_EQ(played.model.ending, "snake") << seed;
        EXPECT_EQ(endScreenFault(played.model, played.game), "") << seed;
        EXPECT_EQ(played.game.vanished, 0) << seed;
    }
}

// A snake of four that goes round a square of four cells always moves into
// the cell its tail is leaving, and never ends.
TEST(Snake, TheHeadMayTakeTheCellTheTailLeaves) {
    const Played played(6, 1, true, 8000);
    EXPECT_EQ(played.fault, "the game did not end");
    EXPECT_EQ(played.model.body.size(), 4u);
    EXPECT_GE(played.model.chases, 20);
    EXPECT_EQ(played.game.vanished, 0);
    EXPECT_EQ(played.game.blinks, 0);
}

// Steps last as many ticks as the snake's length allows, the same for every
// step at one length: 11 (176 ms) at first, a tick less for every second
// piece eaten, and 7 (112 ms) from the eighth piece (11 cells) on.
TEST(Snake, ThePaceRisesWithTheLength) {
    const Played played(21, 40, false, 400000);
    const Model& model = played.model;
    ASSERT_EQ(played.fault, "");
    ASSERT_GE(model.score, 32) << "the player grew the snake; it ended on the " << model.ending << " at "
                               << model.head();
    for (const auto& [length, ticks] : model.ticksByLength) {
        ASSERT_FALSE(ticks.empty());
        const std::int64_t pieces = length - kStartLength;
        for (std::int64_t t : ticks)
            EXPECT_EQ(t, std::max<std::int64_t>(7, 11 - pieces / 2)) << "the pace at length " << length;
    }
    EXPECT_EQ(model.ticksByLength.rbegin()->second.front(), 7);
    EXPECT_EQ(played.game.blinks, 0);
    EXPECT_EQ(played.game.vanished, 0);
}

// Instructions in a step at the opening pace.
constexpr std::int64_t kStep = 11 * 8;

// A game begun and run to the start of its first step, with the keys of
// held held.
struct AtFirstStep : Begun {
    explicit AtFirstStep(unsigned held = 0) { EXPECT_TRUE(runTo(frameAt, 200, held)); }
};

// The row of the head after a tap of 40 ms (20 passes of the main loop) of
// the keys tapped, offset instructions after the first step began, with
// the keys of held held all the while.
int rowAfterTap(std::int64_t offset, unsigned tapped, unsigned held) {
    AtFirstStep snake(held);
    const std::int64_t from = snake.step + offset;
    snake.run(offset, held);
    while (snake.step < from + 20) snake.step1(tapped | held);
    snake.run(3 * kStep, held);
    return snake.cpu.V[kHead] >> 4;
}

// Wherever in a step a short tap falls, the snake turns, also while a key
// for the way it goes (D, the highest of the four) or the way back (A) is
// held: the keys that turn it are tested one by one all through the step.
TEST(Snake, EveryShortTapTurnsTheSnake) {
    for (unsigned held : {0u, bit(kRight.key), bit(kLeft.key)}) {
        const int untouched = rowAfterTap(0, 0, held);
        EXPECT_EQ(untouched, 8) << "the held key turns nothing";
        for (std::int64_t offset = 0; offset < kStep; offset += 3) {
            EXPECT_LT(rowAfterTap(offset, bit(kUp.key), held), untouched) << "5 tapped at +" << offset;
            EXPECT_GT(rowAfterTap(offset, bit(kDown.key), held), untouched) << "8 tapped at +" << offset;
        }
    }
}

struct TurnsCase {
    const char* name;
    std::vector<unsigned> taps;  // keys tapped one after the other, 20 instructions each
    std::vector<int> ways;       // the moves that follow, after the ones straight on
};

void PrintTo(const TurnsCase& c, std::ostream* out) {
    *out << c.name;
}

class SnakeTurns : public testing::TestWithParam<TurnsCase> {};

// Quick taps, each of 40 ms, begun at every instruction of a step: the
// turns are queued and made one a step, and a tap for the way the snake (or
// the last queued turn) goes, or for straight back, never replaces a queued
// turn. The snake may make one more move straight on before the first turn.
TEST_P(SnakeTurns, QueueAtEveryTiming) {
    const TurnsCase& c = GetParam();
    for (std::int64_t offset = 0; offset < kStep; ++offset) {
        AtFirstStep snake;
        snake.run(offset);
        std::vector<int> moves;
        int head = snake.cpu.V[kHead];
        const auto watch = [&] {
            if (snake.cpu.V[kHead] == head) return;
            const int step = (snake.cpu.V[kHead] - head) & 0xFF;
            moves.push_back(step > 128 ? step - 256 : step);
            head = snake.cpu.V[kHead];
        };
        for (unsigned key : c.taps) {
            for (int i = 0; i < 20; ++i) {
                snake.step1(bit(key));
                watch();
            }
        }
        while (moves.size() < c.ways.size() + 2 && snake.cpu.PC != snake.endAt && snake.step < 3000) {
            snake.step1(0);
            watch();
        }
        std::size_t first = 0;
        while (first < moves.size() && first < 1 && moves[first] == kRight.step &&
               c.ways.front() != kRight.step)
            ++first;
        const std::vector<int> made(
            moves.begin() + static_cast<std::int64_t>(std::min(first, moves.size())),
            moves.begin() + static_cast<std::int64_t>(std::min(first + c.ways.size(), moves.size())));
        EXPECT_EQ(made, c.ways) << "taps begun " << offset << " instructions into the step";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Taps, SnakeTurns,
    testing::Values(TurnsCase{"UpLeft", {kUp.key, kLeft.key}, {kUp.step, kLeft.step}},
                    TurnsCase{"DownLeft", {kDown.key, kLeft.key}, {kDown.step, kLeft.step}},
                    TurnsCase{"UpRight", {kUp.key, kRight.key}, {kUp.step, kRight.step}},
                    TurnsCase{"UpUpLeft", {kUp.key, kUp.key, kLeft.key}, {kUp.step, kLeft.step}},
                    TurnsCase{"UpRightAgain", {kUp.key, kRight.key, kRight.key}, {kUp.step, kRight.step}},
                    TurnsCase{"UpDownLeft", {kUp.key, kDown.key, kLeft.key}, {kUp.step, kLeft.step}},
                    TurnsCase{"LeftUp", {kLeft.key, kUp.key}, {kUp.step, kUp.step}},
                    TurnsCase{"RightDownLeft", {kRight.key, kDown.key, kLeft.key}, {kDown.step, kLeft.step}}),
    [](const auto& info) { return std::string(info.param.name); });

// Once the game is over, keys count again only after a pause, and the keys
// held then must be let go; any key pressed after that starts a new game.
TEST(Snake, AnyKeyStartsANewGame) {
    for (unsigned key = 0; key < 16; ++key) {
        Begun game;
        Script script;  // straight on into the right wall
        Model model;
        ASSERT_EQ(playToTheEnd(game, script, model, 20000), "");
        ASSERT_EQ(endScreenFault(model, game), "");
        game.run(600);
        EXPECT_TRUE(game.cpu.PC >= game.keysUpAt && game.cpu.PC < snakeLabel("ways"))
            << "the game stays over without a key";
        ASSERT_TRUE(game.runTo(game.waitAt, 1000, bit(key))) << "key " << key;
        Model fresh;
        fresh.food = Model::foodInGrid(game);
        EXPECT_EQ(screenFault(fresh, game), "") << key;
        EXPECT_EQ(stateFault(fresh, game), "") << key;
    }
    // A key held from before the end starts nothing until it is let go.
    {
        Begun game;
        Script script{{}, bit(0x9)};
        Model model;
        ASSERT_EQ(playToTheEnd(game, script, model, 20000), "");
        EXPECT_FALSE(game.runTo(game.waitAt, 2000, bit(0x9)));
        game.run(50);
        EXPECT_TRUE(game.runTo(game.waitAt, 1000, bit(0x9)));
    }
    // A key pressed and let go in the moment after the end starts nothing:
    // the result stands.
    {
        Begun game;
        Script script;
        Model model;
        ASSERT_EQ(playToTheEnd(game, script, model, 20000), "");
        game.run(100);
        game.run(100, bit(0x5));
        EXPECT_FALSE(game.runTo(game.waitAt, 2000));
        EXPECT_EQ(endPictureFault(model, game), "");
    }
}

// The field in a given state: a snake of length cells laid row by row (row
// 1 left to right, row 2 right to left, ...), the food in the next cell and
// the score to match; the game's registers, its grid and the screen set to
// it, at the start of a step.
std::vector<int> rows() {
    std::vector<int> path;
    for (int row = 1; row <= 15; ++row) {
        for (int i = 1; i <= 15; ++i) path.push_back(row * 16 + (row % 2 != 0 ? i : 16 - i));
    }
    return path;
}

Model fill(SnakeGame& game, int first, int length) {
    const std::vector<int> path = rows();
    const int end = first + length;
    Model model;
    model.body.assign(path.begin() + first, path.begin() + end);
    model.food = path[end];
    model.score = length - kStartLength;
    model.way = path[end] - path[end - 1];
    const auto code = [](int step) { return step == -16 ? 4 : step == -1 ? 8 : step == 1 ? 12 : 16; };
    for (int cell = 0; cell < 256; ++cell) game.cpu.memory[game.gridAt + cell] = inside(cell) ? 0 : 1;
    for (int i = first; i < end; ++i) game.cpu.memory[game.gridAt + path[i]] = code(path[i + 1] - path[i]);
    game.cpu.memory[game.gridAt + model.food] = kGridFood;
    CPU& cpu = game.cpu;
    cpu.V[3] = columnOf(model.head());
    cpu.V[4] = rowOf(model.head());
    cpu.V[kHead] = model.head();
    cpu.V[6] = columnOf(model.body.front());
    cpu.V[7] = rowOf(model.body.front());
    cpu.V[kTail] = model.body.front();
    cpu.V[kWay] = code(model.way);
    // The keys across the way it goes are watched; no turn is queued.
    const bool across = model.way == 1 || model.way == -1;
    cpu.V[0xA] = across ? kUp.key : kLeft.key;
    cpu.V[0xB] = across ? kDown.key : kRight.key;
    cpu.V[kFirstTurn] = 0;
    cpu.V[kSecondTurn] = 0;
    cpu.V[kPace] = 7;
    cpu.memory[game.scoreAt] = model.score;
    // The score digits the game keeps for its next redraw.
    const std::uint16_t digits = snakeLabel("digits");
    cpu.memory[digits] = model.score / 100;
    cpu.memory[digits + 1] = model.score / 10 % 10;
    cpu.memory[digits + 2] = model.score % 10;
    game.show(expected(model, game).pixel);
    cpu.PC = snakeLabel("frame");
    setDelayTimer(0);
    return model;
}

// With one cell left free after a piece is eaten (the first of the field,
// far from the head), the next piece goes there, whatever the random
// numbers; the snake then goes on into the wall.
TEST(Snake, FoodFindsTheOneFreeCell) {
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        Begun game(seed);
        Model model = fill(game, 1, kCells - 2);
        Script script;
        EXPECT_EQ(playToTheEnd(game, script, model, 20000), "") << seed;
        EXPECT_EQ(model.foods, std::vector<int>{rows().front()}) << seed;
        EXPECT_EQ(model.ending, "wall");
    }
}

// The snake that fills the field wins: WIN under the score.
TEST(Snake, AFullFieldEndsTheGameWon) {
    Begun game;
    Model model = fill(game, 0, kCells - 1);
    Script script;
    ASSERT_EQ(playToTheEnd(game, script, model, 20000), "");
    EXPECT_EQ(model.ending, "full");
    EXPECT_EQ(model.body.size(), static_cast<std::size_t>(kCells));
    EXPECT_EQ(model.score, kCells - kStartLength);
    EXPECT_EQ(endScreenFault(model, game), "");
}

}  // namespace
