// Under Xvfb (QT_QPA_PLATFORM=xcb) with openbox and xdotool: the real panel window over a
// real store. It is kept above on every desktop at the top centre, takes no focus, lets a
// click beside the surface through to the window beneath, expands under the pointer, and
// takes the keyboard only for the receipt's field, giving it back after "好的". With
// PALLAMO_SCREENSHOT_DIR set the screen is saved compact and expanded.
#include "../shell/ShellStoreFixture.h"
#include "NotchTestSupport.h"

#include "app/focus/FocusStore.h"
#include "app/notch/NativeNotchView.h"
#include "ui/notch/NotchPanelController.h"
#include "ui/notch/NotchPanelDesktop.h"
#include "ui/notch/NotchSurfaceWidget.h"

#include "support/X11Probe.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>

#include <gtest/gtest.h>

using X11Probe::pumpUntil;
using X11Probe::xdotool;

TEST(NotchPanelX11Test, ThePanelStaysAboveLetsClicksThroughAndLendsTheKeyboard)
{
    X11_DESKTOP_OR_SKIP(x, wm);

    ShellStoreFixture f;
    f.clockStepMs = 0;
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen->geometry();

    // Another program's window covers the top of the screen and holds the keyboard.
    ClickCountingWindow other;
    other.setWindowTitle(QStringLiteral("其他程序"));
    other.setGeometry(area.left() + 40, area.top() + 60, area.width() - 80, 400);
    other.show();
    // Asked of the window manager once it shows the window: a request before that can be lost
    // on a loaded machine, where mapping alone can take tens of seconds. Qt hears of the focus
    // before the window manager names the active window: wait for both.
    const quint32 otherWindow = quint32(other.winId());
    ASSERT_TRUE(pumpUntil([&] { return x.isViewable(xcb_window_t(otherWindow)); }, 120000));
    xdotool({ QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(otherWindow) });
    ASSERT_TRUE(pumpUntil([&] { return other.isActiveWindow() && X11Probe::activeWindow() == otherWindow; }, 120000));

    NotchPanelController controller(*f.store, NotchPanelController::Environment {});
    controller.show();
    QWidget* panel = controller.panel();
    ASSERT_TRUE(panel);
    const auto panelWindow = xcb_window_t(panel->winId());
    EXPECT_TRUE(pumpUntil([&] { return panel->isVisible() && x.isAboveOnEveryDesktop(panelWindow); }))
        << x.atoms(panelWindow, "_NET_WM_STATE").join(' ').toStdString();
    EXPECT_EQ(panel->frameGeometry().x(), int(std::floor(area.x() + area.width() / 2.0 - 342)));
    EXPECT_EQ(panel->frameGeometry().y(), area.top());
    EXPECT_EQ(X11Probe::activeWindow(), otherWindow) << "showing the panel moves no focus";
    saveScreen(QStringLiteral("notch-compact.png"));

    // Beside the surface, inside the panel window: the click reaches the window beneath.
    const QPoint beside(area.center().x() - 320, area.top() + 80);
    X11Probe::clickAt(beside);
    EXPECT_TRUE(pumpUntil([&] { return other.presses == 1; }));

    // The pointer at the top centre expands the surface.
    xdotool({ QStringLiteral("mousemove"), QString::number(area.center().x()), QString::number(area.top() + 4) });
    ASSERT_TRUE(pumpUntil([&] { return controller.isExpandedSurfaceInteractive(); }));
    EXPECT_EQ(controller.view()->presentation(), NotchPresentationMode::hoverExpanded);
    saveScreen(QStringLiteral("notch-expanded.png"));

    // A control of the panel takes the click once the panel's input region holds it.
    const auto press = [&](QWidget* control) {
        const QPoint at = control->mapToGlobal(control->rect().center());
        xdotool({ QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()) });
        EXPECT_TRUE(pumpUntil([&] { return x.inputRegion(panelWindow).contains(panel->mapFromGlobal(at)); }));
        xdotool({ QStringLiteral("click"), QStringLiteral("1") });
    };

    // "开始专注" greets the session with its receipt.
    QAbstractButton* start = controller.surface()->button(QStringLiteral("专注 · ") + controller.view()->selectedFocusDurationText());
    ASSERT_TRUE(start);
    press(start);
    ASSERT_TRUE(pumpUntil([&] { return controller.surface()->receiptField() != nullptr; }));
    pumpUntil([&] { return controller.isExpandedSurfaceInteractive(); });
    saveScreen(QStringLiteral("notch-receipt.png"));

    QPlainTextEdit* field = controller.surface()->receiptField();
    press(field);
    EXPECT_TRUE(pumpUntil([&] { return field->hasFocus(); }));
    xdotool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("notes") });
    EXPECT_TRUE(pumpUntil([&] { return field->toPlainText() == QStringLiteral("notes"); })) << field->toPlainText().toStdString();

    QAbstractButton* okay = controller.surface()->button(QStringLiteral("好的"));
    ASSERT_TRUE(okay);
    press(okay);
    EXPECT_TRUE(pumpUntil([&] { return X11Probe::activeWindow() == otherWindow; }));
    ASSERT_TRUE(f.store->focus().focus().activeSession);
    EXPECT_EQ(f.store->focus().focus().activeSession->intention, QStringLiteral("notes"));

    controller.close();
    wm.terminate();
    wm.waitForFinished(30000);
}

// A click on the receipt away from its controls lends the panel the keyboard and its first
// control takes it; Tab then walks the receipt's controls in order, Return presses the one it
// reached, and the keyboard goes back to the window that had it.
TEST(NotchPanelX11Test, AClickIntoThePanelLendsTheKeyboardThatTabWalksAndReturnPresses)
{
    X11_DESKTOP_OR_SKIP(x, wm);

    ShellStoreFixture f;
    f.clockStepMs = 0;
    const QRect area = QGuiApplication::primaryScreen()->geometry();
    ClickCountingWindow other;
    other.setGeometry(area.left() + 40, area.top() + 60, area.width() - 80, 400);
    other.show();
    // Asked of the window manager once it shows the window: a request before that can be lost
    // on a loaded machine, where mapping alone can take tens of seconds. Qt hears of the focus
    // before the window manager names the active window: wait for both.
    const quint32 otherWindow = quint32(other.winId());
    ASSERT_TRUE(pumpUntil([&] { return x.isViewable(xcb_window_t(otherWindow)); }, 120000));
    xdotool({ QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(otherWindow) });
    ASSERT_TRUE(pumpUntil([&] { return other.isActiveWindow() && X11Probe::activeWindow() == otherWindow; }, 120000));

    NotchPanelController controller(*f.store, NotchPanelController::Environment {});
    controller.show();
    QWidget* panel = controller.panel();
    ASSERT_TRUE(panel);
    const auto panelWindow = xcb_window_t(panel->winId());
    f.store->focus().startFocusFromMenuBar();
    ASSERT_TRUE(pumpUntil([&] { return controller.surface()->receiptField() != nullptr; }));
    pumpUntil([] { return false; }, 1500);
    QPlainTextEdit* field = controller.surface()->receiptField();
    const QPoint beside = field->mapToGlobal(QPoint(-6, field->height() / 2));
    xdotool({ QStringLiteral("mousemove"), QString::number(beside.x()), QString::number(beside.y()) });
    ASSERT_TRUE(pumpUntil([&] { return x.inputRegion(panelWindow).contains(panel->mapFromGlobal(beside)); }));
    xdotool({ QStringLiteral("click"), QStringLiteral("1") });
    ASSERT_TRUE(pumpUntil([&] { return x.inputFocus() == panelWindow; }));
    EXPECT_TRUE(controller.holdsKeyboard());

    // Lent the keyboard, the panel's first control has it.
    EXPECT_TRUE(pumpUntil([&] { return field->hasFocus(); }));
    QStringList walked;
    for (int i = 0; i < 3; ++i) {
        QWidget* before = QApplication::focusWidget();
        xdotool({ QStringLiteral("key"), QStringLiteral("Tab") });
        EXPECT_TRUE(pumpUntil([&] { return QApplication::focusWidget() && QApplication::focusWidget() != before; }))
            << "Tab " << i + 1 << " moved nothing";
        QWidget* now = QApplication::focusWidget();
        ASSERT_TRUE(now && panel->isAncestorOf(now));
        walked << (qobject_cast<QAbstractButton*>(now) ? qobject_cast<QAbstractButton*>(now)->text() : QStringLiteral("field"));
    }
    EXPECT_EQ(walked.join(QStringLiteral(" / ")), QStringLiteral("Project / 去专注界面 / 好的"));
    xdotool({ QStringLiteral("key"), QStringLiteral("Return") });
    EXPECT_TRUE(pumpUntil([&] { return X11Probe::activeWindow() == otherWindow; }));
    EXPECT_FALSE(controller.holdsKeyboard());
    EXPECT_TRUE(pumpUntil([&] { return controller.surface()->receiptField() == nullptr; })) << "好的 left the receipt";

    controller.close();
    wm.terminate();
    wm.waitForFinished(30000);
}

// The desktop's own pointer reading, which the panel polls where no raw motion arrives, is
// where Qt puts the pointer, at the screen's corners as in its middle.
TEST(NotchPanelX11Test, TheDesktopReadsThePointerWhereQtDoes)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb") || !X11Probe::hasTools({ "xdotool" }))
        GTEST_SKIP() << "needs an X display (QT_QPA_PLATFORM=xcb) and xdotool";
    const std::unique_ptr<NotchPanelDesktop> desktop = NotchPanelDesktop::forThisSession();
    const QRect area = QGuiApplication::primaryScreen()->geometry();
    for (const QPoint at : { area.topLeft() + QPoint(5, 7), area.center(), area.bottomRight() - QPoint(3, 2) }) {
        xdotool({ QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()) });
        ASSERT_TRUE(pumpUntil([&] { return QCursor::pos() == at; })) << at.x() << "," << at.y();
        const std::optional<QPointF> read = desktop->pointer();
        ASSERT_TRUE(read);
        EXPECT_EQ(*read, QPointF(at));
    }
}

// A click into the expanded panel's text, not on a control, lends it the keyboard as a click
// on a control does: Escape then folds the panel and gives the keyboard back to the window
// that had it.
TEST(NotchPanelX11Test, EscapeAfterAClickIntoThePanelsTextGivesTheKeyboardBack)
{
    X11_DESKTOP_OR_SKIP(x, wm);

    ShellStoreFixture f;
    f.clockStepMs = 0;
    const QRect area = QGuiApplication::primaryScreen()->geometry();
    ClickCountingWindow other;
    other.setGeometry(area.left() + 40, area.top() + 60, area.width() - 80, 400);
    other.show();
    const quint32 otherWindow = quint32(other.winId());
    ASSERT_TRUE(pumpUntil([&] { return x.isViewable(xcb_window_t(otherWindow)); }, 120000));
    xdotool({ QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(otherWindow) });
    ASSERT_TRUE(pumpUntil([&] { return other.isActiveWindow() && X11Probe::activeWindow() == otherWindow; }, 120000));

    NotchPanelController controller(*f.store, NotchPanelController::Environment {});
    controller.show();
    QWidget* panel = controller.panel();
    ASSERT_TRUE(panel);
    const auto panelWindow = xcb_window_t(panel->winId());
    ASSERT_TRUE(pumpUntil([&] { return panel->isVisible(); }));
    xdotool({ QStringLiteral("mousemove"), QString::number(area.center().x()), QString::number(area.top() + 4) });
    ASSERT_TRUE(pumpUntil([&] { return controller.isExpandedSurfaceInteractive(); }));
    // A point of the surface's own drawing (its text), away from every control.
    QWidget* surface = controller.surface();
    std::optional<QPoint> inside;
    for (int y = 12; y < surface->height() - 12 && !inside; y += 6) {
        for (int xAt = surface->width() / 4; xAt < surface->width() * 3 / 4 && !inside; xAt += 6) {
            if (!surface->childAt(QPoint(xAt, y)))
                inside = QPoint(xAt, y);
        }
    }
    ASSERT_TRUE(inside) << "the expanded surface is all controls";
    const QPoint at = surface->mapToGlobal(*inside);
    xdotool({ QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()) });
    ASSERT_TRUE(pumpUntil([&] { return x.inputRegion(panelWindow).contains(panel->mapFromGlobal(at)); }));
    xdotool({ QStringLiteral("click"), QStringLiteral("1") });
    ASSERT_TRUE(pumpUntil([&] { return x.inputFocus() == panelWindow; })) << "the click lent no keyboard";
    EXPECT_TRUE(controller.holdsKeyboard());
    xdotool({ QStringLiteral("key"), QStringLiteral("Escape") });
    EXPECT_TRUE(pumpUntil([&] { return X11Probe::activeWindow() == otherWindow; })) << "the keyboard stayed in the panel";
    EXPECT_FALSE(controller.holdsKeyboard());
    EXPECT_TRUE(pumpUntil([&] { return !controller.isExpandedSurfaceInteractive(); })) << "Escape left the panel open";

    controller.close();
    wm.terminate();
    wm.waitForFinished(30000);
}
