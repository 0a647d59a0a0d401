// The tray item as a desktop's tray host sees it: on a private session bus with a
// StatusNotifierWatcher of the test's own, the item registers, its menu is read through
// com.canonical.dbusmenu (GetLayout) and triggered (Event). Needs the xcb platform, whose
// theme speaks the StatusNotifierItem protocol.
#include "../shell/ShellStoreFixture.h"
#include "NotchTestSupport.h"

#include "app/focus/FocusStore.h"
#include "app/notch/NativeNotchView.h"
#include "ui/notch/MenuBarStatusController.h"
#include "ui/notch/NotchPanelController.h"

#include "support/TrayHostStandIn.h"
#include "support/X11Probe.h"

#include <QApplication>
#include <QDBusConnection>
#include <QStandardPaths>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

using X11Probe::pumpUntil;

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
    ASSERT_TRUE(QSystemTrayIcon::isSystemTrayAvailable());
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
