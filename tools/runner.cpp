/*
 * Turns command-line arguments into a RunOptions, puts a ROM into a Machine, runs it and writes
 * its state as text. The parsers stop at the first bad argument and hand its message back in
 * error, which has a meaning only after a false result. The run is cut into stretches that end
 * where something must be printed, and Machine::advance executes each stretch. The text functions
 * only read the machine, so they can be called between any two stretches.
 */
#include "runner.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "isa.h"
#include "tool_io.h"

namespace {

// A number: decimal digits only (no sign, no 0x, and a leading 0 is no
// octal prefix), at most most.
bool parseNumber(const std::string& text, std::int64_t most, std::int64_t& value) {
    // The digit test comes first because std::from_chars would accept a minus sign and would stop
    // quietly at a trailing letter.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    // Digits too many for 64 bits come back as an error code, not as a wrapped value, so the
    // comparison with most sees only true numbers.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size() && value <= most;
}

bool parseCount(const std::string& text, std::int64_t& value) {
    return parseNumber(text, kMostInstructions, value);
}

const std::string kCountRange = "0 to " + std::to_string(kMostInstructions);

// "KEYS@FROM[-TO]": hex key digits held from instruction FROM to TO. A
// range that holds nothing is refused, with error saying why.
bool parseHold(const std::string& text, std::vector<KeyHold>& holds, std::string& error) {
    // Set before any check, so each malformed form below can simply return false; only the empty
    // range replaces it with a message of its own. After a success the text is still there.
    error = "--hold takes KEYS@FROM or KEYS@FROM-TO (keys as hex digits, FROM and TO whole numbers " +
            kCountRange + "), not '" + text + "'";
    const std::size_t at = text.find('@');
    if (at == std::string::npos || at == 0) return false;
    const std::string range = text.substr(at + 1);
    // "4A@10-20" gives range "10-20", from 10 and to 20. Without a dash, substr takes the whole
    // rest as FROM and to stays -1, never released.
    const std::size_t dash = range.find('-');
    std::int64_t from = 0, to = -1;
    if (!parseCount(range.substr(0, dash), from)) return false;
    if (dash != std::string::npos && !parseCount(range.substr(dash + 1), to)) return false;
    if (dash != std::string::npos && to <= from) {
        error = "--hold " + text +
                " holds nothing: TO is the first instruction without the keys, so it must "
                "be above FROM";
        return false;
    }
    // One hold for each digit, so "4A" adds key 4 and key 10 over the same range. A repeated digit
    // adds a second equal hold, which the machine allows.
    for (char c : text.substr(0, at)) {
        // The cast matters: std::toupper is undefined for a negative char.
        const int digit = std::toupper(static_cast<unsigned char>(c));
        if (!std::isxdigit(digit)) return false;
        const int key = std::isdigit(digit) ? digit - '0' : digit - 'A' + 10;
        holds.push_back({static_cast<std::uint8_t>(key), from, to});
    }
    return true;
}

}  // namespace

// A repeated --steps, --seed or --every overrides the earlier one, while each --hold adds to the
// list. An option that lacks its value matches no branch of its own and ends in the last one, as
// does a second ROM path.
bool parseRunArguments(int argc, const char* const argv[], RunOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        std::int64_t number = 0;
        if (arg == "--steps" && hasValue) {
            if (!parseCount(argv[++i], number)) {
                error = "--steps takes a number of instructions, a whole one from " + kCountRange +
                        ", not '" + std::string(argv[i]) + "'";
                return false;
            }
            options.steps = number;
        } else if (arg == "--seed" && hasValue) {
            if (!parseNumber(argv[++i], 0xFFFFFFFF, number)) {
                error = "--seed takes a number, a whole one from 0 to 4294967295, not '" +
                        std::string(argv[i]) + "'";
                return false;
            }
            options.seed = static_cast<unsigned>(number);
        } else if (arg == "--hold" && hasValue) {
            if (!parseHold(argv[++i], options.holds, error)) return false;
        } else if (arg == "--every" && hasValue) {
            // Zero is refused because options.every uses it for "never".
            if (!parseCount(argv[++i], number) || number == 0) {
                error = "--every takes a number of instructions, a whole one from 1 to " +
                        std::to_string(kMostInstructions) + ", not '" + std::string(argv[i]) + "'";
                return false;
            }
            options.every = number;
        } else if (arg == "--registers") {
            options.registers = true;
        } else if (arg == "--trace") {
            options.trace = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
            // Returns before the ROM check, so --help needs no ROM; arguments after it are not
            // looked at.
            return true;
        } else if (!arg.empty() && arg[0] != '-' && options.romPath.empty()) {
            options.romPath = arg;
        } else {
            error = "unknown or incomplete argument '" + arg + "'";
            return false;
        }
    }
    if (options.romPath.empty()) {
        error = "no ROM given";
        return false;
    }
    return true;
}

bool loadRomFile(const std::string& path, Machine& machine, unsigned seed, std::string& error) {
    std::vector<std::uint8_t> bytes;
    if (!readRomImage(path, bytes, error)) return false;
    // The size already fits: readRomImage refuses an image larger than the program area, the one
    // case in which start returns false.
    machine.start(bytes.data(), bytes.size(), seed);
    return true;
}

void runHeadless(Machine& machine, const RunOptions& options, std::ostream* out) {
    // Before the first advance, so a hold from 0 is already in force for instruction 0.
    machine.setHolds(options.holds);
    const bool trace = out != nullptr && options.trace;
    const std::int64_t every = out != nullptr ? options.every : 0;
    for (std::int64_t done = 0; done < options.steps;) {
        std::int64_t steps = options.steps - done;
        // Stops at the next multiple of every: 1000 steps with every 300 run as 300, 300, 300 and
        // 100. The result is at least 1, so the loop moves on.
        if (every > 0) steps = std::min(steps, every - done % every);
        if (trace) {
            const CPU& cpu = machine.cpu;
            // An instruction is two bytes, high byte first: 0x12 and 0x34 make 0x1234. It is read
            // before the step, so the line shows what is about to run.
            const std::uint16_t word =
                static_cast<std::uint16_t>(cpu.readMemory(cpu.PC) << 8 | cpu.readMemory(cpu.PC + 1u));
            char line[64];
            std::snprintf(line, sizeof line, "%04X  %04X  ", cpu.PC, word);
            *out << line << disassemble(word) << '\n';
            // Nobody reads on (a closed pipe, a full disk): the run ends.
            if (!*out) return noteOutputError();
            // PC is known only one instruction ahead, so a trace advances singly; the displays of
            // --every still fall on the same counts.
            steps = 1;
        }
        done += machine.advance(steps);
        if (every > 0 && done % every == 0) {
            *out << "@ " << done << '\n' << displayText(machine.cpu);
            if (!*out) return noteOutputError();
        }
    }
}

std::string displayText(const CPU& cpu) {
    std::string text;
    for (int y = 0; y < kDisplayHeight; ++y) {
        // The display is stored row by row: x 3, y 2 is cell 2 * 64 + 3 = 131.
        for (int x = 0; x < kDisplayWidth; ++x) text += cpu.display[y * kDisplayWidth + x] != 0 ? '#' : '.';
        text += '\n';
    }
    return text;
}

std::string registerText(const Machine& machine) {
    const CPU& cpu = machine.cpu;
    std::string text;
    char item[32];
    for (int i = 0; i < 16; ++i) {
        // Line ends after V7 and VF make two rows of eight.
        std::snprintf(item, sizeof item, "V%X=%02X%s", i, cpu.V[i], i == 7 || i == 15 ? "\n" : " ");
        text += item;
    }
    std::snprintf(item, sizeof item, "I=%04X PC=%04X SP=%X ", cpu.I, cpu.PC, cpu.SP);
    text += item;
    std::snprintf(item, sizeof item, "DT=%02X\n", machine.delayTimer());
    return text + item;
}
