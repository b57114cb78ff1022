// rom/blocks played whole, the way the program plays it: one instruction per
// pass, a delay-timer tick every 8, and every presentation watched.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "assembler.h"
#include "core/delay_timer.h"
#include "rom_play.h"
#include "runner.h"

namespace {

const std::string kRoot = KORVELLE_SOURCE_DIR;

std::uint16_t label(const std::string& name) {
    return romLabel("blocks", name);
}

// What the game is, as a player sees it: a well of 10 x 15 cells of 2 x 2
// pixels from column 22, walls at columns 21 and 42, the floor on row 30;
// the next piece at (48, 2); the score's three digits at (4, 2), (9, 2)
// and (14, 2), the level under them (an L at (4, 9), its digit at (9, 9));
// seven kinds of piece, each turning through four turns in a box of 4 x 4
// cells.
constexpr int kWellX = 22, kColumns = 10, kRows = 15;
constexpr int kPreviewX = 48, kPreviewY = 2, kScoreX = 4, kScoreY = 2, kLevelX = 9, kLevelY = 9;

// The kinds in the game's order: I O T S Z J L; '#' a cell.
const char* const kTurns[7][4][4] = {
    {{"....", "####", "....", "...."},
     {"..#.", "..#.", "..#.", "..#."},
     {"....", "####", "....", "...."},
     {"..#.", "..#.", "..#.", "..#."}},
    {{".##.", ".##.", "....", "...."},
     {".##.", ".##.", "....", "...."},
     {".##.", ".##.", "....", "...."},
     {".##.", ".##.", "....", "...."}},
    {{".#..", "###.", "....", "...."},
     {".#..", ".##.", ".#..", "...."},
     {"....", "###.", ".#..", "...."},
     {".#..", "##..", ".#..", "...."}},
    {{".##.", "##..", "....", "...."},
     {"#...", "##..", ".#..", "...."},
     {".##.", "##..", "....", "...."},
     {"#...", "##..", ".#..", "...."}},
    {{"##..", ".##.", "....", "...."},
     {".#..", "##..", "#...", "...."},
     {"##..", ".##.", "....", "...."},
     {".#..", "##..", "#...", "...."}},
    {{"#...", "###.", "....", "...."},
     {".##.", ".#..", ".#..", "...."},
     {"....", "###.", "..#.", "...."},
     {".#..", ".#..", "##..", "...."}},
    {{"..#.", "###.", "....", "...."},
     {".#..", ".#..", ".##.", "...."},
     {"....", "###.", "#...", "...."},
     {"##..", ".#..", ".#..", "...."}},
};

// The ROM keeps one entry of 8 bytes a distinct turn: I, S and Z have two,
// O one, the others four; kinds in the order above.
constexpr int kTurnCount[7] = {2, 1, 4, 2, 2, 4, 4};
constexpr int kFirstEntry[7] = {0, 16, 24, 56, 72, 88, 120};
constexpr int kEntries = 152;

// The kind of an entry, -1 for none.
int kindOf(int entry) {
    for (int kind = 6; kind >= 0; --kind) {
        if (entry >= kFirstEntry[kind] && entry < kFirstEntry[kind] + 8 * kTurnCount[kind] && entry % 8 == 0)
            return kind;
    }
    return -1;
}

using Cells = std::vector<std::pair<int, int>>;  // (column, row) in the box

Cells cellsOf(int kind, int turn) {
    Cells cells;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            if (kTurns[kind][turn][row][column] == '#') cells.emplace_back(column, row);
        }
    }
    return cells;
}

// The locked cells, as a player's model of the well.
using Well = std::array<std::array<bool, kColumns>, kRows>;

bool fits(const Well& well, int kind, int turn, int column, int row) {
    for (auto [c, r] : cellsOf(kind, turn)) {
        const int x = column + c, y = row + r;
        if (x < 0 || x >= kColumns || y < 0 || y >= kRows || well[y][x]) return false;
    }
    return true;
}

// Locks a piece into the well and clears the full rows; returns how many.
int lockAndClear(Well& well, int kind, int turn, int column, int row) {
    for (auto [c, r] : cellsOf(kind, turn)) well[row + r][column + c] = true;
    int cleared = 0;
    for (int y = kRows - 1; y >= 0;) {
        bool full = true;
        for (bool cell : well[y]) full = full && cell;
        if (!full) {
            --y;
            continue;
        }
        ++cleared;
        for (int above = y; above > 0; --above) well[above] = well[above - 1];
        well[0] = {};
    }
    return cleared;
}

// The game's state as its registers and memory hold it: VA the piece (kind
// * 32 + turn * 8), VB its box's index in the map (row * 16 + column), VC
// and VD the box's pixel column and row; after the program, the map
// (sixteen bytes a row) and then the variables.
struct State {
    int kind, turn, column, row;
    int index;  // VB
    int next;
    int score;
    Well well;
};

constexpr int kCounts = 292, kNext = 266, kFall = 265, kScore = 277, kShown = 280, kDue = 287,
              kScoreDue = 288, kLevel = 342;

struct BlocksPlay : RomPlay {
    explicit BlocksPlay(unsigned seed) : RomPlay("blocks", seed) {
        map = label("map");
        lastChange.fill(-1000);
        watch = [this](const Presentation& p) {
            bool clear = true;
            for (int i = 0; i < 2048; ++i) {
                const bool on = cpu.display[i] != 0;
                clear = clear && !on;
                if (on == mine[i]) continue;
                // A pixel that changes back within 12 instructions blinked.
                blinks += p.step - lastChange[i] <= 12;
                lastChange[i] = p.step;
                mine[i] = on;
            }
            drawn = p.step;
            if (clear) lastChange.fill(-1000);  // a new screen: what is drawn next is no blink
        };
    }

    int variable(int offset) const { return cpu.memory[map + offset]; }

    State state() const {
        State s{};
        s.kind = std::max(0, kindOf(cpu.V[0xA]));
        s.turn = (cpu.V[0xA] - kFirstEntry[s.kind]) / 8;
        s.column = (cpu.V[0xC] - kWellX) / 2;
        s.row = cpu.V[0xD] / 2;
        s.index = cpu.V[0xB];
        s.next = std::max(0, kindOf(variable(kNext)));
        s.score = variable(kScore) * 100 + variable(kScore + 1) * 10 + variable(kScore + 2);
        for (int y = 0; y < kRows; ++y) {
            for (int x = 0; x < kColumns; ++x) s.well[y][x] = cpu.memory[map + y * 16 + x] != 0;
        }
        return s;
    }

    // Runs to the next instruction at the label (at most limit steps);
    // false if it was not reached.
    template <typename Keys>
    bool runTo(const std::string& name, long limit, Keys keys) {
        const std::uint16_t at = label(name);
        for (long end = step + limit; step < end;) {
            run(1, keys);
            if (cpu.PC == at) return true;
        }
        return false;
    }
    // Whether the game waits for a key with the title shown, or after END.
    bool onTitle() const { return waitsForKey("title_key"); }
    bool afterEnd() const { return waitsForKey("over_key"); }
    bool waitsForKey(const std::string& call) const {
        const std::uint16_t at = label("key_press");
        return cpu.PC >= at && cpu.PC < at + 16 && cpu.SP > 0 && cpu.stack[cpu.SP - 1] == label(call) + 2;
    }

    std::uint16_t map = 0;
    bool mine[2048] = {};
    std::array<long, 2048> lastChange{};
    int blinks = 0;
    long drawn = -1;  // the last presentation
};

constexpr unsigned key(int k) {
    return 1u << k;
}
constexpr unsigned kLeft = key(0x7), kRight = key(0x9), kTurn = key(0x5), kDrop = key(0x8), kHard = key(0x6);

// Past the title with a tap of key 1, to the first frame of the first piece.
void pastTitle(BlocksPlay& play) {
    play.run(300);
    play.run(20, [](long) { return key(0x1); });
    EXPECT_TRUE(play.runTo("wait", 3000, [](long) { return 0u; }));
}

// The screen the state says: walls, floor, locked cells, the falling piece,
// the next piece, the score, and nothing else.
std::string fieldFault(const BlocksPlay& play) {
    const int entry = play.cpu.V[0xA], next = play.variable(kNext);
    if (kindOf(entry) < 0 || entry >= kEntries || kindOf(next) < 0 || kFirstEntry[kindOf(next)] != next)
        return "no piece's entry in VA or NEXT";
    const State s = play.state();
    if (s.index != ((s.row * 16 + s.column) & 0xFF)) return "the piece's map index is not its place";
    if (!fits(s.well, s.kind, s.turn, s.column, s.row))
        return "the piece is off the well or on a locked cell";
    for (int y = 0; y < kRows; ++y) {
        // A step off the well meets column 10, or 14 or 15 of the row above
        // (11 to 13 keep what a row showed while rows are cleared).
        for (int x : {10, 14, 15}) {
            if (play.cpu.memory[play.map + y * 16 + x] == 0) return "a hole in the map's solid columns";
        }
    }
    bool expected[32][64] = {};
    for (int y = 0; y <= 30; ++y) expected[y][kWellX - 1] = expected[y][kWellX + 20] = true;
    for (int x = kWellX; x < kWellX + 20; ++x) expected[30][x] = true;
    const auto cell = [&](int x, int y) {
        for (int k = 0; k < 4; ++k) expected[y + k / 2][x + k % 2] = true;
    };
    for (int y = 0; y < kRows; ++y) {
        for (int x = 0; x < kColumns; ++x) {
            if (s.well[y][x]) cell(kWellX + 2 * x, 2 * y);
        }
    }
    for (auto [c, r] : cellsOf(s.kind, s.turn)) cell(kWellX + 2 * (s.column + c), 2 * (s.row + r));
    for (auto [c, r] : cellsOf(s.next, 0)) cell(kPreviewX + 2 * c, kPreviewY + 2 * r);
    // After rows are cleared the next piece enters at once and the score's
    // digits change at its first frame: till then they show the old score.
    int digits[3] = {s.score / 100, s.score / 10 % 10, s.score % 10};
    if (play.variable(kScoreDue) != 0) {
        if (play.variable(kDue) == 0) return "the score is still to be shown after the first frame";
        for (int d = 0; d < 3; ++d) digits[d] = play.variable(kShown + d);
    }
    const auto glyph = [&](const std::uint8_t* rows, int x, int y) {
        for (int row = 0; row < 5; ++row) {
            for (int k = 0; k < 4; ++k) {
                if ((rows[row] << k) & 0x80) expected[y + row][x + k] = true;
            }
        }
    };
    for (int d = 0; d < 3; ++d) glyph(&kFont[digits[d] * 5], kScoreX + 5 * d, kScoreY);
    // The level, 0 to 9, under the score: an L and the level's digit; it
    // changes with the score.
    const int shownLevel = play.variable(kLevel), level = play.variable(kLevel + 1);
    if (level != (48 - play.variable(kFall)) / 4) return "the level is not the speed's";
    if (play.variable(kDue) == 0 && shownLevel != level) return "the level is still to be shown";
    if (shownLevel > 9) return "no level shown";
    const std::uint8_t letterL[5] = {0x80, 0x80, 0x80, 0x80, 0xF0};
    glyph(letterL, kScoreX, kLevelY);
    glyph(&kFont[shownLevel * 5], kLevelX, kLevelY);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) {
            if (play.lit(x, y) != expected[y][x])
                return std::string(play.lit(x, y) ? "left behind" : "missing") + " at (" + std::to_string(x) +
                       ", " + std::to_string(y) + ")";
        }
    }
    return "";
}

// A player who, for each new piece, picks the turn and column that leave
// the lowest, least holed stack (rows cleared first), then taps the turn
// key and the side keys towards it and holds drop. Its taps and the pauses
// between them last as the seed says. After `skilled` pieces it only holds
// drop, which piles the pieces up in the middle until the game ends.
struct Player {
    Player(BlocksPlay& play, unsigned seed, int skilled) : play(play), random(seed), skilled(skilled) {}

    // A placement's worth: rows cleared, against the stack's height, its
    // holes and its bumps.
    static int score(const Well& well, int cleared) {
        int holes = 0, height = 0, bumps = 0, last = -1;
        for (int x = 0; x < kColumns; ++x) {
            int top = 0;
            for (int y = kRows - 1; y >= 0; --y) {
                if (well[y][x]) top = kRows - y;
            }
            for (int y = kRows - top; y < kRows; ++y) holes += !well[y][x];
            height += top;
            if (last >= 0) bumps += std::abs(top - last);
            last = top;
        }
        return cleared * 76 - height * 51 - holes * 36 - bumps * 18;
    }

    void plan(const State& s) {
        int best = -1000000;
        targetTurn = s.turn;
        targetColumn = s.column;
        for (int turn = 0; turn < kTurnCount[s.kind]; ++turn) {
            for (int column = -3; column < kColumns; ++column) {
                if (!fits(s.well, s.kind, turn, column, s.row)) continue;
                int row = s.row;
                while (fits(s.well, s.kind, turn, column, row + 1)) ++row;
                Well after = s.well;
                const int cleared = lockAndClear(after, s.kind, turn, column, row);
                const int value = score(after, cleared) - std::abs(column - s.column) - turn;
                if (value > best) {
                    best = value;
                    targetTurn = turn;
                    targetColumn = column;
                }
            }
        }
    }

    unsigned operator()(long step) {
        if (play.cpu.PC == label("spawn")) {
            // A new piece: let go of drop and plan for it at the next frame.
            fresh = true;
            holding = 0;
            until = step;
        }
        if (step < until) return holding;
        // The registers hold the piece while the game waits for a frame.
        const std::uint16_t wait = label("wait");
        if (play.cpu.PC < wait || play.cpu.PC > wait + 6) return holding;
        const State s = play.state();
        if (fresh) {
            fresh = false;
            ++pieces;
            if (pieces <= skilled) plan(s);
        }
        if (holding != 0 && holding != kDrop) {
            // A pause between two taps, long enough for a frame to see it.
            holding = 0;
            until = step + std::uniform_int_distribution<long>(70, 140)(random);
            return 0;
        }
        holding = kDrop;
        if (pieces <= skilled) {
            if (s.turn != targetTurn)
                holding = kTurn;
            else if (s.column > targetColumn)
                holding = kLeft;
            else if (s.column < targetColumn)
                holding = kRight;
        }
        until = step + std::uniform_int_distribution<long>(20, 60)(random);
        return holding;
    }

    BlocksPlay& play;
    std::mt19937 random;
    int skilled;
    int pieces = 0;
    bool fresh = false;
    int targetTurn = 0, targetColumn = 0;
    unsigned holding = 0;
    long until = 0;
};

// The facts of a game's run, gathered as it is played.
struct GameRecord {
    int frames = 0, locks = 0, rowsCleared = 0, spawns = 0;
    bool over = false;
    std::set<int> kinds;
};

// Plays one game to its end with the player, checking all the way: at
// every frame's wait, the screen is exactly the state; at every lock, the
// map and score that follow are the model's (full rows cleared, the n-th
// row of a piece scoring n, the rest moved down); a new piece enters where
// it fits, and the game ends exactly when it does not; the fall speeds up
// every ten rows, from 48 ticks a row to 12 (ten levels).
GameRecord playGame(BlocksPlay& play, Player& player, long limit) {
    GameRecord record;
    const std::uint16_t wait = label("wait"), lock = label("lock"), spawn = label("spawn"),
                        over = label("game_over");
    std::uint16_t previous = 0;
    bool pending = false;  // a lock whose outcome is still to be checked
    Well expectedWell{};
    int expectedScore = 0, rows = 0;
    for (long end = play.step + limit; play.step < end && !record.over;) {
        previous = play.cpu.PC;
        play.run(1, [&](long step) { return player(step); });
        const std::uint16_t pc = play.cpu.PC;
        if (pc == lock) {
            const State s = play.state();
            expectedWell = s.well;
            const int cleared = lockAndClear(expectedWell, s.kind, s.turn, s.column, s.row);
            expectedScore = std::min(999, s.score + cleared * (cleared + 1) / 2);
            rows += cleared;
            record.rowsCleared += cleared;
            ++record.locks;
            pending = true;
        } else if (pc == spawn) {
            const State s = play.state();
            if (pending) {
                EXPECT_EQ(s.well, expectedWell) << "the map after lock " << record.locks;
                EXPECT_EQ(s.score, expectedScore) << "the score after lock " << record.locks;
                EXPECT_EQ(play.variable(kFall), std::max(12, 48 - 4 * (rows / 10)))
                    << "ticks a row after " << rows;
                pending = false;
            }
            const bool enters = fits(s.well, s.next, 0, 3, 0);
            play.run(1, [&](long step) { return player(step); });
            if (!play.runTo(enters ? "wait" : "game_over", 2000, [&](long step) { return player(step); })) {
                ADD_FAILURE() << "a piece that "
                              << (enters ? "fits did not enter" : "cannot enter did not end it");
                return record;
            }
            ++record.spawns;
            record.over = !enters;
            if (enters) {
                const State entered = play.state();
                EXPECT_TRUE(entered.kind == s.next && entered.turn == 0 && entered.column == 3 &&
                            entered.row == 0)
                    << "the next piece enters at the top, unturned";
                record.kinds.insert(entered.kind);
            }
        }
        if (play.cpu.PC == over) record.over = true;
        if (play.cpu.PC == wait && (previous < wait || previous > wait + 6)) {
            ++record.frames;
            const std::string fault = fieldFault(play);
            if (!fault.empty()) {
                ADD_FAILURE() << fault << " at instruction " << play.step << ", frame " << record.frames;
                return record;
            }
        }
    }
    return record;
}

class BlocksGames : public testing::TestWithParam<unsigned> {};

// Whole games of a seeded player, each to its end and a restart: the field
// holds what the state says at every frame, rows are cleared and scored,
// and nothing blinks.
TEST_P(BlocksGames, TheFieldIsTheStateAtEveryFrameToTheEndAndARestart) {
    const unsigned seed = GetParam();
    BlocksPlay play(seed);
    pastTitle(play);
    // Seed 42 plays long enough for the fall to reach its top speed.
    Player player(play, seed, seed == 42 ? 90 : 25 + static_cast<int>(seed % 4) * 5);
    const GameRecord game = playGame(play, player, 1500000);
    ASSERT_TRUE(game.over) << "the game ended, after " << game.spawns << " pieces";
    EXPECT_GE(game.rowsCleared, seed == 42 ? 20 : 3) << "the player cleared rows";
    EXPECT_EQ(game.kinds.size(), 7u) << "all seven kinds came";
    // END stands under the preview; the game waits for all keys up, then
    // any key.
    play.run(300, [](long) { return kDrop; });
    EXPECT_TRUE(play.lit(46, 13) && play.lit(51, 13) && play.lit(56, 13)) << "END is shown";
    const State ended = play.state();
    play.run(300);
    EXPECT_TRUE(play.afterEnd()) << "the pause after END is over";
    play.run(300, [](long) { return key(0x3); });
    play.run(400);
    EXPECT_FALSE(play.onTitle()) << "a new game starts at once";
    const State fresh = play.state();
    EXPECT_EQ(fresh.score, 0) << "a new game";
    EXPECT_EQ(fresh.well, Well{}) << "with an empty well";
    EXPECT_NE(ended.well, Well{});
    EXPECT_FALSE(play.lit(51, 13)) << "END is gone";
    // The new game plays on as well.
    Player again(play, seed + 100, 3);
    const GameRecord second = playGame(play, again, 60000);
    EXPECT_GE(second.locks, 2);
    EXPECT_EQ(play.blinks, 0) << "no pixel changed back within 12 instructions";
    // A row that changes after a clear does so in three draws back to back,
    // two instructions apart: nothing goes dark for a visible moment.
    EXPECT_EQ(play.flickers(), 0);
}

// Seed 101 clears rows where a row's first sprite column only loses pixels
// and its third gains some.
INSTANTIATE_TEST_SUITE_P(Seeds, BlocksGames, testing::Values(1u, 2u, 5u, 13u, 42u, 101u));

// A player who presses keys at random, walls and blocked turns included.
TEST(Blocks, RandomKeysNeverLeaveTheFieldWrong) {
    for (unsigned seed : {3u, 9u}) {
        BlocksPlay play(seed);
        pastTitle(play);
        std::mt19937 random(seed);
        unsigned held = 0;
        long until = 0;
        const unsigned choices[] = {0,     kLeft,         kRight,         kTurn,   kDrop,
                                    kHard, kLeft | kDrop, kTurn | kRight, key(0x1)};
        const auto keys = [&](long step) {
            if (step >= until) {
                held = choices[std::uniform_int_distribution<int>(0, 8)(random)];
                until = step + std::uniform_int_distribution<long>(5, 200)(random);
            }
            return held;
        };
        const std::uint16_t wait = label("wait");
        int frames = 0;
        std::uint16_t previous = 0;
        while (play.step < 120000 && play.cpu.PC != label("game_over")) {
            previous = play.cpu.PC;
            play.run(1, keys);
            if (play.cpu.PC == wait && (previous < wait || previous > wait + 6)) {
                ++frames;
                const std::string fault = fieldFault(play);
                ASSERT_EQ(fault, "") << "seed " << seed << ", instruction " << play.step;
            }
        }
        EXPECT_GE(frames, 100);
        EXPECT_EQ(play.blinks, 0);
    }
}

// A game just begun, its first piece falling.
struct BegunPlay : BlocksPlay {
    explicit BegunPlay(unsigned seed) : BlocksPlay(seed) {
        pastTitle(*this);
        run(200);
    }
};

// A tap of 40 ms is about 19 passes of the main loop. Wherever in the frame
// it falls, the piece moves or turns, once.
TEST(Blocks, EveryShortTapMovesOrTurnsThePieceOnce) {
    for (int offset = 0; offset < 140; offset += 3) {
        const auto game = [offset](unsigned tapped) {
            BegunPlay play(4);
            const long from = play.step + offset;
            play.run(offset + 19 + 300,
                     [&](long step) { return step >= from && step < from + 19 ? tapped : 0u; });
            return play.state();
        };
        const State untouched = game(0);
        EXPECT_EQ(game(kLeft).column, untouched.column - 1) << "A tapped at +" << offset;
        EXPECT_EQ(game(kRight).column, untouched.column + 1) << "D tapped at +" << offset;
        EXPECT_EQ(game(kTurn).turn, (untouched.turn + 1) % kTurnCount[untouched.kind])
            << "W tapped at +" << offset;
    }
}

// Held, a side key moves the piece to the wall and no further; held, the
// turn key turns it once.
TEST(Blocks, HeldKeysMoveToTheWallAndTurnOnce) {
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        BegunPlay left(seed);
        const State start = left.state();
        left.run(1500, [](long) { return kLeft; });
        int leftmost = 10, rightmost = -1;
        for (auto [c, r] : cellsOf(start.kind, start.turn))
            leftmost = std::min(leftmost, left.state().column + c);
        EXPECT_EQ(leftmost, 0) << "seed " << seed;
        EXPECT_EQ(fieldFault(left), "");

        BegunPlay right(seed);
        right.run(1500, [](long) { return kRight; });
        for (auto [c, r] : cellsOf(start.kind, start.turn))
            rightmost = std::max(rightmost, right.state().column + c);
        EXPECT_EQ(rightmost, 9) << "seed " << seed;

        BegunPlay turn(seed);
        turn.run(1500, [](long) { return kTurn; });
        EXPECT_EQ(turn.state().turn, (start.turn + 1) % kTurnCount[start.kind]) << "seed " << seed;
        EXPECT_EQ(turn.state().kind, start.kind);
    }
}

// Drop held brings the piece down a row a frame: far sooner than gravity.
TEST(Blocks, DropHeldFallsARowAFrame) {
    BegunPlay dropped(6), falling(6);
    const int row = dropped.state().row;
    dropped.run(640, [](long) { return kDrop; });
    falling.run(640);
    EXPECT_GE(dropped.state().row - row, 7);
    EXPECT_LE(falling.state().row - row, 2);
}

// Drop still held when the next piece enters leaves that piece to gravity
// until drop is pressed again.
TEST(Blocks, DropHeldFromTheLastPieceWaitsForANewPress) {
    BegunPlay play(6);
    const auto drop = [](long) { return kDrop; };
    ASSERT_TRUE(play.runTo("lock", 3000, drop));
    ASSERT_TRUE(play.runTo("wait", 3000, drop));
    const int row = play.state().row;
    play.run(640, drop);
    EXPECT_LE(play.state().row - row, 2) << "held over";
    play.run(100);
    const int again = play.state().row;
    play.run(640, drop);
    EXPECT_GE(play.state().row - again, 7) << "pressed again";
}

// The game ends when a new piece cannot enter: dropping every piece where
// it appears piles them up in the middle until one cannot.
TEST(Blocks, TheGameEndsWhenANewPieceCannotEnter) {
    for (unsigned seed : {7u, 8u}) {
        BlocksPlay play(seed);
        pastTitle(play);
        const auto presses = [](long step) { return step % 500 < 400 ? kDrop : 0u; };
        ASSERT_TRUE(play.runTo("game_over", 200000, presses)) << "seed " << seed;
        const State s = play.state();
        EXPECT_FALSE(fits(s.well, s.next, 0, 3, 0));
        EXPECT_TRUE(s.well[0][3] || s.well[0][4] || s.well[0][5] || s.well[1][4])
            << "the pile reaches the top";
        EXPECT_EQ(play.blinks, 0);
    }
}

// From a key press to the piece's visible move, wherever in the frame the
// press falls: at most one frame (64 instructions) and the frame's work
// before the move is drawn. The figures, at 2 ms an instruction, are
// printed.
TEST(Blocks, APieceMovesWithinAFrameOfItsKey) {
    std::vector<long> delays;
    for (int offset = 0; offset < 128; offset += 2) {
        BegunPlay play(5);
        play.run(offset);
        const long from = play.step;
        const int column = play.cpu.V[0xC];
        bool moved = false;
        while (!moved && play.step < from + 400) {
            play.run(1, [](long) { return kRight; });
            moved = play.cpu.V[0xC] != column && play.drawn == play.step - 1;
        }
        ASSERT_TRUE(moved) << "D pressed at +" << offset;
        delays.push_back(play.step - from);
    }
    std::sort(delays.begin(), delays.end());
    std::cout << "key to move: " << delays.front() * 2 << " to " << delays.back() * 2 << " ms, median "
              << delays[delays.size() / 2] * 2 << " ms\n";
    EXPECT_LE(delays.back(), 64 + 60) << "instructions from the press to the move";
}

// From the lock of a piece to the entry of the next, rows cleared or not;
// the figures are printed.
TEST(Blocks, TheNextPieceEntersSoonAfterALock) {
    BlocksPlay play(13);
    pastTitle(play);
    Player player(play, 13, 40);
    const auto keys = [&](long step) { return player(step); };
    std::vector<long> plain, clearing;
    while (play.step < 200000 && play.runTo("lock", 200000, keys)) {
        const long from = play.step;
        const int score = play.state().score;
        if (!play.runTo("wait", 5000, keys)) break;
        (play.state().score != score ? clearing : plain).push_back(play.step - from);
    }
    ASSERT_FALSE(plain.empty());
    ASSERT_FALSE(clearing.empty());
    for (auto* list : {&plain, &clearing}) std::sort(list->begin(), list->end());
    std::cout << "lock to next piece: " << plain.front() * 2 << " to " << plain.back() * 2
              << " ms, with rows cleared " << clearing.front() * 2 << " to " << clearing.back() * 2
              << " ms\n";
    // With no row cleared: four cells into the map, four rows' counts, and
    // one load for the next piece's registers, 67 instructions in all.
    EXPECT_LE(plain.back(), 75);
    // Rows cleared: one pass from the lowest full row to the top of the
    // stack, 45 to 60 instructions a row, and 110 to 140 besides; the score's
    // digits change at the next piece's first frame. 500 ms (250
    // instructions) is reached only for a stack of two or three rows above
    // the lowest full row: this bounds what this player meets.
    EXPECT_LE(clearing.back(), 460);
}

// A tall stack's row y, as the columns it fills (bit x for column x), before
// an upright I locks in column 9 over rows 11 to 14 and clears the `cleared`
// rows at the bottom: rows 0 and 1 are empty; the rows to be cleared hold
// columns 0 to 8; the other rows from 11 on leave column 9 to the I and are
// not full. Above them, an even stack repeats columns 0 to 8, which
// a clear leaves in place on screen but for the stack's ends, and a striped
// one alternates columns 0, 4 and 5 with columns 4 and 8, so that a clear
// of an odd count of rows changes every byte of every row's picture: in
// every other row the first two bytes only lose pixels and the third only
// gains them.
unsigned tallStackRow(bool striped, int cleared, int y) {
    constexpr unsigned kFirst = 0x31, kSecond = 0x110, kNine = 0x1FF;
    if (y < 2) return 0;
    if (y >= kRows - cleared) return kNine;
    if (y >= 11) return striped ? kFirst : kNine & ~1u;
    return !striped ? kNine : y % 2 == 0 ? kFirst : kSecond;
}

// A clear of 1 to 4 rows under a stack of 13 rows, from the lock to the next
// piece's entry; the figures are printed. The stack is laid into the map and
// onto the screen, where the falling piece is taken away, and the I locks:
// the well, the score and the screen come out as the model says, and
// nothing blinks.
TEST(Blocks, AClearUnderATallStackLetsTheNextPieceInSoon) {
    static constexpr std::uint8_t kBits[4] = {0xC0, 0x30, 0x0C, 0x03};
    static constexpr int kPoints[5] = {0, 1, 3, 6, 10};
    for (const bool striped : {false, true}) {
        std::vector<long> times;
        for (int cleared = 1; cleared <= 4; ++cleared) {
            BegunPlay play(7);
            ASSERT_TRUE(play.runTo("wait", 3000, [](long) { return 0u; }));
            const State falling = play.state();
            for (auto [c, r] : cellsOf(falling.kind, falling.turn)) {
                for (int k = 0; k < 4; ++k)
                    play.cpu.display[(2 * (falling.row + r) + k / 2) * 64 + kWellX +
                                     2 * (falling.column + c) + k % 2] = 0;
            }
            Well expected{};
            for (int y = 0; y < kRows; ++y) {
                const unsigned row = tallStackRow(striped, cleared, y);
                int count = 0;
                for (int x = 0; x < kColumns; ++x) {
                    const bool cell = (row >> x) & 1;
                    expected[y][x] = cell;
                    count += cell;
                    play.cpu.memory[play.map + y * 16 + x] = cell ? kBits[x % 4] : 0;
                    // Locked cells and the I, which the screen shows already.
                    const bool shown = cell || (x == 9 && y >= 11);
                    for (int k = 0; k < 4; ++k)
                        play.cpu.display[(2 * y + k / 2) * 64 + kWellX + 2 * x + k % 2] = shown;
                }
                play.cpu.memory[play.map + kCounts + y * 2] = static_cast<std::uint8_t>(count);
            }
            for (int i = 0; i < 2048; ++i) play.shown[i] = play.mine[i] = play.cpu.display[i] != 0;
            play.cpu.V[0xA] = 8;  // I, upright: its cells in column 2 of its box
            play.cpu.V[0xB] = 11 * 16 + 7;
            play.cpu.V[0xC] = kWellX + 7 * 2;
            play.cpu.V[0xD] = 11 * 2;
            play.cpu.PC = romLabel("blocks", "lock");
            EXPECT_EQ(lockAndClear(expected, 0, 1, 7, 11), cleared);
            const long from = play.step;
            const std::size_t shownFrom = play.presentations.size();
            ASSERT_TRUE(play.runTo("wait", 5000, [](long) { return 0u; }));
            times.push_back(play.step - from);
            const std::string stack = std::string(striped ? "striped" : "even") + " stack, " +
                                      std::to_string(cleared) + " rows cleared";
            EXPECT_EQ(play.state().well, expected) << stack;
            EXPECT_EQ(play.state().score, kPoints[cleared]) << stack;
            EXPECT_EQ(fieldFault(play), "") << stack;
            EXPECT_EQ(play.blinks, 0) << stack;
            EXPECT_EQ(play.flickers(shownFrom), 0) << stack;
        }
        std::cout << (striped ? "striped" : "even")
                  << " stack of 13 rows, lock to next piece with 1 to 4 rows cleared:";
        for (long t : times) std::cout << ' ' << t;
        std::cout << " instructions\n";
        // Every row of the stack from the lowest full row up is passed
        // once: about 45 instructions a row whose picture stays, 55 to 60 a
        // row redrawn, and 110 to 140 besides. 250 is out of reach.
        for (long t : times) EXPECT_LE(t, striped ? 840 : 730) << (striped ? "striped" : "even") << " stack";
    }
}

// The title, before any key: for a second and more nothing but the title is
// shown and no piece falls. A key (pressed once all are up) starts the
// game with an empty well and its first piece at the top.
TEST(Blocks, TheTitleWaitsForAKeyAndTheGameBeginsWithIt) {
    BlocksPlay play(3);
    play.run(100);
    const std::string shown = displayText(play.cpu);
    EXPECT_NE(shown.find("###..#.....##...###.#..#..###"), std::string::npos) << "BLOCKS\n" << shown;
    for (int tenth = 0; tenth < 10; ++tenth) {
        play.run(50);
        EXPECT_TRUE(play.onTitle());
        EXPECT_EQ(displayText(play.cpu), shown) << "nothing changes but the title";
    }
    play.run(20, [](long) { return key(0x2); });
    ASSERT_TRUE(play.runTo("wait", 3000, [](long) { return 0u; }));
    const State s = play.state();
    EXPECT_EQ(s.row, 0);
    EXPECT_EQ(s.score, 0);
    EXPECT_EQ(s.well, Well{});
    EXPECT_EQ(fieldFault(play), "");
}

// Gravity does not wait for a frame without a move: a player who taps left
// and right without a pause still sees the piece fall and lock.
TEST(Blocks, TappingLeftAndRightDoesNotHoldThePieceUp) {
    BegunPlay play(5);
    const int row = play.state().row;
    const auto taps = [](long step) {
        return step % 128 < 30 ? kLeft : step % 128 >= 64 && step % 128 < 94 ? kRight : 0u;
    };
    play.run(2000, taps);
    EXPECT_GE(play.state().row - row, 3) << "rows fallen in 4 s of tapping";
    EXPECT_TRUE(play.runTo("lock", 10000, taps)) << "and it locks";
}

// On the stack a piece locks after 5 frames (160 instructions, longer as
// moves lengthen the frames) however it is moved meanwhile.
TEST(Blocks, APieceOnTheStackLocksSoonWhateverMoves) {
    BegunPlay play(5);
    ASSERT_TRUE(play.runTo("grounded", 20000, [](long) { return kDrop; }));
    const long from = play.step;
    const auto wiggle = [](long step) { return step % 60 < 30 ? kLeft : kRight; };
    ASSERT_TRUE(play.runTo("lock", 2000, wiggle));
    std::cout << "on the stack, wiggled: " << (play.step - from) * 2 << " ms\n";
    EXPECT_LE(play.step - from, 5 * 64 + 40) << "instructions on the stack before the lock";
    EXPECT_GE(play.step - from, 4 * 32) << "it had time to move";
}

// Keypad 6 drops the piece as far as it fits and locks it there at once:
// the well holds it on the floor, and the next piece comes.
TEST(Blocks, AHardDropLandsThePieceAtOnce) {
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        BegunPlay play(seed);
        const State before = play.state();
        int row = before.row;
        while (fits(before.well, before.kind, before.turn, before.column, row + 1)) ++row;
        Well expected = before.well;
        lockAndClear(expected, before.kind, before.turn, before.column, row);
        const long from = play.step;
        ASSERT_TRUE(play.runTo("spawn", 2000, [from](long step) { return step < from + 20 ? kHard : 0u; }));
        std::cout << "hard drop to the next piece: " << (play.step - from) * 2 << " ms\n";
        EXPECT_EQ(play.state().well, expected) << "seed " << seed;
        EXPECT_LE(play.step - from, 32 + 13 * 30 + 250);
        ASSERT_TRUE(play.runTo("wait", 2000, [](long) { return 0u; }));
        EXPECT_EQ(fieldFault(play), "");
        EXPECT_EQ(play.blinks, 0);
    }
}

// Drop held falls a row a frame or so, faster than the fastest fall (three
// frames a row, 96 instructions).
TEST(Blocks, DropHeldFallsFasterThanTheFastestFall) {
    BegunPlay play(6);
    const int row = play.state().row;
    play.run(640, [](long) { return kDrop; });
    EXPECT_GE(play.state().row - row, 640 / 96 + 3) << "rows in 640 instructions";
}

// The well's map and the variables lie in the memory after the program.
TEST(Blocks, ItsMemoryFitsAfterTheProgram) {
    const std::uint16_t map = label("map");
    EXPECT_EQ(map, 0x200 + readText(kRoot + "/rom/blocks").size());
    EXPECT_LE(map + 344, 0x1000);
}

}  // namespace
