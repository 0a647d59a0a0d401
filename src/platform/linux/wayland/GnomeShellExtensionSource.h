#pragma once

#include "platform/linux/wayland/GnomeFocusReport.h"
#include "platform/linux/wayland/WaylandFrontWindow.h"

#include <QDBusConnection>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>

#include <functional>
#include <optional>

class QDBusMessage;
class QDBusPendingCallWatcher;
class QDBusServiceWatcher;

// Signals about the front window are taken only from the process that owns the Shell's
// name now; anyone else on the bus could send them.
class GnomeShellOwner {
public:
    void set(const QString& uniqueName) { m_owner = uniqueName; }
    const QString& current() const { return m_owner; }
    bool accepts(const QString& sender) const { return !m_owner.isEmpty() && sender == m_owner; }

private:
    QString m_owner;
};

// The front window as our GNOME Shell extension reports it over the session bus. Installs
// the extension's variant for the running Shell into the data home and asks the Shell to
// enable it (on Wayland a new extension runs from the next login); follows the Shell's
// Changed signal and asks Get once at start and after each reconnect. Every call is
// asynchronous: a refresh only takes in what has arrived.
class GnomeShellExtensionSource final : public QObject, public WaylandWindowSource {
    Q_OBJECT
public:
    static constexpr const char* objectPath = "/app/pallamo/Pallamo/FocusedWindow";
    static constexpr const char* interfaceName = "app.pallamo.Pallamo.FocusedWindow";
    static constexpr std::chrono::seconds retryInterval { 5 };
    // While live, the extension is asked now and then so a silent stop is noticed.
    static constexpr std::chrono::seconds checkInterval { 30 };

    // `helperEnvironment`: what `gnome-extensions` runs with; it must name the same session bus.
    GnomeShellExtensionSource(QDBusConnection bus, QString dataHome,
        QProcessEnvironment helperEnvironment = QProcessEnvironment::systemEnvironment(),
        QObject* parent = nullptr);
    ~GnomeShellExtensionSource() override;

    void refresh(WaylandClock::time_point now) override;
    std::optional<CaptureSessionProblem> problem() const override;
    std::optional<WaylandFrontWindow> frontWindow() const override;
    // Asks the Shell again to enable the extension; on Wayland it runs from the next login.
    void askAgain() override;

    // The last installation's error; empty when it went well.
    const QString& installError() const { return m_installError; }

private Q_SLOTS:
    void shellOwnerChanged(const QString& service, const QString& oldOwner, const QString& newOwner);
    void changedSignal(const QDBusMessage& message);
    void extensionStateChanged(const QDBusMessage& message);

private:
    enum class State {
        waiting, // the first answers from this Shell have not come
        shellAbsent,
        notEnabled,
        live,
        unreachable,
        unsupported, // a Shell older than any variant of the extension
    };

    void askOwner();
    void connectTo(const QString& owner);
    void askVersion();
    bool installFor(const QString& shellVersion); // false: no variant for this Shell
    void askExtensionInfo();
    void askFocus();
    void enableForNextLogin();
    void take(const QByteArray& answer);
    void notAnswering();
    void lose(State state);
    QDBusPendingCallWatcher* send(
        const QString& path, const QString& interface, const QString& method, const QVariantList& arguments);
    void tracked(QDBusPendingCallWatcher* watcher, std::function<void(const QDBusMessage&)> onReply);

    QDBusConnection m_bus;
    QString m_dataHome;
    QProcessEnvironment m_helperEnvironment;
    QDBusServiceWatcher* m_watcher = nullptr;
    GnomeShellOwner m_owner;
    quint64 m_generation = 0; // replies to an earlier Shell are dropped
    int m_pending = 0;
    State m_state = State::waiting;
    bool m_everLive = false;
    bool m_loggedUnreadable = false;
    bool m_installed = false; // for the current Shell
    bool m_enableAsked = false; // once per Shell: a user who turns it off again is heard
    std::optional<GnomeFocusReport> m_report;
    std::optional<WaylandClock::time_point> m_nextAttempt;
    QString m_installError;
};
