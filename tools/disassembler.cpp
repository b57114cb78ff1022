/*
 * Recovers source from a ROM image in two passes. trace follows the program from 0x200 and fills
 * two results: code, a flag at the first byte of the words it reached, and labels, a map from
 * address to the letter of the label's name. disassembleRom then walks the image from front to
 * back and uses both to choose between an instruction line and db. The trace has to be complete
 * before any text is written, since a word near the end can put a label on an early line.
 */
#include "disassembler.h"

#include <cstdio>
#include <map>
#include <vector>

#include "isa.h"

namespace {

constexpr std::uint32_t kOrigin = 0x200;

// Reads the image by machine address. It keeps a reference, so the vector must outlive it.
struct Rom {
    const std::vector<std::uint8_t>& bytes;

    std::uint32_t end() const { return kOrigin + static_cast<std::uint32_t>(bytes.size()); }
    // A word needs two bytes, so the image's last byte starts none: 3 bytes end at 0x203 and hold
    // words at 0x200 and 0x201. Check this before calling word, which tests nothing.
    bool holdsWord(std::uint32_t address) const { return address >= kOrigin && address + 1 < end(); }
    std::uint16_t word(std::uint32_t address) const {
        return static_cast<std::uint16_t>(bytes[address - kOrigin] << 8 | bytes[address + 1 - kOrigin]);
    }
};

bool isSkip(std::uint16_t word) {
    const unsigned group = word >> 12;
    return group == 0x3 || group == 0x4 || (group == 0x5 && (word & 0xF) == 0) ||
           (group == 0x9 && (word & 0xF) == 0) || (word & 0xF0FF) == 0xE09E || (word & 0xF0FF) == 0xE0A1;
}

// Marks every word that the program can reach from 0x200, and the labels of
// the places it jumps, calls or points I at.
void trace(const Rom& rom, std::vector<bool>& code, std::map<std::uint32_t, char>& labels) {
    std::vector<std::uint32_t> pending = {kOrigin};
    while (!pending.empty()) {
        std::uint32_t address = pending.back();
        pending.pop_back();
        // Each pass marks a new byte, so the trace ends even when the program loops: 1200 at 0x200
        // queues itself once and is then found marked. Targets outside the image end here too.
        while (rom.holdsWord(address) && !code[address - kOrigin]) {
            // A word that overlaps one already taken as code stays data.
            if (address > kOrigin && code[address - 1 - kOrigin]) break;
            code[address - kOrigin] = true;
            const std::uint16_t word = rom.word(address);
            const std::uint32_t target = word & 0xFFF;
            const unsigned group = word >> 12;
            if (group == 0x1 || group == 0x2) {
                // Assignment replaces a D left by an earlier LD I, while the emplace calls below
                // keep the letter already there.
                labels[target] = 'L';
                pending.push_back(target);
                // A call goes on to the next word, where its subroutine returns to.
                if (group == 0x1) break;
            } else if (group == 0xA) {
                labels.emplace(target, 'D');
            } else if (group == 0xB) {
                labels.emplace(target, 'L');
                break;  // where it lands depends on V0
            } else if (word == 0x00EE) {
                break;
            } else if (isSkip(word)) {
                // Both outcomes are followed: the word after the skipped one is queued, and the
                // loop goes on with the next.
                pending.push_back(address + 4);
            }
            address += 2;
        }
    }
}

std::string labelName(std::uint32_t address, char kind) {
    char name[16];
    std::snprintf(name, sizeof name, "%c%03X", kind, address);
    return name;
}

}  // namespace

std::string disassembleRom(const std::vector<std::uint8_t>& bytes, const DisassemblyOptions& options) {
    const Rom rom{bytes};
    std::vector<bool> code(bytes.size(), false);
    std::map<std::uint32_t, char> labels;
    trace(rom, code, labels);

    std::string text;
    auto emit = [&](std::uint32_t address, const std::string& statement, std::size_t size) {
        std::string line = "        " + statement;
        if (options.addresses) {
            char comment[32];
            std::snprintf(comment, sizeof comment, "%03X ", address);
            std::string hex = comment;
            for (std::size_t i = 0; i < size; ++i) {
                std::snprintf(comment, sizeof comment, " %02X", bytes[address - kOrigin + i]);
                hex += comment;
            }
            // Comments line up at column 36, with at least one space before them. A db line of
            // eight bytes is 57 characters long and pushes its comment to column 58.
            line.resize(std::max<std::size_t>(line.size() + 1, 36), ' ');
            line += "; " + hex;
        }
        text += line + "\n";
    };
    for (std::uint32_t address = kOrigin; address < rom.end();) {
        const auto label = labels.find(address);
        if (label != labels.end()) text += labelName(address, label->second) + ":\n";
        // A code word is written as an instruction unless a label falls on
        // its second byte, which an instruction line could not carry.
        if (code[address - kOrigin] && labels.count(address + 1) == 0) {
            const std::uint16_t word = rom.word(address);
            std::string statement = disassemble(word);
            const std::uint32_t target = word & 0xFFF;
            const unsigned group = word >> 12;
            const bool addressOperand = group == 0x1 || group == 0x2 || group == 0xA || group == 0xB;
            const auto named = labels.find(target);
            if (addressOperand && named != labels.end() && statement.rfind("db", 0) != 0) {
                // Only the text after the last space is replaced, so JP V0, 0x204 becomes JP V0,
                // L204.
                statement = statement.substr(0, statement.rfind(' ') + 1) + labelName(target, named->second);
            }
            emit(address, statement, 2);
            address += 2;
            continue;
        }
        // Data: up to eight bytes a line, up to the next label or code word.
        std::string statement = "db ";
        std::uint32_t next = address;
        // The first byte is written before any test, because it may itself carry a label or be a
        // code word split by one. With a label on 0x205, the code word at 0x204 gives a db of one
        // byte and the walk goes on at 0x205.
        do {
            char value[8];
            std::snprintf(value, sizeof value, "%s0x%02X", next == address ? "" : ", ",
                          bytes[next - kOrigin]);
            statement += value;
            ++next;
        } while (next < rom.end() && next - address < 8 && labels.count(next) == 0 && !code[next - kOrigin]);
        emit(address, statement, next - address);
        address = next;
    }
    // Labels past the image (a jump beyond its end) are defined as constants.
    for (const auto& [address, kind] : labels) {
        // The walk never passes these addresses, so their names need a definition here. That
        // includes targets below 0x200 and the address just after the last byte.
        if (address < kOrigin || address >= rom.end()) {
            char line[32];
            std::snprintf(line, sizeof line, " = 0x%03X\n", address);
            text = labelName(address, kind) + line + text;
        }
    }
    return text;
}
