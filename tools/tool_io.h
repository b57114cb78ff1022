#pragma once

#include <cstdint>
#include <string>
#include <vector>

// File and stream handling shared by the ROM tools, the same on POSIX and
// on Windows. A failure is never quiet and a user's file is never lost:
// only a regular file is read or replaced (a FIFO, a device, a directory or
// a link is refused without blocking), an output is replaced only by a
// finished one, and every write to standard output is checked. Paths are
// the system's own (on Windows, in the process's code page).

// Reads the whole regular file at path, at most limit bytes. On failure
// error says why, with the system's reason.
bool readRegularFile(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& bytes,
                     std::string& error);

// Reads a ROM image of at most the machine's 3584 bytes of program area
// (readRegularFile's rules).
bool readRomImage(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error);

// True when path itself (not what a link names) is a regular file.
bool isRegularFile(const std::string& path);

// True when both paths name one existing file, through links too.
bool sameFile(const std::string& a, const std::string& b);

// Replaces path with bytes: written to a new file beside it, then moved
// over it, so that a failure leaves whatever stood there before. A path that
// stands for something other than a regular file is refused. A stop during
// the write (SIGINT, SIGTERM or SIGHUP; on Windows Ctrl+C, Ctrl+Break or a
// closing console) removes the new file before the tool ends as that stop
// ends it; path is then as it was.
bool replaceFile(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error);

// Keeps the system's reason of a write to standard output that has just
// failed, for standardOutputWritten to give.
void noteOutputError();

// Flushes standard output. False, with the system's reason in error, when
// anything written to it was lost (a full disk, a closed pipe).
bool standardOutputWritten(std::string& error);
