// Linux and other POSIX systems: SDL's message box, syslog as the debugger
// channel, and zenity (or kdialog) as the open-file dialog.
#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

extern char** environ;

void showMessageBox(const char* caption, const char* text) {
    // Works before SDL_Init; without a display it fails at once, and the
    // caller has nothing better to do with that than carry on.
    SDL_ShowSimpleMessageBox(0, caption, text, nullptr);
}

void writeDebugLine(const char* line) {
    static const bool opened = [] {
        openlog("korvelle", LOG_PID, LOG_USER);
        return true;
    }();
    (void)opened;
    syslog(LOG_DEBUG, "%s", line);
}

void quitOnHangup() {
    // SDL turns SIGTERM into its quit request; a hang-up is passed on as one.
    struct sigaction action {};
    action.sa_handler = [](int) { raise(SIGTERM); };
    sigemptyset(&action.sa_mask);
    sigaction(SIGHUP, &action, nullptr);
}

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
volatile std::sig_atomic_t g_stopSignal = 0;

// While the dialog is up the stop signals are only noted, so that the dialog
// can be ended before they take effect; afterwards each is passed on to the
// handler it had before.
struct StopSignalsHeld {
    struct sigaction previous[3];

    StopSignalsHeld() {
        g_stopSignal = 0;
        struct sigaction note {};
        note.sa_handler = [](int signal) { g_stopSignal = signal; };
        sigemptyset(&note.sa_mask);
        for (int i = 0; i < 3; ++i) sigaction(kStopSignals[i], &note, &previous[i]);
    }
    ~StopSignalsHeld() {
        for (int i = 0; i < 3; ++i) sigaction(kStopSignals[i], &previous[i], nullptr);
        if (g_stopSignal != 0) raise(g_stopSignal);
    }
};

// Runs a dialog program with argv (no shell is involved) and reads what it
// prints. Returns the spawn's error number, or 0 when the program ran; then
// *status is its wait status and path holds up to capacity - 1 bytes of its
// output without the final line feed, *overflow telling whether there was more.
int runDialog(char* const argv[], char* path, std::size_t capacity, int* status, bool* overflow) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return errno;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    // The dialog's own warnings stay off our standard output and error.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawnError = posix_spawnp(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawnError != 0) {
        close(pipeEnds[0]);
        return spawnError;
    }
    std::size_t length = 0;
    *overflow = false;
    // The line feed that ends the output is not part of the path; it is held
    // back until another byte shows that it was not the last.
    bool heldLineFeed = false;
    auto append = [&](char c) {
        if (length + 1 < capacity) {
            path[length++] = c;
        } else {
            *overflow = true;
        }
    };
    char chunk[256];
    pollfd output{pipeEnds[0], POLLIN, 0};
    for (;;) {
        // Woken now and then to see whether the program was asked to end.
        if (g_stopSignal != 0) {
            kill(pid, SIGTERM);
            break;
        }
        if (poll(&output, 1, 100) <= 0) continue;
        const ssize_t got = read(pipeEnds[0], chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        for (ssize_t i = 0; i < got; ++i) {
            if (heldLineFeed) append('\n');
            heldLineFeed = chunk[i] == '\n';
            if (!heldLineFeed) append(chunk[i]);
        }
    }
    path[length] = '\0';
    close(pipeEnds[0]);
    while (waitpid(pid, status, 0) < 0 && errno == EINTR) {
    }
    return 0;
}

}  // namespace

bool chooseFile(const char* initialDir, char* path, std::size_t capacity, long* errorCode) {
    if (capacity == 0) return false;
    path[0] = '\0';
    *errorCode = 0;

    // Both dialog programs take the folder as an absolute path; a trailing
    // slash makes zenity open inside it rather than select it.
    char folder[PATH_MAX + 2];
    if (realpath(initialDir, folder) == nullptr) {
        std::snprintf(folder, sizeof folder, "%s", initialDir);
    }
    std::strncat(folder, "/", sizeof folder - std::strlen(folder) - 1);

    char zenity[] = "zenity", fileSelection[] = "--file-selection";
    char filename[sizeof folder + 16];
    std::snprintf(filename, sizeof filename, "--filename=%s", folder);
    char* const zenityArgs[] = {zenity, fileSelection, filename, nullptr};
    char kdialog[] = "kdialog", getOpen[] = "--getopenfilename";
    char* const kdialogArgs[] = {kdialog, getOpen, folder, nullptr};

    int status = 0;
    bool overflow = false;
    const StopSignalsHeld held;
    int spawnError = runDialog(zenityArgs, path, capacity, &status, &overflow);
    if (spawnError == ENOENT) {
        spawnError = runDialog(kdialogArgs, path, capacity, &status, &overflow);
    }
    if (spawnError == 0 && g_stopSignal != 0) spawnError = EINTR;
    if (spawnError != 0) {
        path[0] = '\0';
        *errorCode = spawnError;
        return false;
    }
    const std::size_t length = std::strlen(path);
    const bool exited = WIFEXITED(status);
    const int exitCode = exited ? WEXITSTATUS(status) : -1;
    if (exitCode != 0 || length == 0 || overflow) {
        // Both programs exit with 1 on cancel; anything else is reported as
        // the program's exit status.
        *errorCode = exitCode == 1 ? 0 : exitCode;
        if (overflow) *errorCode = ENAMETOOLONG;
        path[0] = '\0';
        return false;
    }
    return true;
}
