#pragma once

#include <QDBusConnection>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

// The desktop session's own answers over D-Bus, for what the display server cannot say:
// the seconds since the last input and whether the session is locked. Each call waits a
// short, fixed time at most; a service that is missing or refuses is left alone for a while.
class SessionBusReadings {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    struct Buses {
        std::optional<QDBusConnection> session;
        std::optional<QDBusConnection> system; // where logind is
        // How long one call may wait; a busy desktop must never hold up a sample for long.
        int answerTimeoutMs = 250;

        static Buses current(); // this process's session and system buses
    };

    explicit SessionBusReadings(Buses buses = Buses::current(), Clock clock = {});

    // org.freedesktop.ScreenSaver GetSessionIdleTime (seconds; milliseconds where KDE's
    // screen locker answers it), else org.gnome.Mutter.IdleMonitor GetIdletime
    // (milliseconds); none when neither answers.
    std::optional<double> secondsSinceLastInput();

    // logind's LockedHint of this session, else the screen savers' Active flag; none when
    // no source answers.
    std::optional<bool> isSessionLocked();

private:
    struct Source {
        QString service;
        QString path;
        QString interface;
        QString method;
        bool onSystemBus = false;
        std::chrono::steady_clock::time_point skipUntil {};
    };

    std::optional<QVariant> ask(Source& source, const QVariantList& arguments = {});
    bool screenSaverIsKde();

    Buses m_buses;
    Clock m_clock;
    std::vector<Source> m_idleSources;
    Source m_logindSession;
    std::vector<Source> m_lockSources;
    std::optional<bool> m_screenSaverIsKde;
};
