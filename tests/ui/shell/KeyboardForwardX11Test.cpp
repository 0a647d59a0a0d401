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
#include <QScreen>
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
    std::function<void(PallamoApp&, const X11Probe::Connection&)> bring;
    bool opensSettings;
    // The page the keyboard is on when the other window comes in front; the road brings the
    // day plan, which then starts on its first control.
    ShellSection from = ShellSection::dayPlan;
};

// The top panel's "Day Plan", pressed with the real pointer once the panel has expanded under
// it, and the pointer then leaving the panel.
void pressTopPanelsDayPlan(const X11Probe::Connection& x)
{
    QWidget* panel = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowTitle() == QStringLiteral("Pallamo Notch") && w->isVisible())
                panel = w;
        return panel != nullptr;
    }, 120000)) << "no top panel";
    const QRect area = panel->screen()->geometry();
    xdotool({ QStringLiteral("mousemove"), QString::number(area.center().x()), QString::number(area.top() + 4) });
    QAbstractButton* plan = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        for (auto* b : panel->findChildren<QAbstractButton*>())
            if (b->isVisible() && (b->text() == QStringLiteral("Day Plan") || b->accessibleName() == QStringLiteral("Day Plan")))
                plan = b;
        return plan != nullptr;
    }, 120000)) << "the top panel did not expand under the pointer";
    const QPoint at = plan->mapToGlobal(plan->rect().center());
    xdotool({ QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()) });
    ASSERT_TRUE(pumpUntil([&] { return x.inputRegion(xcb_window_t(panel->winId())).contains(panel->mapFromGlobal(at)); }));
    xdotool({ QStringLiteral("click"), QStringLiteral("1") });
    // The pointer goes back down, and the panel folds.
    xdotool({ QStringLiteral("mousemove"), QString::number(area.center().x()), QString::number(area.center().y()) });
}

// Brings the window forward by `road` over another program's window: the keyboard is on a
// named control, settings on their first control (not on the unnamed page that took it while
// the window was behind), a page on what had the keyboard before the window went behind.
void bringForwardOverAnotherWindow(const Road& road)
{
    X11_DESKTOP_OR_SKIP(x, wm, "xmessage");

    ShellStoreFixture f;
    ShellProgram program(f);
    PallamoApp& app = *program.app;
    MainWindow* window = app.mainWindow();
    AppShellView* shell = window->shell();
    ASSERT_TRUE(pumpUntil([&] { return x.isViewable(xcb_window_t(window->winId())); }, 120000));
    xdotool({ QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window->winId()) });
    ASSERT_TRUE(pumpUntil([&] { return window->isActiveWindow(); }, 120000));
    Q_EMIT shell->sidebar()->sectionClicked(road.from);
    QPointer<QWidget> from;
    ASSERT_TRUE(pumpUntil([&] { return shell->pageSection() == road.from && (from = shell->currentPage()) && from->isVisible(); }));
    if (road.from != ShellSection::dayPlan) {
        // The keyboard in the page the road leaves.
        QWidget* first = nullptr;
        ASSERT_TRUE(pumpUntil([&] { return (first = KeyboardKeeper::firstHolderIn(from)) != nullptr; }));
        first->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(pumpUntil([&] { return QApplication::focusWidget() == first; }));
    }
    const QPointer<QWidget> before(road.from == ShellSection::dayPlan ? QApplication::focusWidget() : nullptr);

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

    ASSERT_NO_FATAL_FAILURE(road.bring(app, x));
    ASSERT_TRUE(pumpUntil([&] { return window->isActiveWindow(); }, 120000)) << "the window never came forward";
    QWidget* expected = nullptr;
    const auto holds = [&] {
        QWidget* w = QApplication::focusWidget();
        if (!window->isActiveWindow())
            return false;
        auto* page = window->findChild<DayPlanView*>();
        if (!road.opensSettings && !page)
            return false;
        if (road.opensSettings) {
            SettingsView* settings = shell->settingsView();
            const auto stops = settings ? KeyboardKeeper::stopsOf(settings) : std::vector<QWidget*> {};
            expected = stops.empty() ? nullptr : stops.front();
        } else {
            expected = KeyboardKeeper::isSensibleHolder(before) ? before.data() : KeyboardKeeper::firstHolderIn(page);
        }
        return expected && w == expected;
    };
    // Settled: still so once the panel has folded and given back whatever it was lent.
    const bool settled = pumpUntil(holds, 30000) && (QTest::qWait(1500), holds());
    EXPECT_TRUE(settled) << "the keyboard is on " << describe(QApplication::focusWidget()).toStdString()
                         << ", not on " << describe(expected).toStdString();
    other.kill();
    other.waitForFinished(30000);
}

} // namespace

TEST(KeyboardForwardX11Test, SettingsFromTheTrayOpenOnTheirFirstControl)
{
    bringForwardOverAnotherWindow({ "settings from the tray",
        [](PallamoApp& app, const X11Probe::Connection&) { app.trayEnvironment().openSettings(); }, true });
}

TEST(KeyboardForwardX11Test, ThePallamoSchemeHandlerBringsThePageWithItsKeyboard)
{
    bringForwardOverAnotherWindow({ "the pallamo:// scheme handler",
        [](PallamoApp& app, const X11Probe::Connection&) {
            app.handleLaterLaunch({ QStringLiteral("pallamo"), QStringLiteral("pallamo://auth/callback?state=x") });
        },
        false });
}

TEST(KeyboardForwardX11Test, ASecondLaunchBringsThePageWithItsKeyboard)
{
    bringForwardOverAnotherWindow(
        { "a second launch", [](PallamoApp& app, const X11Probe::Connection&) { app.handleLaterLaunch({ QStringLiteral("pallamo") }); }, false });
}

TEST(KeyboardForwardX11Test, TheTopPanelsWayBackBringsThePageWithItsKeyboard)
{
    // The top panel and the tray's 打开 call the same way back to the window.
    bringForwardOverAnotherWindow({ "the top panel's way back to the window",
        [](PallamoApp& app, const X11Probe::Connection&) { app.trayEnvironment().activateMainWindow(); }, false });
}

TEST(KeyboardForwardX11Test, TheTopPanelsDayPlanBringsTheWindowForwardAlsoOnTheDayPlan)
{
    bringForwardOverAnotherWindow({ "the top panel's Day Plan on the day plan",
        [](PallamoApp&, const X11Probe::Connection& x) { pressTopPanelsDayPlan(x); }, false });
}

TEST(KeyboardForwardX11Test, TheTopPanelsDayPlanFromAnotherPageLandsOnThePagesFirstControl)
{
    bringForwardOverAnotherWindow({ "the top panel's Day Plan from the focus page",
        [](PallamoApp&, const X11Probe::Connection& x) { pressTopPanelsDayPlan(x); }, false, ShellSection::focus });
}
