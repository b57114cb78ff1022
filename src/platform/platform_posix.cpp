// Linux and other POSIX systems: SDL's message box, syslog as the debugger
// channel, and zenity (or kdialog) as the open-file dialog. The box and the
// dialog each run in a process group of their own, so that a stop request
// can end them, and whatever they started, at once.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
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
#include <string>
#include <utility>

#include "platform/platform.h"

extern char** environ;

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
// How long a box or a dialog is given to end after SIGTERM before SIGKILL.
constexpr int kGraceMs = 500;
// How often a wait for a child looks at the stop request.
constexpr int kPollMs = 20;

volatile std::sig_atomic_t g_stopSignal = 0;

// The signals that stop a process of a background group when it writes to
// or reads from the terminal (with `stty tostop` for writes). The box and
// the dialog run in groups of their own, which are background groups of the
// program's terminal; with these ignored or blocked a write goes through and
// a read fails, instead of stopping them for good.
constexpr int kTerminalStopSignals[] = {SIGTTOU, SIGTTIN};

enum class ChildState { running, ended, stopped };

// The child's state; an ended child is left unreaped (a zombie), so that its
// process id, which is also its group's, cannot be taken by another process.
// A child that a signal has stopped could wait for ever for a SIGCONT that
// nobody sends: it counts as stopped, and the caller ends it.
ChildState childState(pid_t pid) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WSTOPPED | WNOHANG | WNOWAIT) != 0) {
        // ECHILD: nothing left to wait for.
        return errno == EINTR ? ChildState::running : ChildState::ended;
    }
    if (info.si_pid != pid) return ChildState::running;
    return info.si_code == CLD_STOPPED || info.si_code == CLD_TRAPPED ? ChildState::stopped
                                                                      : ChildState::ended;
}

bool hasEnded(pid_t pid) {
    return childState(pid) == ChildState::ended;
}

int reap(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// Ends the process group that pid leads: SIGTERM, a short grace, then
// SIGKILL for whatever is still there (a dialog that ignores SIGTERM, the
// real dialog behind a wrapper script). Reaps pid and returns its status.
int endGroup(pid_t pid) {
    kill(-pid, SIGTERM);
    // A stopped process acts on SIGTERM only once it is continued.
    kill(-pid, SIGCONT);
    for (int waited = 0; waited < kGraceMs && !hasEnded(pid); waited += kPollMs) poll(nullptr, 0, kPollMs);
    kill(-pid, SIGKILL);
    return reap(pid);
}

// A file descriptor, closed when its holder goes.
struct Descriptor {
    int fd = -1;

    Descriptor() = default;
    explicit Descriptor(int opened) : fd(opened) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { reset(); }

    void reset() {
        if (fd >= 0) close(fd);
        fd = -1;
    }
};

// What one run of a dialog program came to.
struct DialogRun {
    // False when the program could not be started; spawnError is then the
    // system's error number.
    bool ran = false;
    int spawnError = 0;
    // Its wait status; 0 when a stop request ended it.
    int status = 0;
    // What it printed, without the final line feed: at most limit bytes,
    // overflow telling whether there was more.
    std::string answer;
    bool overflow = false;
};

// Runs a dialog program with argv (no shell is involved) in a process group
// of its own and reads what it prints, keeping at most limit bytes. The
// answer is complete when the program exits, even if something it started
// keeps the pipe open. A stop request ends the whole group at once, and a
// program that a signal stops is ended: either way the answer is empty.
DialogRun runDialog(char* const argv[], std::size_t limit) {
    DialogRun run;
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        run.spawnError = errno;
        return run;
    }
    const Descriptor output(pipeEnds[0]);
    Descriptor input(pipeEnds[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input.fd, STDOUT_FILENO);
    // The dialog's own warnings stay off our standard output and error.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);
    // The program ignores SIGPIPE for itself; the dialog gets the default.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    for (const int signal : kTerminalStopSignals) sigaddset(&mask, signal);
    posix_spawnattr_setsigmask(&attributes, &mask);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    run.spawnError = posix_spawnp(&pid, argv[0], &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // Only the child writes; its end of the file is seen once it exits.
    input.reset();
    if (run.spawnError != 0) return run;
    run.ran = true;

    // The line feed that ends the output is not part of the path; it is held
    // back until another byte shows that it was not the last.
    bool heldLineFeed = false;
    auto append = [&](char c) {
        if (run.answer.size() < limit) {
            run.answer += c;
        } else {
            run.overflow = true;
        }
    };
    auto take = [&](const char* chunk, ssize_t got) {
        for (ssize_t i = 0; i < got; ++i) {
            if (heldLineFeed) append('\n');
            heldLineFeed = chunk[i] == '\n';
            if (!heldLineFeed) append(chunk[i]);
        }
    };
    char chunk[256];
    pollfd watched{output.fd, POLLIN, 0};
    bool ended = false;
    while (!ended) {
        if (g_stopSignal != 0) {
            endGroup(pid);
            run.answer.clear();
            return run;
        }
        const ChildState state = childState(pid);
        if (state == ChildState::stopped) {
            std::fprintf(stderr, "korvelle: the open-file dialog was stopped by a signal; it is ended\n");
            run.status = endGroup(pid);
            run.answer.clear();
            return run;
        }
        // Once the program has ended, what it wrote is all in the pipe.
        ended = state == ChildState::ended;
        if (ended) fcntl(output.fd, F_SETFL, O_NONBLOCK);
        if (!ended && poll(&watched, 1, kPollMs) <= 0) continue;
        // After an end of file the pipe is no longer watched; the loop then
        // only waits for the program to exit.
        ssize_t got = 0;
        while ((got = read(output.fd, chunk, sizeof chunk)) > 0) {
            take(chunk, got);
            if (!ended || run.overflow) break;
        }
        if (got == 0) watched.fd = -1;
    }
    run.status = reap(pid);
    return run;
}

FileChoice failedChoice(long code, std::string error) {
    return FileChoice{false, code, std::move(error)};
}

void noteStopSignal(int signal) {
    g_stopSignal = signal;
}

}  // namespace

void showMessageBox(const char* caption, const char* text) {
    // SDL's box waits for its click whatever signal arrives, so it is shown
    // by a child in a group of its own, which a stop request can end. Where
    // no child can be started it is shown here. Without a display SDL fails
    // at once, and the caller has nothing better to do with that than carry on.
    const pid_t pid = fork();
    if (pid < 0) {
        SDL_ShowSimpleMessageBox(0, caption, text, nullptr);
        return;
    }
    if (pid == 0) {
        setpgid(0, 0);
        for (const int signal : kStopSignals) std::signal(signal, SIG_DFL);
        // Inherited by whatever SDL starts to show the box.
        for (const int signal : kTerminalStopSignals) std::signal(signal, SIG_IGN);
        // Standard error is no sink of the log; it only tells a developer
        // why a box never showed.
        if (SDL_ShowSimpleMessageBox(0, caption, text, nullptr) != 0) {
            std::fprintf(stderr, "korvelle: no message box: %s\n", SDL_GetError());
        }
        _exit(0);
    }
    setpgid(pid, pid);
    for (ChildState state = childState(pid); state != ChildState::ended; state = childState(pid)) {
        if (state == ChildState::stopped) {
            std::fprintf(stderr, "korvelle: the message box was stopped by a signal; it is closed\n");
        }
        if (g_stopSignal != 0 || state == ChildState::stopped) {
            endGroup(pid);
            return;
        }
        poll(nullptr, 0, kPollMs);
    }
    reap(pid);
}

void writeDebugLine(const char* line) {
    static const bool opened = [] {
        openlog("korvelle", LOG_PID, LOG_USER);
        return true;
    }();
    (void)opened;
    syslog(LOG_DEBUG, "%s", line);
}

void watchStopSignals() {
    // A parent that ignores SIGCHLD (a shell, a service manager, a game
    // launcher) hands that down, and then the kernel reaps the program's own
    // children at once, so that no wait would ever see the dialog or the box
    // end. SIGCHLD is no stop signal: it is put back to its default, which
    // changes nothing else.
    std::signal(SIGCHLD, SIG_DFL);
    for (const int signal : kStopSignals) {
        struct sigaction current {};
        sigaction(signal, nullptr, &current);
        // nohup and the like start a program with a signal ignored on
        // purpose; it stays ignored.
        if (current.sa_handler == SIG_IGN) continue;
        struct sigaction note {};
        note.sa_handler = noteStopSignal;
        sigemptyset(&note.sa_mask);
        sigaction(signal, &note, nullptr);
    }
}

bool stopRequested() {
    return g_stopSignal != 0;
}

// SDL answers every crossing and focus change with round trips to the X
// server, so a pointer swept across the window tens of thousands of times
// would otherwise hold up a quit for seconds.
void muteUnusedWindowInput(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
    Display* display = info.info.x11.display;
    const Window xWindow = info.info.x11.window;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, xWindow, &attributes) == 0) return;
    // The keymap notices only repeat what each focus change already tells.
    constexpr long kUnused = EnterWindowMask | LeaveWindowMask | PointerMotionMask | ButtonPressMask |
                             ButtonReleaseMask | KeymapStateMask;
    XSelectInput(display, xWindow, attributes.your_event_mask & ~kUnused);
    // Wherever the window is uncovered before its first picture, above all
    // while the main thread waits in the dialog and nothing redraws, X fills
    // it with this background: black, not whatever was on the screen.
    XSetWindowBackground(display, xWindow, BlackPixel(display, XScreenNumberOfScreen(attributes.screen)));
    XClearWindow(display, xWindow);
    // With no window manager to give out the focus, X lets it follow the
    // pointer, and every crossing becomes a focus change, which SDL answers
    // with three more round trips. The new window takes the focus, as a
    // window manager would give it; it goes back to following the pointer
    // if the window is closed or unmapped.
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    if (focus == PointerRoot) XSetInputFocus(display, xWindow, RevertToPointerRoot, CurrentTime);
    XFlush(display);
}

// The code of a failure: EINTR for a stop, ENAMETOOLONG for a path that does
// not fit, the spawn's error number, the dialog program's exit status, or -1
// for a dialog that a signal ended.
FileChoice chooseFile(const char* initialDir, char* path, std::size_t capacity) {
    if (capacity == 0) return failedChoice(ENAMETOOLONG, "there is no room for a path");
    path[0] = '\0';
    if (g_stopSignal != 0) return failedChoice(EINTR, "a stop was requested");

    // Both dialog programs take the folder as an absolute path; a trailing
    // slash makes zenity open inside it rather than select it.
    char folder[PATH_MAX + 2];
    if (realpath(initialDir, folder) == nullptr) {
        std::snprintf(folder, sizeof folder, "%s", initialDir);
    }
    std::strncat(folder, "/", sizeof folder - std::strlen(folder) - 1);

    char title[] = "Korvelle: open a ROM";
    char zenity[] = "zenity", fileSelection[] = "--file-selection", titleOption[] = "--title";
    char filename[sizeof folder + 16];
    std::snprintf(filename, sizeof filename, "--filename=%s", folder);
    char* const zenityArgs[] = {zenity, fileSelection, titleOption, title, filename, nullptr};
    char kdialog[] = "kdialog", getOpen[] = "--getopenfilename";
    char* const kdialogArgs[] = {kdialog, titleOption, title, getOpen, folder, nullptr};

    // One byte of the capacity is the NUL's.
    const std::size_t limit = capacity - 1;
    DialogRun run = runDialog(zenityArgs, limit);
    if (!run.ran && run.spawnError == ENOENT) run = runDialog(kdialogArgs, limit);
    if (g_stopSignal != 0) return failedChoice(EINTR, "a stop was requested");
    if (!run.ran) {
        return failedChoice(run.spawnError,
                            run.spawnError == ENOENT
                                ? "neither zenity nor kdialog was found"
                                : std::string("the dialog did not start: ") + std::strerror(run.spawnError));
    }
    if (run.overflow) return failedChoice(ENAMETOOLONG, "the chosen path is too long");
    if (!WIFEXITED(run.status)) return failedChoice(-1, "the dialog was ended by a signal");
    const int exitCode = WEXITSTATUS(run.status);
    // Both programs exit with 1 on cancel.
    if (exitCode == 1) return failedChoice(0, "");
    if (exitCode != 0) {
        return failedChoice(exitCode, "the dialog program exited with status " + std::to_string(exitCode));
    }
    if (run.answer.empty()) return failedChoice(0, "the dialog gave no path");
    std::memcpy(path, run.answer.c_str(), run.answer.size() + 1);
    return FileChoice{true, 0, ""};
}
