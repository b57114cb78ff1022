#pragma once

// A bundled ROM played on the headless machine the way the program plays
// it, one instruction per pass, and every presentation watched: after each
// instruction that drew, the pixels it lit and the pixels it took away.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "assembler.h"
#include "core/cpu.h"
#include "machine.h"
#include "runner.h"

// The whole of a file, as text.
inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The address of a label of rom-src/NAME.asm, from the assembly's symbols;
// a test failure, and 0, when the source defines no label of that name.
inline std::uint16_t romLabel(const std::string& name, const std::string& label) {
    static std::map<std::string, Assembly> sources;
    auto source = sources.find(name);
    if (source == sources.end()) {
        const std::string path = std::string(KORVELLE_SOURCE_DIR) + "/rom-src/" + name + ".asm";
        source = sources.emplace(name, assemble(readText(path))).first;
    }
    const Symbol* symbol = source->second.symbol(label);
    if (symbol != nullptr && symbol->kind == SymbolKind::Label)
        return static_cast<std::uint16_t>(symbol->value);
    ADD_FAILURE() << "rom-src/" << name << ".asm has no label " << label;
    return 0;
}

struct RomPlay {
    struct Presentation {
        std::int64_t step;
        int lit;
        int removed;
    };

    // rom/NAME of the source tree on the headless machine, its generator
    // seeded with seed.
    RomPlay(const std::string& name, unsigned seed) {
        std::string error;
        EXPECT_TRUE(loadRomFile(std::string(KORVELLE_SOURCE_DIR) + "/rom/" + name, machine, seed, error))
            << error;
    }
    // cpu names the machine's own record.
    RomPlay(const RomPlay&) = delete;
    RomPlay& operator=(const RomPlay&) = delete;

    // Runs steps instructions with keys(step) giving the keypad keys held.
    template <typename Keys>
    void run(std::int64_t steps, Keys keys) {
        for (const std::int64_t end = step + steps; step < end;) {
            const unsigned held = keys(step);
            for (int k = 0; k < 16; ++k) cpu.keys[k] = (held >> k) & 1;
            step += machine.advance(1);
            if (!cpu.drawFlag) continue;
            cpu.drawFlag = false;
            Presentation p{step - 1, 0, 0};
            for (int i = 0; i < 2048; ++i) {
                const bool on = cpu.display[i] != 0;
                p.lit += on && !shown[i];
                p.removed += !on && shown[i];
                shown[i] = on;
            }
            presentations.push_back(p);
            if (watch) watch(p);
        }
    }
    void run(std::int64_t steps) {
        run(steps, [](std::int64_t) { return 0u; });
    }
    // A presentation that only takes pixels away, followed by one that
    // lights pixels 3 to 12 instructions later: something vanished from
    // the window for a visible moment. Counted from presentation from on.
    int flickers(std::size_t from = 0) const {
        int count = 0;
        for (std::size_t i = from; i + 1 < presentations.size(); ++i) {
            const Presentation& away = presentations[i];
            if (away.lit != 0 || away.removed == 0) continue;
            for (std::size_t j = i + 1; j < presentations.size(); ++j) {
                const std::int64_t gap = presentations[j].step - away.step;
                if (gap > 12) break;
                if (presentations[j].lit > 0) {
                    count += gap >= 3;
                    break;
                }
            }
        }
        return count;
    }
    bool lit(int x, int y) const { return cpu.display[y * 64 + x] != 0; }
    // The digit whose glyph stands at (x, y), or -1.
    int digitAt(int x, int y = 0) const {
        for (int d = 0; d < 16; ++d) {
            bool same = true;
            for (int row = 0; row < 5 && same; ++row) {
                for (int k = 0; k < 4 && same; ++k)
                    same = lit(x + k, y + row) == (((kFont[d * 5 + row] << k) & 0x80) != 0);
            }
            if (same) return d;
        }
        return -1;
    }

    Machine machine;
    CPU& cpu = machine.cpu;
    std::int64_t step = 0;  // instructions run: machine.count
    bool shown[2048] = {};
    std::vector<Presentation> presentations;
    // Called after each presentation, when set.
    std::function<void(const Presentation&)> watch;
};

// The screen a game's test expects, drawn from the game's state.
struct ExpectedScreen {
    bool pixel[2048] = {};
    void set(int x, int y) { pixel[(y & 31) * 64 + (x & 63)] = true; }
    void sprite(const std::uint8_t* rows, int n, int x, int y) {
        for (int r = 0; r < n; ++r) {
            for (int k = 0; k < 8; ++k) {
                if ((rows[r] << k) & 0x80) set(x + k, y + r);
            }
        }
    }
    void block(int x, int y, int w, int h) {
        for (int i = 0; i < w; ++i) {
            for (int j = 0; j < h; ++j) set(x + i, y + j);
        }
    }
    // Where a display parts from the picture: "" when nowhere, else how
    // many pixels are missing, how many are lit too many, and the first.
    std::string faultIn(const std::uint8_t* display) const {
        int missing = 0, extra = 0, first = -1;
        for (int i = 0; i < 2048; ++i) {
            const bool on = display[i] != 0;
            if (on == pixel[i]) continue;
            (on ? extra : missing) += 1;
            if (first < 0) first = i;
        }
        if (missing + extra == 0) return "";
        return std::to_string(missing) + " pixels missing and " + std::to_string(extra) +
               " too many, first at (" + std::to_string(first % 64) + ", " + std::to_string(first / 64) + ")";
    }
};
