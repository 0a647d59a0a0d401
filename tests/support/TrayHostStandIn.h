#pragma once

// A desktop's tray host as the test plays it: a StatusNotifierWatcher on the session bus,
// answered on a thread of its own so an item in this same process can ask it questions
// while the test waits, and the item's menu read (GetLayout) and triggered (Event) through
// com.canonical.dbusmenu with gdbus.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

class StatusNotifierWatcherStandIn : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
public:
    bool hostRegistered() const
    {
        const int question = ++m_hostQuestions;
        const bool registered = m_hostRegistered;
        if (m_hostAtFirstAnswer && question == 1)
            m_hostRegistered = true;
        if (m_hostAtFirstAnswer && question == 2 && m_announceHost)
            m_announceHost();
        return registered;
    }
    int protocolVersion() const { return 0; }
    QStringList items() const;
    QString lastItem() const;

public Q_SLOTS:
    Q_SCRIPTABLE void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message);
    Q_SCRIPTABLE void RegisterStatusNotifierHost(const QString&) { }

public:
    mutable std::atomic_bool m_hostRegistered { true };
    // How often an item asked whether a host is registered.
    mutable std::atomic_int m_hostQuestions { 0 };
    // A host that registers as the first answer ("none") leaves; the watcher says so on the
    // bus at the next question, when the asker has already acted on that answer.
    bool m_hostAtFirstAnswer = false;
    std::function<void()> m_announceHost;

private:
    mutable QMutex m_mutex;
    QStringList m_items;
};

class TrayHostStandIn {
public:
    struct MenuEntry {
        int id;
        QString label;
    };
    struct Item {
        QString service;
        QString path;
    };

    // Whether the host is there with the watcher, registers later (a watcher that runs on its
    // own until a panel starts), or registers just as the watcher's first answer leaves (a
    // panel that starts with the program).
    enum class Host { withWatcher, later, atFirstAnswer };

    // Registers the watcher on the session bus; false when the bus or the name is taken.
    explicit TrayHostStandIn(Host host = Host::withWatcher);
    ~TrayHostStandIn();
    TrayHostStandIn(const TrayHostStandIn&) = delete;
    TrayHostStandIn& operator=(const TrayHostStandIn&) = delete;
    bool isRunning() const { return m_running; }
    // The host registers with the watcher, which says so on the bus.
    void registerHost();
    // Waits until an item has asked whether a host is registered.
    bool waitForHostQuestion(int ms = 30000) const;

    // Waits until an item registered; its service and object path.
    std::optional<Item> waitForItem(int ms = 30000) const;
    // Every item registered so far, in order.
    QStringList items() const { return m_watcher.items(); }
    // The item's menu object path (its "Menu" property), empty when it has none.
    static QString menuPath(const Item& item);
    // Announces the menu (AboutToShow) and reads its entries that carry a label.
    static std::vector<MenuEntry> readMenu(const Item& item, const QString& menu, QString* raw = nullptr);
    // Reads the entries without announcing the menu, as a host does when an item registers
    // and then shows on the first click.
    static std::vector<MenuEntry> readLayout(const Item& item, const QString& menu, QString* raw = nullptr);
    static void trigger(const Item& item, const QString& menu, int id);
    // The host's EventGroup: a click on each id; gdbus's printed answer (the ids not found).
    static QString clickGroup(const Item& item, const QString& menu, const QList<int>& ids);
    // The introspection data of one of the item's objects.
    static QString introspect(const Item& item, const QString& path);

    // Debian's own host side of the menu, libdbusmenu-glib (support/dbusmenu-client): its
    // reading of the entries, one "id<TAB>label" a line ("-" a separator, " (off)" after an
    // entry that cannot be chosen), then with `click` "delivered" or "failed" for a click on
    // that entry as the library sends it.
    static bool libdbusmenuInstalled();
    static QString libdbusmenu(const Item& item, const QString& menu, const QString& click = {});

private:
    QThread m_thread;
    StatusNotifierWatcherStandIn m_watcher;
    QDBusConnection m_bus;
    bool m_running = false;
};
