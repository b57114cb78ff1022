// Windows: what a path is, from the file opened with the link itself
// (FILE_FLAG_OPEN_REPARSE_POINT); a replacement written with CREATE_NEW,
// flushed, and moved over the output with MoveFileEx; Ctrl+C and the
// console's other stop events held off by a handler that removes the
// unfinished file. Paths are handed to the system as they are, in the
// process's code page.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tool_io.h"
#include "tool_io_system.h"

namespace {

// The system's words for an error code, without the line end it adds.
std::string reason(DWORD code) {
    char text[512];
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                                  0, text, sizeof text, nullptr);
    while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' || text[length - 1] == ' ' ||
                          text[length - 1] == '.'))
        --length;
    if (length == 0) return "error " + std::to_string(code);
    return std::string(text, length);
}

// A handle that is closed on every road.
struct Handle {
    HANDLE handle;

    explicit Handle(HANDLE opened) : handle(opened) {}
    ~Handle() {
        if (*this) CloseHandle(handle);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    explicit operator bool() const { return handle != INVALID_HANDLE_VALUE; }
};

// What a path names. The path itself is opened, without any access to the
// file's data, so nothing is read and nothing can block; with
// followLinks false a link is looked at, not what it names.
struct PathKind {
    bool exists = false;
    bool regular = false;
    bool link = false;
    BY_HANDLE_FILE_INFORMATION info{};
};

PathKind pathKind(const std::string& path, bool followLinks) {
    PathKind kind;
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    const Handle file(CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, flags, nullptr));
    if (!file) return kind;
    kind.exists = true;
    if (GetFileType(file.handle) != FILE_TYPE_DISK ||
        GetFileInformationByHandle(file.handle, &kind.info) == 0)
        return kind;
    const DWORD attributes = kind.info.dwFileAttributes;
    kind.link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    kind.regular =
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) == 0;
    return kind;
}

}  // namespace

bool isRegularFile(const std::string& path) {
    return pathKind(path, false).regular;
}

bool sameFile(const std::string& a, const std::string& b) {
    const PathKind first = pathKind(a, true), second = pathKind(b, true);
    return first.exists && second.exists &&
           first.info.dwVolumeSerialNumber == second.info.dwVolumeSerialNumber &&
           first.info.nFileIndexHigh == second.info.nFileIndexHigh &&
           first.info.nFileIndexLow == second.info.nFileIndexLow;
}

namespace {

// The temporary file of a replaceFile under way, for the console handler to
// remove. The name is written only while the flag is clear, so the
// handler, which runs on a thread of its own, never reads it half-written.
std::string g_temporary;
std::atomic<bool> g_haveTemporary{false};

// Ctrl+C, Ctrl+Break, a closed console, a log-off or a shutdown: the
// unfinished file goes (it was opened for sharing its deletion, so it goes
// once the tool's handle closes as the tool ends), then the next handler,
// the system's own, ends the tool as that event ends it.
BOOL WINAPI removeTemporaryAndStop(DWORD) {
    if (g_haveTemporary.load()) DeleteFileA(g_temporary.c_str());
    return FALSE;
}

// While it lives, a stop event removes the temporary file before it ends
// the tool.
struct TemporaryGuard {
    TemporaryGuard() { SetConsoleCtrlHandler(removeTemporaryAndStop, TRUE); }
    ~TemporaryGuard() { SetConsoleCtrlHandler(removeTemporaryAndStop, FALSE); }
    TemporaryGuard(const TemporaryGuard&) = delete;
    TemporaryGuard& operator=(const TemporaryGuard&) = delete;
};

// A new file beside path, as the POSIX tools name it: in the same folder, so
// the move stays on one volume, and short, so any name the file system takes
// for path works.
HANDLE createTemporaryBeside(const std::string& path, DWORD& failure) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    const unsigned long long start = GetTickCount64() ^ (GetCurrentProcessId() * 2654435761ull);
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%06llX", (start + attempt * 7919ull) & 0xFFFFFF);
        g_temporary = (folder / (std::string(".korvelle-asm.") + suffix)).string();
        const HANDLE file = CreateFileA(g_temporary.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) return file;
        failure = GetLastError();
        if (failure != ERROR_FILE_EXISTS && failure != ERROR_ALREADY_EXISTS) break;
    }
    return INVALID_HANDLE_VALUE;
}

}  // namespace

bool replaceFile(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error) {
    const PathKind kind = pathKind(path, false);
    if (kind.exists && !kind.regular) {
        error = "cannot write " + path + ": " + (kind.link ? "a symbolic link" : "not a regular file");
        return false;
    }
    const TemporaryGuard guard;
    DWORD failure = 0;
    {
        const Handle file(createTemporaryBeside(path, failure));
        if (!file) {
            error = "cannot write " + path + ": " + reason(failure);
            return false;
        }
        g_haveTemporary.store(true);
        std::size_t written = 0;
        while (written < bytes.size() && failure == 0) {
            DWORD put = 0;
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1u << 20));
            if (WriteFile(file.handle, bytes.data() + written, chunk, &put, nullptr) == 0 || put == 0) {
                failure = GetLastError();
                if (failure == 0) failure = ERROR_WRITE_FAULT;
            }
            written += put;
        }
        // A full disk often shows only when the data is flushed.
        if (failure == 0 && FlushFileBuffers(file.handle) == 0) failure = GetLastError();
    }
    if (failure == 0 && MoveFileExA(g_temporary.c_str(), path.c_str(),
                                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0)
        failure = GetLastError();
    if (failure != 0) DeleteFileA(g_temporary.c_str());
    g_haveTemporary.store(false);
    if (failure != 0) {
        error = "cannot write " + path + ": " + reason(failure);
        return false;
    }
    return true;
}

// The C library gives EINVAL for a write into a pipe whose reader has gone;
// the system's own code says what happened.
int outputErrno(int errnoValue) {
    const DWORD code = GetLastError();
    const bool closed =
        code == ERROR_NO_DATA || code == ERROR_BROKEN_PIPE || code == ERROR_PIPE_NOT_CONNECTED;
    return closed ? EPIPE : errnoValue;
}
