#include "assembler.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <tuple>
#include <utility>

#include "core/cpu.h"
#include "isa.h"

namespace {

// Where the machine loads a program, and the first address past its memory.
constexpr std::uint32_t kOrigin = kProgramStart;
constexpr std::uint32_t kMemoryEnd = kProgramStart + kProgramSize;

constexpr std::int32_t kValueLimit = 0xFFFFFF;

// One piece of a line: a word (a mnemonic, a name or a number), a quoted
// string, or any other character on its own (":", ",", "=", "+", "[", ...).
struct Token {
    enum class Kind { Word, String, Mark };
    Kind kind;
    std::string text;
    int column;  // of its first character, from 1

    bool is(char mark) const { return kind == Kind::Mark && text[0] == mark; }
    int end() const { return column + static_cast<int>(text.size()); }
};

bool isWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

// The tokens of a line up to its comment, and the column where its content
// ends (the comment's semicolon, or one past the last character).
struct TokenizedLine {
    std::vector<Token> tokens;
    int end;
};

TokenizedLine tokenize(const std::string& line) {
    const std::size_t end = std::min(line.find(';'), line.size());
    TokenizedLine result{{}, static_cast<int>(end) + 1};
    std::size_t i = 0;
    while (i < end) {
        const char c = line[i];
        const std::size_t begin = i;
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        Token::Kind kind = Token::Kind::Mark;
        if (isWordChar(c)) {
            kind = Token::Kind::Word;
            while (i < end && isWordChar(line[i])) ++i;
        } else if (c == '"' || c == '\'') {
            kind = Token::Kind::String;
            i = std::min(line.find(c, i + 1), end - 1) + 1;
        } else {
            ++i;
        }
        result.tokens.push_back({kind, line.substr(begin, i - begin), static_cast<int>(begin) + 1});
    }
    return result;
}

// A run of tokens, with the source text it spans: a label, a mnemonic, an
// operand or a constant's value.
struct Field {
    std::string text;
    int column;  // where the text starts; for an empty field, where it would
    std::vector<Token> tokens;
};

Field fieldOf(const std::string& line, std::vector<Token>::const_iterator begin,
              std::vector<Token>::const_iterator end, int emptyColumn) {
    if (begin == end) return {"", emptyColumn, {}};
    const int from = begin->column;
    const int to = (end - 1)->end();
    return {line.substr(static_cast<std::size_t>(from) - 1, static_cast<std::size_t>(to - from)), from,
            std::vector<Token>(begin, end)};
}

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

bool isIdentifier(const std::string& text) {
    return !text.empty() && !std::isdigit(static_cast<unsigned char>(text[0])) &&
           std::all_of(text.begin(), text.end(), isWordChar);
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

std::optional<Operand> literalOperand(const std::string& text) {
    const std::string word = upper(text);
    for (int o = static_cast<int>(Operand::V0); o <= static_cast<int>(Operand::B); ++o) {
        if (word == operandName(static_cast<Operand>(o))) return static_cast<Operand>(o);
    }
    return std::nullopt;
}

// Why a name cannot be a label or a constant; empty when it can.
std::string reservedBecause(const std::string& name) {
    if (registerNumber(name)) return name + " is a register";
    if (literalOperand(name)) return name + " is an operand name";
    const std::string word = upper(name);
    if (word == "DB" || word == "EQU") return name + " is a keyword";
    return "";
}

// The messages that more than one place gives.
std::string notARegister(const std::string& text) {
    return text + " is not a register";
}
constexpr const char* kNoSoundTimer = "this machine has no sound timer: ST is no operand";
bool namesSoundTimer(const std::string& text) {
    return upper(text) == "ST";
}
// what: "a byte", "a nibble", "an address", or nullptr for any value.
std::string outOfRange(const char* what, const std::string& text) {
    return std::string("value out of range") + (what != nullptr ? std::string(" for ") + what : "") + ": " +
           text;
}

// The number of single-character edits between a and b, with or without
// regard to case.
std::size_t editDistance(const std::string& a, const std::string& b, bool ignoreCase) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            const auto x = static_cast<unsigned char>(a[i - 1]), y = static_cast<unsigned char>(b[j - 1]);
            const bool same = ignoreCase ? std::toupper(x) == std::toupper(y) : x == y;
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// A known name, and whether it is of the kind the place that misspelt it
// asks for (a label, for a jump or call).
struct Candidate {
    std::string name;
    bool preferred;
};

// The nearest of the known names to a mistyped one, or none. Near enough is
// one edit away, ignoring case, for a name of up to four characters, two for
// a longer one, so that a short name is not matched to just any other. Of
// those, one of the preferred kind goes first, then the nearest ignoring
// case, then the one written most nearly in the source's case: "fram" finds
// the label "frame" before the constant "FRAME". The first of equal ones is
// taken.
std::optional<std::string> nearest(const std::string& name, const std::vector<Candidate>& known) {
    std::optional<std::string> best;
    std::tuple<bool, std::size_t, std::size_t> bestRank{true, name.size() <= 4 ? 2 : 3, 0};
    for (const Candidate& candidate : known) {
        const std::size_t distance = editDistance(name, candidate.name, true);
        if (candidate.name == name || distance >= (name.size() <= 4 ? 2u : 3u)) continue;
        const std::tuple rank{!candidate.preferred, distance, editDistance(name, candidate.name, false)};
        if (!best || rank < bestRank) {
            best = candidate.name;
            bestRank = rank;
        }
    }
    return best;
}

// What other assemblers call this machine's mnemonics.
constexpr std::pair<const char*, const char*> kOtherNames[] = {
    {"MOV", "LD"},  {"LDI", "LD"},    {"JMP", "JP"},   {"GOTO", "JP"},  {"JSR", "CALL"},
    {"RTS", "RET"}, {"CLEAR", "CLS"}, {"DRAW", "DRW"}, {"RAND", "RND"},
};

// The suggestion is written in the case of the mistyped word: a source that
// writes "mov" is told "ld".
std::string unknownMnemonic(const std::string& text) {
    std::string message = "unknown mnemonic '" + text + "'";
    const std::string word = upper(text);
    std::optional<std::string> guess;
    for (const auto& [other, ours] : kOtherNames) {
        if (word == other) guess = ours;
    }
    std::vector<Candidate> mnemonics = {{"DB", false}};
    for (int f = 0; f < kInstructionFormCount; ++f)
        mnemonics.push_back({kInstructionForms[f].mnemonic, false});
    if (!guess) guess = nearest(word, mnemonics);
    if (!guess) return message;
    const bool lower =
        std::none_of(text.begin(), text.end(), [](unsigned char c) { return std::isupper(c); });
    if (lower) {
        std::transform(guess->begin(), guess->end(), guess->begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    }
    return message + "; did you mean " + *guess + "?";
}

// What a value is for: a jump or call target asks for a label, so a
// mistyped name there is matched to a label first.
enum class Want { Value, Target };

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
            if (unresolved_.count(use.name) != 0) continue;
            if (const Symbol* defined = find(use.name)) {
                error(use.line, use.column,
                      "'" + use.name + "' is defined below, on line " + std::to_string(defined->line) +
                          ": a constant may only use values defined above it");
            } else {
                error(use.line, use.column, undefinedName(use.name, Want::Value));
            }
        }
        for (const Statement& statement : statements_) secondPass(statement);
        std::stable_sort(result_.diagnostics.begin(), result_.diagnostics.end(),
                         [](const Diagnostic& a, const Diagnostic& b) {
                             return a.line != b.line ? a.line < b.line : a.column < b.column;
                         });
        if (result_.hasErrors()) {
            result_.bytes.clear();
            result_.listing.clear();
        }
        return std::move(result_);
    }

private:
    void error(int line, int column, std::string message) {
        result_.diagnostics.push_back({Severity::Error, line, column, std::move(message)});
    }
    // Each kind of warning is given once, where it first applies: a ROM that
    // relies on it on purpose is not buried in repeats. A warning that is not
    // once is given wherever it applies.
    void warn(int line, int column, std::string message, bool once = true) {
        // A line whose comment says nowarn means what it does.
        const std::string& text = result_.sourceLines[static_cast<std::size_t>(line) - 1];
        const std::size_t comment = text.find(';');
        if (comment != std::string::npos && text.find("nowarn", comment) != std::string::npos) return;
        for (const Diagnostic& given : result_.diagnostics) {
            if (once && given.severity == Severity::Warning && given.message == message) return;
        }
        result_.diagnostics.push_back({Severity::Warning, line, column, std::move(message)});
    }

    // A name that is nowhere defined, with the nearest one that is: a label
    // first where a jump or call wants one.
    std::string undefinedName(const std::string& name, Want want) const {
        if (looksLikeRegister(name)) return notARegister(name);
        std::string message = "undefined label '" + name + "'";
        std::vector<Candidate> known;
        for (const Symbol& symbol : result_.symbols)
            known.push_back({symbol.name, want == Want::Target && symbol.kind == SymbolKind::Label});
        if (const auto guess = nearest(name, known)) message += "; did you mean '" + *guess + "'?";
        return message;
    }

    // A label or constant name, or the error that says why it is none.
    bool checkName(const Field& name, int line, const char* what) {
        const bool single = name.tokens.size() == 1 && name.tokens[0].kind == Token::Kind::Word;
        const std::string because = single ? reservedBecause(name.text) : "";
        if (single && isIdentifier(name.text) && because.empty()) return true;
        error(line, name.column,
              std::string("bad ") + what + " '" + name.text + "'" + (because.empty() ? "" : ": " + because));
        return false;
    }

    void firstPass(int line, const std::string& text) {
        const TokenizedLine tokenized = tokenize(text);
        const std::vector<Token>& tokens = tokenized.tokens;
        Statement statement{line, text, address_, {}, {}};
        auto rest = tokens.begin();

        // A label: a name before the line's first colon.
        const auto colon =
            std::find_if(tokens.begin(), tokens.end(), [](const Token& t) { return t.is(':'); });
        if (colon != tokens.end()) {
            const Field label = fieldOf(text, tokens.begin(), colon, colon->column);
            if (checkName(label, line, "label"))
                define(label, static_cast<std::int32_t>(address_), SymbolKind::Label, line);
            rest = colon + 1;
        }
        if (rest == tokens.end()) {
            statements_.push_back(statement);
            return;
        }

        // Constants: "name = value" or "name equ value".
        const auto after = rest + 1;
        if (after != tokens.end() &&
            (after->is('=') || (after->kind == Token::Kind::Word && upper(after->text) == "EQU"))) {
            const Field name = fieldOf(text, rest, after, rest->column);
            const Field value = fieldOf(text, after + 1, tokens.end(), tokenized.end);
            if (checkName(name, line, "constant name")) {
                std::vector<std::string> used;
                if (const auto number = evaluate(value, line, Want::Value, &used)) {
                    define(name, *number, SymbolKind::Constant, line);
                    if (std::any_of(used.begin(), used.end(),
                                    [this](const std::string& u) { return isAddress(u); }))
                        addresses_.insert(name.text);
                } else {
                    // Its uses are not reported again: the fault is here.
                    unresolved_.insert(name.text);
                }
            }
            statements_.push_back(statement);
            return;
        }

        // The mnemonic is the first word; what follows, split at commas, are
        // the operands.
        statement.mnemonic = fieldOf(text, rest, after, rest->column);
        if (after != tokens.end()) {
            auto begin = after;
            for (auto i = after;; ++i) {
                if (i == tokens.end() || i->is(',')) {
                    statement.operands.push_back(
                        fieldOf(text, begin, i, i == tokens.end() ? tokenized.end : i->column));
                    if (i == tokens.end()) break;
                    begin = i + 1;
                }
            }
        }
        const bool data = upper(statement.mnemonic.text) == "DB";
        const std::uint32_t size = data ? static_cast<std::uint32_t>(statement.operands.size()) : 2;
        // Reported once, at the first line that does not fit.
        if (address_ + size > kMemoryEnd && address_ <= kMemoryEnd) {
            char message[96];
            std::snprintf(message, sizeof message, "program does not fit in the %u bytes from 0x%X to 0x%X",
                          static_cast<unsigned>(kProgramSize), static_cast<unsigned>(kOrigin),
                          static_cast<unsigned>(kMemoryEnd - 1));
            error(line, statement.mnemonic.column, message);
            address_ = kMemoryEnd + 1;
        }
        address_ += size;
        statements_.push_back(statement);
    }

    void define(const Field& name, std::int32_t value, SymbolKind kind, int line) {
        if (symbolIndex_.count(name.text) != 0) {
            error(line, name.column, "duplicate label '" + name.text + "'");
            return;
        }
        symbolIndex_[name.text] = result_.symbols.size();
        result_.symbols.push_back({name.text, value, kind, line});
    }

    const Symbol* find(const std::string& name) const {
        const auto found = symbolIndex_.find(name);
        return found != symbolIndex_.end() ? &result_.symbols[found->second] : nullptr;
    }

    // A label, or a constant worked out from one ("entry = start + 4"): a
    // name that stands for a place in the program.
    bool isAddress(const std::string& name) const {
        const Symbol* symbol = find(name);
        return symbol != nullptr && (symbol->kind == SymbolKind::Label || addresses_.count(name) != 0);
    }

    // A value: terms joined with + and -, each a number or a known symbol.
    // The names it uses are added to used, when given.
    std::optional<std::int32_t> evaluate(const Field& field, int line, Want want,
                                         std::vector<std::string>* used = nullptr) {
        const std::vector<Token>& tokens = field.tokens;
        const int end = tokens.empty() ? field.column : tokens.back().end();
        std::int32_t total = 0;
        std::size_t i = 0;
        int sign = 1;
        if (!tokens.empty() && (tokens[0].is('-') || tokens[0].is('+'))) {
            sign = tokens[0].is('-') ? -1 : 1;
            ++i;
        }
        for (;;) {
            if (i < tokens.size() && (tokens[i].is('#') || tokens[i].is('$'))) {
                const Token& mark = tokens[i];
                const bool digits = i + 1 < tokens.size() && tokens[i + 1].kind == Token::Kind::Word &&
                                    tokens[i + 1].column == mark.end();
                const std::string hex = digits ? tokens[i + 1].text : "";
                error(line, mark.column, mark.text + hex + ": write hexadecimal as 0x" + hex);
                return std::nullopt;
            }
            if (i < tokens.size() && tokens[i].kind == Token::Kind::String) {
                error(line, tokens[i].column, "db takes numbers, not strings");
                return std::nullopt;
            }
            if (i == tokens.size() || tokens[i].kind != Token::Kind::Word) {
                error(line, i == tokens.size() ? end : tokens[i].column, "missing value");
                return std::nullopt;
            }
            const Token& term = tokens[i];
            const auto value = termValue(term, line, want);
            if (!value) return std::nullopt;
            if (used != nullptr && !std::isdigit(static_cast<unsigned char>(term.text[0])))
                used->push_back(term.text);
            // Each term and the running total stay within the limit, so the
            // sum can never overflow.
            total += sign * *value;
            if (total < -kValueLimit || total > kValueLimit) {
                error(line, field.column, outOfRange(nullptr, field.text));
                return std::nullopt;
            }
            if (++i == tokens.size()) return total;
            if (!tokens[i].is('+') && !tokens[i].is('-')) {
                error(line, tokens[i].column, "bad value '" + field.text + "'");
                return std::nullopt;
            }
            sign = tokens[i].is('-') ? -1 : 1;
            ++i;
        }
    }

    std::optional<std::int32_t> termValue(const Token& term, int line, Want want) {
        const std::string& text = term.text;
        if (std::isdigit(static_cast<unsigned char>(text[0]))) {
            int base = 10;
            std::string digits = text;
            if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
                base = 16;
                digits = text.substr(2);
            } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'b' || text[1] == 'B')) {
                base = 2;
                digits = text.substr(2);
            }
            std::int32_t value = 0;
            for (char c : digits) {
                const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                                  : std::isxdigit(static_cast<unsigned char>(c))
                                      ? std::toupper(static_cast<unsigned char>(c)) - 'A' + 10
                                      : 99;
                if (digit >= base) {
                    error(line, term.column, "bad number '" + text + "'");
                    return std::nullopt;
                }
                value = value * base + digit;
                if (value > kValueLimit) {
                    error(line, term.column, outOfRange(nullptr, text));
                    return std::nullopt;
                }
            }
            return value;
        }
        if (const Symbol* symbol = find(text)) return symbol->value;
        if (looksLikeRegister(text)) {
            error(line, term.column, notARegister(text));
        } else if (namesSoundTimer(text)) {
            error(line, term.column, kNoSoundTimer);
        } else if (inFirstPass_) {
            // Known only once every line has been read: a label further
            // down, or a constant defined below this one.
            laterUses_.push_back({line, term.column, text});
        } else if (unresolved_.count(text) == 0) {
            error(line, term.column, undefinedName(text, want));
        }
        return std::nullopt;
    }

    // The operand class of a field: a register, a literal, or a value.
    static bool fits(Operand operand, const std::string& text) {
        switch (operand) {
            case Operand::RegX:
            case Operand::RegY: return registerNumber(text).has_value();
            case Operand::Byte:
            case Operand::Nibble:
            case Operand::Addr: return reservedBecause(text).empty();
            case Operand::None: return false;
            default: return upper(text) == operandName(operand);
        }
    }

    void secondPass(const Statement& statement) {
        ListingLine listed{
            statement.line, static_cast<std::uint16_t>(statement.address), {}, statement.source};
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
                const auto value = evaluate(operand, line, Want::Value);
                if (value && (*value < -128 || *value > 0xFF)) {
                    error(line, operand.column, outOfRange("a byte", operand.text));
                }
                listed.bytes.push_back(static_cast<std::uint8_t>(value.value_or(0)));
            }
        } else {
            const InstructionForm* form = findForm(statement, mnemonic);
            if (form == nullptr) return;
            std::uint16_t word = form->base;
            const std::size_t before = result_.diagnostics.size();
            const unsigned group = form->base >> 12;
            const Want want = group == 0x1 || group == 0x2 || group == 0xB ? Want::Target : Want::Value;
            std::vector<std::string> used;
            for (std::size_t i = 0; i < statement.operands.size(); ++i) {
                word |= operandBits(form->operands[i], statement.operands[i], line, want, used);
            }
            // A word with a bad operand is no real word to warn about.
            if (result_.diagnostics.size() == before) warnAboutThisMachine(statement, word, used);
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
            if (namesSoundTimer(operand.text)) {
                error(statement.line, operand.column, kNoSoundTimer);
                return nullptr;
            }
            if (looksLikeRegister(operand.text)) {
                error(statement.line, operand.column, notARegister(operand.text));
                return nullptr;
            }
        }
        if (!known) {
            error(statement.line, statement.mnemonic.column, unknownMnemonic(statement.mnemonic.text));
            return nullptr;
        }
        std::string message = "bad operands for " + mnemonic + ": it takes " + formsOf(mnemonic);
        // Two words in one operand: a comma left out.
        for (const Field& operand : statement.operands) {
            const auto twoWords = std::adjacent_find(
                operand.tokens.begin(), operand.tokens.end(), [](const Token& a, const Token& b) {
                    return a.kind == Token::Kind::Word && b.kind == Token::Kind::Word;
                });
            if (twoWords != operand.tokens.end()) {
                message += " (operands are separated by commas)";
                break;
            }
        }
        error(statement.line, at.column, message);
        return nullptr;
    }

    // "Vx, byte | Vx, Vy | ...": every operand list that a mnemonic takes.
    static std::string formsOf(const std::string& mnemonic) {
        std::string forms;
        for (int f = 0; f < kInstructionFormCount; ++f) {
            const InstructionForm& form = kInstructionForms[f];
            if (mnemonic != form.mnemonic) continue;
            std::string operands = formOperands(form);
            if (operands.empty()) operands = "no operands";
            if (forms.find(operands) != std::string::npos) continue;
            forms += (forms.empty() ? "" : " | ") + operands;
        }
        return forms;
    }

    std::uint16_t operandBits(Operand operand, const Field& field, int line, Want want,
                              std::vector<std::string>& used) {
        if (operand == Operand::RegX || operand == Operand::RegY) {
            return encodeOperand(operand, static_cast<std::uint16_t>(*registerNumber(field.text)));
        }
        if (isLiteralOperand(operand) || operand == Operand::None) return 0;
        const auto value = evaluate(field, line, want, &used);
        if (!value) return 0;
        const std::int32_t limit = operand == Operand::Byte ? 0xFF : operand == Operand::Nibble ? 0xF : 0xFFF;
        const std::int32_t lowest = operand == Operand::Byte ? -128 : 0;  // ADD V1, -1
        if (*value < lowest || *value > limit) {
            const char* what = operand == Operand::Byte     ? "a byte"
                               : operand == Operand::Nibble ? "a nibble"
                                                            : "an address";
            error(line, field.column, outOfRange(what, field.text));
            return 0;
        }
        return encodeOperand(operand, static_cast<std::uint16_t>(*value));
    }

    // What assembles but runs differently here than on other CHIP-8 machines,
    // or is most likely not what was meant. used: the names in the operands.
    void warnAboutThisMachine(const Statement& statement, std::uint16_t word,
                              const std::vector<std::string>& used) {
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
            warnAboutTarget(statement, word & 0xFFF, used);
        }
    }

    // A jump or call that goes to a constant's value, to an odd address or
    // outside the program. The first two kinds name the place, so each is
    // given where it stands: unlike the machine's own ways, none is likely
    // to be meant twice.
    void warnAboutTarget(const Statement& statement, unsigned target, const std::vector<std::string>& used) {
        const int line = statement.line;
        const int at = statement.operands.empty() ? statement.mnemonic.column : statement.operands[0].column;
        // address_ stands past the last byte once the first pass is done.
        const bool outside = target < kOrigin || target >= address_;
        char where[64];
        std::snprintf(where, sizeof where, "outside the program (0x%X to 0x%X)",
                      static_cast<unsigned>(kOrigin), static_cast<unsigned>(address_ - 1));
        const auto constant = std::find_if(used.begin(), used.end(), [this](const std::string& name) {
            return find(name)->kind == SymbolKind::Constant;
        });
        const bool noPlace = std::none_of(used.begin(), used.end(),
                                          [this](const std::string& name) { return isAddress(name); });
        char message[160];
        if (constant != used.end() && noPlace) {
            std::snprintf(message, sizeof message,
                          "jump or call to the constant '%s' (0x%03X), not to a label%s%s", constant->c_str(),
                          target, outside ? ", " : "", outside ? where : "");
            warn(line, at, message, false);
        } else if (target % 2 != 0) {
            warn(line, at, "jump or call to an odd address");
        } else if (target < kOrigin) {
            std::snprintf(message, sizeof message, "jump or call below 0x%X, outside the program",
                          static_cast<unsigned>(kOrigin));
            warn(line, at, message);
        } else if (outside) {
            std::snprintf(message, sizeof message, "jump or call to 0x%03X, %s", target, where);
            warn(line, at, message, false);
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
    // Where each name stands in result_.symbols.
    std::map<std::string, std::size_t> symbolIndex_;
    // The constants worked out from a label: places in the program.
    std::set<std::string> addresses_;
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

const Symbol* Assembly::symbol(const std::string& name) const {
    const auto found =
        std::find_if(symbols.begin(), symbols.end(), [&name](const Symbol& s) { return s.name == name; });
    return found != symbols.end() ? &*found : nullptr;
}

bool Assembly::hasErrors() const {
    return std::any_of(diagnostics.begin(), diagnostics.end(),
                       [](const Diagnostic& d) { return d.severity == Severity::Error; });
}

std::string Assembly::errorText(const std::string& file) const {
    const auto errors = static_cast<std::size_t>(
        std::count_if(diagnostics.begin(), diagnostics.end(),
                      [](const Diagnostic& d) { return d.severity == Severity::Error; }));
    std::string text;
    std::size_t shownErrors = 0;
    for (const Diagnostic& d : diagnostics) {
        if (d.severity == Severity::Error && ++shownErrors > kErrorsShown) {
            text += file + ": too many errors; stopping after " + std::to_string(kErrorsShown) + " of " +
                    std::to_string(errors) + "\n";
            break;
        }
        text += file + ":" + std::to_string(d.line) + ":" + std::to_string(d.column) + ": " +
                (d.severity == Severity::Error ? "error" : "warning") + ": " + d.message + "\n";
        if (d.line < 1 || static_cast<std::size_t>(d.line) > sourceLines.size()) continue;
        // A line longer than the window shows only a window of it around the
        // column, so that it is not printed whole for each of its errors. The
        // caret keeps the line's tabs, so it stands under the column in any
        // editor's tab width.
        const std::string& source = sourceLines[static_cast<std::size_t>(d.line) - 1];
        const std::size_t column = static_cast<std::size_t>(std::max(d.column, 1)) - 1;
        const bool cut = source.size() > kWindowBefore + kWindowAfter;
        const std::size_t from = cut && column > kWindowBefore ? column - kWindowBefore : 0;
        const std::size_t to = cut ? std::min(source.size(), column + kWindowAfter) : source.size();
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
