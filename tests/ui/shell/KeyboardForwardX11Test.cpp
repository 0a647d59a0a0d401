// Under Xvfb (QT_QPA_PLATFORM=xcb) with openbox and xdotool: the window brought forward from
// outside while another program's window is in front, through the application object, its
// shell and a store over a real database file.
#include "ShellProgram.h"

#include "ui/dayplan/DayPlanView.h"
#include "ui/settings/SettingsView.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/KeyboardKeeper.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/PallamoApp.h"
#include "ui/shell/SidebarView.h"

#include "support/X11Probe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using X11Probe::pumpUntil;
using X11Probe::xdotool;

namespace {

QString describe(const QWidget* w)
{
    if (!w)
        return QStringLiteral("nothing");
    QString name = w->accessibleName();
    if (auto* b = qobject_cast<const QAbstractButton*>(w); b && name.isEmpty())
        name = b->text();
    return QStringLiteral("%1 '%2'").arg(QString::fromLatin1(w->metaObject()->className()), name);
}

struct Road {
    const char* name;
    std::function<void(PallamoApp&)> bring;
    bool opensSettings;
};

// Brings the window forward by `road` over another program's window: the keyboard is on a
// named control, settings on their first control (not on the unnamed page that took it while
// the window was behind), a page on what had the keyboard before the window went behind.
void bringForwardOverAnotherWindow(const Road& road)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb")
        || !X11Probe::hasTools({ "xdotool", "openbox", "xmessage" }))
        GTEST_SKIP() << "needs an X display (QT_QPA_PLATFORM=xcb), openbox, xdotool and xmessage";
    const X11Probe::Connection x;
    ASSERT_TRUE(x.isOpen());
    QProcess wm;
    ASSERT_TRUE(X11Probe::startWindowManager(wm, x));

    ShellStoreFixture f;
    ShellProgram program(f);
    PallamoApp& app = *program.app;
    MainWindow* window = app.mainWindow();
    AppShellView* shell = window->shell();
    ASSERT_TRUE(pumpUntil([&] { return x.isViewable(xcb_window_t(window->winId())); }, 120000));
    xdotool({ QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window->winId()) });
    ASSERT_TRUE(pumpUntil([&] { return window->isActiveWindow(); }, 120000));
    Q_EMIT shell->sidebar()->sectionClicked(ShellSection::dayPlan);
    DayPlanView* page = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (page = window->findChild<DayPlanView*>()) && page->isVisible(); }));
    const QPointer<QWidget> before(QApplication::focusWidget());

    // Another program's window comes in front.
    QProcess other;
    other.start(QStringLiteral("xmessage"),
        { QStringLiteral("-name"), QStringLiteral("pallamo-other"), QStringLiteral("另一个程序") });
    ASSERT_TRUE(other.waitForStarted(30000));
    QString id;
    ASSERT_TRUE(pumpUntil([&] {
        id = xdotool({ QStringLiteral("search"), QStringLiteral("--classname"), QStringLiteral("pallamo-other") })
                 .section(QLatin1Char('\n'), 0, 0);
        return !id.isEmpty() && x.isViewable(xcb_window_t(id.toUInt()));
    }, 120000));
    xdotool({ QStringLiteral("windowactivate"), QStringLiteral("--sync"), id });
    ASSERT_TRUE(pumpUntil([&] { return !window->isActiveWindow(); }, 120000)) << "the other window never came in front";

    road.bring(app);
    ASSERT_TRUE(pumpUntil([&] { return window->isActiveWindow(); }, 120000)) << "the window never came forward";
    QWidget* expected = nullptr;
    const auto holds = [&] {
        QWidget* w = QApplication::focusWidget();
        if (road.opensSettings) {
            SettingsView* settings = shell->settingsView();
            const auto stops = settings ? KeyboardKeeper::stopsOf(settings) : std::vector<QWidget*> {};
            expected = stops.empty() ? nullptr : stops.front();
        } else {
            expected = KeyboardKeeper::isSensibleHolder(before) ? before.data() : KeyboardKeeper::firstHolderIn(page);
        }
        return expected && w == expected;
    };
    const bool settled = pumpUntil(holds, 30000) && (QTest::qWait(100), holds());
    EXPECT_TRUE(settled) << "the keyboard is on " << describe(QApplication::focusWidget()).toStdString()
                         << ", not on " << describe(expected).toStdString();
    other.kill();
    other.waitForFinished(30000);
}

} // namespace

TEST(KeyboardForwardX11Test, SettingsFromTheTrayOpenOnTheirFirstControl)
{
    bringForwardOverAnotherWindow({ "settings from the tray",
        [](PallamoApp& app) { app.trayEnvironment().openSettings(); }, true });
}

TEST(KeyboardForwardX11Test, ThePallamoSchemeHandlerBringsThePageWithItsKeyboard)
{
    bringForwardOverAnotherWindow({ "the pallamo:// scheme handler",
        [](PallamoApp& app) {
            app.handleLaterLaunch({ QStringLiteral("pallamo"), QStringLiteral("pallamo://auth/callback?state=x") });
        },
        false });
}

TEST(KeyboardForwardX11Test, ASecondLaunchBringsThePageWithItsKeyboard)
{
    bringForwardOverAnotherWindow(
        { "a second launch", [](PallamoApp& app) { app.handleLaterLaunch({ QStringLiteral("pallamo") }); }, false });
}

TEST(KeyboardForwardX11Test, TheTopPanelsWayBackBringsThePageWithItsKeyboard)
{
    // The top panel and the tray's 打开 call the same way back to the window.
    bringForwardOverAnotherWindow({ "the top panel's way back to the window",
        [](PallamoApp& app) { app.trayEnvironment().activateMainWindow(); }, false });
}
