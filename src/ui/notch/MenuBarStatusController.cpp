#include "ui/notch/MenuBarStatusController.h"

#include "core/StorageProblem.h"

#include "app/focus/FocusStore.h"
#include "app/store/AppStore.h"
#include "ui/icons/AppIcons.h"
#include "ui/notch/StatusNotifierItem.h"
#include "ui/notch/TrayHostWatch.h"
#include "ui/style/AppColor.h"

#include <QAction>
#include <QCursor>
#include <QLoggingCategory>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

#include <utility>
#include <vector>

Q_LOGGING_CATEGORY(lcTrayItem, "app.pallamo.tray")

MenuBarStatusController::MenuBarStatusController(AppStore& store, Environment environment, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_environment(std::move(environment))
{
}

MenuBarStatusController::~MenuBarStatusController()
{
    stop();
}

void MenuBarStatusController::start()
{
    if (m_started)
        return;
    m_started = true;
    connect(&m_store.settings(), &SettingsStore::settingsChanged, this, &MenuBarStatusController::scheduleRefresh);
    for (auto signal : { &TimelineStore::isTrackingPausedChanged, &TimelineStore::todayFlowChanged, &TimelineStore::activityCaptureStatusChanged })
        connect(&m_store.timeline(), signal, this, &MenuBarStatusController::scheduleRefresh);
    connect(&m_store.focus(), &FocusStore::focusChanged, this, &MenuBarStatusController::scheduleRefresh);
    if (!m_environment.trayAvailable && !m_hostWatch) {
        m_hostWatch = new TrayHostWatch(QDBusConnection::sessionBus(), this);
        connect(m_hostWatch, &TrayHostWatch::changed, this, &MenuBarStatusController::scheduleRefresh);
        m_hostWatch->start();
    }
    refresh();
}

void MenuBarStatusController::stop()
{
    if (!m_started && !m_item)
        return;
    m_started = false;
    disconnect(&m_store, nullptr, this, nullptr);
    disconnect(&m_store.focus(), nullptr, this, nullptr);
    delete m_hostWatch;
    m_hostWatch = nullptr;
    updateClock(MenuBarStatusKind::recording, false);
    removeStatusItem();
    m_store.settings().setTrayAvailable(std::nullopt);
}

void MenuBarStatusController::scheduleRefresh()
{
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    QPointer<MenuBarStatusController> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        self->m_refreshQueued = false;
        if (self->m_started)
            self->refresh();
    });
}

MenuBarStatusProjection MenuBarStatusController::currentProjection() const
{
    const QDateTime now = m_store.now();
    MenuBarStatusProjection projection = MenuBarStatusProjection::resolve(m_store.timeline().isTrackingPaused(),
        m_store.focus().focus().phase(),
        m_store.focus().focusCompactTime(now), m_store.focus().manualBreakRemainingText(now));
    // Recording that is not being saved says so instead of "记录中".
    if (projection.kind == MenuBarStatusKind::recording)
        if (const auto problem = StorageProblems::shownFor(m_store.timeline().activityCaptureStatus())) {
            projection.title = *problem;
            projection.statusText = *problem;
        }
    return projection;
}

void MenuBarStatusController::removeStatusItem()
{
    if (m_item)
        m_item->hide();
    m_item.reset();
    m_notifier.reset();
    m_menu.reset();
    m_menuEntries.clear();
}

MenuBarStatusController::Host MenuBarStatusController::host() const
{
    if (m_environment.trayAvailable)
        return m_environment.trayAvailable() ? Host::qt : Host::none;
    if (!m_hostWatch)
        return Host::none;
    if (m_hostWatch->isStatusNotifierHostReady())
        return Host::statusNotifier;
    if (!TrayHostWatch::xembedTrayPresent())
        return Host::none;
    // Qt's item asks the watcher when the process makes its first one and keeps that kind: it is
    // made only once the watcher says no host is there, so that it docks in the XEmbed tray.
    switch (qtItemKind()) {
    case QtItemKind::xembed:
        return Host::qt;
    case QtItemKind::notXEmbed:
        return Host::none;
    case QtItemKind::unasked:
        break;
    }
    return m_hostWatch->watcherSaysNoHost() ? Host::qt : Host::none;
}

MenuBarStatusController::QtItemKind& MenuBarStatusController::qtItemKind()
{
    static QtItemKind kind = QtItemKind::unasked;
    return kind;
}

MenuBarStatusController::QtItemKind MenuBarStatusController::askQtItemKind()
{
    // The watcher's last answer may be older than a host that just registered (one starting
    // with the program): Qt would then see the host and put its item on the bus.
    const bool before = TrayHostWatch::statusNotifierHostRegisteredNow();
    QSystemTrayIcon::isSystemTrayAvailable(); // Qt asks the watcher here, once per process
    const bool after = TrayHostWatch::statusNotifierHostRegisteredNow();
    return !before && !after ? QtItemKind::xembed : QtItemKind::notXEmbed;
}

void MenuBarStatusController::ensureMenu()
{
    if (m_menu)
        return;
    m_menu = std::make_unique<QMenu>();
    connect(m_menu.get(), &QMenu::aboutToShow, this, &MenuBarStatusController::rebuildMenu);
}

void MenuBarStatusController::ensureStatusItem()
{
    const Host wanted = host();
    if (wanted == Host::none) {
        // The host went: the item is made again for the next one, which registers it afresh.
        if (m_item || m_notifier) {
            if (m_item)
                m_item->hide();
            m_item.reset();
            m_notifier.reset();
        }
        if (!m_noTrayLogged) {
            m_noTrayLogged = true;
            qCWarning(lcTrayItem, "no system tray host is available; waiting for one");
        }
        return;
    }
    if ((wanted == Host::qt && m_item) || (wanted == Host::statusNotifier && m_notifier))
        return;
    if (m_item)
        m_item->hide();
    m_item.reset();
    m_notifier.reset();
    if (wanted == Host::statusNotifier) {
        m_notifier = std::make_unique<StatusNotifierItem>(m_menu.get(), QDBusConnection::sessionBus());
        rebuildMenu();
        connect(m_notifier.get(), &StatusNotifierItem::activated, this, [this] {
            if (m_menu)
                m_menu->popup(QCursor::pos());
        });
        if (!m_notifier->show())
            qCWarning(lcTrayItem, "the tray item could not be put on the session bus");
        return;
    }
    // Qt's item only for an XEmbed tray, made while no StatusNotifier host is there: Qt picks
    // its kind when the process first asks, and keeps it.
    if (!m_environment.trayAvailable && qtItemKind() == QtItemKind::unasked) {
        qtItemKind() = askQtItemKind();
        if (qtItemKind() != QtItemKind::xembed) {
            // A host is there (or came and went): the program's own item follows the watch.
            qCInfo(lcTrayItem, "a StatusNotifier host registered while the tray was chosen; Qt's item stays unmade");
            return;
        }
    }
    m_item = std::make_unique<QSystemTrayIcon>();
    // The menu is complete before the item registers: a host reads it at once and may show
    // that first reading on the first right-click.
    rebuildMenu();
    m_item->setContextMenu(m_menu.get());
    connect(m_item.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger && m_menu)
            m_menu->popup(QCursor::pos());
    });
}

void MenuBarStatusController::refresh()
{
    if (!m_environment.trayAvailable)
        m_store.settings().setTrayAvailable(host() != Host::none);
    const NotchSettings& settings = m_store.settings().settings().notch;
    if (settings.topStatusPresentation != TopStatusPresentation::menuBar) {
        updateClock(MenuBarStatusKind::recording, false);
        removeStatusItem();
        return;
    }
    ensureMenu();
    ensureStatusItem();
    rebuildMenu();
    const MenuBarStatusProjection projection = currentProjection();
    const bool withStatus = settings.menuBarDisplayStyle == MenuBarDisplayStyle::iconAndStatus;
    updateClock(projection.kind, withStatus && (m_item || m_notifier));
    if (!m_item && !m_notifier)
        return;
    const QIcon icon = AppIcons::symbolIcon(projection.symbolName, AppColor::textPrimary(), 22);
    // A tray has no text beside the icon: the status is the tooltip's second line.
    QString tip = QStringLiteral("Pallamo · ") + projection.title;
    if (withStatus)
        tip += QLatin1Char('\n') + projection.statusText;
    if (m_notifier) {
        m_notifier->setIcon(icon);
        m_notifier->setToolTip(tip);
        return;
    }
    m_item->setIcon(icon);
    m_item->setToolTip(tip);
    if (!m_item->isVisible())
        m_item->show();
}

void MenuBarStatusController::updateClock(MenuBarStatusKind kind, bool withStatus)
{
    if (!withStatus || !MenuBarStatusProjection::needsClock(kind)) {
        delete m_clock;
        m_clock = nullptr;
        return;
    }
    if (m_clock)
        return;
    m_clock = new QTimer(this);
    m_clock->setTimerType(Qt::PreciseTimer);
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &MenuBarStatusController::refresh);
    m_clock->start();
}

void MenuBarStatusController::rebuildMenu()
{
    if (!m_menu)
        return;
    const MenuBarStatusProjection projection = currentProjection();
    std::vector<std::pair<QString, std::function<void()>>> entries;
    const auto add
        = [&entries](const QString& text, std::function<void()> action) { entries.emplace_back(text, std::move(action)); };
    AppStore& store = m_store;
    switch (projection.kind) {
    case MenuBarStatusKind::focusActive:
    case MenuBarStatusKind::focusPaused:
        add(projection.kind == MenuBarStatusKind::focusActive ? QStringLiteral("暂停专注") : QStringLiteral("继续专注"),
            [&store] { store.focus().toggleFocusPauseFromMenuBar(); });
        add(QStringLiteral("结束专注"), [&store] { store.focus().endFocusFromMenuBar(); });
        break;
    case MenuBarStatusKind::manualBreak:
        add(QStringLiteral("结束休息"), [&store] { store.focus().endManualBreak(store.now()); });
        break;
    case MenuBarStatusKind::recording:
    case MenuBarStatusKind::trackingPaused:
        add(QStringLiteral("开始专注"), [&store] { store.focus().startFocusFromMenuBar(); });
        add(QStringLiteral("休息 5 分钟"), [&store] { store.focus().startManualBreak(store.now()); });
        break;
    }
    add(store.timeline().isTrackingPaused() ? QStringLiteral("恢复记录") : QStringLiteral("暂停记录"),
        [&store] { store.timeline().toggleTrackingFromMenuBar(); });
    add({}, {});
    add(QStringLiteral("打开时间流"), [this, &store] {
        store.timeline().openCurrentZedeRiviBlockFromMenuBar();
        if (m_environment.activateMainWindow)
            m_environment.activateMainWindow();
    });
    add(QStringLiteral("设置…"), [this] {
        if (m_environment.mayOpenSettings && m_environment.mayOpenSettings() && m_environment.openSettings)
            m_environment.openSettings();
    });
    add({}, {});
    add(QStringLiteral("退出 Pallamo"), [this] {
        if (m_environment.quit)
            m_environment.quit();
    });

    // Entries that stay are kept: a host holds their ids from its last reading, and a click
    // on an id that was rebuilt away would do nothing.
    QStringList texts { projection.title };
    for (const auto& entry : entries)
        texts << entry.first;
    if (texts == m_menuEntries)
        return;
    m_menuEntries = texts;
    m_menu->clear();
    m_menu->addAction(projection.title)->setEnabled(false);
    m_menu->addSeparator();
    for (auto& [text, action] : entries) {
        if (text.isEmpty()) {
            m_menu->addSeparator();
            continue;
        }
        QAction* item = m_menu->addAction(text);
        item->setEnabled(true);
        connect(item, &QAction::triggered, this, [action = std::move(action)] { action(); });
    }
}
