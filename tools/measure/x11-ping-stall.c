/* Measures how long a window's program leaves its X11 events unanswered: every 20 ms it sends
 * the window manager's ping (_NET_WM_PING) to the window and times the program's answer, which
 * its GUI thread sends. Prints the worst answer time and how many waited longer than 50 ms.
 * Usage: x11-ping-stall WINDOW-ID SECONDS */
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double seconds(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: x11-ping-stall WINDOW-ID SECONDS\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "x11-ping-stall: no display\n");
        return 2;
    }
    const Window window = (Window)strtoul(argv[1], NULL, 0);
    const double length = atof(argv[2]);
    const Window root = DefaultRootWindow(display);
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    /* Qt sends the answer to the root window for the structure-notify mask. */
    XSelectInput(display, root, StructureNotifyMask);
    XFlush(display);
    const double end = seconds() + length;
    double worst = 0;
    long pings = 0, over = 0, unanswered = 0;
    unsigned long stamp = 1;
    while (seconds() < end) {
        XEvent event = { 0 };
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long)ping;
        event.xclient.data.l[1] = (long)stamp;
        event.xclient.data.l[2] = (long)window;
        XSendEvent(display, window, False, NoEventMask, &event);
        XFlush(display);
        const double sent = seconds();
        int answered = 0;
        while (!answered && seconds() - sent < 10.0) {
            while (XPending(display)) {
                XEvent reply;
                XNextEvent(display, &reply);
                if (reply.type == ClientMessage && reply.xclient.message_type == protocols
                    && (Atom)reply.xclient.data.l[0] == ping && (unsigned long)reply.xclient.data.l[1] == stamp)
                    answered = 1;
            }
            if (!answered) {
                struct pollfd fd = { ConnectionNumber(display), POLLIN, 0 };
                poll(&fd, 1, 5);
            }
        }
        const double took = seconds() - sent;
        ++pings;
        if (!answered)
            ++unanswered;
        if (took > worst)
            worst = took;
        if (took > 0.050)
            ++over;
        ++stamp;
        struct timespec pause = { 0, 20 * 1000 * 1000 };
        nanosleep(&pause, NULL);
    }
    printf("worst_stall_s=%.3f stalls_over_50ms=%ld pings=%ld unanswered=%ld\n", worst, over, pings, unanswered);
    XCloseDisplay(display);
    return 0;
}
