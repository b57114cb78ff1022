#include "log/logger.h"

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

// Copies text into out with every control byte (below 0x20, and 0x7F) in a
// visible escaped form: \n, \r, \t, or \xHH. A file name with a line feed
// in it can then never forge a line of its own, and no escape sequence
// reaches a terminal. Every other byte, a backslash included, is copied as it
// is, so ordinary names stay byte for byte. The result is cut at a whole
// character or escape when it would not fit.
void escapeControls(const char* text, char (&out)[kMessageSize]) {
    std::size_t length = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        char piece[5] = {*c, '\0'};
        if (byte == '\n') {
            std::memcpy(piece, "\\n", 3);
        } else if (byte == '\r') {
            std::memcpy(piece, "\\r", 3);
        } else if (byte == '\t') {
            std::memcpy(piece, "\\t", 3);
        } else if (byte < 0x20 || byte == 0x7F) {
            std::snprintf(piece, sizeof piece, "\\x%02x", byte);
        }
        const std::size_t size = std::strlen(piece);
        if (length + size >= sizeof out) break;
        std::memcpy(out + length, piece, size);
        length += size;
    }
    out[length] = '\0';
}

}  // namespace

const char* logLevelName(LogLevel level) {
    switch (level) {
        case INFO: return "INFO";
        case SUCCESS: return "SUCCESS";
        case ERROR: return "ERROR";
        case FATAL: return "FATAL";
        case DEBUG: return "DEBUG";
    }
    return "UNKNOWN";
}

Logger::Logger() : file(openLogFile("log.txt")) {
    info("=== Log opended ===");
}

void Logger::write(LogLevel level, const char* format, std::va_list args) {
    // vsnprintf cuts a longer message at 2047 characters.
    char formatted[kMessageSize];
    if (std::vsnprintf(formatted, sizeof formatted, format, args) < 0) {
        formatted[0] = '\0';
    }
    char message[kMessageSize];
    escapeControls(formatted, message);
    const char* name = logLevelName(level);
    char timeOfDay[kTimeSize];
    formatTimeOfDay(timeOfDay);

    // The message always goes in as a string argument, so a percent sign in
    // it (a file name, say) is never formatted a second time.
    char line[kLineSize];
    std::snprintf(line, sizeof line, "[%s][%s]\t%s\n", timeOfDay, name, message);

    if (level != DEBUG && file != nullptr) {
        std::fputs(line, file);
        std::fflush(file);
    }
    std::fputs(line, stdout);
    if (level == FATAL) {
        char boxText[kLineSize];
        std::snprintf(boxText, sizeof boxText, "FATAL ERROR: %s", message);
        showMessageBox("Logger", boxText);
    }
    writeDebugLine(line);
}

#define KORVELLE_LEVEL_OPERATION(name, level)    \
    void Logger::name(const char* format, ...) { \
        std::va_list args;                       \
        va_start(args, format);                  \
        write(level, format, args);              \
        va_end(args);                            \
    }

KORVELLE_LEVEL_OPERATION(info, INFO)
KORVELLE_LEVEL_OPERATION(success, SUCCESS)
KORVELLE_LEVEL_OPERATION(error, ERROR)
KORVELLE_LEVEL_OPERATION(fatal, FATAL)
KORVELLE_LEVEL_OPERATION(debug, DEBUG)
