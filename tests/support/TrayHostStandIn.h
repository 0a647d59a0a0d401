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

#include <optional>
#include <vector>

class StatusNotifierWatcherStandIn : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
public:
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const;
    QString lastItem() const;

public Q_SLOTS:
    Q_SCRIPTABLE void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message);
    Q_SCRIPTABLE void RegisterStatusNotifierHost(const QString&) { }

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

    // Registers the watcher on the session bus; false when the bus or the name is taken.
    TrayHostStandIn();
    ~TrayHostStandIn();
    TrayHostStandIn(const TrayHostStandIn&) = delete;
    TrayHostStandIn& operator=(const TrayHostStandIn&) = delete;
    bool isRunning() const { return m_running; }

    // Waits until an item registered; its service and object path.
    std::optional<Item> waitForItem(int ms = 30000) const;
    // The item's menu object path (its "Menu" property), empty when it has none.
    static QString menuPath(const Item& item);
    // Announces the menu (AboutToShow) and reads its entries that carry a label.
    static std::vector<MenuEntry> readMenu(const Item& item, const QString& menu, QString* raw = nullptr);
    // Reads the entries without announcing the menu, as a host does when an item registers
    // and then shows on the first click.
    static std::vector<MenuEntry> readLayout(const Item& item, const QString& menu, QString* raw = nullptr);
    static void trigger(const Item& item, const QString& menu, int id);

private:
    QThread m_thread;
    StatusNotifierWatcherStandIn m_watcher;
    QDBusConnection m_bus;
    bool m_running = false;
};
