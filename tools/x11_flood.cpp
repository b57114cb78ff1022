// Floods an X11 window with input a program does not read, as a busy user
// or a stuck mouse does: pointer motion over the window (4000 a second) and
// presses of a key outside the keypad (1000 a second), for the given number
// of seconds. It stops quietly when the window goes away.
// Usage: x11_flood WINDOW-ID SECONDS
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: x11_flood WINDOW-ID SECONDS\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "x11_flood: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const Window window = std::strtoul(argv[1], nullptr, 0);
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
