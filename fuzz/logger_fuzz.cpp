// The logger with arbitrary message text, percent signs, control bytes and
// broken UTF-8 included, from 0 to several thousand characters: every line
// is whole, its message cut to 2047 characters, then written with its
// control characters and stray bytes escaped and cut again at a whole
// character or escape. The line is read back from standard output, which
// every level serves; the platform is the null one.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "log/logger.h"
#include "scratch_logger.h"

// The well-formed UTF-8 byte sequences, as the Unicode standard's table of
// them lists: the lead byte's range, then the range of each following byte.
struct Utf8Form {
    unsigned char low[4];
    unsigned char high[4];
    int length;
};
constexpr Utf8Form kForms[] = {
    {{0xC2, 0x80}, {0xDF, 0xBF}, 2},
    {{0xE0, 0xA0, 0x80}, {0xE0, 0xBF, 0xBF}, 3},
    {{0xE1, 0x80, 0x80}, {0xEC, 0xBF, 0xBF}, 3},
    {{0xED, 0x80, 0x80}, {0xED, 0x9F, 0xBF}, 3},
    {{0xEE, 0x80, 0x80}, {0xEF, 0xBF, 0xBF}, 3},
    {{0xF0, 0x90, 0x80, 0x80}, {0xF0, 0xBF, 0xBF, 0xBF}, 4},
    {{0xF1, 0x80, 0x80, 0x80}, {0xF3, 0xBF, 0xBF, 0xBF}, 4},
    {{0xF4, 0x80, 0x80, 0x80}, {0xF4, 0x8F, 0xBF, 0xBF}, 4},
};

// The length of the multi-byte sequence at text[at], or 0 when none is there.
int sequenceLength(const std::string& text, std::size_t at) {
    for (const Utf8Form& form : kForms) {
        bool matches = at + form.length <= text.size();
        for (int i = 0; matches && i < form.length; ++i) {
            const auto byte = static_cast<unsigned char>(text[at + i]);
            matches = byte >= form.low[i] && byte <= form.high[i];
        }
        if (matches) return form.length;
    }
    return 0;
}

std::string hexBytes(const std::string& bytes) {
    std::string text;
    for (const char c : bytes) {
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
        text += hex;
    }
    return text;
}

// What the line must carry: the message as formatted (at most 2047
// characters), each control character (below 0x20, 0x7F, U+0080..U+009F)
// as \n, \r, \t or \xHH per byte, each byte outside well-formed UTF-8 as
// \xHH, no more than 2047 characters in all and no escape or character cut
// in half.
std::string expectedText(const std::string& message) {
    const std::string formatted = message.substr(0, 2047);
    std::string text;
    for (std::size_t at = 0; at < formatted.size();) {
        const auto byte = static_cast<unsigned char>(formatted[at]);
        std::string piece(1, formatted[at]);
        if (byte >= 0x80) {
            const int length = sequenceLength(formatted, at);
            piece = formatted.substr(at, length == 0 ? 1 : length);
            const bool c1 =
                length == 2 && byte == 0xC2 && static_cast<unsigned char>(formatted[at + 1]) < 0xA0;
            if (length == 0 || c1) piece = hexBytes(piece);
            at += length == 0 ? 1 : length;
        } else {
            ++at;
            if (byte == '\n') {
                piece = "\\n";
            } else if (byte == '\r') {
                piece = "\\r";
            } else if (byte == '\t') {
                piece = "\\t";
            } else if (byte < 0x20 || byte == 0x7F) {
                piece = hexBytes(piece);
            }
        }
        if (text.size() + piece.size() > 2047) break;
        text += piece;
    }
    return text;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    startScratchLogger();
    // Standard output is kept in a scratch file, read back after each line.
    if (std::freopen("stdout.txt", "w+", stdout) == nullptr) std::abort();
    return 0;
}

// The line the last call wrote to standard output, which is rewound for the
// next one, so the file stays one line long over a long run. A line holds no
// line feed but its last byte: the logger escapes every other.
std::string lastLine() {
    static char line[8192];
    std::fflush(stdout);
    std::rewind(stdout);
    if (std::fgets(line, sizeof line, stdout) == nullptr) line[0] = '\0';
    std::rewind(stdout);
    return line;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int level = data[0] % 6;  // the five levels and one unknown value
    std::string message(reinterpret_cast<const char*>(data + 1), size - 1);
    message = message.substr(0, message.find('\0'));
    // Long inputs are rare from the fuzzer; repeat the text to reach them.
    if (data[0] & 0x80) {
        while (!message.empty() && message.size() < 5000) message += message;
    }
    if (level == 5) {
        // write() is reached through a level operation only; an unknown value
        // goes straight in.
        auto call = [](const char* format, ...) {
            std::va_list args;
            va_start(args, format);
            g_logger->write(static_cast<LogLevel>(9), format, args);
            va_end(args);
        };
        call("%s", message.c_str());
    } else {
        void (Logger::*operations[])(const char*, ...) = {&Logger::info, &Logger::success, &Logger::error,
                                                          &Logger::fatal, &Logger::debug};
        (g_logger->*operations[level])("%s", message.c_str());
    }
    const std::string kept = expectedText(message);
    const std::string line = lastLine();
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos || line.substr(tab + 1) != kept + "\n") std::abort();
    std::rewind(g_logger->file.get());  // keeps log.txt at one line's size over a long run
    return 0;
}
