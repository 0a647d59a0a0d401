// The program's popovers through the application object, its window and shell and a store over
// a real database file: a press on the control that opened one closes it without opening it
// again, a popover puts the keyboard in it on opening, its arrows move between its rows, and the
// pop-ups Qt draws (tooltips, menus, drop-down lists) show the program's surfaces, not Qt's light
// defaults.
#include "PopoverTable.h"

#include "ui/settings/SettingsView.h"
#include "ui/style/AppColor.h"

#include <QComboBox>
#include <QHelpEvent>
#include <QMenu>

#include <optional>

namespace {

using namespace PopoverTable;

TEST(PopoversTest, APopoverTakesTheKeyboardOnOpening)
{
    // A row that fails stops there; the next still runs.
    for (const Popover& row : popovers()) [&] {
        if (!row.takesKeyboard)
            return;
        SCOPED_TRACE(row.name);
        App a;
        ASSERT_NO_FATAL_FAILURE(row.prepare(a));
        settleShell();
        const QPointer<QWidget> control(row.control(a));
        ASSERT_TRUE(control);
        pointer(control, true);
        pointer(control, false);
        QPointer<QWidget> popup;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (popup = QApplication::activePopupWidget()) && popup->isVisible(); }))
            << "the control opened nothing";
        if (auto* menu = qobject_cast<QMenu*>(popup.data())) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return menu->activeAction() != nullptr; })) << "no entry is active";
            if (row.chosenEntry && menu->activeAction())
                EXPECT_TRUE(row.chosenEntry(menu->activeAction()))
                    << "the menu opens on " << menu->activeAction()->text().toStdString();
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] {
                QWidget* focus = QApplication::focusWidget();
                return control && focus && focus->window() == popup && (!row.chosen || row.chosen(control, focus));
            })) << "the keyboard is on " << nameOf(QApplication::focusWidget()).toStdString();
        }
        if (popup)
            popup->close();
    }();
}

// Qt hands the press that closes a popup on to what lies under it, unless the popup says not to
// (where the platform replays presses: Wayland, the offscreen platform with a grab): on the
// control that opened it, that press would open it again.
TEST(PopoversTest, APressOnItsControlClosesItsPopupAndIsNotHandedOnToTheControl)
{
    // A row that fails stops there; the next still runs.
    for (const Popover& row : popovers()) [&] {
        SCOPED_TRACE(row.name);
        App a;
        ASSERT_NO_FATAL_FAILURE(row.prepare(a));
        settleShell();
        const QPointer<QWidget> control(row.control(a));
        ASSERT_TRUE(control);
        pointer(control, true);
        pointer(control, false);
        const QPointer<QWidget> popup = QApplication::activePopupWidget();
        ASSERT_TRUE(QTest::qWaitFor([&] { return popup && popup->isVisible(); })) << "the control opened nothing";

        // What Qt reads as the popup closes (a popup deleted on closing is gone soon after).
        struct Closing : QObject {
            std::optional<bool> keepsThePress;
            bool eventFilter(QObject* watched, QEvent* event) override
            {
                if (event->type() == QEvent::Hide && !keepsThePress)
                    keepsThePress = static_cast<QWidget*>(watched)->testAttribute(Qt::WA_NoMouseReplay);
                return false;
            }
        } closing;
        popup->installEventFilter(&closing);

        ASSERT_TRUE(control) << "the control went while its popup was open";
        pointer(control, true);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the press did not close it";
        ASSERT_TRUE(closing.keepsThePress.has_value());
        EXPECT_TRUE(*closing.keepsThePress) << "the press goes on to the control";
        if (popup)
            popup->removeEventFilter(&closing);
        ASSERT_TRUE(control);
        pointer(control, false);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the release opened it again";
        if (QWidget* again = QApplication::activePopupWidget())
            again->close();
    }();
}

// Escape closes a popover opened from the keyboard and gives the keyboard back to its control.
TEST(PopoversTest, EscapeClosesAPopoverAndGivesTheKeyboardBackToItsControl)
{
    // A row that fails stops there; the next still runs.
    for (const Popover& row : popovers()) [&] {
        SCOPED_TRACE(row.name);
        App a;
        ASSERT_NO_FATAL_FAILURE(row.prepare(a));
        settleShell();
        const QPointer<QWidget> control(row.control(a));
        ASSERT_TRUE(control);
        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == control; }));
        QTest::keyClick(control, Qt::Key_Space);
        QPointer<QWidget> popup;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (popup = QApplication::activePopupWidget()) && popup->isVisible(); }))
            << "Space on the control opened nothing";
        QWidget* inside = QApplication::focusWidget();
        QTest::keyClick(inside && inside->window() == popup ? inside : popup.data(), Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == nullptr; })) << "Escape left it open";
        EXPECT_TRUE(QTest::qWaitFor([&] { return control && QApplication::focusWidget() == control; }))
            << "the keyboard is on " << nameOf(QApplication::focusWidget()).toStdString();
        if (QWidget* open = QApplication::activePopupWidget())
            open->close();
    }();
}

// In a list of a popover's rows, the arrows move the keyboard from row to row, round the ends,
// and Return acts on the row.
TEST(PopoversTest, TheArrowsMoveBetweenAPopoversRows)
{
    App a;
    popovers()[2].prepare(a);
    QWidget* chip = popovers()[2].control(a);
    ASSERT_NE(chip, nullptr);
    pointer(chip, true);
    pointer(chip, false);
    ASSERT_TRUE(QTest::qWaitFor([] {
        QWidget* focus = QApplication::focusWidget();
        return focus && focus->objectName() == QStringLiteral("未分配");
    })) << nameOf(QApplication::focusWidget()).toStdString();
    QWidget* first = QApplication::focusWidget();
    QTest::keyClick(first, Qt::Key_Down);
    QWidget* second = QApplication::focusWidget();
    EXPECT_NE(second, first);
    EXPECT_EQ(second->window(), first->window());
    QTest::keyClick(second, Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), first);
    // Up from the first row goes round to the last, Down from the last back to the first.
    QTest::keyClick(first, Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("新建 Project"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    ASSERT_EQ(QApplication::focusWidget(), first);
    // Return acts on the row at once: the choice closes the popover.
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
    if (QWidget* open = QApplication::activePopupWidget())
        open->close();
}

QColor middleOf(QWidget* w, int y)
{
    return w->grab().toImage().pixelColor(w->width() / 2, y);
}

// What the picture must show: each pop-up's surface, at a point clear of its text, is the
// token's colour.
TEST(PopoversTest, TooltipsMenusAndDropDownsShowTheProgramsSurfaces)
{
    App a;
    show(a, ShellSection::zedeRivi);
    QWidget* account = named(a, QStringLiteral("Pallamo 账户状态"));
    ASSERT_NE(account, nullptr);
    QHelpEvent help(QEvent::ToolTip, account->rect().center(), account->mapToGlobal(account->rect().center()));
    QApplication::sendEvent(account, &help);
    QWidget* tip = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->inherits("QTipLabel") && w->isVisible())
                tip = w;
        }
        return tip != nullptr;
    }));
    // Inside its 1-pixel border, above the text.
    EXPECT_EQ(middleOf(tip, 2), AppColor::raisedSurface()) << middleOf(tip, 2).name().toStdString();
    EXPECT_EQ(tip->grab().toImage().pixelColor(0, tip->height() / 2), AppColor::controlBorder());

    // A menu without a look of its own.
    QMenu plain(a.window());
    plain.addAction(QStringLiteral("一项"));
    plain.popup(a.window()->mapToGlobal(QPoint(100, 100)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return plain.isVisible(); }));
    EXPECT_EQ(middleOf(&plain, 2), AppColor::panel()) << middleOf(&plain, 2).name().toStdString();
    plain.close();

    // The settings' drop-down: the strips above and below its rows.
    a.app->openSettings();
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.shell()->isShowingSettings(); }));
    QComboBox* combo = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QComboBox* c : a.shell()->settingsView()->findChildren<QComboBox*>()) {
            if (c->count() > 1)
                combo = c;
        }
        return combo != nullptr;
    }));
    combo->showPopup();
    QWidget* list = combo->view()->window();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }));
    const QImage picture = list->grab().toImage();
    const QRect rows = combo->view()->geometry();
    ASSERT_GT(rows.top(), 1) << "no strip above the rows";
    EXPECT_EQ(picture.pixelColor(list->width() / 2, rows.top() - 1), AppColor::raisedSurface())
        << picture.pixelColor(list->width() / 2, rows.top() - 1).name().toStdString();
    EXPECT_EQ(picture.pixelColor(list->width() / 2, rows.bottom() + 1), AppColor::raisedSurface());
    combo->hidePopup();
}

} // namespace
