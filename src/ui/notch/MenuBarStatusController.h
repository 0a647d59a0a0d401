#pragma once

#include "core/notch/MenuBarStatusProjection.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class AppStore;
class QMenu;
class QSystemTrayIcon;
class QTimer;
class StatusNotifierItem;
class TrayHostWatch;

// The tray item that stands for the top panel when the user prefers it: the state's icon,
// a tooltip with the status (and in the icon-and-status style a 1 s clock during a running
// focus or a break), and a menu kept current with the state, so a host that reads it before
// showing it (as StatusNotifier hosts do) finds every entry. Present while the top status
// setting is the tray and a tray host is there. Both kinds of host are followed for as long
// as the tray is chosen, and the item moves to whichever is there, a StatusNotifier host
// first: the program's own StatusNotifierItem for it, Qt's item for an XEmbed tray (Qt's
// item keeps the kind it first found for the whole process). Main thread only.
class MenuBarStatusController : public QObject {
    Q_OBJECT
public:
    struct Environment {
        // Whether "设置…" may open settings: onboarding done and the main interface shown.
        std::function<bool()> mayOpenSettings;
        std::function<void()> openSettings;
        std::function<void()> activateMainWindow;
        std::function<void()> quit;
        std::function<bool()> trayAvailable; // none: a tray host followed on the session bus
    };

    MenuBarStatusController(AppStore& store, Environment environment, QObject* parent = nullptr);
    ~MenuBarStatusController() override;

    void start();
    void stop();
    void refresh();

    MenuBarStatusProjection currentProjection() const;
    // Qt's item (an XEmbed tray, or the desktop's tray where the environment says there is one).
    QSystemTrayIcon* statusItem() const { return m_item.get(); }
    // The item spoken to a StatusNotifier host.
    StatusNotifierItem* notifierItem() const { return m_notifier.get(); }
    QMenu* menu() const { return m_menu.get(); }
    bool isClockRunning() const { return m_clock != nullptr; }
    // Brings the menu up to the state; entries that stay keep their identity.
    void rebuildMenu();

private:
    enum class Host { none, statusNotifier, qt };
    Host host() const;
    // The kind Qt gives every tray item of this process, fixed by its first question to the
    // watcher: unasked, an XEmbed item, or one that is not surely XEmbed (Qt saw a host, or a
    // host came or went while Qt asked). Only an XEmbed one is ever made: Qt's item on the bus
    // beside the program's own would show twice.
    enum class QtItemKind { unasked, xembed, notXEmbed };
    static QtItemKind& qtItemKind();
    // Has Qt ask its question now, between two of the program's own; its answer is known only
    // when the watcher said the same before and after.
    static QtItemKind askQtItemKind();
    void ensureMenu();
    void ensureStatusItem();
    void removeStatusItem();
    void updateClock(MenuBarStatusKind kind, bool withStatus);
    void scheduleRefresh();

    AppStore& m_store;
    Environment m_environment;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_item;
    std::unique_ptr<StatusNotifierItem> m_notifier;
    TrayHostWatch* m_hostWatch = nullptr;
    QStringList m_menuEntries;
    QTimer* m_clock = nullptr;
    bool m_started = false;
    bool m_refreshQueued = false;
    bool m_noTrayLogged = false;
};
