// The logger with arbitrary message text, percent signs and control bytes
// included, from 0 to several thousand characters: every line is whole, its
// message cut to 2047 characters, then written with its control bytes
// escaped and cut again at a whole character or escape.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "log/logger.h"
#include "platform/platform.h"
#include "scratch_logger.h"

namespace {
std::string g_lastLine;
std::string g_lastBox;
}  // namespace

void showMessageBox(const char*, const char* text) {
    g_lastBox = text;
}
void writeDebugLine(const char* line) {
    g_lastLine = line;
}
bool chooseFile(const char*, char* path, std::size_t, long* errorCode) {
    path[0] = '\0';
    *errorCode = 0;
    return false;
}

// What the line must carry: the message as formatted (at most 2047
// characters), each control byte as \n, \r, \t or \xHH, no more than 2047
// characters in all and no escape cut in half.
std::string expectedText(const std::string& message) {
    std::string text;
    for (const char c : message.substr(0, 2047)) {
        const auto byte = static_cast<unsigned char>(c);
        std::string piece(1, c);
        if (c == '\n') {
            piece = "\\n";
        } else if (c == '\r') {
            piece = "\\r";
        } else if (c == '\t') {
            piece = "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            piece = hex;
        }
        if (text.size() + piece.size() > 2047) break;
        text += piece;
    }
    return text;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    startScratchLogger();
    return 0;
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
    const std::size_t tab = g_lastLine.find('\t');
    if (tab == std::string::npos || g_lastLine.substr(tab + 1) != kept + "\n") std::abort();
    if (level == 3 && g_lastBox != "FATAL ERROR: " + kept) std::abort();
    std::rewind(g_logger->file);  // keeps log.txt at one line's size over a long run
    return 0;
}
