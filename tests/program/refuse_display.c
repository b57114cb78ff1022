// Preloaded into the program under test, refuses connections to the X
// server the way a server that is resetting itself does:
//   REFUSE_X_CONNECTIONS=N        the first N connections of the process
//   REFUSE_X_CONNECTIONS=process  every connection of the process it was
//                                 started in, none of its children's
// Xlib connects through xcb, which a preloaded library stands in for even
// where SDL loads Xlib at run time.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

typedef struct xcb_connection_t xcb_connection_t;
typedef struct xcb_auth_info_t xcb_auth_info_t;

static int refused;
static pid_t started;

__attribute__((constructor)) static void noteStart(void) {
    started = getpid();
}

// True while connections are still to be refused.
static int refuse(void) {
    const char* limit = getenv("REFUSE_X_CONNECTIONS");
    if (limit == NULL) return 0;
    if (strcmp(limit, "process") == 0 ? getpid() != started : refused >= atoi(limit)) return 0;
    ++refused;
    fprintf(stderr, "refuse_display: connection %d refused\n", refused);
    return 1;
}

// A display that cannot exist gives xcb's own failed connection.
static const char kNowhere[] = "/nonexistent/refused:0";

xcb_connection_t* xcb_connect(const char* display, int* screen) {
    xcb_connection_t* (*real)(const char*, int*) =
        (xcb_connection_t * (*)(const char*, int*)) dlsym(RTLD_NEXT, "xcb_connect");
    return real(refuse() ? kNowhere : display, screen);
}

xcb_connection_t* xcb_connect_to_display_with_auth_info(const char* display, xcb_auth_info_t* auth, int* screen) {
    xcb_connection_t* (*real)(const char*, xcb_auth_info_t*, int*) =
        (xcb_connection_t * (*)(const char*, xcb_auth_info_t*, int*))
            dlsym(RTLD_NEXT, "xcb_connect_to_display_with_auth_info");
    return real(refuse() ? kNowhere : display, auth, screen);
}
