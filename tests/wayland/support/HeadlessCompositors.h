#pragma once

// Starts compositors without a screen or input devices, each in the given session, for the
// tests that need a real one.

#include "wayland/support/TestProcesses.h"
#include "wayland/support/TestSession.h"

#include <QProcessEnvironment>
#include <QString>

struct HeadlessSway {
    qint64 pid = -1;
    QString waylandDisplay; // the socket's name in the runtime folder, such as "wayland-1"
    QString waylandSocket; // its full path
    QString swaySocket; // the IPC socket (SWAYSOCK)
    QString xDisplay; // Xwayland's DISPLAY; it starts on the first X11 client
    QString error; // why it did not start, with sway's output

    bool ok() const { return pid > 0; }
    // The session's environment plus WAYLAND_DISPLAY, DISPLAY and SWAYSOCK of this sway.
    QProcessEnvironment environment(const TestSession& session) const;
};

// sway with the headless backend, pixman rendering, one 1280x720 output and Xwayland. Not ok
// when sway is not installed or does not come up within 10 s.
HeadlessSway startSway(TestProcesses& processes, TestSession& session);
