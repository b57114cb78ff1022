/*
 * Follows messages from the Logger calls to their sinks: standard output, log.txt, the debugger
 * channel and, for FATAL, a message box. LogFixture makes a new logger for each test, so the
 * opening line is already in log.txt and g_platformRecord when a test body starts. Standard output
 * is captured around the calls under test, while debugger lines and boxes are read from the
 * platform fake's record. The time varies, so the tests cut the ten characters of "[hh:mm:ss]"
 * from a line and compare the rest.
 */
#include "log/logger.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "fakes/log_fixture.h"

namespace {

using LoggerTest = LogFixture;

// Group 1 is the level and group 2 the message. The dot does not match a line feed, so regex_match
// with this pattern accepts exactly one complete line.
const std::regex kLinePattern(R"(\[\d\d:\d\d:\d\d\]\[([A-Z]+)\]\t(.*)\n)");

TEST_F(LoggerTest, LogFileStartsWithTheOpeningLine) {
    const std::string log = logFile();
    std::smatch match;
    // The whole file has to match, which also shows that nothing follows the opening line.
    ASSERT_TRUE(std::regex_match(log, match, kLinePattern)) << log;
    EXPECT_EQ(match[1], "INFO");
    EXPECT_EQ(match[2], "=== Log opended ===");
    EXPECT_TRUE(debugChannelHas("[INFO]\t=== Log opended ===\n"));
}

TEST_F(LoggerTest, EmptiesAnExistingLogFile) {
    logger_->info("from the earlier run");
    logger_.reset();
    startLogger();
    EXPECT_EQ(logFile().find("earlier"), std::string::npos);
    EXPECT_NE(logFile().find("=== Log opended ==="), std::string::npos);
}

// One level and where its line should go. The log member is a plain function pointer, which the
// lambdas in the table can become because they capture nothing.
struct SinkCase {
    void (*log)(Logger&);
    const char* name;
    bool inFile;
    bool box;
};

class LoggerSinks : public LogFixture, public testing::WithParamInterface<SinkCase> {};

TEST_P(LoggerSinks, EachLevelReachesItsSinks) {
    const auto& c = GetParam();
    // The fixture has already written the opening line by now, so the captured text holds only the
    // line from c.log.
    testing::internal::CaptureStdout();
    c.log(*logger_);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string expected = std::string("[") + c.name + "]\tvalue 42\n";

    std::smatch match;
    ASSERT_TRUE(std::regex_match(out, match, kLinePattern)) << out;
    EXPECT_EQ(out.substr(10), expected);
    EXPECT_EQ(logFile().find(expected) != std::string::npos, c.inFile) << logFile();
    // The first entry is the opening line from the constructor, the second the line under test.
    ASSERT_EQ(g_platformRecord.debugLines.size(), 2u);
    EXPECT_EQ(g_platformRecord.debugLines[1], out) << "the same line on every sink";
    ASSERT_EQ(g_platformRecord.boxes.size(), c.box ? 1u : 0u);
    if (c.box) {
        EXPECT_EQ(g_platformRecord.boxes[0].caption, "Logger");
        EXPECT_EQ(g_platformRecord.boxes[0].text, "FATAL ERROR: value 42");
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Levels, LoggerSinks, testing::Values(
    SinkCase{[](Logger& l) { l.info("value %d", 42); }, "INFO", true, false},
    SinkCase{[](Logger& l) { l.success("value %d", 42); }, "SUCCESS", true, false},
    SinkCase{[](Logger& l) { l.error("value %d", 42); }, "ERROR", true, false},
    SinkCase{[](Logger& l) { l.fatal("value %d", 42); }, "FATAL", true, true},
    SinkCase{[](Logger& l) { l.debug("value %d", 42); }, "DEBUG", false, false}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(LoggerTest, FatalLineIsInTheFileBeforeTheBoxAndOnTheDebuggerAfter) {
    // The file already holds the opening line, so a size above zero would prove nothing: it has to
    // exceed this one. The fake measures log.txt inside showMessageBox, which sees only what has
    // left the logger's buffer by then.
    const auto before = logFile().size();
    logger_->fatal("stop");
    ASSERT_EQ(g_platformRecord.boxes.size(), 1u);
    EXPECT_GT(g_platformRecord.boxes[0].logFileSizeAtBox, static_cast<long>(before))
        << "the file line was flushed before the box was shown";
    EXPECT_TRUE(debugChannelHas("[FATAL]\tstop\n"));
}

TEST_F(LoggerTest, PercentSignsInArgumentsAreWrittenUnchanged) {
    testing::internal::CaptureStdout();
    // If the finished message were used as a format again in some sink, %d and %s would read
    // arguments that do not exist and %n would write to memory. The text must therefore arrive
    // unchanged in all four places.
    logger_->fatal("Opening %s", "rom/%d%s%n");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.substr(10), "[FATAL]\tOpening rom/%d%s%n\n");
    EXPECT_NE(logFile().find("Opening rom/%d%s%n\n"), std::string::npos);
    EXPECT_EQ(g_platformRecord.boxes.at(0).text, "FATAL ERROR: Opening rom/%d%s%n");
    EXPECT_EQ(g_platformRecord.debugLines.back(), out);
}

TEST_F(LoggerTest, EmptyMessageGivesTimeLevelTabAndLineFeed) {
    testing::internal::CaptureStdout();
    logger_->info("%s", "");
    const std::string out = testing::internal::GetCapturedStdout();
    // Spelled out here because kLinePattern would also accept text after the tab.
    EXPECT_TRUE(std::regex_match(out, std::regex(R"(\[\d\d:\d\d:\d\d\]\[INFO\]\t\n)"))) << out;
}

TEST_F(LoggerTest, LongMessagesAreWholeUpTo2047AndCutBeyond) {
    // 2047 characters are the longest message kept whole; 3000 must come out as the same 2047.
    for (std::size_t length : {2047u, 3000u}) {
        // Empties the record in each round, so that index 0 below is this round's line and box,
        // not the opening line or the previous round.
        g_platformRecord.clear();
        const std::string message(length, 'm');
        testing::internal::CaptureStdout();
        logger_->fatal("%s", message.c_str());
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string kept(2047, 'm');
        EXPECT_EQ(out.substr(10), "[FATAL]\t" + kept + "\n") << length;
        EXPECT_EQ(g_platformRecord.debugLines.at(0), out) << length;
        // The prefix "FATAL ERROR: " has 13 characters and is not counted against the limit: 13 +
        // 2047 = 2060.
        EXPECT_EQ(g_platformRecord.boxes.at(0).text.size(), 2060u) << length;
        EXPECT_NE(logFile().find("\t" + kept + "\n"), std::string::npos) << length;
    }
}

// Without a fixed underlying type a value such as 9 would lie outside the
// enumeration's range, and passing it would be undefined.
static_assert(std::is_same_v<std::underlying_type_t<LogLevel>, int>);

TEST_F(LoggerTest, UnknownLevelIsNamedUnknown) {
    EXPECT_STREQ(logLevelName(static_cast<LogLevel>(7)), "UNKNOWN");
    EXPECT_STREQ(logLevelName(static_cast<LogLevel>(-1)), "UNKNOWN");
    testing::internal::CaptureStdout();
    // write takes a va_list, which only a variadic function can build, hence this small wrapper
    // around it.
    auto call = [this](const char* format, ...) {
        std::va_list args;
        va_start(args, format);
        logger_->write(static_cast<LogLevel>(9), format, args);
        va_end(args);
    };
    call("odd");
    EXPECT_EQ(testing::internal::GetCapturedStdout().substr(10), "[UNKNOWN]\todd\n");
    // Only the name falls back to UNKNOWN; such a level is not treated as FATAL and shows no box.
    EXPECT_TRUE(g_platformRecord.boxes.empty());
}

TEST_F(LoggerTest, LinesKeepTheOrderOfTheCalls) {
    logger_->info("one");
    logger_->debug("two");
    logger_->error("three");
    const auto& lines = g_platformRecord.debugLines;
    // The opening line and the three calls.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1].substr(10), "[INFO]\tone\n");
    EXPECT_EQ(lines[2].substr(10), "[DEBUG]\ttwo\n");
    EXPECT_EQ(lines[3].substr(10), "[ERROR]\tthree\n");
    // "two" is left out here because DEBUG lines do not go to log.txt.
    const std::string log = logFile();
    EXPECT_LT(log.find("one"), log.find("three"));
}

TEST_F(LoggerTest, UnopenableLogFileStillServesTheOtherSinks) {
    // A directory named log.txt cannot be opened for writing, even by root.
    logger_.reset();
    std::filesystem::remove("log.txt");
    std::filesystem::create_directory("log.txt");
    // Drops the first logger's opening line, so the counts below cover only the logger that has no
    // file.
    g_platformRecord.clear();
    testing::internal::CaptureStdout();
    startLogger();
    // The failed open leaves file null, and both the opening line and the FATAL line must still
    // reach the other sinks.
    EXPECT_EQ(logger_->file, nullptr);
    logger_->fatal("still here");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[INFO]\t=== Log opended ===\n"), std::string::npos);
    EXPECT_NE(out.find("[FATAL]\tstill here\n"), std::string::npos);
    EXPECT_EQ(g_platformRecord.boxes.size(), 1u);
    EXPECT_EQ(g_platformRecord.debugLines.size(), 2u);
}

// message holds the raw bytes and written the text the sinks must show, where a line feed has
// become a backslash and an n. A backslash already in the message is not doubled. Some literals
// are split, as in "\x9b" "31m", because a hex escape would otherwise take the following digits as
// part of itself.
struct EscapeCase {
    const char* message;
    const char* written;
};

class LoggerEscapes : public LogFixture, public testing::WithParamInterface<EscapeCase> {};

// Control bytes of a message (a file name, say) are written in a visible
// escaped form in every sink, so that they can neither start a line of their
// own nor reach a terminal; everything else stays byte for byte.
TEST_P(LoggerEscapes, ControlBytesAreWrittenEscapedInEverySink) {
    const auto& c = GetParam();
    testing::internal::CaptureStdout();
    logger_->fatal("Opening %s", c.message);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string expected = std::string("Opening ") + c.written;
    EXPECT_EQ(out.substr(10), "[FATAL]\t" + expected + "\n");
    // The file is searched, not compared whole, as it also holds the opening line.
    EXPECT_NE(logFile().find("]\t" + expected + "\n"), std::string::npos) << logFile();
    EXPECT_EQ(g_platformRecord.debugLines.back(), out);
    EXPECT_EQ(g_platformRecord.boxes.at(0).text, "FATAL ERROR: " + expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Messages, LoggerEscapes, testing::Values(
    EscapeCase{"x\n[12:00:00][FATAL]\tforged", "x\\n[12:00:00][FATAL]\\tforged"},
    EscapeCase{"red\x1b[31m\r", "red\\x1b[31m\\r"},
    EscapeCase{"\x01\x1f\x7f end", "\\x01\\x1f\\x7f end"},
    EscapeCase{"C:\\games\\pong", "C:\\games\\pong"},
    // Well-formed UTF-8 in any script passes as it is.
    EscapeCase{"caf\xc3\xa9 \xd0\xbf\xd0\xb8\xd0\xbd\xd0\xb3 \xe2\x82\xac \xf0\x9f\x8e\xae",
               "caf\xc3\xa9 \xd0\xbf\xd0\xb8\xd0\xbd\xd0\xb3 \xe2\x82\xac \xf0\x9f\x8e\xae"},
    // C1 controls: raw (what an 8-bit terminal obeys) and as UTF-8.
    EscapeCase{"\x9b" "31m \x9d" "0;title\x07", "\\x9b31m \\x9d0;title\\x07"},
    EscapeCase{"\xc2\x9b" "31m \xc2\x80 \xc2\xa0", "\\xc2\\x9b31m \\xc2\\x80 \xc2\xa0"},
    // Bytes that are no well-formed UTF-8: stray, cut, overlong, surrogate,
    // past U+10FFFF.
    EscapeCase{"\x80 \xff \xc3 \xe2\x82 x", "\\x80 \\xff \\xc3 \\xe2\\x82 x"},
    EscapeCase{"\xc0\xaf \xe0\x80\xaf \xed\xa0\x80 \xf4\x90\x80\x80",
               "\\xc0\\xaf \\xe0\\x80\\xaf \\xed\\xa0\\x80 \\xf4\\x90\\x80\\x80"}));
// clang-format on

TEST_F(LoggerTest, EscapedMessagesAreCutAtAWholeEscape) {
    // Escaping doubles the length, so the limit has to apply to the escaped text: 1500 raw
    // characters alone would fit.
    const std::string lineFeeds(1500, '\n');  // 3000 characters once escaped
    testing::internal::CaptureStdout();
    logger_->info("abcdefghij%s", lineFeeds.c_str());
    const std::string out = testing::internal::GetCapturedStdout();
    std::string expected = "abcdefghij";
    // Ten letters and 1018 escapes of two characters make 2046. One place is left of the 2047, and
    // half an escape must not fill it.
    for (int i = 0; i < 1018; ++i) expected += "\\n";
    EXPECT_EQ(out.substr(10), "[INFO]\t" + expected + "\n")
        << "2046 characters: the next escape would not fit";
}

// A log.txt that stops taking lines (a full disk) is reported once, with
// the system's reason, on the sinks that still work; the caller never sees a
// failure, and later lines are still offered to every sink.
TEST_F(LoggerTest, AFailedLogFileIsReportedOnceOnTheOtherSinks) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the page's file system has no /dev/full: its files never fill up";
#endif
    // /dev/full opens normally but refuses the data with "No space left on device", so the failure
    // appears only when a line is written out.
    logger_->file.reset(std::fopen("/dev/full", "w"));
    ASSERT_NE(logger_->file, nullptr);
    g_platformRecord.clear();
    testing::internal::CaptureStdout();
    logger_->info("first");
    logger_->success("second");
    logger_->debug("third");
    const std::string out = testing::internal::GetCapturedStdout();
    std::vector<std::string> lines;
    std::stringstream stream(out);
    // getline removes the line feed and substr the time, leaving level, tab and message.
    for (std::string line; std::getline(stream, line);) lines.push_back(line.substr(10));
    // The report comes directly after the line that could not be written, and "second" brings no
    // further report.
    const std::vector<std::string> expected = {"[INFO]\tfirst",
                                               "[ERROR]\tCannot write log.txt: No space left on device",
                                               "[SUCCESS]\tsecond", "[DEBUG]\tthird"};
    EXPECT_EQ(lines, expected);
    // Three messages and one report; the opening line was cleared above.
    EXPECT_EQ(g_platformRecord.debugLines.size(), 4u);
    EXPECT_TRUE(debugChannelHas("[ERROR]\tCannot write log.txt: No space left on device\n"));
    // The report has the level ERROR, so no box interrupts the program.
    EXPECT_TRUE(g_platformRecord.boxes.empty());
}

}  // namespace
