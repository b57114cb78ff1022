// Windows: the common open-file dialog, MessageBoxA and OutputDebugStringA.
// windows.h is seen by this file alone: its ERROR macro would clash with
// LogLevel.
#include <windows.h>
// commdlg.h builds on the types of windows.h.
#include <commdlg.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <system_error>

#include "platform/platform.h"

// The dialog accepts only an existing file in an existing folder.
constexpr DWORD kDialogFlags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
static_assert(kDialogFlags == 0x1800);
static_assert(sizeof(void*) != 4 || sizeof(OPENFILENAMEA) == 88, "the record of a 32-bit build");

void showMessageBox(const char* caption, const char* text) {
    MessageBoxA(nullptr, text, caption, MB_OK);
}

void writeDebugLine(const char* line) {
    OutputDebugStringA(line);
}

namespace {
volatile std::sig_atomic_t g_stopSignal = 0;

// The C runtime puts the default back before each call; the handler takes
// the signal again, so that a second Ctrl+C is a request too.
void noteStopSignal(int signal) {
    std::signal(signal, noteStopSignal);
    g_stopSignal = signal;
}
}  // namespace

// Ctrl+C and Ctrl+Break in the console arrive as SIGINT, on a thread of the
// C runtime's own, which only sets the flag. A closed console ends the
// process through the system; there is no hang-up signal.
void watchStopSignals() {
    for (const int signal : {SIGINT, SIGTERM}) {
        if (std::signal(signal, noteStopSignal) == SIG_IGN) {
            std::signal(signal, SIG_IGN);
        }
    }
}

bool stopRequested() {
    return g_stopSignal != 0;
}

// A Windows window sends what it is asked to; nothing floods it unasked.
void muteUnusedWindowInput(SDL_Window*) {}

bool chooseFile(const char* initialDir, char* path, std::size_t capacity, long* errorCode) {
    if (capacity == 0) return false;
    if (g_stopSignal != 0) {
        path[0] = '\0';
        *errorCode = EINTR;
        return false;
    }
    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = nullptr;
    // One filter, "*.*" shown and matched, so every file is listed; the
    // literal's own NUL closes the list.
    dialog.lpstrFilter = "*.*\0*.*\0";
    dialog.nFilterIndex = 0;
    path[0] = '\0';
    dialog.lpstrFile = path;
    dialog.nMaxFile = static_cast<DWORD>(capacity);
    dialog.lpstrFileTitle = nullptr;
    dialog.nMaxFileTitle = 0;
    dialog.lpstrInitialDir = initialDir;
    dialog.Flags = kDialogFlags;

    // The dialog may move the process to another folder (browsing does, and
    // Wine's does even on a cancel; OFN_NOCHANGEDIR does not stop it here).
    // The rom/pong fallback and every relative path after it are meant from
    // the folder the program started in, so that folder is put back. The
    // dialog's own error code is read before the restore can change it.
    std::error_code error;
    const std::filesystem::path startFolder = std::filesystem::current_path(error);
    const bool chosen = GetOpenFileNameA(&dialog) != 0;
    *errorCode = chosen ? 0 : static_cast<long>(GetLastError());
    if (!error) std::filesystem::current_path(startFolder, error);
    if (!chosen) path[0] = '\0';
    return chosen;
}
