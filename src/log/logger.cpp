#include "log/logger.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "platform/files.h"
#include "platform/platform.h"

Logger* g_logger = nullptr;

namespace {

constexpr std::size_t kMessageSize = 2048;
constexpr std::size_t kTimeSize = 64;
constexpr std::size_t kLineSize = 4096;

void formatTimeOfDay(char (&buffer)[kTimeSize]) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#if defined(_WIN32)
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    // The program never changes the locale, so "%X" is the C locale's
    // HH:MM:SS.
    if (std::strftime(buffer, sizeof buffer, "%X", &local) == 0) {
        buffer[0] = '\0';
    }
}

// The length of the well-formed UTF-8 sequence that starts at text, or 0
// when the bytes there are none (a stray continuation byte, an overlong or
// cut sequence, a surrogate, a code point past U+10FFFF). *codePoint gets
// the character.
std::size_t utf8Length(const unsigned char* text, std::uint32_t* codePoint) {
    const unsigned char lead = text[0];
    std::size_t length = 0;
    std::uint32_t value = 0;
    if (lead < 0x80) {
        *codePoint = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07u;
    } else {
        return 0;
    }
    // The terminating NUL is no continuation byte, so this never reads past it.
    for (std::size_t i = 1; i < length; ++i) {
        if ((text[i] & 0xC0u) != 0x80u) return 0;
        value = (value << 6) | (text[i] & 0x3Fu);
    }
    const std::uint32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < shortest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    *codePoint = value;
    return length;
}

// Copies text into out with every control character in a visible escaped
// form: \n, \r, \t, or \xHH for each of its bytes. Control characters are
// those below 0x20, 0x7F, and the C1 range U+0080..U+009F, which an 8-bit
// terminal takes as raw bytes 0x80..0x9F and a UTF-8 one as their two-byte
// encodings. A byte that is not part of well-formed UTF-8 is written as \xHH
// too. A file name with a line feed in it can then never forge a line of its
// own, and no escape sequence reaches a terminal. Well-formed UTF-8 and every
// other byte, a backslash included, is copied as it is, so names in any
// script stay readable. The result is cut at a whole character or escape
// when it would not fit.
void escapeControls(const char* text, char (&out)[kMessageSize]) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::size_t length = 0;
    std::size_t at = 0;
    while (bytes[at] != '\0') {
        std::uint32_t codePoint = 0;
        std::size_t size = utf8Length(bytes + at, &codePoint);
        const bool control = size == 0 || codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
        if (size == 0) size = 1;
        char piece[16] = {};
        if (!control) {
            std::memcpy(piece, bytes + at, size);
        } else if (codePoint == '\n' || codePoint == '\r' || codePoint == '\t') {
            piece[0] = '\\';
            piece[1] = codePoint == '\n' ? 'n' : codePoint == '\r' ? 'r' : 't';
        } else {
            for (std::size_t i = 0; i < size; ++i) {
                std::snprintf(piece + 4 * i, sizeof piece - 4 * i, "\\x%02x", bytes[at + i]);
            }
        }
        const std::size_t pieceLength = std::strlen(piece);
        if (length + pieceLength >= sizeof out) break;
        std::memcpy(out + length, piece, pieceLength);
        length += pieceLength;
        at += size;
    }
    out[length] = '\0';
}

}  // namespace

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::INFO: return "INFO";
        case LogLevel::SUCCESS: return "SUCCESS";
        case LogLevel::ERROR: return "ERROR";
        case LogLevel::FATAL: return "FATAL";
        case LogLevel::DEBUG: return "DEBUG";
    }
    return "UNKNOWN";
}

Logger::Logger() : file(openLogFile("log.txt").stream) {
    info("=== Log opended ===");
}

Logger::~Logger() {
    if (g_logger == this) g_logger = nullptr;
}

void Logger::write(LogLevel level, const char* format, std::va_list args) {
    // vsnprintf cuts a longer message at 2047 characters.
    char formatted[kMessageSize];
    if (std::vsnprintf(formatted, sizeof formatted, format, args) < 0) {
        formatted[0] = '\0';
    }
    char message[kMessageSize];
    escapeControls(formatted, message);
    const int fileError = writeLine(level, message, level != LogLevel::DEBUG);
    // A full disk or a lost mount stops log.txt mid-line; the other sinks say
    // so once, with the system's reason. Later lines are still offered to the
    // file, in case it can take them again.
    if (fileError != 0 && !fileFailed) {
        fileFailed = true;
        std::snprintf(message, sizeof message, "Cannot write log.txt: %s", std::strerror(fileError));
        writeLine(LogLevel::ERROR, message, false);
    }
}

int Logger::writeLine(LogLevel level, const char* message, bool toFile) {
    const char* name = logLevelName(level);
    char timeOfDay[kTimeSize];
    formatTimeOfDay(timeOfDay);

    // The message always goes in as a string argument, so a percent sign in
    // it (a file name, say) is never formatted a second time.
    char line[kLineSize];
    std::snprintf(line, sizeof line, "[%s][%s]\t%s\n", timeOfDay, name, message);

    int fileError = 0;
    if (toFile && file != nullptr) {
        errno = 0;
        if (std::fputs(line, file.get()) < 0 || std::fflush(file.get()) != 0) {
            fileError = errno != 0 ? errno : EIO;
            std::clearerr(file.get());
        }
    }
    // A standard output that nobody reads any more (a closed pipe) loses the
    // line quietly; the program ignores SIGPIPE for that.
    std::fputs(line, stdout);
    if (level == LogLevel::FATAL) {
        char boxText[kLineSize];
        std::snprintf(boxText, sizeof boxText, "FATAL ERROR: %s", message);
        showMessageBox("Logger", boxText);
    }
    writeDebugLine(line);
    return fileError;
}

#define KORVELLE_LEVEL_OPERATION(name, level)    \
    void Logger::name(const char* format, ...) { \
        std::va_list args;                       \
        va_start(args, format);                  \
        write(level, format, args);              \
        va_end(args);                            \
    }

KORVELLE_LEVEL_OPERATION(info, LogLevel::INFO)
KORVELLE_LEVEL_OPERATION(success, LogLevel::SUCCESS)
KORVELLE_LEVEL_OPERATION(error, LogLevel::ERROR)
KORVELLE_LEVEL_OPERATION(fatal, LogLevel::FATAL)
KORVELLE_LEVEL_OPERATION(debug, LogLevel::DEBUG)
