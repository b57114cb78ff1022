#pragma once

#include <cstdarg>
#include <cstdio>

#include "platform/files.h"

#if defined(__GNUC__)
#define KORVELLE_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define KORVELLE_PRINTF(fmt, args)
#endif

// The five levels. Every int is a valid LogLevel (its underlying type is
// fixed), and a value outside the five is logged as "UNKNOWN". Scoped, so
// the names are written LogLevel::ERROR and take no name from other code.
enum class LogLevel : int { INFO = 0, SUCCESS = 1, ERROR = 2, FATAL = 3, DEBUG = 4 };

// The process's one diagnostic channel. Every call writes one line
// "[HH:MM:SS][LEVEL]\tmessage\n" to log.txt (all levels but DEBUG, flushed
// at once), to standard output and to the debugger channel; FATAL also shows
// a modal message box. A call never fails towards its caller and allocates
// nothing: all text is built in fixed buffers on the stack.
struct Logger {
    // log.txt, or null when it could not be opened; the other sinks are
    // still served then.
    FileStream file;
    // Set once a write or flush of log.txt has failed and been reported.
    bool fileFailed = false;

    Logger();
    // log.txt is closed with it; g_logger no longer points here.
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    void write(LogLevel level, const char* format, std::va_list args) KORVELLE_PRINTF(3, 0);

    void info(const char* format, ...) KORVELLE_PRINTF(2, 3);
    void success(const char* format, ...) KORVELLE_PRINTF(2, 3);
    void error(const char* format, ...) KORVELLE_PRINTF(2, 3);
    void fatal(const char* format, ...) KORVELLE_PRINTF(2, 3);
    void debug(const char* format, ...) KORVELLE_PRINTF(2, 3);

    // Serves the sinks with one finished message, log.txt only when toFile
    // is set. Returns the system's error number of a failed write or flush of
    // log.txt, or 0.
    int writeLine(LogLevel level, const char* message, bool toFile);
};

extern Logger* g_logger;

// The name a line carries for a level; "UNKNOWN" for a value outside the five.
const char* logLevelName(LogLevel level);
