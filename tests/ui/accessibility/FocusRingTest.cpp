// Every control Tab reaches in the shell shows that it has the keyboard: the shared ring
// appears around it (or on it) when it takes focus, in every section and the getting-started
// sheet, over a real store and database file.
#include "../shell/ShellStoreFixture.h"
#include "ShellKeyboard.h"
#include "support/FinishAnimations.h"
#include "app/dayplan/DayPlanStore.h"
#include "app/settings/SettingsStore.h"
#include "core/planning/DayPlanDestination.h"
#include "ui/controls/FocusRing.h"
#include "ui/controls/LayoutTabOrder.h"
#include "ui/today/NativeTimelineScrollView.h"
#include "ui/onboarding/GettingStartedModal.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/ShellPages.h"
#include "ui/shell/SidebarView.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace {

int distanceToRing(QRgb pixel)
{
    const QColor ring = FocusRing::color();
    return std::abs(qRed(pixel) - ring.red()) + std::abs(qGreen(pixel) - ring.green()) + std::abs(qBlue(pixel) - ring.blue());
}

QImage picture(QWidget* window, const QRect& around)
{
    return window->grab(around).toImage().convertToFormat(QImage::Format_RGB32);
}

// How many pixels moved clearly towards the ring's colour from `before` to `after` (a
// control that fades in or sits under a translucent layer still shows its ring this way).
int ringPixels(const QImage& before, const QImage& after)
{
    int lit = 0;
    for (int y = 0; y < std::min(before.height(), after.height()); ++y)
        for (int x = 0; x < std::min(before.width(), after.width()); ++x)
            lit += distanceToRing(after.pixel(x, y)) + 60 < distanceToRing(before.pixel(x, y));
    return lit;
}

// The sides of the pictured control along which the ring shows (a ring its parent or the
// window's edge cuts lacks some): pixels within 7 px of that edge that moved towards the ring's
// colour along at least a quarter of its length. Left, top, right, bottom.
std::array<bool, 4> ringSides(const QImage& before, const QImage& after)
{
    const int w = std::min(before.width(), after.width());
    const int h = std::min(before.height(), after.height());
    int left = 0, right = 0, top = 0, bottom = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (distanceToRing(after.pixel(x, y)) + 60 >= distanceToRing(before.pixel(x, y)))
                continue;
            left += x < 7;
            right += x >= w - 7;
            top += y < 7;
            bottom += y >= h - 7;
        }
    return { left >= h / 4, top >= w / 4, right >= h / 4, bottom >= w / 4 };
}

// Text fields show the keyboard by their caret and the border their look gives them.
bool isTextInput(QWidget* w)
{
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w)
        || (w->parentWidget() && (qobject_cast<QPlainTextEdit*>(w->parentWidget()) || qobject_cast<QTextEdit*>(w->parentWidget())));
}

QString describe(QWidget* w)
{
    QString name = w->accessibleName();
    if (name.isEmpty())
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            name = button->text();
    return QStringLiteral("%1 \"%2\" (%3)").arg(QString::fromLatin1(w->metaObject()->className()), name, w->objectName());
}

// Tabs once round the window from `start` and names every stop that shows no ring: one that
// turns too few pixels towards the ring's colour when it takes the keyboard.
QStringList stopsWithoutRing(QWidget* window, QWidget* start)
{
    QStringList missing;
    ShellKeyboard::tabRound(start, [&](QWidget* reached) {
        if (isTextInput(reached) || !reached->isVisible())
            return;
        // A page may build its rows again while the round runs: a stop it removed is not compared.
        const QPointer<QWidget> stop = reached;
        QApplication::processEvents();
        // Both pictures show the window at rest: a control still fading in (the companion's tab
        // enters as the window first shows its page) shows only as much ring as its motion has
        // reached, and that depends on how loaded the machine is.
        EXPECT_TRUE(finishAnimations(window));
        // Only stops inside the window are pictured (a popup's lie in a window of their own).
        if (!stop || !window->isAncestorOf(stop) || !stop->isVisible())
            return;
        const QRect around = QRect(stop->mapTo(window, QPoint(0, 0)), stop->size()).adjusted(-4, -4, 4, 4) & window->rect();
        if (around.isEmpty())
            return;
        const QImage focused = picture(window, around);
        stop->clearFocus();
        QApplication::processEvents();
        if (!stop)
            return;
        const QImage unfocused = picture(window, around);
        stop->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        if (!stop)
            return;
        const int lit = ringPixels(unfocused, focused);
        if (lit < std::min(stop->width(), stop->height())) {
            missing << describe(stop);
            if (qEnvironmentVariableIsSet("RING_DEBUG")) {
                window->grab(around).save(QStringLiteral("/tmp/ring-%1.png").arg(missing.size()));
                qWarning() << describe(stop) << lit << around << stop->hasFocus() << window->size() << stop->window() << stop->isVisibleTo(window) << stop->visibleRegion();
            }
        }
    });
    return missing;
}

// A control to reach: in `section`, after a click on `opens` when given, named `name`.
struct Stop {
    ShellSection section;
    const char* opens;
    const char* name;
};

// The first shown Tab stop named `name` (its accessible name, else its text).
QWidget* shownStop(QWidget& window, const QString& name)
{
    for (QWidget* w : window.findChildren<QWidget*>()) {
        const auto* button = qobject_cast<QAbstractButton*>(w);
        const QString own = !w->accessibleName().isEmpty() ? w->accessibleName() : button ? button->text() : QString();
        if (own == name && w->isVisible() && !w->visibleRegion().isEmpty() && (w->focusPolicy() & Qt::TabFocus))
            return w;
    }
    return nullptr;
}

class FocusRingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QDateTime start = f.local(2025, 3, 5, 9, 0);
        block = f.addBlock(start, start.addSecs(3600), TimeBlockState::confirmed);
        CapturedActivityEvent event;
        event.id = QUuid::createUuid();
        event.startedAt = start;
        event.endedAt = start.addSecs(600);
        event.appName = QStringLiteral("Editor");
        event.bundleId = QStringLiteral("editor");
        event.windowTitle = QStringLiteral("notes.md");
        f.store->repository()->appendActivityEvent(event);
        ASSERT_TRUE(ShellKeyboard::showActive(shell));
    }

    // The window around `control` without the keyboard and with it, brought by Tab.
    struct Pictures {
        QImage unfocused, focused;
    };
    Pictures withoutAndWithRing(QWidget* control)
    {
        const QRect around = QRect(control->mapTo(&shell, QPoint(0, 0)), control->size()).adjusted(-4, -4, 4, 4) & shell.rect();
        control->clearFocus();
        QApplication::processEvents();
        Pictures p;
        p.unfocused = picture(&shell, around);
        control->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        p.focused = picture(&shell, around);
        return p;
    }

    // Shows the stop's section, clicks its opener, and returns it once the window stands still.
    QWidget* bringUp(const Stop& stop)
    {
        const char* opens = stop.opens;
        const char* name = stop.name;
        ShellKeyboard::showSection(shell, stop.section);
        if (testing::Test::HasFatalFailure())
            return nullptr;
        QWidget* control = nullptr;
        if (opens) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return (control = shownStop(shell, QString::fromUtf8(opens))); }));
            if (!control)
                return nullptr;
            QTest::mouseClick(control, Qt::LeftButton);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] {
            const auto animations = shell.findChildren<QAbstractAnimation*>();
            return (control = shownStop(shell, QString::fromUtf8(name)))
                && std::none_of(animations.begin(), animations.end(),
                    [](const QAbstractAnimation* a) { return a->state() == QAbstractAnimation::Running; });
        }, 10000)) << "no shown " << name;
        return control;
    }

    ShellStoreFixture f;
    TimeBlock block;
    AppShellView shell { *f.store, ShellPages::standard() };
};

TEST_F(FocusRingTest, EveryTabStopOfEverySectionShowsTheRing)
{
    for (const ShellSection section : { ShellSection::zedeRivi, ShellSection::dayPlan, ShellSection::weeklyFeedback,
             ShellSection::weekPlan, ShellSection::project, ShellSection::insights, ShellSection::direction,
             ShellSection::focus, ShellSection::dailyShutdown, ShellSection::records }) {
        SCOPED_TRACE(ShellSections::title(section).toStdString());
        ShellKeyboard::showSection(shell, section);
        if (testing::Test::HasFatalFailure())
            return;
        // A companion bubble may still be on its way in: its pictures are compared once it stands.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const auto animations = shell.findChildren<QAbstractAnimation*>();
            return std::none_of(animations.begin(), animations.end(),
                [](const QAbstractAnimation* a) { return a->state() == QAbstractAnimation::Running; });
        }, 10000));
        if (qEnvironmentVariableIsSet("RING_DEBUG"))
            shell.grab().save(QStringLiteral("/tmp/shell-%1.png").arg(int(section)));
        EXPECT_EQ(stopsWithoutRing(&shell, shell.sidebar()).join(QLatin1Char('\n')).toStdString(), "");
    }
}

TEST_F(FocusRingTest, TheInspectorAndSettingsShowTheRing)
{
    f.store->timeline().selectBlock(block.id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.store->timeline().todayFlow().selectedBlockId == block.id; }));
    QApplication::processEvents();
    EXPECT_EQ(stopsWithoutRing(&shell, shell.sidebar()).join(QLatin1Char('\n')).toStdString(), "");

    for (const SettingsCategory category : { SettingsCategory::recordingPrivacy, SettingsCategory::notch,
             SettingsCategory::shortcuts, SettingsCategory::dataStorage }) {
        SCOPED_TRACE(int(category));
        f.store->settings().openSettings(category);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shell.isShowingSettings() && shell.selectedSettingsCategory() == category; }));
        QApplication::processEvents();
        EXPECT_EQ(stopsWithoutRing(&shell, shell.closeSettingsButton()).join(QLatin1Char('\n')).toStdString(), "");
    }
}

// Tab into an area from outside brings the control into view, but into the time flow's lane
// (the area's whole, long content) it leaves the day where it is scrolled.
TEST_F(FocusRingTest, TabIntoAnAreaShowsTheControlButKeepsTheLanesScroll)
{
    Q_EMIT shell.sidebar()->sectionClicked(ShellSection::zedeRivi);
    NativeTimelineScrollView* area = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (area = shell.findChild<NativeTimelineScrollView*>()) && area->isVisible(); }));
    QWidget* lane = area->widget();
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum() / 2);
    const int scrolled = area->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    QWidget* before = LayoutTabOrder::stopBefore(lane);
    ASSERT_TRUE(before);
    before->setFocus(Qt::TabFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), lane);
    EXPECT_EQ(area->verticalScrollBar()->value(), scrolled);
}

// The project ledger's rows and the detail's name chip paint nothing of their own but the ring.
TEST_F(FocusRingTest, TheProjectRowsAndTheDetailsNameShowTheRing)
{
    ASSERT_TRUE(f.store->timeline().createProject(QStringLiteral("写作计划"), ThemeColorToken::research));
    ShellKeyboard::showSection(shell, ShellSection::project);
    if (testing::Test::HasFatalFailure())
        return;
    QAbstractButton* row = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QAbstractButton* button : shell.findChildren<QAbstractButton*>()) {
            if (button->accessibleName() == QStringLiteral("写作计划，打开 Project 详情") && button->isVisible())
                row = button;
        }
        return row != nullptr;
    }));
    EXPECT_EQ(stopsWithoutRing(&shell, row).join(QLatin1Char('\n')).toStdString(), "");

    QTest::mouseClick(row, Qt::LeftButton);
    QAbstractButton* name = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        name = shell.findChild<QAbstractButton*>(QStringLiteral("project-detail-name"));
        return name && name->isVisible();
    }));
    EXPECT_EQ(stopsWithoutRing(&shell, name).join(QLatin1Char('\n')).toStdString(), "");
}

// A project's status popover lies in a window of its own: its entries show the ring there when
// the keyboard reaches them.
TEST_F(FocusRingTest, TheStatusPopoversEntriesShowTheRing)
{
    ASSERT_TRUE(f.store->timeline().createProject(QStringLiteral("写作计划"), ThemeColorToken::research));
    ShellKeyboard::showSection(shell, ShellSection::project);
    if (testing::Test::HasFatalFailure())
        return;
    QAbstractButton* status = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QAbstractButton* button : shell.findChildren<QAbstractButton*>()) {
            if (button->objectName().startsWith(QStringLiteral("project-status-")) && button->isVisible())
                status = button;
        }
        return status != nullptr;
    }));
    status->setFocus(Qt::TabFocusReason);
    QTest::keyClick(status, Qt::Key_Space);
    QWidget* popup = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QWidget* w : status->findChildren<QWidget*>(QStringLiteral("projectPopup"), Qt::FindDirectChildrenOnly))
            popup = w->isVisible() ? w : popup;
        return popup != nullptr;
    }));
    const auto entries = popup->findChildren<QAbstractButton*>();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(stopsWithoutRing(popup, entries.front()).join(QLatin1Char('\n')).toStdString(), "");
    popup->close();
}

TEST_F(FocusRingTest, TheGettingStartedSheetsControlsShowTheRing)
{
    shell.presentGettingStarted();
    GettingStartedModal* sheet = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (sheet = shell.gettingStartedSheet()) && sheet->isVisible(); }));
    EXPECT_EQ(stopsWithoutRing(&shell, sheet->closeButton()).join(QLatin1Char('\n')).toStdString(), "");
}

// The guide sheet's next-topic button stands at the top of its summary, which has no room above
// it: its ring is drawn in the sheet, whole.
TEST_F(FocusRingTest, TheGuideSheetsNextButtonShowsItsWholeRing)
{
    shell.presentGettingStarted();
    GettingStartedModal* sheet = nullptr;
    QWidget* next = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        if (!(sheet = shell.gettingStartedSheet()) || !sheet->isVisible())
            return false;
        for (QWidget* w : sheet->findChildren<QWidget*>())
            if (w->isVisible() && w->accessibleDescription() == QStringLiteral("展开指南中的下一项"))
                next = w;
        const auto animations = shell.findChildren<QAbstractAnimation*>();
        return next && std::none_of(animations.begin(), animations.end(),
            [](const QAbstractAnimation* a) { return a->state() == QAbstractAnimation::Running; });
    }, 10000)) << "no next button";
    const Pictures p = withoutAndWithRing(next);
    const std::array<bool, 4> shown = ringSides(p.unfocused, p.focused);
    for (int side = 0; side < 4; ++side)
        EXPECT_TRUE(shown[side]) << "no ring on side " << side << " (left, top, right, bottom)";
}

// Rings that the control's surroundings used to cut: the companion's tab, whose flat side lies
// on the window's edge (its ring was half cut there and along its top and bottom), and the day
// plan's reminder, whose note left no room beside it (its sides were cut).
TEST_F(FocusRingTest, RingsAtTheEdgesOfTheirRoomShowOnTheSidesTheyWereCutOn)
{
    struct Case {
        const char* name;
        ShellSection section;
        QString accessibleName;
        std::array<bool, 4> sides; // left, top, right, bottom that must show
    };
    const Case cases[] = {
        { "the companion's tab", ShellSection::zedeRivi, QStringLiteral("打开 Ivra"), { true, true, false, true } },
        { "the daily reminder", ShellSection::dayPlan, QStringLiteral("每日提醒"), { true, true, true, false } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShellKeyboard::showSection(shell, c.section);
        if (testing::Test::HasFatalFailure())
            return;
        QWidget* control = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            for (QWidget* w : shell.findChildren<QWidget*>())
                if (w->isVisible() && w->accessibleName() == c.accessibleName && (w->focusPolicy() & Qt::TabFocus))
                    control = w;
            const auto animations = shell.findChildren<QAbstractAnimation*>();
            return control && std::none_of(animations.begin(), animations.end(),
                [](const QAbstractAnimation* a) { return a->state() == QAbstractAnimation::Running; });
        }, 10000)) << "not shown";
        const Pictures p = withoutAndWithRing(control);
        const std::array<bool, 4> shown = ringSides(p.unfocused, p.focused);
        for (int side = 0; side < 4; ++side)
            EXPECT_TRUE(!c.sides[side] || shown[side]) << "no ring on side " << side << " (left, top, right, bottom)";
    }
}

// Controls that showed no ring: a day plan card's complete box and its edit area, where the
// keyboard lands after an edit or a removal, and the new project sheet's colour swatches.
TEST_F(FocusRingTest, CardsAndSwatchesShowTheRing)
{
    ASSERT_TRUE(f.store->dayPlan().createDayPlanTodo(
        QStringLiteral("写周报"), std::nullopt, DayPlanDestination::task, std::nullopt, f.now, f.calendar));
    const Stop cases[] = {
        { ShellSection::dayPlan, nullptr, "完成 写周报" },
        { ShellSection::dayPlan, nullptr, "编辑 写周报" },
        { ShellSection::project, "新建 Project", "选择代表色" },
    };
    for (const Stop& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* control = bringUp(c);
        ASSERT_NE(control, nullptr);
        const Pictures p = withoutAndWithRing(control);
        EXPECT_GE(ringPixels(p.unfocused, p.focused), std::min(control->width(), control->height()));
    }
}

// The ring lies around what it rings, outside it: no pixel of it falls on the control's own
// text or symbol (it used to cross a day plan card's title and project dot, and the account
// chip's label), and it shows whole around it.
TEST_F(FocusRingTest, TheRingLiesOutsideTheControlsContent)
{
    ASSERT_TRUE(f.store->dayPlan().createDayPlanTodo(
        QStringLiteral("写周报"), std::nullopt, DayPlanDestination::task, std::nullopt, f.now, f.calendar));
    const Stop cases[] = {
        { ShellSection::dayPlan, nullptr, "编辑 写周报" },
        { ShellSection::dayPlan, nullptr, "从这一天移除 写周报" },
        { ShellSection::dayPlan, nullptr, "新建任务" },
        { ShellSection::dayPlan, nullptr, "编辑每日提醒" },
        { ShellSection::dayPlan, nullptr, "Pallamo 账户状态" },
        { ShellSection::weekPlan, nullptr, "上一周" },
        { ShellSection::project, nullptr, "新建 Project" },
    };
    for (const Stop& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* control = bringUp(c);
        ASSERT_NE(control, nullptr);
        const Pictures p = withoutAndWithRing(control);
        if (qEnvironmentVariableIsSet("RING_DEBUG"))
            p.focused.scaled(p.focused.size() * 4).save(QStringLiteral("/tmp/ring-outside-%1.png").arg(c.name));
        // The pictures reach 4 beyond the control on every side the window holds.
        const QRect whole = QRect(control->mapTo(&shell, QPoint(0, 0)), control->size());
        const QRect own = whole.translated(-(whole.adjusted(-4, -4, 4, 4) & shell.rect()).topLeft());
        // The control's rounded shape: the ring's concentric corners pass its rectangle's corners.
        QPainterPath shape;
        shape.addRoundedRect(QRectF(own), 6, 6);
        int inside = 0;
        for (int y = own.top(); y <= own.bottom(); ++y)
            for (int x = own.left(); x <= own.right(); ++x)
                inside += shape.contains(QPointF(x + 0.5, y + 0.5))
                    && distanceToRing(p.focused.pixel(x, y)) + 60 < distanceToRing(p.unfocused.pixel(x, y));
        EXPECT_EQ(inside, 0) << "ring pixels on the control itself";
        const std::array<bool, 4> shown = ringSides(p.unfocused, p.focused);
        for (int side = 0; side < 4; ++side)
            EXPECT_TRUE(shown[side]) << "no ring on side " << side << " (left, top, right, bottom)";
    }
}

// A click on a day plan card's check reopens its todo and rebuilds the card: the keyboard passes
// on with it, but no key was pressed, so no ring shows anywhere.
TEST_F(FocusRingTest, AClickThatReopensATodoLeavesNoRing)
{
    const auto id = f.store->dayPlan().createDayPlanTodo(
        QStringLiteral("写周报"), std::nullopt, DayPlanDestination::task, std::nullopt, f.now, f.calendar);
    ASSERT_TRUE(id);
    f.store->dayPlan().setActionTodoState(*id, ActionTodoState::completed, f.now, f.calendar);
    QWidget* check = bringUp({ ShellSection::dayPlan, nullptr, "重新打开 写周报" });
    ASSERT_NE(check, nullptr);
    QTest::mouseClick(check, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownStop(shell, QStringLiteral("完成 写周报")) != nullptr; }));
    QApplication::processEvents();
    EXPECT_FALSE(FocusRing::keyboardShowsFocus()) << "a ring after a click";
    QWidget* holder = QApplication::focusWidget();
    EXPECT_FALSE(holder && FocusRing::shows(holder));
}

// The ring shows the keyboard, not the mouse: a control a mouse press gave the keyboard shows
// none, Tab and Backtab bring it, and focus the program moves keeps what the last input was,
// as when the keyboard rule moves it after an action. Controls painted by themselves, by a
// style sheet ("对话历史") and by a sibling overlay alike.
TEST_F(FocusRingTest, TheRingShowsTheKeyboardNotTheMouse)
{
    const Stop cases[] = {
        { ShellSection::insights, nullptr, "AI 洞察" },
        { ShellSection::zedeRivi, "打开 Ivra", "对话历史" },
        { ShellSection::dayPlan, nullptr, "每日提醒" },
    };
    for (const Stop& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* control = bringUp(c);
        ASSERT_NE(control, nullptr);
        const QRect around = QRect(control->mapTo(&shell, QPoint(0, 0)), control->size()).adjusted(-4, -4, 4, 4) & shell.rect();
        const auto settle = [] {
            QApplication::processEvents();
            QApplication::processEvents();
        };
        shell.setFocus();
        settle();
        const QImage rest = picture(&shell, around);
        const auto lit = [&] {
            settle();
            return ringPixels(rest, picture(&shell, around));
        };
        const int enough = std::min(control->width(), control->height());

        // Pressed and let go off the control: no click, but the control may hold the keyboard.
        QTest::mousePress(control, Qt::LeftButton, Qt::NoModifier, control->rect().center());
        QTest::mouseRelease(control, Qt::LeftButton, Qt::NoModifier, QPoint(-60, -60));
        control->setFocus(Qt::MouseFocusReason);
        EXPECT_LT(lit(), enough / 2) << "a ring after the mouse";

        // Away and back by the keyboard.
        QTest::keyClick(control, Qt::Key_Tab);
        QWidget* next = QApplication::focusWidget();
        ASSERT_NE(next, control);
        QTest::keyClick(next, Qt::Key_Backtab);
        ASSERT_TRUE(control->hasFocus());
        EXPECT_GE(lit(), enough) << "no ring after Backtab";

        // The program moves the keyboard after a mouse press: still none; after a key: a ring.
        QTest::mousePress(control, Qt::LeftButton, Qt::NoModifier, control->rect().center());
        QTest::mouseRelease(control, Qt::LeftButton, Qt::NoModifier, QPoint(-60, -60));
        control->clearFocus();
        control->setFocus(Qt::OtherFocusReason);
        EXPECT_LT(lit(), enough / 2) << "a ring where the program moved the keyboard after a click";
        QTest::keyClick(control, Qt::Key_Shift); // a modifier alone is not the keyboard in use
        EXPECT_LT(lit(), enough / 2) << "a ring for a modifier pressed alone";
        control->clearFocus();
        QTest::keyClick(&shell, Qt::Key_F13);
        control->setFocus(Qt::OtherFocusReason);
        EXPECT_GE(lit(), enough) << "no ring where the program moved the keyboard after a key";
    }
}

} // namespace
