/*
 * Runs short source texts through assemble and compares what the returned Assembly holds: the
 * bytes, the diagnostics, the listing and the symbols. Single instructions are checked as 16-bit
 * words, while mistakes and warnings are checked both as Diagnostic records and as the text
 * errorText prints. An error must leave the output empty, whereas a warning must not hold it back.
 * The disassembler is checked by feeding its text for each 16-bit word back to the assembler. No
 * state is shared between tests, since each one builds its own Assembly, and expected addresses
 * count from 0x200, where the first byte of a program goes.
 */
#include "assembler.h"

#include <gtest/gtest.h>

#include <string>

#include "isa.h"

namespace {

// Matches are copied into a new vector, so a caller may pass a temporary Assembly and still read
// the result. They keep the order they had in assembly.diagnostics, which the checks on line order
// rely on.
std::vector<Diagnostic> only(const Assembly& assembly, Severity severity) {
    std::vector<Diagnostic> found;
    for (const Diagnostic& d : assembly.diagnostics) {
        if (d.severity == severity) found.push_back(d);
    }
    return found;
}
// Callers that index the result first assert that there is an error, because reading element 0 of
// an empty vector is undefined.
std::vector<Diagnostic> errorsOf(const Assembly& assembly) {
    return only(assembly, Severity::Error);
}
// Kept apart from the errors because an assembly with warnings still counts as successful:
// hasErrors stays false and the bytes are there.
std::vector<Diagnostic> warningsOf(const Assembly& assembly) {
    return only(assembly, Severity::Warning);
}

// Joins the two bytes high byte first: "JP 0x345" gives 0x13 and 0x45, so 0x13 << 8 | 0x45 is
// 0x1345. Warnings are let through, as for "SHR V1, V2". The check is an EXPECT because gtest's
// ASSERT macros return without a value and so cannot stand in a function that returns one.
std::uint16_t assembleOne(const std::string& line) {
    const Assembly assembly = assemble(line);
    EXPECT_TRUE(!assembly.hasErrors()) << line << "\n" << assembly.errorText("t.asm");
    // Zero stands for "not exactly one word". No row of the Encoding table expects 0, so the
    // comparison in the test fails as well. The return also keeps the next line from indexing
    // bytes that are not there.
    if (assembly.bytes.size() != 2) return 0;
    return static_cast<std::uint16_t>(assembly.bytes[0] << 8 | assembly.bytes[1]);
}

// One instruction and the word it must become. Negative byte operands are stored in two's
// complement: -1 becomes 0xFF and -128 becomes 0x80. With the rows of AssemblerErrors that reject
// 256 and -129, this fixes the accepted range at -128 to 255.
struct EncodingCase {
    const char* source;
    std::uint16_t word;
};

// Each row is named by its index in the table, as in Word0, so a row put in the middle renames all
// the rows after it.
class Encoding : public testing::TestWithParam<EncodingCase> {};

// The source is streamed into the failure message because the test's name holds only an index.
TEST_P(Encoding, EveryFormEncodesToItsWord) {
    EXPECT_EQ(assembleOne(GetParam().source), GetParam().word) << GetParam().source;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Forms, Encoding, testing::Values(
    EncodingCase{"CLS", 0x00E0}, EncodingCase{"RET", 0x00EE},
    EncodingCase{"JP 0x345", 0x1345}, EncodingCase{"JP V0, 0x300", 0xB300},
    EncodingCase{"CALL 0xABC", 0x2ABC},
    EncodingCase{"SE V3, 0x42", 0x3342}, EncodingCase{"SNE VA, 255", 0x4AFF},
    EncodingCase{"SE V1, V2", 0x5120}, EncodingCase{"SNE V1, V2", 0x9120},
    EncodingCase{"LD V5, 0b1010", 0x650A}, EncodingCase{"ADD VF, 1", 0x7F01},
    EncodingCase{"LD V1, V2", 0x8120}, EncodingCase{"OR V1, V2", 0x8121},
    EncodingCase{"AND V1, V2", 0x8122}, EncodingCase{"XOR V1, V2", 0x8123},
    EncodingCase{"ADD V1, V2", 0x8124}, EncodingCase{"SUB V1, V2", 0x8125},
    EncodingCase{"SHR V1", 0x8106}, EncodingCase{"SHR V1, V2", 0x8126},
    EncodingCase{"SUBN V1, V2", 0x8127}, EncodingCase{"SHL V1", 0x810E},
    EncodingCase{"SHL V1, V2", 0x812E},
    EncodingCase{"LD I, 0x123", 0xA123}, EncodingCase{"RND V7, 0x0F", 0xC70F},
    EncodingCase{"DRW V1, V2, 15", 0xD12F}, EncodingCase{"DRW V1, V2, 0", 0xD120},
    EncodingCase{"SKP V4", 0xE49E}, EncodingCase{"SKNP V4", 0xE4A1},
    EncodingCase{"LD V2, DT", 0xF207}, EncodingCase{"LD V2, K", 0xF20A},
    EncodingCase{"LD DT, V2", 0xF215}, EncodingCase{"ADD I, V2", 0xF21E},
    EncodingCase{"LD F, V2", 0xF229}, EncodingCase{"LD B, V2", 0xF233},
    EncodingCase{"LD [I], VF", 0xFF55}, EncodingCase{"LD VF, [I]", 0xFF65},
    EncodingCase{"  ld   va ,  0x10   ; comment", 0x6A10},
    EncodingCase{"ADD V1, -1", 0x71FF}, EncodingCase{"SE V2, -128", 0x3280},
    EncodingCase{"LD V3, 0 - 2", 0x63FE}),
    [](const auto& info) { return "Word" + std::to_string(info.index); });
// clang-format on

TEST(Assembler, LabelsResolveForwardAndBackAndConstantsToo) {
    // Worked out from 0x200: the constant takes no space, so start is 0x200, loop 0x202, the
    // second jump 0x204, end 0x206 and data 0x208. JP end is therefore 12 06, SPEED + 1 gives 61
    // 04, JP loop is 12 02, and data - 1 is 0x207, giving A2 07.
    const Assembly assembly = assemble(
        "SPEED = 3\n"
        "start: JP end      ; forward\n"
        "loop:  LD V1, SPEED + 1\n"
        "       JP loop     ; back\n"
        "end:   LD I, data - 1\n"
        "data:  db 1, 2, 0xFF\n");
    // Stops here on failure, so that the assembler's own messages are shown and not a bare
    // mismatch of bytes.
    ASSERT_TRUE(!assembly.hasErrors()) << assembly.errorText("t.asm");
    const std::vector<std::uint8_t> expected = {0x12, 0x06, 0x61, 0x04, 0x12, 0x02, 0xA2, 0x07, 1, 2, 0xFF};
    EXPECT_EQ(assembly.bytes, expected);
}

TEST(Assembler, ListingShowsAddressBytesAndSource) {
    // The title line makes no bytes, so the instruction after it is still at 0x200 and the data
    // follows at 0x202.
    const Assembly assembly = assemble("; title\nstart: LD V1, 2\n  db 1, 2, 3\n");
    const std::string listing = assembly.listingText();
    EXPECT_NE(listing.find("200  6102        start: LD V1, 2"), std::string::npos) << listing;
    // Bytes are grouped in pairs, so three data bytes print as "0102 03". The source keeps its own
    // indentation after the byte column, and the exact spacing is part of what is checked.
    EXPECT_NE(listing.find("202  0102 03       db 1, 2, 3"), std::string::npos) << listing;
    EXPECT_NE(listing.find("; title"), std::string::npos) << listing;
}

// A source with exactly one mistake. Lines and columns count from 1: in "LD V1, 256" the value
// starts at column 8. When the operands as a whole do not fit the instruction, the column is that
// of the first operand, as in "DRW V0, V1" at column 5.
struct ErrorCase {
    const char* source;
    int line;
    int column;
    // Only the start of the message is needed, because the test searches for it inside the printed
    // text. That is why "bad operands for LD" is enough without the list of forms that follows it.
    // AssemblerMessages compares whole messages.
    const char* message;
};

class AssemblerErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(AssemblerErrors, AreReportedWithLineAndColumnAndNoOutput) {
    const auto& c = GetParam();
    const Assembly assembly = assemble(c.source);
    // Exactly one, so a mistake that sets off a second error fails here, before element 0 is read.
    ASSERT_EQ(errorsOf(assembly).size(), 1u) << assembly.errorText("t.asm");
    EXPECT_EQ(errorsOf(assembly)[0].line, c.line);
    EXPECT_EQ(errorsOf(assembly)[0].column, c.column);
    // Checks the printed form "file:line:column: error: message" against the same numbers as the
    // record, so the two cannot drift apart.
    EXPECT_NE(assembly.errorText("t.asm").find(std::string("t.asm:") + std::to_string(c.line) + ":" +
                                               std::to_string(c.column) + ": error: " + c.message),
              std::string::npos)
        << assembly.errorText("t.asm");
    // One error anywhere drops the whole output, even when other lines are good: in the first row
    // the CLS before the unknown mnemonic leaves no bytes.
    EXPECT_TRUE(assembly.bytes.empty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, AssemblerErrors, testing::Values(
    ErrorCase{"CLS\n  FOO V1\n", 2, 3, "unknown mnemonic 'FOO'"},
    ErrorCase{"LD V1, DT, 3\n", 1, 4, "bad operands for LD"},
    ErrorCase{"SKP 3\n", 1, 5, "bad operands for SKP"},
    ErrorCase{"JP nowhere\n", 1, 4, "undefined label 'nowhere'"},
    ErrorCase{"a: CLS\na: RET\n", 2, 1, "duplicate label 'a'"},
    ErrorCase{"LD V1, 256\n", 1, 8, "value out of range for a byte: 256"},
    ErrorCase{"DRW V1, V2, 16\n", 1, 13, "value out of range for a nibble: 16"},
    ErrorCase{"JP 0x1000\n", 1, 4, "value out of range for an address: 0x1000"},
    ErrorCase{"db 1, 300\n", 1, 7, "value out of range for a byte: 300"},
    ErrorCase{"LD V1, 0x1G\n", 1, 8, "bad number '0x1G'"},
    ErrorCase{"X = later\nlater: CLS\n", 1, 5,
              "'later' is defined below, on line 2: a constant may only use values defined above it"},
    ErrorCase{"X = nowhere\n", 1, 5, "undefined label 'nowhere'"},
    ErrorCase{"LD V1, $FF\n", 1, 8, "$FF: write hexadecimal as 0xFF"},
    ErrorCase{"LD V0 1\n", 1, 4,
              "bad operands for LD: it takes Vx, byte | Vx, Vy | I, addr | Vx, DT | Vx, K | DT, Vx | F, Vx | "
              "B, Vx | [I], Vx | Vx, [I] (operands are separated by commas)"},
    ErrorCase{"SE V0, V1, 2\n", 1, 4, "bad operands for SE: it takes Vx, byte | Vx, Vy"},
    ErrorCase{"DRW V0, V1\n", 1, 5, "bad operands for DRW: it takes Vx, Vy, nibble"},
    ErrorCase{"JP V1, x\n", 1, 4, "bad operands for JP: it takes addr | V0, addr"},
    ErrorCase{"RET 1\n", 1, 5, "bad operands for RET: it takes no operands"},
    ErrorCase{"LD V0, ST\n", 1, 8, "this machine has no sound timer: ST is no operand"},
    ErrorCase{"LD ST, V0\n", 1, 4, "this machine has no sound timer: ST is no operand"},
    ErrorCase{"LD V16, 1\n", 1, 4, "V16 is not a register"},
    ErrorCase{"ADD VG, V1\n", 1, 5, "VG is not a register"},
    ErrorCase{"LD V1, #FF\n", 1, 8, "#FF: write hexadecimal as 0xFF"},
    ErrorCase{"db 1, \"hi\"\n", 1, 7, "db takes numbers, not strings"},
    ErrorCase{"ADD V1, -129\n", 1, 9, "value out of range for a byte: -129"},
    ErrorCase{"JP -2\n", 1, 4, "value out of range for an address: -2"}),
    [](const auto& info) { return "Error" + std::to_string(info.index); });
// clang-format on

// A constant that cannot be worked out is reported where it is defined, and
// once: its uses are not reported again.
TEST(Assembler, AConstantUsedTooEarlyIsOneError) {
    const Assembly assembly = assemble("X = Y + 1\nY = 2\n  LD V0, X\nZ = X\n  LD V1, Z\n");
    ASSERT_EQ(errorsOf(assembly).size(), 1u) << assembly.errorText("t.asm");
    EXPECT_EQ(errorsOf(assembly)[0].line, 1);
}

// A long line shows a window around each error's column, and after 20
// errors the rest are only counted: the text stays small whatever the line.
TEST(Assembler, ErrorsOfALongLineShowAWindowAndStopAfterTwenty) {
    // Builds "db a,a,...,a" with 2000 operands, each naming a label that does not exist, so one
    // line yields 2000 errors.
    std::string source = "db a";
    for (int i = 1; i < 2000; ++i) source += ",a";
    const Assembly assembly = assemble(source + "\n");
    // The limit of 20 applies to the printed text alone; the list of diagnostics stays complete.
    EXPECT_EQ(errorsOf(assembly).size(), 2000u);
    const std::string text = assembly.errorText("t.asm");
    // A generous bound of 6000 characters for 20 errors. Printing the source line of about 4000
    // characters in full for each would come to some 80000.
    EXPECT_LT(text.size(), 20u * 300u);
    EXPECT_NE(text.find("t.asm: too many errors; stopping after 20 of 2000\n"), std::string::npos);
    // This is the fifth operand: they stand at columns 4, 6, 8, 10 and 12. The window has room to
    // start at the beginning of the line, so there are no dots on the left, and it ends 20
    // characters on, after 31 in all. The caret has 4 characters of indent and 11 of text before
    // it.
    EXPECT_NE(text.find("t.asm:1:12: error: undefined label 'a'\n    db a,a,a,a,a,a,a,a,a,a,a,a,a,a,...\n"
                        "               ^\n"),
              std::string::npos)
        << "cut 20 characters after the column";
}

TEST(Assembler, AnErrorFarIntoALineShowsAWindowAroundItsColumn) {
    // "db " and one hundred "1," fill 203 characters, which puts zz at column 204. The numbers on
    // both sides are valid, so zz is the one error.
    std::string source = "db ";
    for (int i = 0; i < 100; ++i) source += "1,";
    source += "zz";
    for (int i = 0; i < 100; ++i) source += ",1";
    // The window holds 60 characters before the column, here thirty "1,", and 20 from the column
    // on, here "zz" and nine ",1". The caret line needs 3 further spaces because the leading "..."
    // takes up that width.
    std::string window = "...", caret = "   " + std::string(60, ' ') + "^";
    for (int i = 0; i < 30; ++i) window += "1,";
    window += "zz";
    for (int i = 0; i < 9; ++i) window += ",1";
    const std::string expected =
        "t.asm:1:204: error: undefined label 'zz'\n    " + window + "...\n    " + caret + "\n";
    EXPECT_EQ(assemble(source + "\n").errorText("t.asm"), expected);
}

// The two lines differ only in their comments, so this shows that the word nowarn silences the
// warning and that other comment text does not.
TEST(Assembler, AWarningIsNotGivenOnALineMarkedNowarn) {
    EXPECT_EQ(warningsOf(assemble("LD V1, K ; nowarn: the machine's own way, on purpose\n")).size(), 0u);
    EXPECT_EQ(warningsOf(assemble("LD V1, K ; waits\n")).size(), 1u);
}

// From 0x200 to 0xFFF there are 3584 bytes, room for 1792 two-byte instructions. Instruction 1793
// is the first that does not fit, and the seven lines after it must not be reported again.
TEST(Assembler, AProgramTooBigForMemoryIsOneError) {
    std::string source;
    for (int i = 0; i < 1800; ++i) source += "CLS\n";
    const Assembly assembly = assemble(source);
    ASSERT_EQ(errorsOf(assembly).size(), 1u) << assembly.errorText("t.asm");
    EXPECT_EQ(errorsOf(assembly)[0].line, 1793) << "the first line past 0xFFF";
}

// Constants that double on every line would overflow a machine integer;
// the assembler stops at its value limit instead.
TEST(Assembler, ArithmeticOnConstantsNeverOverflows) {
    std::string source = "C0 = 0xFFFFFF\n";
    for (int i = 1; i < 70; ++i) {
        source += std::string("C") + std::to_string(i) + " = C" + std::to_string(i - 1) + " + C" +
                  std::to_string(i - 1) + "\n";
    }
    source += "JP C69\n";
    const Assembly assembly = assemble(source);
    // Must stop the test when there is no error, since the next lines read element 0.
    ASSERT_FALSE(!assembly.hasErrors());
    EXPECT_EQ(errorsOf(assembly)[0].line, 2);
    EXPECT_EQ(errorsOf(assembly)[0].message, "value out of range: C0 + C0");
    EXPECT_TRUE(assembly.bytes.empty());
}

TEST(Assembler, ErrorsComeInLineOrderWithTheirSourceAndACaret) {
    // The first line's error is found by the second pass, the second's by
    // the first.
    const Assembly assembly = assemble("\tJP nowhere\n1bad: CLS\n");
    ASSERT_EQ(errorsOf(assembly).size(), 2u);
    EXPECT_EQ(errorsOf(assembly)[0].line, 1);
    EXPECT_EQ(errorsOf(assembly)[1].line, 2);
    // A tab counts as one column, so "nowhere" is at column 5. The caret line repeats the tab and
    // does not turn it into spaces; the caret therefore stays under the name whatever tab width
    // the terminal uses.
    EXPECT_EQ(assembly.errorText("t.asm"),
              "t.asm:1:5: error: undefined label 'nowhere'\n"
              "    \tJP nowhere\n"
              "    \t   ^\n"
              "t.asm:2:1: error: bad label '1bad'\n"
              "    1bad: CLS\n"
              "    ^\n");
}

// A single instruction that is valid but may behave differently from what its writer expects. The
// rows with nullptr are close neighbours of those that warn, such as "SHR V1, V1" beside "SHR V1,
// V2", and show where the warning ends.
struct WarningCase {
    const char* source;
    const char* warning;  // nullptr: none
};

class AssemblerWarnings : public testing::TestWithParam<WarningCase> {};

// What this machine does its own way assembles, with a warning.
TEST_P(AssemblerWarnings, WhatThisMachineDoesItsOwnWayIsWarnedAbout) {
    const auto& c = GetParam();
    const Assembly assembly = assemble(c.source);
    EXPECT_TRUE(!assembly.hasErrors()) << assembly.errorText("t.asm");
    // The instruction is encoded in spite of the warning, and two bytes mean it was neither
    // dropped nor doubled.
    EXPECT_EQ(assembly.bytes.size(), 2u);
    // The null case has to be split off first, because a null pointer cannot be compared with a
    // message as text.
    if (c.warning == nullptr) {
        EXPECT_TRUE(warningsOf(assembly).empty()) << assembly.errorText("t.asm");
    } else {
        // Exactly one, even where several would apply. 0x1FF is odd and also below 0x200, and
        // 0x203 is odd and also past the end of a two-byte program, yet both rows expect just the
        // warning about the odd address.
        ASSERT_EQ(warningsOf(assembly).size(), 1u) << c.source;
        EXPECT_EQ(warningsOf(assembly)[0].message, c.warning);
        // errorText prints warnings too, in spite of its name.
        EXPECT_NE(assembly.errorText("t.asm").find("t.asm:1:"), std::string::npos);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, AssemblerWarnings, testing::Values(
    WarningCase{"SHR V1, V2", "this machine shifts V1 itself and ignores V2"},
    WarningCase{"SHL VA, V3", "this machine shifts VA itself and ignores V3"},
    WarningCase{"SHR V1, V1", nullptr},
    WarningCase{"SHL V4", nullptr},
    WarningCase{"LD V2, K", "LD Vx, K does not wait for a key here: it takes the highest key held, if any"},
    WarningCase{"DRW V1, V2, 0", "DRW with 0 rows draws nothing here"},
    WarningCase{"DRW V1, V2, 1", nullptr},
    WarningCase{"JP 0x203", "jump or call to an odd address"},
    WarningCase{"CALL 0x1FF", "jump or call to an odd address"},
    WarningCase{"CALL 0x100", "jump or call below 0x200, outside the program"},
    WarningCase{"JP 0x200", nullptr}),
    [](const auto& info) { return "Warning" + std::to_string(info.index); });
// clang-format on

struct MessageCase {
    const char* source;
    const char* message;  // the whole message, to the last word
};

// Each source has one mistake. The rows come in near pairs that differ in case, in order of
// definition or in the kind of operand, so that each pair isolates one rule for choosing the
// suggested name.
class AssemblerMessages : public testing::TestWithParam<MessageCase> {};

// What a mistake is called, with the nearest known name where there is
// one, and none where nothing known is near.
TEST_P(AssemblerMessages, SayWhatIsWrongAndWhatWasMeant) {
    const Assembly assembly = assemble(GetParam().source);
    const std::vector<Diagnostic> errors = errorsOf(assembly);
    ASSERT_EQ(errors.size(), 1u) << assembly.errorText("t.asm");
    // Compares the whole message, unlike AssemblerErrors. A suggestion added where none is wanted,
    // as after "undefined label 'elsewhere'", would therefore fail.
    EXPECT_EQ(errors[0].message, GetParam().message);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, AssemblerMessages, testing::Values(
    MessageCase{"B = 2\n", "bad constant name 'B': B is an operand name"},
    MessageCase{"dt equ 2\n", "bad constant name 'dt': dt is an operand name"},
    MessageCase{"V3: CLS\n", "bad label 'V3': V3 is a register"},
    MessageCase{"db: CLS\n", "bad label 'db': db is a keyword"},
    MessageCase{"loop: CLS\n  JP lop\n", "undefined label 'lop'; did you mean 'loop'?"},
    MessageCase{"start: CLS\n  JP Start\n", "undefined label 'Start'; did you mean 'start'?"},
    MessageCase{"X = lopp + 1\nloop: CLS\n", "undefined label 'lopp'; did you mean 'loop'?"},
    MessageCase{"loop: CLS\n  JP elsewhere\n", "undefined label 'elsewhere'"},
    MessageCase{"mov V1, 2\n", "unknown mnemonic 'mov'; did you mean ld?"},
    MessageCase{"MOV V1, 2\n", "unknown mnemonic 'MOV'; did you mean LD?"},
    MessageCase{"jmp start\nstart: CLS\n", "unknown mnemonic 'jmp'; did you mean jp?"},
    MessageCase{"Clr\n", "unknown mnemonic 'Clr'; did you mean CLS?"},
    // The name written most nearly in the source's case, whichever was
    // defined first.
    MessageCase{"frame: CLS\nFRAME = 4\n  LD V1, fram\n", "undefined label 'fram'; did you mean 'frame'?"},
    MessageCase{"FRAME = 4\nframe: CLS\n  LD V1, fram\n", "undefined label 'fram'; did you mean 'frame'?"},
    MessageCase{"FRAME = 4\nframe: CLS\n  LD V1, FRAM\n", "undefined label 'FRAM'; did you mean 'FRAME'?"},
    // A jump or call wants a label; other operands take the nearest name.
    MessageCase{"SPEED = 2\nspeeds: CLS\n  JP speed\n", "undefined label 'speed'; did you mean 'speeds'?"},
    MessageCase{"SPEED = 2\nspeeds: CLS\n  CALL speed\n", "undefined label 'speed'; did you mean 'speeds'?"},
    MessageCase{"SPEED = 2\nspeeds: CLS\n  LD V1, speed\n", "undefined label 'speed'; did you mean 'SPEED'?"},
    MessageCase{"JMP start\nstart: CLS\n", "unknown mnemonic 'JMP'; did you mean JP?"},
    MessageCase{"CLR\n", "unknown mnemonic 'CLR'; did you mean CLS?"},
    MessageCase{"SKPN V1\n", "unknown mnemonic 'SKPN'; did you mean SKP?"},
    MessageCase{"FOO V1\n", "unknown mnemonic 'FOO'"},
    MessageCase{"LD V1, V16\n", "V16 is not a register"},
    MessageCase{"X = V16\n", "V16 is not a register"}),
    [](const auto& info) { return "Message" + std::to_string(info.index); });
// clang-format on

struct TargetCase {
    const char* source;
    std::vector<int> lines;  // of the warnings, each with the message
    const char* message;     // the first one's
};

// Programs in which the target of a jump or call is the point. The range in a message covers the
// assembled bytes: "JP end", CLS and a final end: make four bytes, 0x200 to 0x203, so end at 0x204
// is one past the last and is warned about although it is a label.
class JumpTargets : public testing::TestWithParam<TargetCase> {};

// A jump or call to a constant's value, or to a place outside the program,
// assembles with a warning that says so, wherever it stands.
TEST_P(JumpTargets, ThatAreNoPlaceInTheProgramAreWarnedAbout) {
    const auto& c = GetParam();
    const Assembly assembly = assemble(c.source);
    ASSERT_FALSE(assembly.hasErrors()) << assembly.errorText("t.asm");
    const std::vector<Diagnostic> warnings = warningsOf(assembly);
    ASSERT_EQ(warnings.size(), c.lines.size()) << assembly.errorText("t.asm");
    for (std::size_t i = 0; i < warnings.size(); ++i) EXPECT_EQ(warnings[i].line, c.lines[i]);
    // Rows without warnings carry an empty message that is not compared; without this guard,
    // element 0 would be read from an empty vector.
    if (!warnings.empty()) {
        EXPECT_EQ(warnings[0].message, c.message);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, JumpTargets, testing::Values(
    TargetCase{"FRAME = 3\n  JP FRAME\n", {2},
               "jump or call to the constant 'FRAME' (0x003), not to a label, outside the program (0x200 to 0x201)"},
    TargetCase{"PLACE = 0x202\n  CALL PLACE\n  RET\n", {2},
               "jump or call to the constant 'PLACE' (0x202), not to a label"},
    TargetCase{"P = 0x202\nQ = 0x204\n  JP P\n  JP Q\n  JP P + 2\n  CLS\n", {3, 4, 5},
               "jump or call to the constant 'P' (0x202), not to a label"},
    TargetCase{"  JP 0x300\n", {1}, "jump or call to 0x300, outside the program (0x200 to 0x201)"},
    TargetCase{"  JP end\n  CLS\nend:\n", {1}, "jump or call to 0x204, outside the program (0x200 to 0x203)"},
    TargetCase{"  CALL 0x100\n  JP 0x100\n", {1}, "jump or call below 0x200, outside the program"},
    TargetCase{"start: CLS\nENTRY = start + 2\n  JP ENTRY\n", {}, ""},
    TargetCase{"loop: JP loop\n", {}, ""},
    TargetCase{"  JP 0x200 + 2\n  CLS\n", {}, ""},
    TargetCase{"  JP FRAME ; nowarn: the constant is the place\nFRAME = 0x202\n  CLS\n", {}, ""},
    TargetCase{"TABLE = 0x300\n  JP V0, TABLE\n", {}, ""}),
    [](const auto& info) { return "Target" + std::to_string(info.index); });
// clang-format on

// The symbols as "name kind value line", one a line, for a readable failure.
std::string symbolsText(const Assembly& assembly) {
    std::string text;
    for (const Symbol& symbol : assembly.symbols) {
        // Values print in decimal and with their sign, so a label at 0x200 reads "label 512" and a
        // constant may read "constant -5".
        text += symbol.name + (symbol.kind == SymbolKind::Label ? " label " : " constant ") +
                std::to_string(symbol.value) + " " + std::to_string(symbol.line) + "\n";
    }
    return text;
}

struct SymbolCase {
    const char* source;
    const char* symbols;  // as symbolsText gives them
};

class Symbols : public testing::TestWithParam<SymbolCase> {};

// Does not ask for an assembly without errors, because one row has several on purpose. There "bad:
// FOO V1" still takes two bytes, so later lands on 516, just as it would with a correct
// instruction.
TEST_P(Symbols, NameValueKindAndLineOfEveryDefinition) {
    EXPECT_EQ(symbolsText(assemble(GetParam().source)), GetParam().symbols) << GetParam().source;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, Symbols, testing::Values(
    // Labels, on a line of their own or before an instruction or data.
    SymbolCase{"start: CLS\n; note\n\nhere:\n  db 1, 2, 3\nthen: RET\n",
               "start label 512 1\nhere label 514 4\nthen label 517 6\n"},
    // Constants, both ways of writing them, negative ones and ones made of
    // other names.
    SymbolCase{"SPEED = 3\nTOP equ SPEED + 0x10\nDOWN = -5\nat: CLS\nNEXT = at + 2\n",
               "SPEED constant 3 1\nTOP constant 19 2\nDOWN constant -5 3\nat label 512 4\nNEXT constant 514 5\n"},
    // A label used above its line, and several things on one line.
    SymbolCase{"  JP end\nloop: ADD V1, 1 ; count\nend: SE V1, 3 ; done?\n",
               "loop label 514 2\nend label 516 3\n"},
    SymbolCase{"go:LD V1,2;no spaces\n\tdata:\tdb\t1\n", "go label 512 1\ndata label 514 2\n"},
    // Errors: the names defined without one stay, at the place their line
    // would have had; a constant that cannot be worked out, or a second
    // definition, is no symbol.
    SymbolCase{"ok: CLS\nbad: FOO V1\nlater: RET\nX = nowhere\nok: RET\nY = later\n",
               "ok label 512 1\nbad label 514 2\nlater label 516 3\nY constant 516 6\n"},
    SymbolCase{"; nothing but a comment\n", ""}),
    [](const auto& info) { return "Symbols" + std::to_string(info.index); });
// clang-format on

TEST(Assembler, EachListingLineCarriesItsSourceLine) {
    // Mixes CRLF line ends, an empty line, a label alone on its line and a last line without a
    // line end. All six must be listed, including those that make no bytes.
    const Assembly assembly = assemble("; title\r\n\r\nstart: LD V1, 2\r\n  db 1, 2, 3\r\nstart2:\r\n  CLS");
    ASSERT_FALSE(assembly.hasErrors()) << assembly.errorText("t.asm");
    // The two arrays below have six entries each, so a longer listing must stop the test before
    // the loop reads past them.
    ASSERT_EQ(assembly.listing.size(), 6u);
    // A line without bytes carries the address of whatever comes next: 0x200 for the first three,
    // 0x202 after LD, then 0x202 + 3 = 0x205 for both start2: and the CLS below it.
    const std::uint16_t addresses[] = {0x200, 0x200, 0x200, 0x202, 0x205, 0x205};
    const std::size_t sizes[] = {0, 0, 2, 3, 0, 2};
    for (std::size_t i = 0; i < assembly.listing.size(); ++i) {
        const ListingLine& listed = assembly.listing[i];
        EXPECT_EQ(listed.line, static_cast<int>(i) + 1);
        EXPECT_EQ(listed.source, assembly.sourceLines[i]) << "the line's text, without its CR";
        EXPECT_EQ(listed.address, addresses[i]) << "line " << listed.line;
        EXPECT_EQ(listed.bytes.size(), sizes[i]) << "line " << listed.line;
    }
    EXPECT_EQ(assembly.symbol("start2")->value, 0x205);
    EXPECT_EQ(assembly.symbol("START2"), nullptr) << "names keep their case";
}

TEST(Assembler, AProgramTooBigForMemorySaysHowMuchFits) {
    std::string source;
    // 1793 instructions need 3586 bytes, two more than fit, so this is the shortest overflow that
    // whole instructions can make.
    for (int i = 0; i < 1793; ++i) source += "CLS\n";
    const std::vector<Diagnostic> errors = errorsOf(assemble(source));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message, "program does not fit in the 3584 bytes from 0x200 to 0xFFF");
}

// Only a line longer than the window is cut; a line that fits is shown
// whole, whatever column the error is at.
TEST(Assembler, ALineThatFitsTheWindowIsShownWhole) {
    const std::string line = "LD   V2, $FF         ; mistake in the hex, as the manual says";
    // Guards the rest of the test: a longer line would be cut in the first check, and the unsigned
    // subtraction that sets the padding below could wrap round to a huge count.
    ASSERT_LE(line.size(), kWindowBefore + kWindowAfter);
    EXPECT_EQ(assemble(line + "\n").errorText("t.asm"),
              "t.asm:1:10: error: $FF: write hexadecimal as 0xFF\n    " + line + "\n             ^\n");
    // Pads with dots to exactly one character over the window. They fall inside the comment, so
    // the error and its column 10 stay the same and the length alone makes the difference.
    const std::string longer = line + std::string(kWindowBefore + kWindowAfter + 1 - line.size(), '.');
    // Nine characters stand before the column and 20 are kept from it on, so the text ends after
    // 29, in the middle of "mistake". Nothing is cut on the left, hence no dots there.
    EXPECT_NE(assemble(longer + "\n").errorText("t.asm").find("    LD   V2, $FF         ; mistak...\n"),
              std::string::npos)
        << "a line one longer than the window is cut 20 characters after the column";
}

// Each kind of warning is given once, at its first line; a line marked
// nowarn does not use up that one.
TEST(Assembler, EachKindOfWarningIsGivenOnce) {
    const Assembly assembly = assemble(
        "LD V1, K ; nowarn\n"
        "LD V2, K\n"
        "DRW V1, V2, 0\n"
        "LD V3, K\n"
        "DRW V3, V4, 0\n"
        "SHR V1, V2\n"
        "SHR V3, V4\n");
    const std::vector<Diagnostic> warnings = warningsOf(assembly);
    ASSERT_EQ(warnings.size(), 4u) << assembly.errorText("t.asm");
    const int lines[] = {2, 3, 6, 7};
    for (std::size_t i = 0; i < warnings.size(); ++i)
        EXPECT_EQ(warnings[i].line, lines[i]) << warnings[i].message;
    EXPECT_EQ(warnings[0].message,
              "LD Vx, K does not wait for a key here: it takes the highest key held, if any");
    EXPECT_EQ(warnings[1].message, "DRW with 0 rows draws nothing here");
    EXPECT_FALSE(assembly.hasErrors());
}

// Errors and warnings are one list, in line order: a warning that the
// second pass finds stands before an error of a later line.
TEST(Assembler, ErrorsAndWarningsComeInOneListInLineOrder) {
    const Assembly assembly = assemble("LD V1, K\n1bad: CLS\nLD V2, K\n  JP nowhere\n");
    ASSERT_EQ(assembly.diagnostics.size(), 3u) << assembly.errorText("t.asm");
    EXPECT_EQ(assembly.diagnostics[0].severity, Severity::Warning);
    EXPECT_EQ(assembly.diagnostics[0].line, 1);
    EXPECT_EQ(assembly.diagnostics[1].severity, Severity::Error);
    EXPECT_EQ(assembly.diagnostics[1].line, 2);
    EXPECT_EQ(assembly.diagnostics[2].severity, Severity::Error);
    EXPECT_EQ(assembly.diagnostics[2].line, 4);
    EXPECT_EQ(assembly.diagnostics[2].column, 6);
    EXPECT_TRUE(assembly.hasErrors());
    // The printed text marks the severity with "warning:" where an error has "error:", and this
    // warning points at the mnemonic in column 1.
    EXPECT_NE(assembly.errorText("t.asm").find("t.asm:1:1: warning: LD Vx, K"), std::string::npos);
}

TEST(Disassembler, EveryWordAssemblesBackToItself) {
    // The counter is wider than 16 bits because a 16-bit one would wrap from 0xFFFF to 0 and the
    // loop would not end.
    for (std::uint32_t word = 0; word <= 0xFFFF; ++word) {
        const std::string text = disassemble(static_cast<std::uint16_t>(word));
        const Assembly assembly = assemble(text);
        // Stops at the first word that fails, so a broken form does not print thousands of
        // failures. Warnings are ignored, because words such as 0x8126 turn into text that the
        // assembler warns about.
        ASSERT_TRUE(!assembly.hasErrors()) << text << "\n" << assembly.errorText("t.asm");
        // Holds for data as well: a word shown as "db 0x51, 0x27" also comes back as two bytes.
        ASSERT_EQ(assembly.bytes.size(), 2u) << text;
        ASSERT_EQ(assembly.bytes[0] << 8 | assembly.bytes[1], static_cast<int>(word)) << text;
    }
}

TEST(Disassembler, ShowsInstructionsInTheAssemblersSyntax) {
    EXPECT_EQ(disassemble(0xD12F), "DRW V1, V2, 15");
    EXPECT_EQ(disassemble(0xB300), "JP V0, 0x300");
    EXPECT_EQ(disassemble(0xFF65), "LD VF, [I]");
    // The second register has to be shown although the machine ignores it: "SHR V1" alone
    // assembles to 0x8106, and the word would not come back as it was.
    EXPECT_EQ(disassemble(0x8126), "SHR V1, V2");
    // Words the machine ignores, or runs as another form, stay data.
    EXPECT_EQ(disassemble(0x5127), "db 0x51, 0x27");
    // 0x5127 resembles SE V1, V2, but that text assembles to 0x5120, and CLS is 0x00E0, not
    // 0x01E0. Showing either word as an instruction would lose its odd digit.
    EXPECT_EQ(disassemble(0x01E0), "db 0x01, 0xE0");
    // In the usual CHIP-8 set this word loads the sound timer. This machine has none and the
    // assembler rejects ST as an operand, so the word can only be written as data.
    EXPECT_EQ(disassemble(0xF118), "db 0xF1, 0x18");
}

}  // namespace
