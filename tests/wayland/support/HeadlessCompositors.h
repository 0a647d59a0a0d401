#pragma once

// Starts compositors without a screen or input devices, each in the given session, for the
// tests that need a real one.

#include "wayland/support/TestProcesses.h"
#include "wayland/support/TestSession.h"

#include <QJsonObject>
#include <QProcessEnvironment>
#include <QString>

#include <functional>
#include <optional>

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
// The first window of sway's tree (get_tree) that `match` accepts.
std::optional<QJsonObject> swayWindow(const HeadlessSway& sway, const std::function<bool(const QJsonObject&)>& match);

struct HeadlessKWin {
    qint64 pid = -1;
    QString waylandDisplay; // the socket's name in the runtime folder
    QString xDisplay; // Xwayland's DISPLAY, when started with it
    QString error; // why it did not start, with KWin's output

    bool ok() const { return pid > 0; }
    // The session's environment plus WAYLAND_DISPLAY (and DISPLAY) of this KWin.
    QProcessEnvironment environment(const TestSession& session) const;
};

// kwin_wayland --virtual at 1280x720 on the session's bus, from a copy of the binary in the
// session folder (the installed one carries a file capability a sandbox may not grant). Not
// ok when KWin is not installed or is not up within 30 s.
HeadlessKWin startKWin(
    TestProcesses& processes, TestSession& session, const QString& socketName, bool xwayland);

// --- GNOME Shell ---

struct HeadlessGnomeShell {
    qint64 pid = -1;
    QString waylandDisplay; // "wayland-gs"
    QString xDisplay; // Xwayland's DISPLAY, when started with X11
    QString xAuthority; // and the cookie file its clients need
    QString error; // why it did not start, with the Shell's output

    bool ok() const { return pid > 0; }
    // The session's environment plus WAYLAND_DISPLAY (and DISPLAY, XAUTHORITY) of this Shell.
    QProcessEnvironment environment(const TestSession& session) const;
};

// Runs `gsettings set <schema> <key> <value>` in the session (its bus reaches its dconf).
bool setSessionSetting(
    const TestSession& session, const QString& schema, const QString& key, const QString& value);
QString sessionSetting(const TestSession& session, const QString& schema, const QString& key);

// gnome-shell --headless with a 1280x720 virtual monitor, in a session whose session and
// system buses are started (they are, if not yet). Turns off the welcome dialog and the
// extension version check and enables `enabledExtensions`; put the extensions into the
// session's data home first, as the Shell reads them at start. Waits until the Shell owns
// its bus name and, with `leaveOverview`, until the overview it starts in is closed.
// Not ok when gnome-shell is not installed or does not come up within 40 s.
// With `withX11`, Mutter's Xwayland runs too.
HeadlessGnomeShell startGnomeShell(TestProcesses& processes, TestSession& session,
    const QStringList& enabledExtensions, bool leaveOverview = true, bool withX11 = false);
// Opens or closes the overview through the Shell's OverviewActive property.
bool setGnomeOverview(TestSession& session, bool active);
// Installs the program's own extension, the variant for the installed gnome-shell, into
// `dataHome` as the program would before a login; the reason when it cannot.
QString installOwnGnomeExtension(const QString& dataHome);
