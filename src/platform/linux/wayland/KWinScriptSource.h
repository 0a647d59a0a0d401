#pragma once

#include "platform/linux/wayland/KWinActiveWindowReport.h"
#include "platform/linux/wayland/WaylandFrontWindow.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <memory>

class QDBusMessage;
class QDBusServiceWatcher;
class KWinReceiverObject;

// The front window on KDE Plasma: a script loaded into KWin over D-Bus reports the active
// window to an object this source exports on the same bus. Calls to KWin are asynchronous;
// `refresh` only starts them. When KWin goes away the source says so, and loads the script
// again once org.kde.KWin has a new owner. The script is unloaded when the source goes.
class KWinScriptSource final : public WaylandWindowSource {
public:
    static const QString kwinService;
    static const QString pluginName;
    // The script waits this long for its first report before it counts as not running.
    static constexpr std::chrono::seconds firstReportTimeout { 10 };
    // After a failed load, the next try (sooner when org.kde.KWin changes hands).
    static constexpr std::chrono::seconds retryInterval { 30 };

    // `runtimeDirectory` is XDG_RUNTIME_DIR: the script is written to its pallamo/ folder.
    KWinScriptSource(QDBusConnection connection, QString runtimeDirectory);
    ~KWinScriptSource() override;

    KWinScriptSource(const KWinScriptSource&) = delete;
    KWinScriptSource& operator=(const KWinScriptSource&) = delete;

    void refresh(WaylandClock::time_point now) override;
    std::optional<CaptureSessionProblem> problem() const override;
    std::optional<WaylandFrontWindow> frontWindow() const override;
    // Loads the script again now when KWin refused it or it stopped reporting.
    void askAgain() override;

    // The script file, once written.
    QString scriptPath() const { return m_scriptPath; }

private:
    enum class Phase { waiting, loading, running };

    void start();
    void ownerChanged(const QString& owner);
    void loadAfterStaleCopy();
    void load();
    void run(int id, bool kwin6Path);
    void fail(const char* step, const QString& detail);
    bool writeScript();
    void take(const QDBusMessage& message);
    QDBusMessage kwinCall(const QString& path, const QString& interface, const QString& method) const;

    QDBusConnection m_connection;
    QString m_runtimeDirectory;
    QString m_scriptPath;
    std::unique_ptr<QObject> m_context; // owns the watchers; callbacks die with it
    std::unique_ptr<KWinReceiverObject> m_object;
    QDBusServiceWatcher* m_ownerWatcher = nullptr;
    KWinActiveWindowReceiver m_receiver;
    bool m_exported = false;
    Phase m_phase = Phase::waiting;
    quint64 m_attempt = 0; // answers of an earlier attempt are dropped
    bool m_unavailable = false; // until the script reports again
    bool m_loaded = false; // our script is loaded in the current KWin
    WaylandClock::time_point m_lastRefresh {};
    std::optional<WaylandClock::time_point> m_nextAttempt; // none: at the next refresh
    std::optional<WaylandClock::time_point> m_reportDeadline;
};
