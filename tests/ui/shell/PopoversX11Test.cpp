// Under Xvfb (QT_QPA_PLATFORM=xcb) with openbox and xdotool: the popovers pressed with the real
// pointer: the press outside a popup comes from the X server, which Qt does not hand on. The
// desktop has no compositing manager, so it draws a translucent window's clear parts black.
#include "PopoverTable.h"

#include "support/X11Probe.h"

#include "ui/shell/DesktopCompositing.h"

namespace {

using namespace PopoverTable;
using X11Probe::pumpUntil;
using X11Probe::xdotool;

void pressWithThePointer(QWidget* control)
{
    const QPoint at = control->mapToGlobal(control->rect().center());
    xdotool({ QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()) });
    xdotool({ QStringLiteral("click"), QStringLiteral("1") });
}

// A second press on each popover's control closes what the first opened, and nothing opens again.
TEST(PopoversX11Test, APressOnItsControlClosesItsPopupAndDoesNotOpenItAgain)
{
    X11_DESKTOP_OR_SKIP(x, wm);
    // A row that fails stops there; the next still runs.
    for (const Popover& row : popovers()) [&] {
        SCOPED_TRACE(row.name);
        App a;
        ASSERT_TRUE(pumpUntil([&] { return x.isViewable(xcb_window_t(a.window()->winId())); }, 120000));
        xdotool({ QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(a.window()->winId()) });
        ASSERT_TRUE(pumpUntil([&] { return a.window()->isActiveWindow(); }, 120000));
        ASSERT_NO_FATAL_FAILURE(row.prepare(a));
        settleShell();
        const QPointer<QWidget> control(row.control(a));
        ASSERT_TRUE(control);

        pressWithThePointer(control);
        QPointer<QWidget> popup;
        ASSERT_TRUE(pumpUntil([&] { return (popup = QApplication::activePopupWidget()) && popup->isVisible(); }, 120000))
            << "the control opened nothing";
        ASSERT_TRUE(control) << "the control went while its popup was open";
        pressWithThePointer(control);
        ASSERT_TRUE(pumpUntil([&] { return QApplication::activePopupWidget() == nullptr; }, 120000))
            << "the press did not close it";
        // The pointer leaves the control: the server delivers that after the press and its
        // release, so whatever they were to open is open by then.
        QPoint away = a.window()->mapToGlobal(a.window()->rect().center());
        if (control->rect().contains(control->mapFromGlobal(away)))
            away = a.window()->mapToGlobal(QPoint(a.window()->width() / 2, 8));
        xdotool({ QStringLiteral("mousemove"), QString::number(away.x()), QString::number(away.y()) });
        ASSERT_TRUE(pumpUntil([&] { return control && !control->underMouse(); }, 120000));
        settleShell();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the press opened it again";
        if (QWidget* again = QApplication::activePopupWidget())
            again->close();
    }();
}

// Without a compositing manager, each translucent popover is cut to its outline: its clear
// corners are no part of the window, so they show what lies below instead of black.
TEST(PopoversX11Test, ATranslucentPopoverIsCutToItsOutlineWhereTheDesktopDoesNotBlend)
{
    X11_DESKTOP_OR_SKIP(x, wm);
    ASSERT_FALSE(DesktopCompositing::translucentWindowsBlend()) << "the desktop has a compositing manager";
    int translucent = 0;
    // A row that fails stops there; the next still runs.
    for (const Popover& row : popovers()) [&] {
        SCOPED_TRACE(row.name);
        App a;
        ASSERT_TRUE(pumpUntil([&] { return x.isViewable(xcb_window_t(a.window()->winId())); }, 120000));
        ASSERT_NO_FATAL_FAILURE(row.prepare(a));
        settleShell();
        QWidget* control = row.control(a);
        ASSERT_TRUE(control);
        control->setFocus(Qt::TabFocusReason);
        QTest::keyClick(control, Qt::Key_Space);
        QPointer<QWidget> popup;
        ASSERT_TRUE(pumpUntil([&] { return (popup = QApplication::activePopupWidget()) && popup->isVisible(); }, 120000))
            << "the control opened nothing";
        settleShell();
        if (popup->testAttribute(Qt::WA_TranslucentBackground)) {
            ++translucent;
            const QRegion shape = popup->mask();
            const QRect r = popup->rect();
            EXPECT_FALSE(shape.isEmpty()) << "not cut";
            EXPECT_TRUE(shape.contains(r.center()));
            for (const QPoint corner : { r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight() })
                EXPECT_FALSE(shape.contains(corner)) << "a clear corner is part of the window: " << corner.x() << ","
                                                     << corner.y();
        }
        popup->close();
    }();
    EXPECT_GT(translucent, 0);
}

} // namespace
