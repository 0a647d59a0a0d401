#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QSet>

class QDBusServiceWatcher;

// Whether a desktop's tray can show an item, followed while the program runs: a
// StatusNotifierWatcher on the session bus with a host registered, or on X11 an XEmbed tray
// (changed() when one announces itself). A host's own bus name is followed too: some watchers
// never say that their host quit.
// Asked on the bus directly, never through QSystemTrayIcon: Qt remembers its first answer
// for the whole process, so asking it before a host starts would hide the item until a restart.
class TrayHostWatch : public QObject {
    Q_OBJECT
public:
    explicit TrayHostWatch(QDBusConnection bus, QObject* parent = nullptr);

    // Starts following the watcher; the first answer comes with changed().
    void start();
    bool isStatusNotifierHostReady() const { return m_hostReady; }
    // Whether the watcher has answered that no host is registered, or there is none: what Qt's
    // tray item asks once per process, to pick its kind (false until the first answer).
    bool watcherSaysNoHost() const { return m_watcherSaysNoHost; }
    // A host on the bus or an XEmbed tray on the X display.
    bool isAvailable() const { return m_hostReady || xembedTrayPresent(); }

    // One answer now, for a view that only says whether a tray exists.
    static bool availableNow();
    // The watcher's answer now (waiting at most a second): whether a StatusNotifier host is
    // registered; false without a watcher.
    static bool statusNotifierHostRegisteredNow();
    static bool xembedTrayPresent();

Q_SIGNALS:
    void changed();

private Q_SLOTS:
    void ask();
    void hostRegistered();
    void nameOwnerChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

private:
    // Whether it changed (changed() was emitted).
    bool setHostReady(bool ready);

    QDBusConnection m_bus;
    QDBusServiceWatcher* m_serviceWatcher = nullptr;
    bool m_started = false;
    bool m_hostReady = false;
    bool m_watcherSaysNoHost = false;
    // The hosts' names on the bus; once one was seen, the last one leaving ends the host.
    QSet<QString> m_hostNames;
    bool m_hostNameSeen = false;
    bool m_askedAgain = false;
    quint64 m_question = 0;
};
