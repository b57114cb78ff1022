#include "tool_io.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>

#include "core/cpu.h"
#include "platform/files.h"

namespace {

std::string reason(int error) {
    return std::strerror(error);
}

}  // namespace

bool readRegularFile(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& bytes,
                     std::string& error) {
    // The program's own open: without blocking, checked on the file opened.
    const OpenedFile opened = openRomFile(path.c_str());
    if (!opened) {
        error = "cannot read " + path + ": " + opened.error;
        return false;
    }
    std::FILE* file = opened.stream.get();
    bytes.clear();
    std::uint8_t chunk[4096];
    std::size_t got = 0;
    while (bytes.size() <= limit && (got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    const bool failed = std::ferror(file) != 0;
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
    if (bytes.size() > kProgramSize) {
        error = path + " is larger than the " + std::to_string(kProgramSize) + " bytes of the program area";
    }
    return false;
}

bool isRegularFile(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat first {
    }, second{};
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

namespace {

// The temporary file of a replaceFile under way, for the signal handler to
// remove. Set and cleared only while the stop signals are blocked, so the
// handler never sees it half-written.
std::string g_temporary;
volatile std::sig_atomic_t g_haveTemporary = 0;

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void removeTemporaryAndStop(int signal) {
    if (g_haveTemporary != 0) unlink(g_temporary.c_str());
    // The tool then ends the way that signal ends it, for the caller to see.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Blocks or unblocks the stop signals.
void holdStopSignals(bool hold) {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kStopSignals) sigaddset(&set, signal);
    sigprocmask(hold ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}

// While it lives, a stop signal removes the temporary file before it ends
// the tool. A signal that was ignored when the tool started stays ignored
// (nohup, a shell's background job): it stops nothing, so it removes
// nothing either.
struct TemporaryGuard {
    struct sigaction before[std::size(kStopSignals)]{};

    TemporaryGuard() {
        struct sigaction remove {};
        remove.sa_handler = removeTemporaryAndStop;
        sigemptyset(&remove.sa_mask);
        for (const int signal : kStopSignals) sigaddset(&remove.sa_mask, signal);
        for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
            sigaction(kStopSignals[i], nullptr, &before[i]);
            if (before[i].sa_handler != SIG_IGN) sigaction(kStopSignals[i], &remove, nullptr);
        }
    }
    ~TemporaryGuard() {
        for (std::size_t i = 0; i < std::size(kStopSignals); ++i)
            sigaction(kStopSignals[i], &before[i], nullptr);
    }
    TemporaryGuard(const TemporaryGuard&) = delete;
    TemporaryGuard& operator=(const TemporaryGuard&) = delete;
};

// A name for the new file beside path: in the same directory, so that the
// rename stays on one file system, and short, so that any name the file
// system takes for path works (path's own name plus a suffix may be too
// long). The leading dot keeps it out of a file dialog's list.
std::string temporaryBeside(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    return (folder / ".korvelle-asm.XXXXXX").string();
}

}  // namespace

bool replaceFile(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error) {
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        error = "cannot write " + path + ": " +
                (S_ISLNK(info.st_mode) ? "a symbolic link" : "not a regular file");
        return false;
    }
    const TemporaryGuard guard;
    holdStopSignals(true);
    g_temporary = temporaryBeside(path);
    const int fd = mkstemp(g_temporary.data());
    const int openError = errno;
    g_haveTemporary = fd >= 0 ? 1 : 0;
    holdStopSignals(false);
    if (fd < 0) {
        error = "cannot write " + path + ": " + reason(openError);
        return false;
    }
    const char* temporary = g_temporary.c_str();
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t put = write(fd, bytes.data() + written, bytes.size() - written);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) break;
        written += static_cast<std::size_t>(put);
    }
    int failure = written == bytes.size() ? 0 : errno;
    // A full disk often shows only when the data is flushed and closed.
    if (failure == 0 && fsync(fd) != 0) failure = errno;
    if (close(fd) != 0 && failure == 0) failure = errno;
    // mkstemp makes the file private; a ROM is an ordinary file.
    const mode_t mask = umask(0);
    umask(mask);
    if (failure == 0 && chmod(temporary, 0666 & ~mask) != 0) failure = errno;
    // A signal from here on finds either the temporary file or the finished
    // output, never a removed output.
    holdStopSignals(true);
    if (failure == 0 && std::rename(temporary, path.c_str()) != 0) failure = errno;
    if (failure != 0) unlink(temporary);
    g_haveTemporary = 0;
    holdStopSignals(false);
    if (failure != 0) {
        error = "cannot write " + path + ": " + reason(failure);
        return false;
    }
    return true;
}

namespace {
int g_outputError = 0;
}  // namespace

void noteOutputError() {
    if (g_outputError == 0) g_outputError = errno != 0 ? errno : EIO;
}

bool standardOutputWritten(std::string& error) {
    const int before = errno;
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int flushError = errno;
    if (flushed && std::ferror(stdout) == 0) return true;
    const int why = g_outputError != 0 ? g_outputError
                    : flushError != 0  ? flushError
                    : before != 0      ? before
                                       : EIO;
    error = "cannot write standard output: " + reason(why);
    return false;
}
