// Windows: the common open-file dialog, MessageBoxA and OutputDebugStringA.
// windows.h is seen by this file alone: its ERROR macro would clash with
// LogLevel.
#include <windows.h>
// commdlg.h builds on the types of windows.h.
#include <commdlg.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/platform.h"

// The dialog accepts only an existing file in an existing folder.
constexpr DWORD kDialogFlags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
static_assert(kDialogFlags == 0x1800);
static_assert(sizeof(void*) != 4 || sizeof(OPENFILENAMEA) == 88, "the record of a 32-bit build");

namespace {
// The kind of the first stop request, 0 while there is none. Set by the
// console's handler thread and by the C runtime's signal handler, read by
// the main thread.
std::atomic<int> g_stopSignal{0};

// How often a box or dialog that is up looks for a stop request.
constexpr UINT kStopPollMs = 50;

// The C runtime puts the default back before each call; the handler takes
// the signal again, so that a second request is one too.
void noteStopSignal(int signal) {
    std::signal(signal, noteStopSignal);
    g_stopSignal = signal;
}

// Ctrl+C, Ctrl+Break and the console closing (or the session ending) come
// on a thread the system starts for each. They only note a request; the
// main thread quits as from any other (log, "Goodbye", exit code 0). A
// closing console ends the process as soon as this returns, so for that one
// the thread waits here until the main thread has quit and the process
// ends; the system gives it a few seconds. Ctrl+C that the process was told
// to ignore (a process started in a new group of its own) never reaches
// here: the system keeps that.
BOOL WINAPI noteConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT: g_stopSignal = SIGINT; return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            g_stopSignal = SIGTERM;
            Sleep(INFINITE);
            return TRUE;
        default: return FALSE;
    }
}

// The command that ends the box or dialog that the main thread has up.
WPARAM g_closeCommand = IDCANCEL;

BOOL CALLBACK closeDialog(HWND window, LPARAM) {
    char name[16] = {};
    // Dialogs, message boxes among them, are of the system's class #32770;
    // the program's own window is left alone.
    if (GetClassNameA(window, name, sizeof name) > 0 && std::strcmp(name, "#32770") == 0) {
        PostMessageA(window, WM_COMMAND, g_closeCommand, 0);
    }
    return TRUE;
}

// Called by the modal loop of the box or dialog, on the thread that shows it.
void CALLBACK closeOnStop(HWND, UINT, UINT_PTR, DWORD) {
    if (g_stopSignal != 0) EnumThreadWindows(GetCurrentThreadId(), closeDialog, 0);
}

// While it lives, a stop request closes the box or dialog that this thread
// shows, with command.
struct CloseOnStop {
    UINT_PTR timer;
    explicit CloseOnStop(WPARAM command) {
        g_closeCommand = command;
        timer = SetTimer(nullptr, 0, kStopPollMs, closeOnStop);
    }
    ~CloseOnStop() {
        if (timer != 0) KillTimer(nullptr, timer);
    }
    CloseOnStop(const CloseOnStop&) = delete;
    CloseOnStop& operator=(const CloseOnStop&) = delete;
};
}  // namespace

void showMessageBox(const char* caption, const char* text) {
    if (g_stopSignal != 0) return;
    const CloseOnStop closer(IDOK);
    MessageBoxA(nullptr, text, caption, MB_OK);
}

void writeDebugLine(const char* line) {
    OutputDebugStringA(line);
}

// SIGTERM is the C runtime's own (raise); the console's events come through
// the console's handler. A console event that is ignored stays ignored.
void watchStopSignals() {
    if (std::signal(SIGTERM, noteStopSignal) == SIG_IGN) std::signal(SIGTERM, SIG_IGN);
    SetConsoleCtrlHandler(noteConsoleEvent, TRUE);
}

bool stopRequested() {
    return g_stopSignal != 0;
}

// A Windows window sends what it is asked to; nothing floods it unasked.
void muteUnusedWindowInput(SDL_Window*) {}

// GetLastError's value after a cancel is whatever the dialog left there
// (Wine leaves 1400, ERROR_INVALID_WINDOW_HANDLE); the common dialog's own
// error tells a cancel from a failure.
FileChoice chooseFile(const char* initialDir, char* path, std::size_t capacity) {
    if (capacity == 0) return FileChoice{false, 0, "there is no room for a path"};
    path[0] = '\0';
    if (g_stopSignal != 0) return FileChoice{false, EINTR, "a stop was requested"};
    const CloseOnStop closer(IDCANCEL);
    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = nullptr;
    // One filter, "*.*" shown and matched, so every file is listed; the
    // literal's own NUL closes the list.
    dialog.lpstrFilter = "*.*\0*.*\0";
    dialog.nFilterIndex = 0;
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
    // dialog's own error codes are read before the restore can change them.
    std::error_code error;
    const std::filesystem::path startFolder = std::filesystem::current_path(error);
    FileChoice choice;
    choice.chosen = GetOpenFileNameA(&dialog) != 0;
    if (!choice.chosen) {
        choice.code = static_cast<long>(GetLastError());
        const DWORD dialogError = CommDlgExtendedError();
        if (dialogError != 0) choice.error = "the dialog failed with error " + std::to_string(dialogError);
        if (g_stopSignal != 0) {
            choice.code = EINTR;
            choice.error = "a stop was requested";
        }
        path[0] = '\0';
    }
    if (!error) std::filesystem::current_path(startFolder, error);
    return choice;
}
