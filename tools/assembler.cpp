#include "assembler.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "isa.h"

namespace {

constexpr std::uint32_t kOrigin = 0x200;
constexpr std::uint32_t kMemoryEnd = 0x1000;

struct Field {
    std::string text;
    int column;  // 1-based column of the field's first character
};

struct Statement {
    int line;
    std::string source;
    std::uint32_t address;
    Field mnemonic;  // empty text: a line with no instruction or data
    std::vector<Field> operands;
};

std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

bool isIdentifierStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}
bool isIdentifierChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

bool isIdentifier(const std::string& text) {
    return !text.empty() && isIdentifierStart(text[0]) &&
           std::all_of(text.begin(), text.end(), isIdentifierChar);
}

// A field with the blanks around it removed; its column follows.
Field trimmed(const std::string& line, std::size_t begin, std::size_t end) {
    while (begin < end && std::isspace(static_cast<unsigned char>(line[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(line[end - 1]))) --end;
    return {line.substr(begin, end - begin), static_cast<int>(begin) + 1};
}

// The register number of "V0".."VF" (any case), if the text is one.
std::optional<int> registerNumber(const std::string& text) {
    if (text.size() != 2 || std::toupper(static_cast<unsigned char>(text[0])) != 'V') return std::nullopt;
    const char digit = static_cast<char>(std::toupper(static_cast<unsigned char>(text[1])));
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
    return std::nullopt;
}

// "V16", "VG": written as a register, but no register has that name.
bool looksLikeRegister(const std::string& text) {
    return text.size() >= 2 && (text[0] == 'V' || text[0] == 'v') && !registerNumber(text) &&
           std::all_of(text.begin() + 1, text.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

constexpr long kValueLimit = 0xFFFFFF;

bool isReserved(const std::string& name) {
    static const char* const reserved[] = {"I", "[I]", "DT", "K", "F", "B", "DB", "EQU"};
    const std::string word = upper(name);
    return registerNumber(name).has_value() ||
           std::any_of(std::begin(reserved), std::end(reserved), [&](const char* r) { return word == r; });
}

class Assembler {
public:
    Assembly run(const std::string& source) {
        std::istringstream lines(source);
        std::string text;
        int number = 0;
        while (std::getline(lines, text)) {
            if (!text.empty() && text.back() == '\r') text.pop_back();
            result_.sourceLines.push_back(text);
            firstPass(++number, text);
        }
        inFirstPass_ = false;
        for (const LaterUse& use : laterUses_) {
            const auto defined = symbolLines_.find(use.name);
            if (unresolved_.count(use.name) != 0) continue;
            if (defined != symbolLines_.end()) {
                error(use.line, use.column,
                      "'" + use.name + "' is defined below, on line " + std::to_string(defined->second) +
                          ": a constant may only use values defined above it");
            } else if (looksLikeRegister(use.name)) {
                error(use.line, use.column, use.name + " is not a register");
            } else {
                error(use.line, use.column, "undefined label '" + use.name + "'");
            }
        }
        for (const Statement& statement : statements_) secondPass(statement);
        const auto byPlace = [](const AssemblyError& a, const AssemblyError& b) {
            return a.line != b.line ? a.line < b.line : a.column < b.column;
        };
        std::stable_sort(result_.errors.begin(), result_.errors.end(), byPlace);
        std::stable_sort(result_.warnings.begin(), result_.warnings.end(), byPlace);
        if (!result_.errors.empty()) {
            result_.bytes.clear();
            result_.listing.clear();
        }
        return std::move(result_);
    }

private:
    void error(int line, int column, std::string message) {
        result_.errors.push_back({line, column, std::move(message)});
    }
    // Each kind of warning is given once, where it first applies: a ROM that
    // relies on it on purpose is not buried in repeats.
    void warn(int line, int column, std::string message) {
        // A line whose comment says nowarn means what it does.
        const std::string& text = result_.sourceLines[static_cast<std::size_t>(line) - 1];
        const std::size_t comment = text.find(';');
        if (comment != std::string::npos && text.find("nowarn", comment) != std::string::npos) return;
        for (const AssemblyWarning& given : result_.warnings) {
            if (given.message == message) return;
        }
        result_.warnings.push_back({line, column, std::move(message)});
    }

    void firstPass(int line, const std::string& text) {
        const std::size_t end = std::min(text.find(';'), text.size());
        Statement statement{line, text, address_, {}, {}};
        std::size_t start = 0;

        // A label: an identifier right before a colon.
        const std::size_t colon = text.find(':');
        if (colon < end) {
            const Field label = trimmed(text, 0, colon);
            if (!isIdentifier(label.text) || isReserved(label.text)) {
                error(line, label.column, "bad label '" + label.text + "'");
            } else {
                define(label, address_, line);
            }
            start = colon + 1;
        }
        const Field rest = trimmed(text, start, end);
        if (rest.text.empty()) {
            statements_.push_back(statement);
            return;
        }

        // The mnemonic is the first word; what follows are the operands.
        std::size_t wordEnd = static_cast<std::size_t>(rest.column - 1);
        while (wordEnd < end && !std::isspace(static_cast<unsigned char>(text[wordEnd])) &&
               text[wordEnd] != '=') {
            ++wordEnd;
        }
        const Field word = trimmed(text, static_cast<std::size_t>(rest.column - 1), wordEnd);
        const Field after = trimmed(text, wordEnd, end);

        // Constants: "name = value" or "name equ value".
        std::string valueText;
        int valueColumn = 0;
        if (!after.text.empty() && after.text[0] == '=') {
            const Field value = trimmed(text, static_cast<std::size_t>(after.column), end);
            valueText = value.text;
            valueColumn = value.column;
        } else if (upper(after.text.substr(0, 3)) == "EQU" &&
                   (after.text.size() == 3 || std::isspace(static_cast<unsigned char>(after.text[3])))) {
            const Field value = trimmed(text, static_cast<std::size_t>(after.column + 2), end);
            valueText = value.text;
            valueColumn = value.column;
        }
        if (valueColumn != 0) {
            if (!isIdentifier(word.text) || isReserved(word.text)) {
                error(line, word.column, "bad constant name '" + word.text + "'");
            } else if (const auto value = evaluate({valueText, valueColumn}, line)) {
                define(word, *value, line);
            } else {
                // Its uses are not reported again: the fault is here.
                unresolved_.insert(word.text);
            }
            statements_.push_back(statement);
            return;
        }

        statement.mnemonic = word;
        if (!after.text.empty()) {
            std::size_t fieldStart = static_cast<std::size_t>(after.column - 1);
            for (std::size_t i = fieldStart; i <= end; ++i) {
                if (i == end || text[i] == ',') {
                    statement.operands.push_back(trimmed(text, fieldStart, i));
                    fieldStart = i + 1;
                }
            }
        }
        const bool data = upper(word.text) == "DB";
        const std::uint32_t size = data ? static_cast<std::uint32_t>(statement.operands.size()) : 2;
        // Reported once, at the first line that does not fit.
        if (address_ + size > kMemoryEnd && address_ <= kMemoryEnd) {
            error(line, word.column, "program does not fit in the 3584 bytes from 0x200 to 0xFFF");
            address_ = kMemoryEnd + 1;
        }
        address_ += size;
        statements_.push_back(statement);
    }

    void define(const Field& name, long value, int line) {
        if (symbols_.count(name.text) != 0) {
            error(line, name.column, "duplicate label '" + name.text + "'");
            return;
        }
        symbols_[name.text] = value;
        symbolLines_[name.text] = line;
    }

    // A value: terms joined with + and -, each a number or a known symbol.
    std::optional<long> evaluate(const Field& field, int line) {
        const std::string& text = field.text;
        if (text.empty()) {
            error(line, field.column, "missing value");
            return std::nullopt;
        }
        long total = 0;
        std::size_t i = 0;
        int sign = 1;
        if (text[0] == '-' || text[0] == '+') {
            sign = text[0] == '-' ? -1 : 1;
            ++i;
        }
        for (;;) {
            while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
            const std::size_t begin = i;
            while (i < text.size() && isIdentifierChar(text[i])) ++i;
            const std::string term = text.substr(begin, i - begin);
            const int column = field.column + static_cast<int>(begin);
            if (term.empty() && i < text.size() && (text[i] == '#' || text[i] == '$')) {
                std::size_t digits = i + 1;
                while (digits < text.size() && isIdentifierChar(text[digits])) ++digits;
                const std::string hex = text.substr(i + 1, digits - i - 1);
                error(line, column, text[i] + hex + ": write hexadecimal as 0x" + hex);
                return std::nullopt;
            }
            if (term.empty() && i < text.size() && (text[i] == '"' || text[i] == '\'')) {
                error(line, column, "db takes numbers, not strings");
                return std::nullopt;
            }
            const auto value = termValue(term, column, line);
            if (!value) return std::nullopt;
            // Each term and the running total stay within the limit, so the
            // sum can never overflow.
            total += sign * *value;
            if (total < -kValueLimit || total > kValueLimit) {
                error(line, field.column, "value out of range: " + text);
                return std::nullopt;
            }
            while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
            if (i == text.size()) return total;
            if (text[i] != '+' && text[i] != '-') {
                error(line, field.column + static_cast<int>(i), "bad value '" + text + "'");
                return std::nullopt;
            }
            sign = text[i] == '-' ? -1 : 1;
            ++i;
        }
    }

    std::optional<long> termValue(const std::string& term, int column, int line) {
        if (term.empty()) {
            error(line, column, "missing value");
            return std::nullopt;
        }
        if (std::isdigit(static_cast<unsigned char>(term[0]))) {
            int base = 10;
            std::string digits = term;
            if (term.size() > 2 && term[0] == '0' && (term[1] == 'x' || term[1] == 'X')) {
                base = 16;
                digits = term.substr(2);
            } else if (term.size() > 2 && term[0] == '0' && (term[1] == 'b' || term[1] == 'B')) {
                base = 2;
                digits = term.substr(2);
            }
            long value = 0;
            for (char c : digits) {
                const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                                  : std::isxdigit(static_cast<unsigned char>(c))
                                      ? std::toupper(static_cast<unsigned char>(c)) - 'A' + 10
                                      : 99;
                if (digit >= base) {
                    error(line, column, "bad number '" + term + "'");
                    return std::nullopt;
                }
                value = value * base + digit;
                if (value > kValueLimit) {
                    error(line, column, "value out of range: " + term);
                    return std::nullopt;
                }
            }
            return value;
        }
        const auto symbol = symbols_.find(term);
        if (symbol == symbols_.end() && looksLikeRegister(term)) {
            error(line, column, term + " is not a register");
            return std::nullopt;
        }
        if (symbol == symbols_.end() && upper(term) == "ST") {
            error(line, column, "this machine has no sound timer: ST is no operand");
            return std::nullopt;
        }
        if (symbol == symbols_.end() && inFirstPass_) {
            // Known only once every line has been read: a label further
            // down, or a constant defined below this one.
            laterUses_.push_back({line, column, term});
            return std::nullopt;
        }
        if (symbol == symbols_.end()) {
            if (unresolved_.count(term) == 0) error(line, column, "undefined label '" + term + "'");
            return std::nullopt;
        }
        return symbol->second;
    }

    // The operand class of a field: a register, a literal, or a value.
    static bool fits(Operand operand, const std::string& text) {
        const std::string word = upper(text);
        switch (operand) {
            case Operand::RegX:
            case Operand::RegY: return registerNumber(text).has_value();
            case Operand::V0: return word == "V0";
            case Operand::I: return word == "I";
            case Operand::IndirectI: return word == "[I]";
            case Operand::DT: return word == "DT";
            case Operand::K: return word == "K";
            case Operand::F: return word == "F";
            case Operand::B: return word == "B";
            case Operand::Byte:
            case Operand::Nibble:
            case Operand::Addr: return !isReserved(text);
            case Operand::None: return false;
        }
        return false;
    }

    void secondPass(const Statement& statement) {
        ListingLine listed{static_cast<std::uint16_t>(statement.address), {}, statement.source};
        const std::string mnemonic = upper(statement.mnemonic.text);
        const int line = statement.line;
        if (mnemonic.empty()) {
            result_.listing.push_back(listed);
            return;
        }
        if (mnemonic == "DB") {
            if (statement.operands.empty())
                error(line, statement.mnemonic.column, "db needs at least one value");
            for (const Field& operand : statement.operands) {
                const auto value = evaluate(operand, line);
                if (value && (*value < -128 || *value > 0xFF)) {
                    error(line, operand.column, "value out of range for a byte: " + operand.text);
                }
                listed.bytes.push_back(static_cast<std::uint8_t>(value.value_or(0)));
            }
        } else {
            const InstructionForm* form = findForm(statement, mnemonic);
            if (form == nullptr) return;
            std::uint16_t word = form->base;
            const std::size_t errorsBefore = result_.errors.size();
            for (std::size_t i = 0; i < statement.operands.size(); ++i) {
                word |= operandBits(form->operands[i], statement.operands[i], line);
            }
            // A word with a bad operand is no real word to warn about.
            if (result_.errors.size() == errorsBefore) warnAboutThisMachine(statement, word);
            listed.bytes = {static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word)};
        }
        result_.bytes.insert(result_.bytes.end(), listed.bytes.begin(), listed.bytes.end());
        result_.listing.push_back(listed);
    }

    const InstructionForm* findForm(const Statement& statement, const std::string& mnemonic) {
        bool known = false;
        for (int f = 0; f < kInstructionFormCount; ++f) {
            const InstructionForm& form = kInstructionForms[f];
            if (mnemonic != form.mnemonic) continue;
            known = true;
            const auto count =
                static_cast<std::size_t>(std::count_if(std::begin(form.operands), std::end(form.operands),
                                                       [](Operand o) { return o != Operand::None; }));
            if (count != statement.operands.size()) continue;
            bool match = true;
            for (std::size_t i = 0; i < count && match; ++i) {
                match = fits(form.operands[i], statement.operands[i].text);
            }
            if (match) return &form;
        }
        const Field& at = statement.operands.empty() ? statement.mnemonic : statement.operands[0];
        for (const Field& operand : statement.operands) {
            if (upper(operand.text) == "ST") {
                error(statement.line, operand.column, "this machine has no sound timer: ST is no operand");
                return nullptr;
            }
            if (looksLikeRegister(operand.text)) {
                error(statement.line, operand.column, operand.text + " is not a register");
                return nullptr;
            }
        }
        if (!known) {
            error(statement.line, statement.mnemonic.column,
                  "unknown mnemonic '" + statement.mnemonic.text + "'");
            return nullptr;
        }
        std::string message = "bad operands for " + mnemonic + ": it takes " + formsOf(mnemonic);
        for (const Field& operand : statement.operands) {
            if (operand.text.find_first_of(" \t") != std::string::npos) {
                message += " (operands are separated by commas)";
                break;
            }
        }
        error(statement.line, at.column, message);
        return nullptr;
    }

    // "Vx, byte | Vx, Vy | ...": every operand list that a mnemonic takes.
    static std::string formsOf(const std::string& mnemonic) {
        static const char* const names[] = {"",  "Vx",  "Vy", "byte", "nibble", "addr", "V0",
                                            "I", "[I]", "DT", "K",    "F",      "B"};
        std::string forms;
        for (int f = 0; f < kInstructionFormCount; ++f) {
            const InstructionForm& form = kInstructionForms[f];
            if (mnemonic != form.mnemonic) continue;
            std::string operands;
            for (const Operand operand : form.operands) {
                if (operand == Operand::None) continue;
                operands += (operands.empty() ? "" : ", ") + std::string(names[static_cast<int>(operand)]);
            }
            if (operands.empty()) operands = "no operands";
            if (forms.find(operands) != std::string::npos) continue;
            forms += (forms.empty() ? "" : " | ") + operands;
        }
        return forms;
    }

    std::uint16_t operandBits(Operand operand, const Field& field, int line) {
        if (operand == Operand::RegX || operand == Operand::RegY) {
            return encodeOperand(operand, static_cast<std::uint16_t>(*registerNumber(field.text)));
        }
        if (operand != Operand::Byte && operand != Operand::Nibble && operand != Operand::Addr) return 0;
        const auto value = evaluate(field, line);
        if (!value) return 0;
        const long limit = operand == Operand::Byte ? 0xFF : operand == Operand::Nibble ? 0xF : 0xFFF;
        const long lowest = operand == Operand::Byte ? -128 : 0;  // ADD V1, -1
        if (*value < lowest || *value > limit) {
            const char* what = operand == Operand::Byte     ? "a byte"
                               : operand == Operand::Nibble ? "a nibble"
                                                            : "an address";
            error(line, field.column, std::string("value out of range for ") + what + ": " + field.text);
            return 0;
        }
        return encodeOperand(operand, static_cast<std::uint16_t>(*value));
    }

    // What assembles but runs differently here than on other CHIP-8 machines.
    void warnAboutThisMachine(const Statement& statement, std::uint16_t word) {
        const int line = statement.line;
        const int column = statement.mnemonic.column;
        const unsigned x = (word >> 8) & 0xF, y = (word >> 4) & 0xF;
        const bool shift = (word & 0xF00F) == 0x8006 || (word & 0xF00F) == 0x800E;
        if (shift && statement.operands.size() == 2 && x != y) {
            warn(line, column, "this machine shifts V" + hexDigit(x) + " itself and ignores V" + hexDigit(y));
        } else if ((word & 0xF0FF) == 0xF00A) {
            warn(line, column,
                 "LD Vx, K does not wait for a key here: it takes the highest key held, if any");
        } else if ((word & 0xF00F) == 0xD000) {
            warn(line, column, "DRW with 0 rows draws nothing here");
        } else if ((word >> 12) == 0x1 || (word >> 12) == 0x2) {
            const unsigned target = word & 0xFFF;
            const int at = statement.operands.empty() ? column : statement.operands[0].column;
            if (target % 2 != 0) {
                warn(line, at, "jump or call to an odd address");
            } else if (target < kOrigin) {
                warn(line, at, "jump or call below 0x200, outside the program");
            }
        }
    }

    static std::string hexDigit(unsigned digit) { return std::string(1, "0123456789ABCDEF"[digit & 0xF]); }

    struct LaterUse {
        int line;
        int column;
        std::string name;
    };

    Assembly result_;
    std::vector<Statement> statements_;
    std::map<std::string, long> symbols_;
    std::map<std::string, int> symbolLines_;
    // Constants whose value could not be worked out, and the names that
    // constants used before anything defined them.
    std::set<std::string> unresolved_;
    std::vector<LaterUse> laterUses_;
    bool inFirstPass_ = true;
    std::uint32_t address_ = kOrigin;
};

}  // namespace

Assembly assemble(const std::string& source) {
    return Assembler().run(source);
}

std::string Assembly::errorText(const std::string& file) const {
    struct Item {
        const AssemblyError* at;
        const char* kind;
    };
    std::vector<Item> items;
    for (const AssemblyError& e : errors) items.push_back({&e, "error"});
    for (const AssemblyWarning& w : warnings) items.push_back({&w, "warning"});
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return a.at->line != b.at->line ? a.at->line < b.at->line : a.at->column < b.at->column;
    });
    std::string text;
    std::size_t shownErrors = 0;
    for (const Item& item : items) {
        if (item.kind[0] == 'e' && ++shownErrors > kErrorsShown) {
            text += file + ": too many errors; stopping after " + std::to_string(kErrorsShown) + " of " +
                    std::to_string(errors.size()) + "\n";
            break;
        }
        const AssemblyError& e = *item.at;
        text += file + ":" + std::to_string(e.line) + ":" + std::to_string(e.column) + ": " + item.kind +
                ": " + e.message + "\n";
        if (e.line < 1 || static_cast<std::size_t>(e.line) > sourceLines.size()) continue;
        // A window of the line around the column, so that a long line is not
        // printed whole for each of its errors. The caret keeps the line's
        // tabs, so it stands under the column in any editor's tab width.
        const std::string& source = sourceLines[static_cast<std::size_t>(e.line) - 1];
        const std::size_t column = static_cast<std::size_t>(std::max(e.column, 1)) - 1;
        const std::size_t from = column > kWindowBefore ? column - kWindowBefore : 0;
        const std::size_t to = std::min(source.size(), column + kWindowAfter);
        const std::string before = from > 0 ? "..." : "";
        const std::string after = to < source.size() ? "..." : "";
        std::string caret(before.size(), ' ');
        for (std::size_t i = from; i < column && i < source.size(); ++i)
            caret += source[i] == '\t' ? '\t' : ' ';
        text += "    " + before + source.substr(from, to - from) + after + "\n    " + caret + "^\n";
    }
    return text;
}

std::string Assembly::listingText() const {
    std::string text;
    for (const ListingLine& line : listing) {
        char prefix[32];
        std::snprintf(prefix, sizeof prefix, "%03X  ", line.address);
        std::string bytes;
        for (std::size_t i = 0; i < line.bytes.size(); ++i) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02X", line.bytes[i]);
            if (i > 0 && i % 2 == 0) bytes += ' ';
            bytes += hex;
        }
        if (line.bytes.empty()) std::fill_n(prefix, 3, ' ');
        bytes.resize(std::max<std::size_t>(bytes.size(), 10), ' ');
        text += prefix + bytes + "  " + line.source + "\n";
    }
    return text;
}
