// The tray item as a desktop's tray host sees it: on a private session bus with a
// StatusNotifierWatcher of the test's own, the item registers, its menu is read through
// com.canonical.dbusmenu (GetLayout) and triggered (Event). Needs the xcb platform, whose
// theme speaks the StatusNotifierItem protocol.
#include "../shell/ShellStoreFixture.h"
#include "NotchTestSupport.h"

#include "app/focus/FocusStore.h"
#include "app/notch/NativeNotchView.h"
#include "ui/notch/MenuBarStatusController.h"
#include "ui/notch/StatusNotifierItem.h"
#include "ui/notch/NotchPanelController.h"

#include "support/TrayHostStandIn.h"
#include "support/X11Probe.h"

#include "platform/linux/desktop/X11Selections.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

using X11Probe::pumpUntil;

namespace {

bool hasTrayRoad()
{
    return QGuiApplication::platformName() == QStringLiteral("xcb")
        && !QStandardPaths::findExecutable(QStringLiteral("gdbus")).isEmpty()
        && QDBusConnection::sessionBus().isConnected();
}

// The labels in order, as one readable line.
std::string labelsOf(const std::vector<TrayHostStandIn::MenuEntry>& entries)
{
    QStringList labels;
    for (const TrayHostStandIn::MenuEntry& entry : entries)
        labels << entry.label;
    return labels.join(QStringLiteral(" / ")).toStdString();
}

int idOf(const std::vector<TrayHostStandIn::MenuEntry>& entries, const QString& label)
{
    for (const TrayHostStandIn::MenuEntry& entry : entries)
        if (entry.label == label)
            return entry.id;
    return -1;
}

// A real XEmbed tray (trayer) on the test's display, ended with the test.
class XEmbedTray {
public:
    static bool installed() { return !QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty(); }
    bool start()
    {
        m_process.setProgram(QStringLiteral("trayer"));
        m_process.setArguments({ QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--height"), QStringLiteral("24") });
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        return m_process.waitForStarted(30000)
            && pumpUntil([] { return X11Selections::hasOwner("_NET_SYSTEM_TRAY_S0").value_or(false); });
    }
    bool stop()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(30000))
            m_process.kill();
        m_process.waitForFinished(30000);
        return pumpUntil([] { return !X11Selections::hasOwner("_NET_SYSTEM_TRAY_S0").value_or(true); });
    }
    ~XEmbedTray()
    {
        if (m_process.state() != QProcess::NotRunning)
            stop();
    }

private:
    QProcess m_process;
};

// Whether a tray took our XEmbed icon in: Qt's window for it has a parent other than the root.
bool xembedIconDocked()
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    for (QWidget* widget : QApplication::allWidgets()) {
        if (qstrcmp(widget->metaObject()->className(), "QSystemTrayIconSys") != 0 || !widget->testAttribute(Qt::WA_WState_Created))
            continue;
        xcb_query_tree_reply_t* tree
            = xcb_query_tree_reply(connection, xcb_query_tree(connection, xcb_window_t(widget->winId())), nullptr);
        const bool docked = tree && tree->parent != tree->root;
        std::free(tree);
        if (docked)
            return true;
    }
    return false;
}

const std::string recordingMenu = "记录中 / 开始专注 / 休息 5 分钟 / 暂停记录 / 打开时间流 / 设置… / 退出 Pallamo";
const std::string focusMenu = "专注中 / 暂停专注 / 结束专注 / 暂停记录 / 打开时间流 / 设置… / 退出 Pallamo";

} // namespace

TEST(TrayDBusTest, TheMenuIsReadAndTriggeredThroughDBusMenu)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb")
        || QStandardPaths::findExecutable(QStringLiteral("gdbus")).isEmpty()
        || !QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "needs the xcb platform, a session bus and gdbus";
    TrayHostStandIn host;
    ASSERT_TRUE(host.isRunning());

    ShellStoreFixture f;
    QuietNotchPanel quiet(*f.store);
    NotchPanelController& panel = quiet.controller;
    panel.show();

    MenuBarStatusController tray(*f.store, MenuBarStatusController::Environment {});
    tray.start();
    f.store->settings().updateTopStatusPresentation(TopStatusPresentation::menuBar);
    const std::optional<TrayHostStandIn::Item> item = host.waitForItem();
    ASSERT_TRUE(item) << "the item never registered";
    ASSERT_TRUE(tray.notifierItem() && tray.notifierItem()->isRegistered()) << "the program's own item speaks to the host";
    const QString menuPath = TrayHostStandIn::menuPath(*item);
    ASSERT_FALSE(menuPath.isEmpty());

    std::vector<TrayHostStandIn::MenuEntry> entries;
    QString layout;
    ASSERT_TRUE(pumpUntil([&] {
        entries = TrayHostStandIn::readMenu(*item, menuPath, &layout);
        return entries.size() >= 7;
    })) << layout.toStdString();
    QStringList labels;
    for (const TrayHostStandIn::MenuEntry& entry : entries)
        labels << entry.label;
    EXPECT_EQ(labels, (QStringList { "记录中", "开始专注", "休息 5 分钟", "暂停记录", "打开时间流", "设置…", "退出 Pallamo" }));

    const auto start = std::find_if(
        entries.begin(), entries.end(), [](const TrayHostStandIn::MenuEntry& e) { return e.label == "开始专注"; });
    ASSERT_NE(start, entries.end());
    TrayHostStandIn::trigger(*item, menuPath, start->id);
    ASSERT_TRUE(pumpUntil([&] { return f.store->focus().hasActiveFocus(); }));
    EXPECT_TRUE(pumpUntil([&] { return panel.view()->surfaceState().kind == NotchSurfaceState::Kind::focusStartReceipt; }));
    EXPECT_TRUE(panel.isPanelVisible()) << "the receipt shows the panel even in the tray mode";

    tray.stop();
    panel.close();
}

// A host reads the menu when the item registers and may show that reading on the first
// right-click, before any announcement: it must be complete then, keep its ids when announced,
// and follow the state without one.
TEST(TrayDBusTest, TheFirstReadingOfTheMenuIsCompleteAndItsIdsHoldUntilTheStateChanges)
{
    if (!hasTrayRoad())
        GTEST_SKIP() << "needs the xcb platform, a session bus and gdbus";
    TrayHostStandIn host;
    ASSERT_TRUE(host.isRunning());
    ShellStoreFixture f;
    MenuBarStatusController tray(*f.store, MenuBarStatusController::Environment {});
    tray.start();
    f.store->settings().updateTopStatusPresentation(TopStatusPresentation::menuBar);
    const std::optional<TrayHostStandIn::Item> item = host.waitForItem();
    ASSERT_TRUE(item) << "the item never registered";
    const QString menuPath = TrayHostStandIn::menuPath(*item);
    ASSERT_FALSE(menuPath.isEmpty());

    QString layout;
    const std::vector<TrayHostStandIn::MenuEntry> first = TrayHostStandIn::readLayout(*item, menuPath, &layout);
    EXPECT_EQ(labelsOf(first), recordingMenu) << layout.toStdString();
    const std::vector<TrayHostStandIn::MenuEntry> announced = TrayHostStandIn::readMenu(*item, menuPath, &layout);
    ASSERT_EQ(labelsOf(announced), recordingMenu) << layout.toStdString();
    for (const TrayHostStandIn::MenuEntry& entry : first)
        EXPECT_EQ(idOf(announced, entry.label), entry.id) << entry.label.toStdString() << " was renumbered";

    // A click on an id of the first reading acts, and the state reaches the exported menu.
    TrayHostStandIn::trigger(*item, menuPath, idOf(first, QStringLiteral("开始专注")));
    ASSERT_TRUE(pumpUntil([&] { return f.store->focus().hasActiveFocus(); }));
    EXPECT_TRUE(pumpUntil([&] { return labelsOf(TrayHostStandIn::readLayout(*item, menuPath, &layout)) == focusMenu; }))
        << layout.toStdString();
    tray.stop();
}

// The tray set while no host runs (a desktop whose panel starts late, or restarts): the item
// waits and registers when a watcher appears on the session bus, and again with the next one.
TEST(TrayDBusTest, AHostThatStartsAfterTheProgramFindsTheItemAndSoDoesTheNextOne)
{
    if (!hasTrayRoad())
        GTEST_SKIP() << "needs the xcb platform, a session bus and gdbus";
    ASSERT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(
        QStringLiteral("org.kde.StatusNotifierWatcher")))
        << "the test's bus has a tray host of its own";
    ShellStoreFixture f;
    MenuBarStatusController tray(*f.store, MenuBarStatusController::Environment {});
    tray.start();
    f.store->settings().updateTopStatusPresentation(TopStatusPresentation::menuBar);
    QCoreApplication::processEvents();
    EXPECT_FALSE(tray.statusItem()) << "no item before a host can show it";

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "the first host" : "the host started again");
        TrayHostStandIn host;
        ASSERT_TRUE(host.isRunning());
        const std::optional<TrayHostStandIn::Item> item = host.waitForItem();
        ASSERT_TRUE(item) << "the item never registered";
        const QString menuPath = TrayHostStandIn::menuPath(*item);
        ASSERT_FALSE(menuPath.isEmpty());
        QString layout;
        EXPECT_EQ(labelsOf(TrayHostStandIn::readLayout(*item, menuPath, &layout)), recordingMenu)
            << layout.toStdString();
    }
    tray.stop();
}

// An XEmbed tray (a panel like trayer) that starts after the program: the icon is made and
// docked as soon as the tray announces itself, without waiting for a state change; and again
// in the next tray when that one restarts.
TEST(TrayDBusTest, AnXEmbedTrayThatStartsAfterTheProgramGetsTheIcon)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb") || !XEmbedTray::installed())
        GTEST_SKIP() << "needs the xcb platform and trayer";
    ASSERT_FALSE(X11Selections::hasOwner("_NET_SYSTEM_TRAY_S0").value_or(true)) << "the display has a tray already";
    ShellStoreFixture f;
    MenuBarStatusController tray(*f.store, MenuBarStatusController::Environment {});
    tray.start();
    f.store->settings().updateTopStatusPresentation(TopStatusPresentation::menuBar);
    QCoreApplication::processEvents();
    EXPECT_FALSE(tray.statusItem()) << "no item before a tray can show it";

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "the first tray" : "the tray started again");
        XEmbedTray trayer;
        ASSERT_TRUE(trayer.start()) << "trayer did not take the tray selection";
        EXPECT_TRUE(pumpUntil([&] { return tray.statusItem() && tray.statusItem()->isVisible() && xembedIconDocked(); }))
            << "the tray never took the icon in";
        ASSERT_TRUE(trayer.stop());
    }
    tray.stop();
}

namespace {

// The tray chosen with one kind of host running; that host goes and the other kind starts:
// the item moves to it.
void movesToTheOtherKindOfHost(bool xembedFirst)
{
    if (!hasTrayRoad() || !XEmbedTray::installed())
        GTEST_SKIP() << "needs the xcb platform, a session bus, gdbus and trayer";
    ShellStoreFixture f;
    MenuBarStatusController tray(*f.store, MenuBarStatusController::Environment {});
    tray.start();
    f.store->settings().updateTopStatusPresentation(TopStatusPresentation::menuBar);
    const auto xembedShows = [&] {
        EXPECT_TRUE(pumpUntil([&] { return tray.statusItem() && tray.statusItem()->isVisible() && xembedIconDocked(); }))
            << "the XEmbed tray never took the icon in";
    };
    const auto statusNotifierShows = [&](TrayHostStandIn& host) {
        const std::optional<TrayHostStandIn::Item> item = host.waitForItem();
        ASSERT_TRUE(item) << "the item never registered with the StatusNotifier host";
        const QString menuPath = TrayHostStandIn::menuPath(*item);
        ASSERT_FALSE(menuPath.isEmpty());
        QString layout;
        EXPECT_EQ(labelsOf(TrayHostStandIn::readLayout(*item, menuPath, &layout)), recordingMenu) << layout.toStdString();
    };
    if (xembedFirst) {
        XEmbedTray trayer;
        ASSERT_TRUE(trayer.start());
        xembedShows();
        ASSERT_TRUE(trayer.stop());
        TrayHostStandIn host;
        ASSERT_TRUE(host.isRunning());
        ASSERT_NO_FATAL_FAILURE(statusNotifierShows(host));
    } else {
        {
            TrayHostStandIn host;
            ASSERT_TRUE(host.isRunning());
            ASSERT_NO_FATAL_FAILURE(statusNotifierShows(host));
        }
        XEmbedTray trayer;
        ASSERT_TRUE(trayer.start());
        xembedShows();
        EXPECT_FALSE(tray.notifierItem()) << "the item of the host that went is gone";
    }
    tray.stop();
}

} // namespace

TEST(TrayDBusTest, AStatusNotifierHostThatStartsAfterTheXEmbedTrayWentGetsTheItem)
{
    movesToTheOtherKindOfHost(true);
}

TEST(TrayDBusTest, AnXEmbedTrayThatStartsAfterTheStatusNotifierHostWentGetsTheIcon)
{
    movesToTheOtherKindOfHost(false);
}
