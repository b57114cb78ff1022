// Floods an X11 window with traffic, as a busy user, a stuck mouse or a
// restless window manager makes it:
//   x11_flood WINDOW-ID SECONDS  pointer motion over the window (4000 a
//                                second) and presses of a key outside the
//                                keypad (1000 a second), for SECONDS
//   x11_flood WINDOW-ID cross N  the pointer in and out of the window N times
//   x11_flood WINDOW-ID map N    the window unmapped and mapped N times
// It stops quietly when the window goes away, and prints the number of
// requests it made.
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

long crossings(Display* display, Window window, long count) {
    const Window root = DefaultRootWindow(display);
    XWindowAttributes where{};
    XGetWindowAttributes(display, window, &where);
    Window child = 0;
    int x = 0, y = 0;
    XTranslateCoordinates(display, window, root, where.width / 2, where.height / 2, &x, &y, &child);
    for (long i = 0; i < count; ++i) {
        XWarpPointer(display, None, root, 0, 0, 0, 0, x, y);
        XWarpPointer(display, None, root, 0, 0, 0, 0, x + where.width * 2, y + where.height * 2);
    }
    return count * 2;
}

long remaps(Display* display, Window window, long count) {
    for (long i = 0; i < count; ++i) {
        XUnmapWindow(display, window);
        XMapWindow(display, window);
    }
    return count * 2;
}

}  // namespace

int main(int argc, char* argv[]) {
    const bool counted =
        argc == 4 && (std::strcmp(argv[2], "cross") == 0 || std::strcmp(argv[2], "map") == 0);
    if (argc != 3 && !counted) {
        std::fprintf(stderr, "usage: x11_flood WINDOW-ID SECONDS | WINDOW-ID cross|map COUNT\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "x11_flood: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const Window window = std::strtoul(argv[1], nullptr, 0);
    if (counted) {
        const long count = std::strtol(argv[3], nullptr, 10);
        const long requests =
            argv[2][0] == 'c' ? crossings(display, window, count) : remaps(display, window, count);
        XSync(display, False);
        XCloseDisplay(display);
        std::printf("%ld\n", requests);
        return 0;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(std::atof(argv[2]));
    XKeyEvent key{};
    key.display = display;
    key.window = window;
    key.root = DefaultRootWindow(display);
    key.same_screen = True;
    key.keycode = XKeysymToKeycode(display, XK_g);
    long events = 0;
    while (std::chrono::steady_clock::now() < end) {
        // Every 10 ms: 40 motions and 10 presses with their releases.
        for (int i = 0; i < 40; ++i, ++events) {
            XWarpPointer(display, None, window, 0, 0, 0, 0, 10 + i * 5, 10 + (i % 20) * 5);
        }
        for (int i = 0; i < 10; ++i, events += 2) {
            key.type = KeyPress;
            XSendEvent(display, window, True, KeyPressMask, reinterpret_cast<XEvent*>(&key));
            key.type = KeyRelease;
            XSendEvent(display, window, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&key));
        }
        XSync(display, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    XCloseDisplay(display);
    std::printf("%ld\n", events);
    return 0;
}
