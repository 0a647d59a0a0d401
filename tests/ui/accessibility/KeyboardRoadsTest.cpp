// Roads through the main window walked with the keyboard alone, over the real shell, the real
// store and a database file: ticking blocks on the time flow for the batch and pressing its
// action, a drawn range's two buttons, time away answered from the inspector, and a focus
// started from the focus page with its intention. Every step is a key press from the
// control that has the keyboard; nothing is clicked or focused by hand.
#include "../shell/ShellStoreFixture.h"
#include "ShellKeyboard.h"
#include "app/dayplan/DayPlanStore.h"
#include "app/focus/FocusStore.h"
#include "app/timeline/TimelineStore.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "ui/focus/FocusHeroes.h"
#include "ui/inspector/TimeBlockBatchDetailView.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/ShellPages.h"
#include "ui/shell/SidebarView.h"
#include "ui/today/NativeTimelineDocumentView.h"
#include "ui/today/NativeTimelineScrollView.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Types text a key at a time, as an input method hands over characters without key codes.
void typeText(QWidget* field, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
    }
}

// Presses Tab from the control with the keyboard until `reached` holds for the next one; false
// when it never does within a long round.
bool tabUntil(const std::function<bool(QWidget*)>& reached)
{
    for (int step = 0; step < 300; ++step) {
        QWidget* focused = QApplication::focusWidget();
        if (!focused)
            return false;
        if (step > 0 && reached(focused))
            return true;
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    return false;
}

void press(int key)
{
    ASSERT_NE(QApplication::focusWidget(), nullptr) << "nothing has the keyboard";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
}

QString focusedName()
{
    QWidget* w = QApplication::focusWidget();
    return w ? QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName()) : QStringLiteral("none");
}

class KeyboardRoadsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ShellKeyboard::showActive(shell));
    }

    void show(ShellSection section) { ShellKeyboard::showSection(shell, section); }

    // The keyboard starts where a user's first Tab into the window lands: the sidebar.
    void startAtTheSidebar()
    {
        QWidget* first = shell.sidebar();
        while (!(first->focusPolicy() & Qt::TabFocus) || !first->isVisible())
            first = first->nextInFocusChain();
        first->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == first; }));
    }

    NativeTimelineDocumentView* tabToTheLane()
    {
        startAtTheSidebar();
        const bool reached = tabUntil([](QWidget* w) { return qobject_cast<NativeTimelineDocumentView*>(w); });
        EXPECT_TRUE(reached) << "Tab never reaches the time flow's lane";
        return reached ? static_cast<NativeTimelineDocumentView*>(QApplication::focusWidget()) : nullptr;
    }

    // Tab onward to the shown button whose text or name starts with `text`.
    bool tabToButton(const QString& text)
    {
        return tabUntil([&](QWidget* w) {
            auto* button = qobject_cast<QAbstractButton*>(w);
            return button && (button->text().startsWith(text) || button->accessibleName().startsWith(text));
        });
    }

    TimeBlock addBlock(int hour, TimeBlockState state, std::vector<QString> options = {})
    {
        TimeBlock block = f.addBlock(f.local(2025, 3, 5, hour, 0), f.local(2025, 3, 5, hour, 50), state);
        if (!options.empty()) {
            TodayZedeRiviViewState day = f.store->timeline().todayFlow();
            for (TimeBlock& each : day.blocks) {
                if (each.id == block.id)
                    each.confirmationOptions = options;
            }
            f.store->timeline().setTodayFlow(day);
            f.store->repository()->save(f.store->timeline().todayFlow());
        }
        return block;
    }

    // The block as the database file holds it, read through a repository of its own.
    std::optional<TimeBlock> stored(const QUuid& id)
    {
        SQLiteZedeRiviRepository repository(f.folder.filePath(QStringLiteral("pallamo.sqlite")));
        return repository.loadTimeBlock(id);
    }

    void drag(NativeTimelineDocumentView* lane, QPointF from, QPointF to)
    {
        const auto send = [lane](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, lane->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(lane, &event);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (int step = 1; step <= 4; ++step)
            send(QEvent::MouseMove, from + (to - from) * step / 4.0, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }

    void ticksTwoAndAcceptsByTab(bool todosFirst);

    ShellStoreFixture f;
    AppShellView shell { *f.store, ShellPages::standard() };
};

// The arrows walk the blocks, Space ticks each for the batch, and the batch's 接受, reached by
// Tab, accepts both into the file and leaves the keyboard on the next waiting block; the
// keyboard stays on the lane while the drawer changes. The same where the drawer showed 当日 Todo
// (its composer and rows) before the batch took its place.
TEST_F(KeyboardRoadsTest, SpaceTicksBlocksForTheBatchWhoseAcceptTabReaches)
{
    ASSERT_NO_FATAL_FAILURE(ticksTwoAndAcceptsByTab(false));
}

TEST_F(KeyboardRoadsTest, TheBatchsAcceptIsReachedByTabAfterTheDrawerShowedTheDaysTodos)
{
    ASSERT_NO_FATAL_FAILURE(ticksTwoAndAcceptsByTab(true));
}

void KeyboardRoadsTest::ticksTwoAndAcceptsByTab(bool todosFirst)
{
    if (todosFirst) {
        ASSERT_TRUE(f.store->dayPlan().createActionTodo(QStringLiteral("写周报"), std::nullopt, std::nullopt,
            ActionTodoBucket::today, std::nullopt, f.store->now(), f.store->calendar()));
        f.store->timeline().setActionFeedbackDrawerRootTab(ActionFeedbackDrawerRootTab::todo);
    }
    const TimeBlock first = addBlock(7, TimeBlockState::needsConfirmation);
    const TimeBlock second = addBlock(8, TimeBlockState::needsConfirmation);
    const TimeBlock later = addBlock(9, TimeBlockState::needsConfirmation);
    ASSERT_NO_FATAL_FAILURE(show(ShellSection::zedeRivi));
    if (todosFirst) {
        ASSERT_TRUE(QTest::qWaitFor([&] {
            for (QWidget* w : shell.findChildren<QWidget*>()) {
                if (!w->isVisible())
                    continue;
                QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
                if (face && face->text(QAccessible::Name).contains(QStringLiteral("写周报")))
                    return true;
            }
            return false;
        })) << "the drawer does not show the day's todos";
    }
    NativeTimelineDocumentView* lane = tabToTheLane();
    ASSERT_NE(lane, nullptr);

    press(Qt::Key_Down);
    press(Qt::Key_Space);
    EXPECT_EQ(f.store->timeline().selectedTimeBlockIDs(), (std::set<QUuid> { first.id }));
    press(Qt::Key_Down);
    press(Qt::Key_Space);
    EXPECT_EQ(f.store->timeline().selectedTimeBlockIDs(), (std::set<QUuid> { first.id, second.id }));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        auto* batch = shell.findChild<TimeBlockBatchDetailView*>();
        return batch && batch->isVisible();
    })) << "two ticked blocks show the batch inspector";
    EXPECT_EQ(QApplication::focusWidget(), lane) << focusedName().toStdString();
    // Space again unticks; once more ticks it back.
    press(Qt::Key_Space);
    EXPECT_EQ(f.store->timeline().selectedTimeBlockIDs(), (std::set<QUuid> { first.id }));
    press(Qt::Key_Space);
    ASSERT_EQ(f.store->timeline().selectedTimeBlockIDs(), (std::set<QUuid> { first.id, second.id }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell.findChild<TimeBlockBatchDetailView*>() != nullptr; }));
    QApplication::processEvents();

    ASSERT_TRUE(tabToButton(QStringLiteral("接受 2"))) << "Tab never reaches the batch's 接受";
    press(Qt::Key_Space);
    for (const QUuid& id : { first.id, second.id }) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return stored(id) && stored(id)->state == TimeBlockState::confirmed; }))
            << "the batch's 接受 by the keyboard left a block unconfirmed in the file";
    }
    // The keyboard goes on to the next block waiting for review, on the lane.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == lane && lane->keyboardBlockID() == later.id; }))
        << focusedName().toStdString();
}

// A range drawn on the lane waits on its two buttons: the arrows move between 创建时间块 and
// 取消, Return presses the one the keyboard is on, and a new range starts on 创建时间块.
TEST_F(KeyboardRoadsTest, TheDrawnRangesButtonsAnswerTheKeyboard)
{
    const TimeBlock block = addBlock(9, TimeBlockState::confirmed);
    ASSERT_NO_FATAL_FAILURE(show(ShellSection::zedeRivi));
    NativeTimelineDocumentView* lane = tabToTheLane();
    ASSERT_NE(lane, nullptr);
    QRectF frame;
    for (const auto& e : lane->accessibleElements()) {
        if (e.blockID == block.id)
            frame = e.frame;
    }
    ASSERT_FALSE(frame.isEmpty());
    const double hour = lane->pixelsPerHour();
    const QPointF from(frame.center().x(), frame.top() - 2 * hour);
    const QPointF to(frame.center().x(), frame.top() - hour);

    drag(lane, from, to);
    ASSERT_TRUE(lane->isAwaitingManualBlockConfirmation());
    EXPECT_EQ(lane->keyboardManualBlockAction(), NativeManualBlockAction::create);
    press(Qt::Key_Right);
    EXPECT_EQ(lane->keyboardManualBlockAction(), NativeManualBlockAction::cancel);
    press(Qt::Key_Return);
    EXPECT_FALSE(lane->isAwaitingManualBlockConfirmation());
    EXPECT_EQ(f.store->timeline().todayFlow().blocks.size(), 1U) << "取消 made a block";

    drag(lane, from, to);
    ASSERT_TRUE(lane->isAwaitingManualBlockConfirmation());
    EXPECT_EQ(lane->keyboardManualBlockAction(), NativeManualBlockAction::create);
    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.store->timeline().todayFlow().blocks.size() == 2U; }))
        << "创建时间块 by the keyboard made no block";
    QUuid made;
    for (const TimeBlock& each : f.store->timeline().todayFlow().blocks) {
        if (each.id != block.id)
            made = each.id;
    }
    const std::optional<TimeBlock> saved = stored(made);
    ASSERT_TRUE(saved);
    EXPECT_LT(saved->startAt, block.startAt);
    EXPECT_EQ(QApplication::focusWidget(), lane) << focusedName().toStdString();
}

// Time away is answered where the panel would ask it: Return on the block opens the
// inspector, Tab reaches its choices, Space answers one.
TEST_F(KeyboardRoadsTest, TimeAwayIsAnsweredFromTheInspectorByTabAndSpace)
{
    const TimeBlock away = addBlock(9, TimeBlockState::idle, { QStringLiteral("吃饭"), QStringLiteral("跳过") });
    ASSERT_NO_FATAL_FAILURE(show(ShellSection::zedeRivi));
    ASSERT_NE(tabToTheLane(), nullptr);
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.store->timeline().todayFlow().selectedBlockId == away.id; }));
    QApplication::processEvents();
    ASSERT_TRUE(tabToButton(QStringLiteral("吃饭"))) << "Tab never reaches the away block's choices";
    press(Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored(away.id) && stored(away.id)->title == QStringLiteral("吃饭"); }))
        << "吃饭 by the keyboard did not reach the file";
    EXPECT_EQ(stored(away.id)->state, TimeBlockState::confirmed);
}

// A focus's intention on the focus page: Tab reaches the field, the typed text stays, Tab
// goes on to the start button and Space starts the session, stored with that intention.
TEST_F(KeyboardRoadsTest, AFocusStartsFromThePageWithTheIntentionTyped)
{
    ASSERT_NO_FATAL_FAILURE(show(ShellSection::focus));
    ReadyHero* ready = shell.findChild<ReadyHero*>();
    ASSERT_NE(ready, nullptr);
    ASSERT_NO_FATAL_FAILURE(startAtTheSidebar());
    ASSERT_TRUE(tabUntil([&](QWidget* w) { return w == ready->intentionField(); }))
        << "Tab never reaches the intention field";
    typeText(ready->intentionField(), QStringLiteral("写周报"));
    ASSERT_TRUE(tabUntil([&](QWidget* w) { return w == ready->startButton(); })) << "Tab never reaches the start";
    press(Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.store->focus().focus().activeSession.has_value(); }))
        << "Space on the start began no session";
    EXPECT_EQ(f.store->focus().focus().activeSession->intention, QStringLiteral("写周报"));
    SQLiteZedeRiviRepository repository(f.folder.filePath(QStringLiteral("pallamo.sqlite")));
    const QDateTime day = f.local(2025, 3, 5, 3, 0);
    bool storedWithIntention = false;
    for (const auto& s : repository.loadFocusSessions(day, day.addDays(1))) {
        if (s.manualSession() && s.manualSession()->intention == QStringLiteral("写周报"))
            storedWithIntention = true;
    }
    EXPECT_TRUE(storedWithIntention) << "the file holds no session with the typed intention";
}

// The lane follows the block the arrows move the keyboard to: scrolled away from the morning,
// Down brings its first block into view.
TEST_F(KeyboardRoadsTest, TheLaneFollowsTheBlockTheArrowsReach)
{
    const TimeBlock first = addBlock(3, TimeBlockState::needsConfirmation);
    for (int hour : { 5, 7, 9 })
        addBlock(hour, TimeBlockState::needsConfirmation);
    ASSERT_NO_FATAL_FAILURE(show(ShellSection::zedeRivi));
    NativeTimelineDocumentView* lane = tabToTheLane();
    ASSERT_NE(lane, nullptr);
    auto* area = shell.findChild<NativeTimelineScrollView*>();
    ASSERT_NE(area, nullptr);
    const auto inView = [&](const QUuid& id) {
        for (const auto& e : lane->accessibleElements()) {
            if (e.blockID == id) {
                const QRect shown(lane->mapTo(area->viewport(), e.frame.topLeft().toPoint()), e.frame.size().toSize());
                return area->viewport()->rect().contains(shown);
            }
        }
        return false;
    };
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    QApplication::processEvents();
    ASSERT_FALSE(inView(first.id)) << "the lane is too short to scroll the morning away";
    press(Qt::Key_Down);
    ASSERT_EQ(lane->keyboardBlockID(), first.id);
    EXPECT_TRUE(QTest::qWaitFor([&] { return inView(first.id); })) << "the block the keyboard is on stays out of view";
    EXPECT_EQ(QApplication::focusWidget(), lane);
}

// 结束专注 in the status bar ends the session in the file and leaves the keyboard on the
// 开始专注 that takes its place.
TEST_F(KeyboardRoadsTest, EndingAFocusFromTheStatusBarLeavesTheKeyboardOnStart)
{
    f.store->focus().startFocus(f.now, FocusLaunchContext { QStringLiteral("写周报"), std::nullopt });
    ASSERT_NO_FATAL_FAILURE(show(ShellSection::zedeRivi));
    ASSERT_NO_FATAL_FAILURE(startAtTheSidebar());
    ASSERT_TRUE(tabToButton(QStringLiteral("结束专注"))) << "Tab never reaches 结束专注";
    press(Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.store->focus().hasActiveFocus(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        return button && button->isVisible() && button->text() == QStringLiteral("开始专注");
    })) << focusedName().toStdString();
    SQLiteZedeRiviRepository repository(f.folder.filePath(QStringLiteral("pallamo.sqlite")));
    const QDateTime day = f.local(2025, 3, 5, 3, 0);
    bool ended = false;
    for (const auto& session : repository.loadFocusSessions(day, day.addDays(1)))
        ended = ended || (session.manualSession() && session.manualSession()->endedAt);
    EXPECT_TRUE(ended) << "the file holds no ended session";
}

} // namespace
