#pragma once

#include "core/capture/CaptureSessionProblem.h"
#include "core/settings/SettingsPermissions.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// Whether this session lets capture read window titles, as the first-run title step says it.
// On Linux there is no permission prompt: X11 lets any client read titles; on Wayland the
// compositor's window source decides (a KWin script, our GNOME Shell extension, wlroots'
// toplevel list). Main thread only.
class OnboardingTitleAccess : public QObject {
    Q_OBJECT
public:
    enum class State {
        granted, // titles are read now
        notGranted, // the source can be asked (again)
        awaitingLogin, // asked; the GNOME Shell runs the extension after a new login
        unavailable, // this desktop offers no front window
    };

    struct Reading {
        SettingsPermissions::Session session = SettingsPermissions::Session::x11;
        std::optional<CaptureSessionProblem> problem;
    };

    struct Source {
        // What the session reads at this moment (sampling anew first).
        std::function<Reading()> read;
        // Asks the session's window source again.
        std::function<void()> askAgain;
        // GNOME's Extensions app, where it is installed; none: no such button.
        std::function<bool()> canOpenSettings;
        std::function<void()> openSettings;
        // What the session read at its last sample, without sampling or writing.
        std::function<Reading()> peek;
        // Calls back, for the context's lifetime, each time that reading may have changed.
        std::function<void(QObject* context, std::function<void()> changed)> follow;
    };

    explicit OnboardingTitleAccess(Source source, QObject* parent = nullptr);

    // The state for a reading, given whether the user asked already. Pure.
    static State stateFor(const Reading& reading, bool asked);

    State state() const { return m_state; }
    bool isGranted() const { return m_state == State::granted; }
    bool canOpenSettings() const;
    // Samples anew (through read), then says the state.
    void recheck();
    void request();
    void openSettingsIfNeeded();

    // The page's texts for a state. Pure.
    static QString statusText(State state);
    static bool showsRequestButton(State state);

Q_SIGNALS:
    void changed();

private:
    // The last sample's reading: says the state only when it changed.
    void followReading();
    bool adopt(const Reading& reading); // whether the state changed

    Source m_source;
    State m_state = State::notGranted;
    bool m_asked = false;
};
