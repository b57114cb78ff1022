#include "log/logger.h"

#include <ctime>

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

Logger::Logger() : file(std::fopen("log.txt", "w")) {
    info("=== Log opended ===");
}

void Logger::write(LogLevel level, const char* format, std::va_list args) {
    // vsnprintf cuts a longer message at 2047 characters.
    char message[kMessageSize];
    if (std::vsnprintf(message, sizeof message, format, args) < 0) {
        message[0] = '\0';
    }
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
