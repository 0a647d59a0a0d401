// The tray item as a desktop's tray host sees it: on a private session bus with a
// StatusNotifierWatcher of the test's own, the item registers, its menu is read through
// com.canonical.dbusmenu (GetLayout) and triggered (Event). Needs the xcb platform, whose
// theme speaks the StatusNotifierItem protocol.
#include "../shell/ShellStoreFixture.h"
#include "NotchTestSupport.h"

#include "app/agent/CodexCompletionController.h"
#include "app/notch/NativeNotchView.h"
#include "ui/notch/MenuBarStatusController.h"
#include "ui/notch/NotchPanelController.h"

#include <QApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QMutex>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QThread>

#include <gtest/gtest.h>

namespace {

template <typename Predicate> bool pumpUntil(Predicate done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return done();
}

// The watcher a tray host would run; it lives on a thread of its own so the item's
// synchronous questions are answered while the main thread waits.
class Watcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
public:
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const
    {
        QMutexLocker lock(&m_mutex);
        return m_items;
    }
    QString lastItem() const
    {
        QMutexLocker lock(&m_mutex);
        return m_items.isEmpty() ? QString() : m_items.last();
    }

public Q_SLOTS:
    Q_SCRIPTABLE void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message)
    {
        QMutexLocker lock(&m_mutex);
        // An item may name itself by its path; then the sender is its service.
        m_items << (service.startsWith(QLatin1Char('/')) ? message.service() + service : service);
    }
    Q_SCRIPTABLE void RegisterStatusNotifierHost(const QString&) { }

private:
    mutable QMutex m_mutex;
    QStringList m_items;
};

// The item answers on this thread: keep its events running while gdbus waits.
QString gdbus(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("gdbus"), arguments);
    pumpUntil([&] { return process.state() == QProcess::NotRunning; }, 15000);
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

struct MenuEntry {
    int id;
    QString label;
};

QString lastLayout;

std::vector<MenuEntry> layoutOf(const QString& service, const QString& path)
{
    const QString text = gdbus({ QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"), service,
        QStringLiteral("--object-path"), path, QStringLiteral("--method"), QStringLiteral("com.canonical.dbusmenu.GetLayout"),
        QStringLiteral("--"), QStringLiteral("0"), QStringLiteral("-1"), QStringLiteral("[]") });
    lastLayout = text;
    std::vector<MenuEntry> entries;
    static const QRegularExpression item(QStringLiteral("<\\((\\d+), \\{([^}]*)\\}"));
    static const QRegularExpression label(QStringLiteral("'label': <'([^']*)'>"));
    for (auto it = item.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const auto l = label.match(m.captured(2));
        if (l.hasMatch())
            entries.push_back({ m.captured(1).toInt(), l.captured(1) });
    }
    return entries;
}

class Silent : public CodexEventSource {
public:
    bool start(Handler) override { return true; }
    void stop() override { }
};

} // namespace

TEST(TrayDBusTest, TheMenuIsReadAndTriggeredThroughDBusMenu)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb")
        || QStandardPaths::findExecutable(QStringLiteral("gdbus")).isEmpty()
        || !QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "needs the xcb platform, a session bus and gdbus";
    QThread thread;
    Watcher watcher;
    watcher.moveToThread(&thread);
    thread.start();
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("tray-watcher"));
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
        QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportAllProperties));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));

    ShellStoreFixture f;
    ManualNotchTimers timers;
    auto log = std::make_shared<RecordingNotchDesktop::Log>();
    CodexCompletionController::Dependencies deps;
    deps.source = std::make_unique<Silent>();
    CodexCompletionController reminders(std::move(deps));
    NotchPanelController::Environment e;
    e.desktop = std::make_unique<RecordingNotchDesktop>(log);
    e.pointerLocation = [] { return QPointF(-100, -100); };
    e.timers = &timers;
    e.clockMs = [&timers] { return timers.now; };
    e.reminders = &reminders;
    e.pollsPointer = false;
    e.viewOptions.timers = &timers;
    e.viewOptions.reduceMotion = [] { return true; };
    e.viewOptions.shortcuts = [] { return static_cast<GlobalShortcutRegistry*>(nullptr); };
    NotchPanelController panel(*f.store, std::move(e));
    panel.show();

    MenuBarStatusController tray(*f.store, MenuBarStatusController::Environment {});
    tray.start();
    f.store->updateTopStatusPresentation(TopStatusPresentation::menuBar);
    ASSERT_TRUE(pumpUntil([&] { return !watcher.lastItem().isEmpty(); }, 10000)) << "the item never registered";
    ASSERT_TRUE(QSystemTrayIcon::isSystemTrayAvailable());

    QString service = watcher.lastItem();
    QString itemPath = QStringLiteral("/StatusNotifierItem");
    if (const int slash = service.indexOf(QLatin1Char('/')); slash > 0) {
        itemPath = service.mid(slash);
        service = service.left(slash);
    }
    const QString menuProperty = gdbus({ QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
        service, QStringLiteral("--object-path"), itemPath, QStringLiteral("--method"),
        QStringLiteral("org.freedesktop.DBus.Properties.Get"), QStringLiteral("org.kde.StatusNotifierItem"),
        QStringLiteral("Menu") });
    const QRegularExpressionMatch pathMatch = QRegularExpression(QStringLiteral("objectpath '([^']+)'")).match(menuProperty);
    ASSERT_TRUE(pathMatch.hasMatch()) << menuProperty.toStdString();
    const QString menuPath = pathMatch.captured(1);

    // The host announces the menu before showing it, then reads it.
    gdbus({ QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"), service,
        QStringLiteral("--object-path"), menuPath, QStringLiteral("--method"),
        QStringLiteral("com.canonical.dbusmenu.AboutToShow"), QStringLiteral("0") });
    QApplication::processEvents();
    std::vector<MenuEntry> entries;
    ASSERT_TRUE(pumpUntil([&] {
        entries = layoutOf(service, menuPath);
        return entries.size() >= 7;
    }, 10000)) << lastLayout.toStdString();
    QStringList labels;
    for (const MenuEntry& entry : entries)
        labels << entry.label;
    EXPECT_EQ(labels, (QStringList { "记录中", "开始专注", "休息 5 分钟", "暂停记录", "打开时间流", "设置…", "退出 Pallamo" }));

    const auto start = std::find_if(entries.begin(), entries.end(), [](const MenuEntry& e) { return e.label == "开始专注"; });
    ASSERT_NE(start, entries.end());
    gdbus({ QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"), service,
        QStringLiteral("--object-path"), menuPath, QStringLiteral("--method"), QStringLiteral("com.canonical.dbusmenu.Event"),
        QString::number(start->id), QStringLiteral("clicked"), QStringLiteral("<0>"), QStringLiteral("0") });
    ASSERT_TRUE(pumpUntil([&] { return f.store->hasActiveFocus(); }, 10000));
    EXPECT_TRUE(pumpUntil([&] { return panel.view()->surfaceState().kind == NotchSurfaceState::Kind::focusStartReceipt; }, 5000));
    EXPECT_TRUE(panel.isPanelVisible()) << "the receipt shows the panel even in the tray mode";

    tray.stop();
    panel.close();
    bus.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    QDBusConnection::disconnectFromBus(QStringLiteral("tray-watcher"));
    thread.quit();
    thread.wait();
}

#include "TrayDBusTest.moc"
