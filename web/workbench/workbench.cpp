// The workbench page's module: the machine of src/core run on korvelle-run's
// rules, the assembler and the disassembler of tools/, and a timeline of
// snapshots to go back in. The page calls the extern "C" functions below;
// texts and tables cross as JSON in a buffer that lasts until the next call
// of the same function.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "assembler.h"
#include "c_random.h"
#include "core/cpu.h"
#include "core/delay_timer.h"
#include "disassembler.h"
#include "isa.h"
#include "runner.h"

namespace {

CRandom g_random;

}  // namespace

// The C library's srand and rand, replaced for this module: the machine's
// CXNN calls std::rand, and korvelle-run draws glibc's numbers. Defined
// here, they are linked in place of the library's own.
extern "C" void srand(unsigned seed) {
    g_random.seed(seed);
}
extern "C" int rand() {
    return g_random.draw();
}

namespace {

// What the page needs of an assembly: the bytes, every diagnostic, and the
// address and size of each source line that made bytes.
struct LinePlace {
    int line;
    int address;
    int size;
};
struct Assembled {
    std::vector<std::uint8_t> bytes;
    std::vector<Diagnostic> diagnostics;  // in line order
    std::vector<LinePlace> places;
    std::string text;  // korvelle-asm's own report of the diagnostics
    bool ok = false;
};

// The one place that reads the assembler's interface.
Assembled assembleSource(const std::string& source, const std::string& file) {
    const Assembly assembly = assemble(source);
    Assembled result;
    result.ok = !assembly.hasErrors();
    result.bytes = assembly.bytes;
    result.diagnostics = assembly.diagnostics;
    result.text = assembly.errorText(file);
    // The listing follows the source line by line; a listed line is found
    // again by its text, from where the last one was found.
    std::size_t line = 0;
    for (const ListingLine& listed : assembly.listing) {
        while (line < assembly.sourceLines.size() && assembly.sourceLines[line] != listed.source) ++line;
        if (line == assembly.sourceLines.size()) break;
        if (!listed.bytes.empty())
            result.places.push_back(
                {static_cast<int>(line) + 1, listed.address, static_cast<int>(listed.bytes.size())});
        ++line;
    }
    return result;
}

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The machine as it stood after count instructions, with the two things of
// the run that live outside the CPU record.
struct Snapshot {
    long count;
    CPU cpu;
    std::uint8_t delay;
    CRandom random;
};

constexpr long kStepsPerTick = 8;
// Snapshots stand every kFirstSpacing instructions at first; once there are
// kMostSnapshots, every other one goes and the spacing doubles, so that a
// run of any length keeps a few tens of megabytes at most, and a seek never
// replays more than the spacing.
constexpr long kFirstSpacing = 1024;
constexpr std::size_t kMostSnapshots = 4096;

enum Stop : int { kRan = 0, kBreakpoint = 1, kFrame = 2 };
enum RunMode : int { kStopAtBreakpoints = 1, kStopAtFrame = 2, kCheckFirst = 4 };

// One run on the machine: the ROM, the seed and the key holds that decide
// it, where it stands, and the snapshots behind it.
struct Session {
    std::vector<std::uint8_t> rom;
    unsigned seed = 1;
    std::vector<KeyHold> holds;
    CPU cpu;
    long count = 0;
    long furthest = 0;  // the furthest count this run has reached
    std::vector<Snapshot> snapshots;
    long spacing = kFirstSpacing;
    bool breakpoints[4096] = {};

    // A session always has its first snapshot, even before a ROM is loaded.
    Session() { reset(); }

    void keep() { snapshots.push_back({count, cpu, readDelayTimer(), g_random}); }
    void restore(const Snapshot& snapshot) {
        count = snapshot.count;
        cpu = snapshot.cpu;
        setDelayTimer(snapshot.delay);
        g_random = snapshot.random;
    }

    // As korvelle-run starts a run: the ROM at 0x200 of a fresh machine,
    // reset, the seed set and the timer stopped.
    void reset() {
        cpu = CPU();
        cpu.loadRom(rom.data(), static_cast<std::uint16_t>(rom.size()));
        cpu.reset();
        std::srand(seed);
        setDelayTimer(0);
        count = 0;
        furthest = 0;
        spacing = kFirstSpacing;
        snapshots.clear();
        keep();
    }

    // One instruction exactly as runHeadless runs it: the keys from the
    // holds, the step, a tick after every 8th instruction.
    void stepOne() {
        for (auto& key : cpu.keys) key = 0;
        for (const KeyHold& hold : holds) {
            if (count >= hold.from && (hold.to < 0 || count < hold.to)) cpu.keys[hold.key] = 1;
        }
        cpu.step();
        ++count;
        if (count % kStepsPerTick == 0) delayTimerTick(16, nullptr);
        if (count % spacing == 0 && count > snapshots.back().count) {
            keep();
            if (snapshots.size() >= kMostSnapshots) thin();
        }
        furthest = std::max(furthest, count);
    }

    void thin() {
        spacing *= 2;
        std::erase_if(snapshots, [this](const Snapshot& s) { return s.count % spacing != 0; });
    }

    // Runs up to steps instructions; with kStopAtBreakpoints it stops before
    // an instruction at a breakpoint (but not before the first, so that a run
    // stopped at one goes on, unless kCheckFirst is given too), with
    // kStopAtFrame after the program has read a delay timer of 0 (the end
    // of a frame's wait).
    int run(long steps, int mode) {
        for (long i = 0; i < steps; ++i) {
            if ((mode & kStopAtBreakpoints) != 0 && (i > 0 || (mode & kCheckFirst) != 0) && cpu.PC < 4096 &&
                breakpoints[cpu.PC])
                return kBreakpoint;
            const bool readsZero = (mode & kStopAtFrame) != 0 && (cpu.readMemory(cpu.PC) & 0xF0) == 0xF0 &&
                                   cpu.readMemory(cpu.PC + 1u) == 0x07 && readDelayTimer() == 0;
            stepOne();
            if (readsZero) return kFrame;
        }
        return kRan;
    }

    // To the state after target instructions: from the nearest snapshot at
    // or before it, replayed with the holds.
    void seek(long target) {
        target = std::max(target, 0L);
        // The first snapshot is of count 0, so one always stands at or
        // before the target.
        const auto after = std::upper_bound(snapshots.begin(), snapshots.end(), target,
                                            [](long n, const Snapshot& s) { return n < s.count; });
        const Snapshot& nearest = *(after - 1);
        if (target < count || nearest.count > count) restore(nearest);
        while (count < target) stepOne();
    }

    // The holds decide every instruction from `from` on: what was kept of
    // the run after it no longer holds, and the state now is worked out
    // again when it lies past it.
    void holdsChanged(long from) {
        std::erase_if(snapshots, [from](const Snapshot& s) { return s.count > from; });
        furthest = std::min(furthest, std::max(from, count));
        if (count > from) {
            const long here = count;
            restore(snapshots.back());
            seek(here);
        }
    }
};

Session g_session;
Assembled g_assembled;
std::string g_text;
std::uint16_t g_registers[36];

}  // namespace

extern "C" {

// Assembles source (its diagnostics name file); the bytes stay for
// wbAssembledBytes. Returns the JSON of the diagnostics and line places.
EMSCRIPTEN_KEEPALIVE const char* wbAssemble(const char* source, const char* file) {
    g_assembled = assembleSource(source, file);
    g_text = "{\"ok\":" + std::string(g_assembled.ok ? "true" : "false") + ",\"diagnostics\":[";
    for (const Diagnostic& d : g_assembled.diagnostics) {
        if (g_text.back() != '[') g_text += ',';
        g_text += "{\"severity\":" + jsonString(d.severity == Severity::Error ? "error" : "warning") +
                  ",\"line\":" + std::to_string(d.line) + ",\"column\":" + std::to_string(d.column) +
                  ",\"message\":" + jsonString(d.message) + "}";
    }
    g_text += "],\"places\":[";
    for (const LinePlace& p : g_assembled.places) {
        if (g_text.back() != '[') g_text += ',';
        g_text += "[" + std::to_string(p.line) + "," + std::to_string(p.address) + "," +
                  std::to_string(p.size) + "]";
    }
    g_text += "],\"text\":" + jsonString(g_assembled.text) + "}";
    return g_text.c_str();
}
EMSCRIPTEN_KEEPALIVE const std::uint8_t* wbAssembledBytes() {
    return g_assembled.bytes.data();
}
EMSCRIPTEN_KEEPALIVE int wbAssembledSize() {
    return static_cast<int>(g_assembled.bytes.size());
}

// korvelle-dis's source for a ROM image, without addresses.
EMSCRIPTEN_KEEPALIVE const char* wbDisassemble(const std::uint8_t* bytes, int size) {
    g_text =
        disassembleRom(std::vector<std::uint8_t>(bytes, bytes + std::max(size, 0)), DisassemblyOptions{});
    return g_text.c_str();
}
// The assembler text of the word at address, as korvelle-run's trace shows it.
EMSCRIPTEN_KEEPALIVE const char* wbDisassembleWord(int address) {
    const CPU& cpu = g_session.cpu;
    const auto at = static_cast<std::uint32_t>(address);
    g_text = disassemble(static_cast<std::uint16_t>(cpu.readMemory(at) << 8 | cpu.readMemory(at + 1)));
    return g_text.c_str();
}

// A new ROM for the run (refused past the program area), then a reset.
EMSCRIPTEN_KEEPALIVE int wbLoad(const std::uint8_t* bytes, int size) {
    if (size < 0 || size > kProgramSize) return 0;
    g_session.rom.assign(bytes, bytes + size);
    g_session.reset();
    return 1;
}
EMSCRIPTEN_KEEPALIVE void wbSetSeed(unsigned seed) {
    g_session.seed = seed;
}
EMSCRIPTEN_KEEPALIVE void wbReset() {
    g_session.reset();
}

// Key holds as korvelle-run's --hold KEY@FROM-TO (to -1: never released).
EMSCRIPTEN_KEEPALIVE void wbAddHold(int key, long from, long to) {
    g_session.holds.push_back({static_cast<std::uint8_t>(key & 0xF), from, to});
    g_session.holdsChanged(from);
}
// Ends at `at` the hold of key that is open then. A key released at the
// count it was pressed at (a tap while paused, or quicker than one
// instruction) is held for that one instruction, so no tap is lost.
EMSCRIPTEN_KEEPALIVE void wbReleaseHold(int key, long at) {
    for (KeyHold& hold : g_session.holds) {
        if (hold.key == key && hold.from <= at && (hold.to < 0 || hold.to > at))
            hold.to = std::max(at, hold.from + 1);
    }
    g_session.holdsChanged(at);
}
// What was recorded after from goes: the holds that begin later, and the
// ends of those released later. A hold that is open (a key held
// now, or one held to the end) stays as it is.
EMSCRIPTEN_KEEPALIVE void wbForgetHoldsFrom(long from) {
    std::erase_if(g_session.holds, [from](const KeyHold& h) { return h.from > from; });
    for (KeyHold& hold : g_session.holds) {
        if (hold.to > from) hold.to = from;
    }
    g_session.holdsChanged(from);
}
EMSCRIPTEN_KEEPALIVE void wbClearHolds() {
    g_session.holds.clear();
    g_session.holdsChanged(0);
}
EMSCRIPTEN_KEEPALIVE const char* wbHolds() {
    g_text = "[";
    for (const KeyHold& h : g_session.holds) {
        if (g_text.size() > 1) g_text += ',';
        g_text +=
            "[" + std::to_string(h.key) + "," + std::to_string(h.from) + "," + std::to_string(h.to) + "]";
    }
    g_text += "]";
    return g_text.c_str();
}

EMSCRIPTEN_KEEPALIVE int wbRun(long steps, int mode) {
    return g_session.run(steps, mode);
}
EMSCRIPTEN_KEEPALIVE void wbSeek(long count) {
    g_session.seek(count);
}
EMSCRIPTEN_KEEPALIVE long wbCount() {
    return g_session.count;
}
EMSCRIPTEN_KEEPALIVE long wbFurthest() {
    return g_session.furthest;
}
EMSCRIPTEN_KEEPALIVE void wbSetBreakpoint(int address, int on) {
    if (address >= 0 && address < 4096) g_session.breakpoints[address] = on != 0;
}
EMSCRIPTEN_KEEPALIVE void wbClearBreakpoints() {
    std::fill(std::begin(g_session.breakpoints), std::end(g_session.breakpoints), false);
}

// V0..VF, I, PC, SP, DT and the sixteen stack entries, in that order.
EMSCRIPTEN_KEEPALIVE const std::uint16_t* wbRegisters() {
    const CPU& cpu = g_session.cpu;
    for (int i = 0; i < 16; ++i) g_registers[i] = cpu.V[i];
    g_registers[16] = cpu.I;
    g_registers[17] = cpu.PC;
    g_registers[18] = cpu.SP;
    g_registers[19] = readDelayTimer();
    for (int i = 0; i < 16; ++i) g_registers[20 + i] = cpu.stack[i];
    return g_registers;
}
EMSCRIPTEN_KEEPALIVE const std::uint8_t* wbMemory() {
    return g_session.cpu.memory;
}
EMSCRIPTEN_KEEPALIVE const std::uint8_t* wbDisplay() {
    return g_session.cpu.display;
}
// What korvelle-run --registers prints at this point: the display, then
// the registers.
EMSCRIPTEN_KEEPALIVE const char* wbRunnerText() {
    g_text = displayText(g_session.cpu) + registerText(g_session.cpu);
    return g_text.c_str();
}

}  // extern "C"

// The stop modes of wbRun and what it returns, for the page to name them
// by these values rather than copies of them.
extern "C" EMSCRIPTEN_KEEPALIVE const char* wbModes() {
    g_text = "{\"stopAtBreakpoints\":" + std::to_string(kStopAtBreakpoints) +
             ",\"stopAtFrame\":" + std::to_string(kStopAtFrame) +
             ",\"checkFirst\":" + std::to_string(kCheckFirst) + ",\"ran\":" + std::to_string(kRan) +
             ",\"breakpoint\":" + std::to_string(kBreakpoint) + ",\"frame\":" + std::to_string(kFrame) + "}";
    return g_text.c_str();
}
