// The workbench page's module: the machine of src/core run on korvelle-run's
// rules, the assembler and the disassembler of tools/, and a timeline of
// snapshots to go back in. The page calls the extern "C" functions below;
// texts and tables cross as JSON in a buffer that lasts until the next call
// of the same function.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "assembler.h"
#include "core/cpu.h"
#include "core/delay_timer.h"
#include "disassembler.h"
#include "isa.h"
#include "machine.h"
#include "runner.h"

namespace {

// What the page needs of an assembly: the bytes, every diagnostic, the
// address and size of each source line that made bytes, and the names the
// source defines.
struct LinePlace {
    int line;
    int address;
    int size;
};
struct Assembled {
    std::vector<std::uint8_t> bytes;
    std::vector<Diagnostic> diagnostics;  // in line order
    std::vector<LinePlace> places;
    std::vector<Symbol> symbols;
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
    result.symbols = assembly.symbols;
    result.text = assembly.errorText(file);
    for (const ListingLine& listed : assembly.listing) {
        if (!listed.bytes.empty())
            result.places.push_back({listed.line, listed.address, static_cast<int>(listed.bytes.size())});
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

// Snapshots stand every kFirstSpacing instructions at first; once there are
// kMostSnapshots, every other one goes and the spacing doubles. The list is
// made once at its full size (about 6.5 MB), so a run of any length keeps
// the same memory and no snapshot is ever moved. A seek replays at most the
// spacing: 131,072 instructions after 10^8, a millisecond or two.
constexpr std::int64_t kFirstSpacing = 4096;
constexpr std::size_t kMostSnapshots = 1024;

enum Stop : int { kRefused = -1, kRan = 0, kBreakpoint = 1, kFrame = 2 };
enum RunMode : int { kStopAtBreakpoints = 1, kStopAtFrame = 2, kCheckFirst = 4 };
// What a run back looks for, and what it answers when it finds nothing.
enum BackTo : int { kBackToBreakpoint = 0, kBackToFrame = 1, kBackToRegister = 2, kBackToMemory = 3 };
enum BackResult : int { kNoneBefore = -2, kNotYet = -3 };
constexpr int kRegisterI = 16, kRegisterDT = 17;

// A count from the page: a whole number of 0..2^53 (all that a JavaScript
// number holds exactly), or refused.
bool countFrom(double value, std::int64_t& count) {
    if (!(value >= 0 && value <= static_cast<double>(kMostInstructions)) || value != std::floor(value))
        return false;
    count = static_cast<std::int64_t>(value);
    return true;
}

// FX07 about to read a stopped timer: the end of a frame's wait.
bool readsZero(const CPU& cpu) {
    return (cpu.readMemory(cpu.PC) & 0xF0) == 0xF0 && cpu.readMemory(cpu.PC + 1u) == 0x07 &&
           readDelayTimer() == 0;
}

// One run on the headless machine: the ROM, the seed and the key holds that
// decide it, and the snapshots behind it (the machine's saved states).
struct Session {
    std::vector<std::uint8_t> rom;
    unsigned seed = 1;
    std::vector<KeyHold> holds;
    Machine machine;
    std::int64_t furthest = 0;  // the furthest count this run has reached
    // Never empty: the first, of count 0, is never removed.
    std::vector<MachineState> snapshots;
    std::int64_t spacing = kFirstSpacing;
    bool timeline = true;  // off: no snapshot but the first (to measure what it costs)
    bool breakpoints[4096] = {};
    std::int64_t backReached = 0;  // the earliest count the last run back searched

    // A session always has its first snapshot, even before a ROM is loaded.
    Session() {
        snapshots.reserve(kMostSnapshots);
        reset();
    }

    std::int64_t count() const { return machine.count; }

    // As korvelle-run starts a run: the ROM at 0x200 of a fresh machine,
    // reset, the seed set and the timer stopped.
    void reset() {
        machine.start(rom.data(), rom.size(), seed);
        furthest = 0;
        spacing = kFirstSpacing;
        snapshots.clear();
        snapshots.push_back(machine.save());
    }

    void keepIfDue() {
        if (!timeline || count() % spacing != 0 || count() <= snapshots.back().count) return;
        if (snapshots.size() == kMostSnapshots) thin();
        snapshots.push_back(machine.save());
    }
    void thin() {
        spacing *= 2;
        std::erase_if(snapshots, [this](const MachineState& s) { return s.count % spacing != 0; });
    }

    // Runs up to steps instructions; with kStopAtBreakpoints it stops before
    // an instruction at a breakpoint (but not before the first, so that a run
    // stopped at one goes on, unless kCheckFirst is given too), with
    // kStopAtFrame after the program has read a delay timer of 0 (the end
    // of a frame's wait).
    int run(std::int64_t steps, int mode) {
        const bool atBreakpoints = (mode & kStopAtBreakpoints) != 0;
        const bool atFrame = (mode & kStopAtFrame) != 0;
        bool checkBreakpoint = (mode & kCheckFirst) != 0;
        bool frameRead = false;
        int stop = kRan;
        const auto stopBefore = [&](const CPU& cpu) {
            if (frameRead) {
                stop = kFrame;
                return true;
            }
            if (atBreakpoints && checkBreakpoint && cpu.PC < 4096 && breakpoints[cpu.PC]) {
                stop = kBreakpoint;
                return true;
            }
            checkBreakpoint = true;
            frameRead = atFrame && readsZero(cpu);
            return false;
        };
        const std::int64_t end = count() + std::min(steps, kMostInstructions - count());
        while (count() < end && stop == kRan) {
            const std::int64_t nextKeep = (count() / spacing + 1) * spacing;
            machine.advanceUntil(std::min(end, nextKeep) - count(), stopBefore);
            keepIfDue();
        }
        furthest = std::max(furthest, count());
        return stop == kRan && frameRead ? kFrame : stop;
    }

    // Towards the state after target instructions, from the nearest
    // snapshot at or before it, replaying at most most instructions; the
    // count reached.
    std::int64_t seek(std::int64_t target, std::int64_t most) {
        const auto after =
            std::upper_bound(snapshots.begin() + 1, snapshots.end(), target,
                             [](std::int64_t n, const MachineState& s) { return n < s.count; });
        const MachineState& nearest = *(after - 1);
        if (target < count() || nearest.count > count()) machine.restore(nearest);
        run(std::min(target - count(), most), 0);
        return count();
    }

    // The holds decide every instruction from `from` on: what was kept of
    // the run after it no longer holds. When the machine stood past it, it
    // goes back to the last snapshot at or before it; the count it stood at
    // is returned, for the page to seek back to (in slices, if it likes).
    std::int64_t holdsChanged(std::int64_t from) {
        const std::int64_t here = count();
        machine.setHolds(holds);
        snapshots.erase(std::upper_bound(snapshots.begin() + 1, snapshots.end(), from,
                                         [](std::int64_t n, const MachineState& s) { return n < s.count; }),
                        snapshots.end());
        if (here > from) machine.restore(snapshots.back());
        furthest = std::max(count(), std::min(furthest, from));
        return here;
    }

    // What a run back follows: the value of a register (V0..VF, I or DT) or
    // of a memory byte in a state.
    static int watched(const CPU& cpu, int kind, int which, std::uint8_t delay) {
        if (kind == kBackToMemory) return cpu.memory[which];
        if (which == kRegisterI) return cpu.I;
        if (which == kRegisterDT) return delay;
        return cpu.V[which];
    }
    static bool drawsNext(const CPU& cpu) {
        const std::uint16_t word =
            static_cast<std::uint16_t>(cpu.readMemory(cpu.PC) << 8 | cpu.readMemory(cpu.PC + 1u));
        return (word >> 12) == 0xD || (word & 0xF0FF) == 0x00E0;
    }

    // The latest moment m in the stretch from the snapshot start up to hi
    // that a run back looks for, or -1: for a breakpoint, a state whose PC
    // is at one (m < hi); for a frame, the state after an instruction that
    // cleared or drew; for a value, the state after the instruction that
    // changed it (start < m <= hi, and m < before).
    std::int64_t latestIn(const MachineState& start, std::int64_t hi, std::int64_t before, int kind,
                          int which) {
        machine.restore(start);
        std::int64_t found = -1;
        int previous = 0;
        bool drew = false;
        const auto look = [&](const CPU& cpu, std::uint8_t delay) {
            const std::int64_t m = machine.count;
            const int value = kind >= kBackToRegister ? watched(cpu, kind, which, delay) : 0;
            if (m > start.count && m < before) {
                if ((kind == kBackToFrame && drew) || (kind >= kBackToRegister && value != previous))
                    found = m;
            }
            if (kind == kBackToBreakpoint && m < hi && cpu.PC < 4096 && breakpoints[cpu.PC]) found = m;
            previous = value;
            drew = drawsNext(cpu);
        };
        machine.advanceUntil(hi - start.count, [&](const CPU& cpu) {
            look(cpu, readDelayTimer());
            return false;
        });
        look(machine.cpu, machine.delayTimer());
        return found;
    }

    // Back from the state before `before` to the latest moment sought (see
    // latestIn), through the snapshots from the latest down, replaying each
    // stretch forward. Found, the machine stands there and its count is
    // returned; otherwise the machine goes back where it stood, and the
    // answer is kNoneBefore (nothing since the start) or kNotYet (most
    // instructions were replayed without a find: backReached is where the
    // search got to, to go on from).
    std::int64_t runBack(int kind, int which, std::int64_t before, std::int64_t most) {
        const std::int64_t origin = count();
        const auto after =
            std::lower_bound(snapshots.begin() + 1, snapshots.end(), before,
                             [](const MachineState& s, std::int64_t n) { return s.count < n; });
        std::int64_t hi = before, replayed = 0;
        backReached = before;
        for (auto at = after; at != snapshots.begin() && before > 0;) {
            --at;
            const std::int64_t found = latestIn(*at, hi, before, kind, which);
            if (found >= 0) {
                seek(found, kMostInstructions);
                return found;
            }
            replayed += hi - at->count;
            hi = backReached = at->count;
            if (replayed >= most && at != snapshots.begin()) {
                seek(origin, kMostInstructions);
                return kNotYet;
            }
        }
        seek(origin, kMostInstructions);
        return kNoneBefore;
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
// The names the last wbAssemble's source defines, in line order, as JSON:
// [{"name":"loop","value":514,"kind":"label","line":3}, ...]; kind is
// "label" or "constant". Kept when the source has errors: the names defined
// without one.
EMSCRIPTEN_KEEPALIVE const char* wbSymbols() {
    g_text = "[";
    for (const Symbol& s : g_assembled.symbols) {
        if (g_text.size() > 1) g_text += ',';
        g_text += "{\"name\":" + jsonString(s.name) + ",\"value\":" + std::to_string(s.value) +
                  ",\"kind\":\"" + (s.kind == SymbolKind::Label ? "label" : "constant") +
                  "\",\"line\":" + std::to_string(s.line) + "}";
    }
    g_text += "]";
    return g_text.c_str();
}
// Every form of the one instruction table the assembler and the
// disassembler use, in its order, as JSON: [{"mnemonic":"LD",
// "operands":"Vx, K","word":"FX0A","description":"..."}, ...]; operands is
// "" for a form that takes none. The text does not change between calls.
EMSCRIPTEN_KEEPALIVE const char* wbInstructions() {
    g_text = "[";
    for (int f = 0; f < kInstructionFormCount; ++f) {
        const InstructionForm& form = kInstructionForms[f];
        if (g_text.size() > 1) g_text += ',';
        g_text += "{\"mnemonic\":" + jsonString(form.mnemonic) +
                  ",\"operands\":" + jsonString(formOperands(form)) +
                  ",\"word\":" + jsonString(formWord(form)) +
                  ",\"description\":" + jsonString(form.description) + "}";
    }
    g_text += "]";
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
    const CPU& cpu = g_session.machine.cpu;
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
// The seed of the next reset, a whole number of 0..4294967295 as
// korvelle-run's --seed takes; 0 (and nothing changed) for any other.
EMSCRIPTEN_KEEPALIVE int wbSetSeed(double seed) {
    if (!(seed >= 0 && seed <= 4294967295.0) || seed != std::floor(seed)) return 0;
    g_session.seed = static_cast<unsigned>(seed);
    return 1;
}
EMSCRIPTEN_KEEPALIVE void wbReset() {
    g_session.reset();
}

// The key holds, as korvelle-run's --hold KEY@FROM-TO (to -1: never
// released). Each change returns the count the machine stood at before it,
// which it has left to go back to a snapshot when the change lies before
// that count (wbSeek or wbSeekSlice brings it back), or -1 when an argument
// is refused (nothing changed): a key past 0..15, a count that is not a
// whole number of 0..2^53, a TO not above FROM.
EMSCRIPTEN_KEEPALIVE double wbAddHold(int key, double from, double to) {
    std::int64_t start = 0, end = -1;
    if (key < 0 || key > 15 || !countFrom(from, start) || (to != -1 && (!countFrom(to, end) || end <= start)))
        return kRefused;
    g_session.holds.push_back({static_cast<std::uint8_t>(key), start, end});
    return static_cast<double>(g_session.holdsChanged(start));
}
// Ends at `at` the hold of key that is open then. A key released at the
// count it was pressed at (a tap while paused, or quicker than one
// instruction) is held for that one instruction, so no tap is lost.
EMSCRIPTEN_KEEPALIVE double wbReleaseHold(int key, double at) {
    std::int64_t when = 0;
    if (key < 0 || key > 15 || !countFrom(at, when)) return kRefused;
    for (KeyHold& hold : g_session.holds) {
        if (hold.key == key && hold.from <= when && (hold.to < 0 || hold.to > when))
            hold.to = std::max(when, hold.from + 1);
    }
    return static_cast<double>(g_session.holdsChanged(when));
}
// What was recorded after from goes: the holds that begin later, and the
// ends of those released later. A hold that is open (a key held
// now, or one held to the end) stays as it is.
EMSCRIPTEN_KEEPALIVE double wbForgetHoldsFrom(double from) {
    std::int64_t when = 0;
    if (!countFrom(from, when)) return kRefused;
    std::erase_if(g_session.holds, [when](const KeyHold& h) { return h.from > when; });
    for (KeyHold& hold : g_session.holds) {
        if (hold.to > when) hold.to = when;
    }
    return static_cast<double>(g_session.holdsChanged(when));
}
EMSCRIPTEN_KEEPALIVE double wbClearHolds() {
    g_session.holds.clear();
    return static_cast<double>(g_session.holdsChanged(0));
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

// Runs at most steps instructions (a whole number of 0..2^53; -1 refuses
// any other) and returns why it stopped (0 ran them all, 1 breakpoint, 2
// frame). The page runs a long run in slices of this, with wbCount as its
// progress.
EMSCRIPTEN_KEEPALIVE int wbRun(double steps, int mode) {
    std::int64_t most = 0;
    if (!countFrom(steps, most)) return kRefused;
    return g_session.run(most, mode);
}
// To the state after count instructions; 0 refuses a count that is not a
// whole number of 0..2^53.
EMSCRIPTEN_KEEPALIVE int wbSeek(double count) {
    std::int64_t target = 0;
    if (!countFrom(count, target)) return 0;
    g_session.seek(target, kMostInstructions);
    return 1;
}
// Towards the state after count instructions, replaying at most most of
// them: the count reached (count itself once there), or -1 for refused
// arguments. Called again with the same count, it goes on from there.
EMSCRIPTEN_KEEPALIVE double wbSeekSlice(double count, double most) {
    std::int64_t target = 0, steps = 0;
    if (!countFrom(count, target) || !countFrom(most, steps)) return kRefused;
    return static_cast<double>(g_session.seek(target, steps));
}
EMSCRIPTEN_KEEPALIVE double wbCount() {
    return static_cast<double>(g_session.count());
}
EMSCRIPTEN_KEEPALIVE double wbFurthest() {
    return static_cast<double>(g_session.furthest);
}
// Run back from the state before `before` (the current count, or where a
// search stopped) to the latest breakpoint hit (kind 0), frame (1: the
// state after an instruction that cleared or drew), or change of a value
// (2: which 0..15 for V0..VF, 16 for I, 17 for DT; 3: which a memory
// address 0..4095: the state after the instruction that changed it),
// replaying at most about `most` instructions. The count found (the machine
// stands there), -2 for none since the start, -3 for none yet (go on from
// wbRunBackReached()), -1 for refused arguments. The machine stands where
// it stood unless something was found.
EMSCRIPTEN_KEEPALIVE double wbRunBack(int kind, int which, double before, double most) {
    std::int64_t from = 0, steps = 0;
    const bool known = kind == kBackToBreakpoint || kind == kBackToFrame ||
                       (kind == kBackToRegister && which >= 0 && which <= kRegisterDT) ||
                       (kind == kBackToMemory && which >= 0 && which < 4096);
    if (!known || !countFrom(before, from) || !countFrom(most, steps) || from > g_session.count())
        return kRefused;
    return static_cast<double>(g_session.runBack(kind, which, from, steps));
}
EMSCRIPTEN_KEEPALIVE double wbRunBackReached() {
    return static_cast<double>(g_session.backReached);
}
// The timeline on (1) or off (0: no snapshot kept but the first, so that a
// seek replays from the start): for measuring what the timeline costs.
EMSCRIPTEN_KEEPALIVE void wbSetTimeline(int on) {
    g_session.timeline = on != 0;
    if (!g_session.timeline)
        g_session.snapshots.erase(g_session.snapshots.begin() + 1, g_session.snapshots.end());
}

EMSCRIPTEN_KEEPALIVE void wbSetBreakpoint(int address, int on) {
    if (address >= 0 && address < 4096) g_session.breakpoints[address] = on != 0;
}
EMSCRIPTEN_KEEPALIVE void wbClearBreakpoints() {
    std::fill(std::begin(g_session.breakpoints), std::end(g_session.breakpoints), false);
}

// V0..VF, I, PC, SP, DT and the sixteen stack entries, in that order.
EMSCRIPTEN_KEEPALIVE const std::uint16_t* wbRegisters() {
    const CPU& cpu = g_session.machine.cpu;
    for (int i = 0; i < 16; ++i) g_registers[i] = cpu.V[i];
    g_registers[16] = cpu.I;
    g_registers[17] = cpu.PC;
    g_registers[18] = cpu.SP;
    g_registers[19] = g_session.machine.delayTimer();
    for (int i = 0; i < 16; ++i) g_registers[20 + i] = cpu.stack[i];
    return g_registers;
}
EMSCRIPTEN_KEEPALIVE const std::uint8_t* wbMemory() {
    return g_session.machine.cpu.memory;
}
EMSCRIPTEN_KEEPALIVE const std::uint8_t* wbDisplay() {
    return g_session.machine.cpu.display;
}
// What korvelle-run --registers prints at this point: the display, then
// the registers.
EMSCRIPTEN_KEEPALIVE const char* wbRunnerText() {
    g_text = displayText(g_session.machine.cpu) + registerText(g_session.machine);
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
