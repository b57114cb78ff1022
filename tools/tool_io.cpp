/*
 * Reads files whole up to a size limit and finds out whether standard output really arrived.
 * Reading checks the path, opens it through the program's own ROM opener and turns any failure
 * into a message. For output, the first failure's reason is kept in a variable of this file, since
 * errno may have changed by the time the tool ends and asks for it.
 */
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/cpu.h"
#include "platform/files.h"
#include "tool_io.h"
#include "tool_io_system.h"

// What every system shares: the reads go through the program's own ROM
// file opening, and standard output through the C library.

namespace {

std::string reason(int error) {
    return std::strerror(error);
}

}  // namespace

bool readRegularFile(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& bytes,
                     std::string& error) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        error = "cannot read " + path + ": " + reason(errno);
        return false;
    }
    // What is plainly no regular file is not opened at all; the program's
    // own open, which cannot block and checks the file it opened, decides.
    if (!S_ISREG(info.st_mode)) {
        error = "cannot read " + path + ": not a regular file";
        return false;
    }
    const OpenedFile opened = openRomFile(path.c_str());
    if (!opened) {
        error = "cannot read " + path + ": " + opened.error;
        return false;
    }
    std::FILE* file = opened.stream.get();
    bytes.clear();
    std::uint8_t chunk[4096];
    std::size_t got = 0;
    // Stops once bytes is past the limit, so a huge file costs at most one chunk beyond it. A file
    // of exactly limit bytes passes.
    while (bytes.size() <= limit && (got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    const bool failed = std::ferror(file) != 0;
    // Copied at once, since building the message may change errno.
    const int readError = errno;
    if (failed) {
        error = "cannot read " + path + ": " + reason(readError);
        return false;
    }
    if (bytes.size() > limit) {
        error = path + " is larger than " + std::to_string(limit) + " bytes";
        return false;
    }
    return true;
}

bool readRomImage(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
    if (readRegularFile(path, kProgramSize, bytes, error)) return true;
    // More bytes than the limit means the file was too large, so the general message gives way to
    // one naming the program area.
    if (bytes.size() > kProgramSize) {
        error = path + " is larger than the " + std::to_string(kProgramSize) + " bytes of the program area";
    }
    return false;
}

namespace {
int g_outputError = 0;
}  // namespace

void noteOutputError() {
    // Must follow the failed write directly, while errno is still its own. Later failures do not
    // replace the first reason.
    if (g_outputError == 0) g_outputError = errno != 0 ? outputErrno(errno) : EIO;
}

bool standardOutputWritten(std::string& error) {
    const int before = errno;
    // Cleared so that a value found after the flush comes from the flush.
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int flushError = errno != 0 ? outputErrno(errno) : 0;
    // Both tests are needed: a flush with nothing left to write succeeds even after an earlier
    // write failed, but the stream's error flag remembers it.
    if (flushed && std::ferror(stdout) == 0) return true;
    const int why = g_outputError != 0 ? g_outputError
                    : flushError != 0  ? flushError
                    : before != 0      ? before
                                       : EIO;
    error = "cannot write standard output: " + reason(why);
    return false;
}
