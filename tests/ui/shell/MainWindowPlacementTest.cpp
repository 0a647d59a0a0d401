#include "ShellProgram.h"
#include "ShellStoreFixture.h"

#include "ui/shell/AppShellView.h"
#include "ui/shell/BottomStatusBarView.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/MainWindowPlacement.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

const QSize preferred(1280, 760);
const QSize minimum(1280, 720);

TEST(MainWindowPlacementTest, CentredOnTheScreenAndTheMinimumGivesWayOnlyOnASmallerScreen)
{
    struct Case {
        const char* name;
        QRect available;
        QMargins frame;
        MainWindowPlacement::Placement expected;
    };
    const std::vector<Case> cases {
        { "a large screen keeps the minimum and centres the window", QRect(0, 0, 2560, 1400), {},
            { minimum, QRect(640, 320, 1280, 760) } },
        { "the second screen's own origin", QRect(2560, 0, 1920, 1050), QMargins(0, 30, 0, 0),
            { minimum, QRect(2560 + 320, 30 + 130, 1280, 760) } },
        { "1920 x 1080 at 150 % with a panel", QRect(0, 32, 1280, 688), QMargins(0, 28, 0, 0),
            { QSize(1280, 660), QRect(0, 32 + 28, 1280, 660) } },
        { "1366 x 768 with a panel: the frame counts", QRect(0, 0, 1366, 736), QMargins(1, 30, 1, 1),
            { QSize(1280, 705), QRect(43, 30, 1280, 705) } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto placement = MainWindowPlacement::place(c.available, preferred, minimum, c.frame);
        EXPECT_EQ(placement, c.expected);
        const QRect outer = placement.geometry.marginsAdded(c.frame);
        EXPECT_TRUE(c.available.contains(outer));
    }
}

// On a screen smaller than the window's minimum (1920 x 1080 at 150 % with a panel) the
// window, status bar included, stays on it.
TEST(MainWindowPlacementTest, OnASmallScreenTheStatusBarStaysOnScreen)
{
    ShellStoreFixture f;
    MainWindow window;
    window.setShell(new AppShellView(*f.store, ShellPages::standard(), nullptr, &window));
    const QRect available(0, 32, 1280, 656);
    window.placeWithin(available);
    window.show();
    QApplication::processEvents();
    // Where it lands is the placement's (above); here the window's size and its status bar.
    EXPECT_LE(window.height(), available.height());
    EXPECT_LE(window.width(), available.width());
    EXPECT_LE(window.minimumSize().height(), available.height());
    const BottomStatusBarView* bar = window.shell()->statusBar();
    const QRect barInWindow(bar->mapTo(&window, QPoint(0, 0)), bar->size());
    EXPECT_GT(bar->height(), 0);
    EXPECT_LE(barInWindow.bottom(), window.height() - 1) << "the status bar is cut off";
}

// The program's window, placed on a screen smaller than it and resized before its frame was
// read: the size given keeps, the refit for the frame is only the placement's own.
TEST(MainWindowPlacementTest, AWindowResizedBeforeItsFrameWasReadKeepsItsSize)
{
    ShellStoreFixture f;
    ShellProgram program(f);
    MainWindow* window = program.app->mainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QSize asked = window->screen()->availableGeometry().size() + QSize(400, 200);
    window->resize(asked);
    // Started after the window's own refit, so it comes after it.
    bool past = false;
    QTimer::singleShot(400, [&] { past = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return past; }, 30000));
    EXPECT_EQ(window->size(), asked) << "the refit undid the window's new size";
}

} // namespace
