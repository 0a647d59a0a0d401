#include "ui/drawer/DrawerScreenshotSupport.h"
#include "ui/drawer/DrawerStoreFixture.h"

#include "support/TabChain.h"

#include "app/dayplan/DayPlanStore.h"
#include "app/dayplan/DayPlanSelfReminderPreference.h"
#include "core/Json.h"
#include "core/planning/ActionFeedbackCalendar.h"
#include "persistence/LocalSQLiteDatabase.h"
#include "platform/linux/desktop/ReducedMotion.h"
#include "ui/controls/ScaleFadeEffect.h"
#include "ui/dayplan/DayPlanBoardView.h"
#include "ui/dayplan/DayPlanQuickComposer.h"
#include "ui/dayplan/DayPlanReminderEditing.h"
#include "ui/dayplan/DayPlanTaskCard.h"
#include "ui/dayplan/DayPlanView.h"
#include "ui/inspector/InspectorWidgets.h"
#include "ui/shell/GlobalCapturePanelView.h"
#include "ui/shell/ShellButton.h"
#include "app/thoughts/ThoughtsStore.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <functional>


namespace {

// The board inside a real day plan page over a real store and database file.
class DayPlanBoardViewTest : public ::testing::Test, public DrawerStoreFixture {
public:
    void SetUp() override
    {
        DrawerScreenshotSupport::prepareApplication();
        ReducedMotion::setOverride(true);
        store = makeStore();
    }
    void TearDown() override { ReducedMotion::setOverride(std::nullopt); }

    ActionTodo todo(const QString& title, int dayOffset = 0, DayPlanDestination destination = DayPlanDestination::task)
    {
        const QDateTime day = calendar().addingDays(dayOffset, now);
        const auto id = store->dayPlan().createDayPlanTodo(title, std::nullopt, destination, day, now, calendar());
        EXPECT_TRUE(id);
        return find(*id);
    }
    ActionTodo find(const QUuid& id) const
    {
        for (const auto& t : store->dayPlan().actionTodos())
            if (t.id == id)
                return t;
        throw std::runtime_error("missing todo");
    }
    std::unique_ptr<DayPlanView> page(QSize size = { 1280, 800 })
    {
        auto view = std::make_unique<DayPlanView>(*store, now);
        view->resize(size);
        view->show();
        QApplication::setActiveWindow(view.get());
        settle();
        return view;
    }
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            QTest::qWait(5);
        }
    }
    QStringList queue() const
    {
        QStringList titles;
        for (const auto& t : store->dayPlan().dayPlanTaskTodos(now, calendar()))
            titles << t.title;
        return titles;
    }
    static int placeholders(DayPlanBoardView* board)
    {
        const auto all = board->findChildren<DayPlanDropPlaceholder*>();
        return int(std::count_if(all.begin(), all.end(), [board](QWidget* w) { return w->isVisibleTo(board); }));
    }
    static QStringList cardTitles(DayPlanBoardView* board)
    {
        QStringList titles;
        for (auto* card : board->taskCards())
            titles << card->inputs().todo.title;
        return titles;
    }
    // A press, moves and a release straight to a card, in global coordinates.
    static void directDrag(QWidget* card, const std::vector<double>& dys)
    {
        const QPointF start(20, 35);
        const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, at + QPointF(500, 500), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(card, &event);
        };
        send(QEvent::MouseButtonPress, start, Qt::LeftButton);
        for (double dy : dys)
            send(QEvent::MouseMove, start + QPointF(0, dy), Qt::LeftButton);
        send(QEvent::MouseButtonRelease, start + QPointF(0, dys.back()), Qt::NoButton);
    }

    void rawSQL(const QString& script)
    {
        LocalSQLiteDatabase database(databasePath(), SQLiteOpenMode::readWrite, nullptr);
        database.executeBatch(script);
    }

    std::unique_ptr<AppStore> store;
};

TEST_F(DayPlanBoardViewTest, TheControlsOfEachDay)
{
    const ActionTodo core = todo(QStringLiteral("core"), 0, DayPlanDestination::core);
    todo(QStringLiteral("task"));
    auto view = page();
    DayPlanBoardView* board = view->board();
    ASSERT_NE(board->coreCard(), nullptr);
    EXPECT_EQ(board->coreCard()->height(), 84);
    ASSERT_EQ(board->taskCards().size(), 1U);
    EXPECT_EQ(board->taskCards()[0]->height(), 70);
    EXPECT_TRUE(board->addButton(DayPlanDestination::core)->isVisible());
    EXPECT_TRUE(board->taskCards()[0]->removeButton());
    EXPECT_TRUE(board->taskCards()[0]->checkbox()->isEnabled());

    struct Case {
        int offset;
        bool coreSection, addCore, addTask, cardControls, checkbox;
    };
    const Case cases[] = {
        { 1, false, false, true, true, false },
        { -1, false, false, false, false, true },
    };
    for (const Case& c : cases) {
        const ActionTodo t = todo(QStringLiteral("on %1").arg(c.offset), c.offset);
        view->selectDate(calendar().addingDays(c.offset, now));
        settle();
        EXPECT_EQ(board->coreSection()->isVisibleTo(board), c.coreSection) << c.offset;
        ASSERT_EQ(board->taskCards().size(), 1U) << c.offset;
        auto* card = board->taskCards()[0];
        EXPECT_EQ(board->addButton(DayPlanDestination::task)->isVisible(), c.addTask);
        EXPECT_EQ(board->addButton(DayPlanDestination::task)->isEnabled(), c.addTask);
        if (c.coreSection) {
            EXPECT_EQ(board->addButton(DayPlanDestination::core)->isEnabled(), c.addCore);
        }
        EXPECT_EQ(card->removeButton() != nullptr, c.cardControls);
        EXPECT_EQ(card->editButton() != nullptr, c.cardControls);
        EXPECT_EQ(card->checkbox()->isEnabled(), c.checkbox);
        EXPECT_EQ(card->titleLabel()->textFormat(), Qt::PlainText);
        EXPECT_FALSE(board->acceptsDrop(board, nullptr));
    }
    (void)core;
}

TEST_F(DayPlanBoardViewTest, CardsActOnTheStore)
{
    const ActionTodo core = todo(QStringLiteral("core"), 0, DayPlanDestination::core);
    const ActionTodo task = todo(QStringLiteral("task"));
    auto view = page();
    DayPlanBoardView* board = view->board();

    QTest::mouseClick(board->coreCard()->checkbox(), Qt::LeftButton);
    settle();
    EXPECT_EQ(find(core.id).state, ActionTodoState::completed);
    ASSERT_NE(board->coreCard(), nullptr);
    EXPECT_EQ(board->coreCard()->checkbox()->toolTip(), QStringLiteral("重新打开 Todo"));
    QTest::mouseClick(board->coreCard()->checkbox(), Qt::LeftButton);
    settle();
    EXPECT_EQ(find(core.id).state, ActionTodoState::open);

    QTest::mouseClick(board->taskCards()[0]->checkbox(), Qt::LeftButton);
    settle();
    EXPECT_EQ(find(task.id).state, ActionTodoState::completed);

    QTest::mouseClick(board->coreCard()->editButton(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(view->composer().isPresented);
    EXPECT_EQ(view->composer().draft.editingTodoID, core.id);
    EXPECT_EQ(view->composer().draft.destination, DayPlanDestination::core);
    view->closeComposer();

    QTest::mouseClick(board->coreCard()->removeButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(store->dayPlan().dayPlanSelection().coreTodoID);
    EXPECT_EQ(board->coreCard(), nullptr);
    QTest::mouseClick(board->taskCards()[0]->removeButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(store->dayPlan().dayPlanTaskTodos(now, calendar()).empty());
    EXPECT_EQ(find(task.id).state, ActionTodoState::completed); // the todo stays

    for (DayPlanDestination destination : { DayPlanDestination::core, DayPlanDestination::task }) {
        QTest::mouseClick(board->addButton(destination), Qt::LeftButton);
        settle();
        ASSERT_TRUE(view->composer().isPresented);
        EXPECT_EQ(view->composer().draft.destination, destination);
        view->closeComposer();
    }
}

TEST_F(DayPlanBoardViewTest, TabGoesThroughTheSectionsAndCardsAsTheyStandAfterARebuild)
{
    todo(QStringLiteral("core"), 0, DayPlanDestination::core);
    todo(QStringLiteral("A"));
    todo(QStringLiteral("B"));
    auto view = page();
    DayPlanBoardView* board = view->board();
    todo(QStringLiteral("C")); // a card made after the page, its section's header made anew
    settle();
    ASSERT_EQ(cardTitles(board), (QStringList { "A", "B", "C" }));
    auto owners
        = tabOwnersAfter(board->addButton(DayPlanDestination::core), [board](QWidget* stop) -> std::string {
              if (holds(board->coreCard(), stop))
                  return "core";
              if (holds(board->addButton(DayPlanDestination::task), stop))
                  return "addTask";
              for (auto* card : board->taskCards())
                  if (holds(card, stop))
                      return card->inputs().todo.title.toStdString();
              return "other";
          });
    owners.resize(std::min<std::size_t>(owners.size(), 6));
    EXPECT_EQ(owners, (std::vector<std::string> { "core", "addTask", "A", "B", "C", "other" }));
}

TEST_F(DayPlanBoardViewTest, DirectDragsReorderTheQueueAndSystemDragsMustBeOurs)
{
    todo(QStringLiteral("A"));
    todo(QStringLiteral("B"));
    const ActionTodo c = todo(QStringLiteral("C"));
    auto view = page();
    DayPlanBoardView* board = view->board();
    ASSERT_EQ(cardTitles(board), (QStringList { "A", "B", "C" }));

    // Less than 4 points is no drag; half a row is not a move.
    directDrag(board->taskCards()[2], { -3 });
    settle();
    EXPECT_EQ(queue(), (QStringList { "A", "B", "C" }));
    directDrag(board->taskCards()[2], { -20, -39 });
    settle();
    EXPECT_EQ(queue(), (QStringList { "A", "B", "C" }));
    EXPECT_FALSE(view->draggingTodoID());
    EXPECT_FALSE(board->isDirectTaskDrag());

    // Held at 80 up: a line above B, no placeholder; let go: C goes before B.
    auto* card = board->taskCards()[2];
    const QPointF start(20, 35);
    QMouseEvent press(QEvent::MouseButtonPress, start, start, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(card, &press);
    QMouseEvent move(QEvent::MouseMove, start - QPointF(0, 80), start - QPointF(0, 80), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(card, &move);
    EXPECT_TRUE(board->isDirectTaskDrag());
    EXPECT_EQ(view->dragTarget(), DayPlanDragTarget::task(1));
    EXPECT_EQ(board->taskCards()[1]->insertionEdge(), DayPlanQueueRules::Edge::top);
    EXPECT_EQ(placeholders(board), 0);
    EXPECT_EQ(board->taskCards()[2], card); // the dragged card keeps its widget
    QMouseEvent release(QEvent::MouseButtonRelease, start - QPointF(0, 80), start - QPointF(0, 80), Qt::LeftButton,
        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(card, &release);
    settle();
    EXPECT_EQ(queue(), (QStringList { "A", "C", "B" }));
    EXPECT_EQ(store->dayPlan().dayPlanSelection().hasManualTaskOrder, true);
    EXPECT_EQ(view->flashedTodoID(), c.id);
    EXPECT_EQ(cardTitles(board), (QStringList { "A", "C", "B" }));

    // A drop whose source is not this program is refused, whatever its text says.
    QMimeData foreign;
    foreign.setText(Json::uuidText(c.id));
    EXPECT_FALSE(board->acceptsDrop(nullptr, &foreign));
    foreign.setText(QStringLiteral("not a todo"));
    EXPECT_FALSE(board->acceptsDrop(board, &foreign));
    foreign.setText(Json::uuidText(c.id));
    EXPECT_TRUE(board->acceptsDrop(board, &foreign));

    // A system drag over the queue opens a placeholder where the todo will land.
    std::unique_ptr<QMimeData> payload(view->beginDrag(c.id));
    settle();
    const QWidget* first = board->taskCards()[0];
    const QPoint lowerHalfOfA = first->mapTo(board->dayPanel(), QPoint(20, 50));
    view->setDragTarget(board->dropTargetAt(lowerHalfOfA));
    settle();
    EXPECT_EQ(view->dragTarget(), DayPlanDragTarget::task(1));
    EXPECT_EQ(placeholders(board), 1);
    EXPECT_EQ(board->taskCards()[1]->inputs().todo.title, QStringLiteral("C"));
    EXPECT_TRUE(board->taskCards()[1]->isDragging());
    view->performDrop();
    settle();
    EXPECT_EQ(placeholders(board), 0);
}

// A system drag that opened a placeholder keeps it while the pointer moves onto it, through
// the gap beside it, and lets go over it: the todo lands where the placeholder stood. Only
// below the rows does the target go to the end of the queue.
TEST_F(DayPlanBoardViewTest, ADropOverThePlaceholderOrAGapLandsAtTheEndOfTheQueue)
{
    todo(QStringLiteral("A"));
    todo(QStringLiteral("B"));
    todo(QStringLiteral("C"));
    const ActionTodo x = todo(QStringLiteral("X"));
    ASSERT_TRUE(store->dayPlan().removeFromDayPlan(x.id, std::nullopt, now, calendar()));
    auto view = page();
    DayPlanBoardView* board = view->board();
    ASSERT_EQ(cardTitles(board), (QStringList { "A", "B", "C" }));
    std::unique_ptr<QMimeData> payload(view->beginDrag(x.id));
    settle();
    const QPoint lowerHalfOfA = board->taskCards()[0]->mapTo(board->dayPanel(), QPoint(20, 50));
    view->setDragTarget(board->dropTargetAt(lowerHalfOfA));
    settle();
    ASSERT_EQ(view->dragTarget(), DayPlanDragTarget::task(1));
    ASSERT_EQ(placeholders(board), 1);
    QWidget* placeholder = nullptr;
    for (auto* p : board->findChildren<DayPlanDropPlaceholder*>())
        if (p->isVisibleTo(board))
            placeholder = p;
    ASSERT_NE(placeholder, nullptr);
    const QWidget* a = board->taskCards()[0];
    const QWidget* b = board->taskCards()[1];
    const QPoint gapAbove = a->mapTo(board->dayPanel(), QPoint(20, a->height() + 3));
    const QPoint gapBelow = b->mapTo(board->dayPanel(), QPoint(20, -3));
    ASSERT_LT(a->geometry().bottom(), placeholder->geometry().top());
    ASSERT_LT(placeholder->geometry().bottom(), b->geometry().top());
    // Free space of the queue is the end of the queue: the placeholder, the gaps, below the rows.
    for (const QPoint& at : { placeholder->mapTo(board->dayPanel(), placeholder->rect().center()),
             placeholder->mapTo(board->dayPanel(), QPoint(20, placeholder->height() - 2)), gapAbove, gapBelow })
        EXPECT_EQ(board->dropTargetAt(at), DayPlanDragTarget::task(3)) << at.y();
    const QWidget* last = board->taskCards().back();
    EXPECT_EQ(board->dropTargetAt(last->mapTo(board->dayPanel(), QPoint(20, last->height() + 30))),
        DayPlanDragTarget::task(3));
    // Outside the queue's own area (its section header above, the panel's margin below) is no target.
    const QWidget* queueArea = board->findChild<QWidget*>(QStringLiteral("dayPlanTaskQueue"));
    ASSERT_NE(queueArea, nullptr);
    for (const QPoint& at : { queueArea->mapTo(board->dayPanel(), QPoint(20, -4)),
             queueArea->mapTo(board->dayPanel(), QPoint(20, queueArea->height() + 4)) })
        EXPECT_EQ(board->dropTargetAt(at), std::nullopt) << at.y();

    view->setDragTarget(board->dropTargetAt(placeholder->mapTo(board->dayPanel(), placeholder->rect().center())));
    view->performDrop();
    settle();
    EXPECT_EQ(queue(), (QStringList { "A", "B", "C", "X" }));
    // The placement is stored: a store over the same file reads the same queue.
    view.reset();
    store = makeStore();
    EXPECT_EQ(queue(), (QStringList { "A", "B", "C", "X" }));
}

TEST_F(DayPlanBoardViewTest, AltArrowsMoveTheFocusedCardAndSaveItAsADrop)
{
    todo(QStringLiteral("A"));
    todo(QStringLiteral("B"));
    todo(QStringLiteral("C"));
    auto view = page();
    DayPlanBoardView* board = view->board();
    const auto cardOf = [board](const QString& title) -> DayPlanTaskCard* {
        for (auto* card : board->taskCards())
            if (card->inputs().todo.title == title)
                return card;
        return nullptr;
    };
    // Each focusable part of the card moves it; the keyboard stays on the moved card.
    const auto press = [&](QWidget* part, Qt::Key key) {
        part->setFocus(Qt::TabFocusReason);
        QTest::keyClick(part, key, Qt::AltModifier);
        settle();
    };
    press(cardOf(QStringLiteral("A"))->editButton(), Qt::Key_Down);
    EXPECT_EQ(queue(), (QStringList { "B", "A", "C" }));
    EXPECT_TRUE(cardOf(QStringLiteral("A"))->isAncestorOf(QApplication::focusWidget()));
    press(cardOf(QStringLiteral("A"))->removeButton(), Qt::Key_Down);
    EXPECT_EQ(queue(), (QStringList { "B", "C", "A" }));
    press(cardOf(QStringLiteral("A"))->checkbox(), Qt::Key_Down);
    EXPECT_EQ(queue(), (QStringList { "B", "C", "A" })) << "the last card stays last";
    press(cardOf(QStringLiteral("B"))->editButton(), Qt::Key_Up);
    EXPECT_EQ(queue(), (QStringList { "B", "C", "A" })) << "the first card stays first";
    press(cardOf(QStringLiteral("C"))->editButton(), Qt::Key_Up);
    EXPECT_EQ(queue(), (QStringList { "C", "B", "A" }));
    EXPECT_EQ(cardTitles(board), (QStringList { "C", "B", "A" }));
    // A plain arrow only moves the focus, and nothing is dragged afterwards.
    press(cardOf(QStringLiteral("B"))->editButton(), Qt::Key_Up);
    EXPECT_EQ(queue(), (QStringList { "B", "C", "A" }));
    QTest::keyClick(cardOf(QStringLiteral("B"))->editButton(), Qt::Key_Down);
    settle();
    EXPECT_EQ(queue(), (QStringList { "B", "C", "A" }));
    EXPECT_FALSE(view->draggingTodoID());
    EXPECT_EQ(placeholders(board), 0);
    // Saved as a drop is: the order is manual and a store over the same file reads it.
    view.reset();
    store = makeStore();
    EXPECT_EQ(queue(), (QStringList { "B", "C", "A" }));
    EXPECT_TRUE(store->dayPlan().dayPlanSelection().hasManualTaskOrder.value_or(false));
}

TEST_F(DayPlanBoardViewTest, APlanThatCannotBeChangedIgnoresAltArrows)
{
    todo(QStringLiteral("A"), -1);
    todo(QStringLiteral("B"), -1);
    auto view = page();
    view->selectDate(calendar().addingDays(-1, now));
    settle();
    DayPlanBoardView* board = view->board();
    ASSERT_EQ(cardTitles(board), (QStringList { "A", "B" }));
    QWidget* part = board->taskCards()[0]->editButton() ? static_cast<QWidget*>(board->taskCards()[0]->editButton())
                                                        : board->taskCards()[0];
    QTest::keyClick(part, Qt::Key_Down, Qt::AltModifier);
    settle();
    QStringList yesterday;
    for (const auto& t : store->dayPlan().dayPlanTaskTodos(calendar().addingDays(-1, now), calendar()))
        yesterday << t.title;
    EXPECT_EQ(yesterday, (QStringList { "A", "B" }));
}

TEST_F(DayPlanBoardViewTest, TheBannerShowsAFailedSaveAndRetries)
{
    const ActionTodo a = todo(QStringLiteral("A"));
    todo(QStringLiteral("B"));
    auto view = page();
    DayPlanBoardView* board = view->board();
    rawSQL(QStringLiteral(
        "CREATE TRIGGER refuse_plan BEFORE UPDATE ON day_plan_selections BEGIN SELECT RAISE(ABORT, 'disk is full'); END;"
        "CREATE TRIGGER refuse_plan_insert BEFORE INSERT ON day_plan_selections BEGIN SELECT RAISE(ABORT, 'disk is full'); END;"));
    EXPECT_FALSE(store->dayPlan().insertDayPlanTask(a.id, 2, now, now, calendar()));
    settle();
    ASSERT_NE(board->banner(), nullptr);
    const auto texts = [&] {
        QStringList t;
        for (auto* label : board->banner()->findChildren<QLabel*>())
            if (!label->text().isEmpty())
                t << label->text();
        return t;
    }();
    EXPECT_EQ(texts, (QStringList { "这次调整还没有保存", QStringLiteral("保存 · ") + ActionFeedbackCalendar::dayKey(now, calendar()) }));
    // The two lines stand 2 apart, centred in the banner; "重试" is a plain button whose label
    // ends at the banner's 12-point inset.
    QWidget* headline = board->banner()->findChild<QLabel*>(QStringLiteral("bannerHeadline"));
    QWidget* detail = board->banner()->findChild<QLabel*>(QStringLiteral("bannerDetail"));
    for (QWidget* line : { headline, detail })
        EXPECT_EQ(line->height(), line->sizeHint().height()) << "a line as high as its text";
    EXPECT_EQ(detail->y() - (headline->geometry().bottom() + 1), 2);
    EXPECT_LE(std::abs(headline->y() - (board->banner()->height() - (detail->geometry().bottom() + 1))), 1);
    EXPECT_EQ(board->retryButton()->look().paddingRight, 0);
    EXPECT_EQ(board->retryButton()->geometry().right() + 1, board->banner()->width() - 12);
    EXPECT_EQ(cardTitles(board).size(), 2);
    rawSQL(QStringLiteral("DROP TRIGGER refuse_plan; DROP TRIGGER refuse_plan_insert;"));
    QTest::mouseClick(board->retryButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(board->banner(), nullptr);
    EXPECT_FALSE(store->dayPlan().dayPlanPersistenceIssue());
}

// The empty editors' placeholders show their whole text, inside the editor's area.
TEST_F(DayPlanBoardViewTest, TheEditorsPlaceholdersAreNotCut)
{
    auto view = page();
    DayPlanBoardView* board = view->board();
    QTest::mouseClick(board->reminderEditButton(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(board->reminderPanel()->isVisible());
    auto* reminder = board->reminderPanel()->findChild<QLabel*>(QStringLiteral("reminderEditorPlaceholder"));
    auto* morning = board->findChild<QLabel*>(QStringLiteral("morningPlaceholder"));
    for (QLabel* placeholder : { reminder, morning }) {
        ASSERT_NE(placeholder, nullptr);
        const int needed = placeholder->fontMetrics().horizontalAdvance(placeholder->text());
        EXPECT_GE(placeholder->width(), needed) << placeholder->text().toStdString();
        EXPECT_GE(placeholder->height(), placeholder->fontMetrics().height());
        EXPECT_GE(placeholder->parentWidget()->width(), placeholder->geometry().right());
    }
    EXPECT_TRUE(reminder->isVisible());
    // Both texts start at the views' leading edge, 2 below their top; the placeholders stand 1
    // below it, the reminder's 5 in.
    EXPECT_EQ(morning->pos(), QPoint(0, 1));
    EXPECT_EQ(reminder->pos(), QPoint(5, 1));
    for (QTextEdit* editor : { static_cast<QTextEdit*>(board->morningEditor()), static_cast<QTextEdit*>(board->reminderTextEditor()) }) {
        const QTextFrameFormat insets = editor->document()->rootFrame()->frameFormat();
        EXPECT_EQ(insets.leftMargin(), 0);
        EXPECT_EQ(insets.rightMargin(), 0);
        EXPECT_EQ(insets.topMargin(), 2);
        EXPECT_EQ(insets.bottomMargin(), 2);
        EXPECT_EQ(editor->cursorRect(QTextCursor(editor->document())).left(), 0);
    }
    if (const QString out = qEnvironmentVariable("PALLAMO_SCREENSHOT_DIR"); !out.isEmpty())
        view->grab().save(out + QStringLiteral("/dayplan-reminder-editor-empty.png"));
}

TEST_F(DayPlanBoardViewTest, TheReminderNoteCollapsesAndItsEditorConfirmsOrCancels)
{
    auto view = page();
    DayPlanBoardView* board = view->board();
    ASSERT_TRUE(board->reminderNote()->isVisible());
    EXPECT_NE(board->reminderReadArea()->findChild<QLabel*>(QStringLiteral("reminderPlaceholder")), nullptr);
    EXPECT_EQ(board->reminderReadArea()->accessibleDescription(), QStringLiteral("知行合一，写下想每天提醒自己的事或者原则"));

    QTest::mouseClick(board->reminderCollapseButton(), Qt::LeftButton);
    EXPECT_FALSE(board->reminderReadArea()->isVisible());
    EXPECT_EQ(board->reminderCollapseButton()->toolTip(), QStringLiteral("展开每日提醒"));
    EXPECT_EQ(store->userDefaults().boolValue(DayPlanSelfReminderPreference::collapsedKey), true);
    QTest::mouseClick(board->reminderCollapseButton(), Qt::LeftButton);
    EXPECT_TRUE(board->reminderReadArea()->isVisible());

    QTest::mouseClick(board->reminderEditButton(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(board->reminderPanel()->isVisible());
    EXPECT_EQ(board->reminderPanel()->width(), int(DayPlanReminderEditorLayout::width(board->width())));
    EXPECT_EQ(board->reminderPanel()->geometry().center().x(), board->rect().center().x());
    // The text area's line lies over its bottom edge: the text keeps the area's whole height.
    EXPECT_EQ(board->reminderTextEditor()->height(), DayPlanReminderEditorLayout::editorHeight);
    QTest::keyClicks(board->reminderTextEditor(), QStringLiteral("draft"));
    QTest::mouseClick(board->reminderCancelButton(), Qt::LeftButton);
    EXPECT_FALSE(board->reminderPanel()->isVisible());
    EXPECT_FALSE(store->userDefaults().contains(DayPlanSelfReminderPreference::reminderKey));
    QTest::mouseClick(board->reminderEditButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(board->reminderTextEditor()->value(), QString()); // the abandoned draft is gone

    board->reminderTextEditor()->setFocus();
    QTest::keyClicks(board->reminderTextEditor(), QStringLiteral("> hi **there**"));
    QTest::mouseClick(board->reminderConfirmButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(store->userDefaults().stringValue(DayPlanSelfReminderPreference::reminderKey), QStringLiteral("> hi **there**"));
    EXPECT_EQ(board->reminderReadArea()->accessibleDescription(), QStringLiteral("引用：hi there"));
    QStringList shown;
    for (auto* label : board->reminderReadArea()->findChildren<QLabel*>())
        shown << label->text();
    EXPECT_EQ(shown, QStringList { QStringLiteral("hi <b>there</b>") });
    // A scrim tap and Escape cancel too.
    QTest::mouseClick(board->reminderEditButton(), Qt::LeftButton);
    settle();
    QTest::mouseClick(board->findChild<QWidget*>(QStringLiteral("dayPlanReminderScrim")), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_FALSE(board->reminderEditor().isPresented);
    QTest::mouseClick(board->reminderEditButton(), Qt::LeftButton);
    settle();
    QTest::keyClick(board->reminderTextEditor(), Qt::Key_Escape);
    EXPECT_FALSE(board->reminderEditor().isPresented);

    // The next board starts from what was stored; another day has no note.
    auto second = page();
    EXPECT_EQ(second->board()->reminderEditor().savedValue, QStringLiteral("> hi **there**"));
    second->selectDate(calendar().addingDays(1, now));
    settle();
    EXPECT_FALSE(second->board()->reminderNote()->isVisible());
}

TEST_F(DayPlanBoardViewTest, TheReminderEditorStylesAndKeepsOneUndoStepPerEdit)
{
    DayPlanReminderMarkdownTextEditor editor;
    editor.resize(400, 200);
    editor.show();
    QTest::keyClicks(&editor, QStringLiteral("- "));
    QTextBlock block = editor.document()->firstBlock();
    EXPECT_EQ(block.blockFormat().leftMargin(), 18);
    EXPECT_EQ(block.blockFormat().textIndent(), -18);
    // The indent belongs to the typed blank's step: one undo takes both, never the indent alone.
    editor.undo();
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("-"));
    EXPECT_EQ(editor.document()->firstBlock().blockFormat().leftMargin(), 0);
    editor.redo();
    EXPECT_EQ(editor.document()->firstBlock().blockFormat().leftMargin(), 18);
    editor.setValue(QStringLiteral("**bold** > x"));
    const auto formats = editor.document()->firstBlock().layout()->formats();
    const auto boldAt = std::find_if(formats.begin(), formats.end(), [](const QTextLayout::FormatRange& r) {
        return r.start == 2 && r.length == 4;
    });
    ASSERT_NE(boldAt, formats.end());
    EXPECT_EQ(boldAt->format.fontWeight(), QFont::Bold);
    EXPECT_EQ(editor.document()->firstBlock().blockFormat().leftMargin(), 0);
    EXPECT_EQ(DayPlanReminderHighlighter::blockFormat(QStringLiteral("> q")).leftMargin(), 10);
    EXPECT_EQ(DayPlanReminderHighlighter::blockFormat(QStringLiteral(">q")).leftMargin(), 0);
}

// Text longer than the reminder's area scrolls inside it under a scroller that lies over the
// text and shows only while it is used: no standard bar takes the text's width.
TEST_F(DayPlanBoardViewTest, TheReminderEditorOverflowsUnderAnOverlayScroller)
{
    DayPlanReminderMarkdownTextEditor editor;
    editor.resize(400, 120);
    editor.show();
    QStringList lines;
    for (int i = 0; i < 30; ++i)
        lines << QStringLiteral("- line %1").arg(i);
    editor.setValue(lines.join(QLatin1Char('\n')));
    QApplication::processEvents();
    ASSERT_GT(editor.verticalScrollBar()->maximum(), 0) << "the text overflows";
    EXPECT_FALSE(editor.verticalScrollBar()->isVisible());
    EXPECT_EQ(editor.viewport()->width(), editor.width());
    auto* overlay = editor.findChild<QScrollBar*>(QStringLiteral("overlayScrollBar"));
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->maximum(), editor.verticalScrollBar()->maximum());
}

TEST_F(DayPlanBoardViewTest, TheMorningFieldSavesEditsOnlyAndFollowsItsDay)
{
    store->thoughts().saveMorningThought(QStringLiteral("yesterday's"), calendar().addingDays(-1, now), now, calendar());
    auto view = page();
    DayPlanBoardView* board = view->board();
    DayPlanMorningClearTextEditor* field = board->morningEditor();
    ASSERT_TRUE(field->isVisible());
    EXPECT_TRUE(board->morningPlaceholder()->isVisible());
    EXPECT_EQ(field->parentWidget()->height(), 128);
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("  word"));
    EXPECT_EQ(store->thoughts().morningThought(now, calendar()), QStringLiteral("word"));
    EXPECT_EQ(field->toPlainText(), QStringLiteral("  word"));

    const quint64 revision = store->thoughts().thoughtsRevision();
    view->selectDate(calendar().addingDays(-1, now));
    settle();
    EXPECT_EQ(field->toPlainText(), QStringLiteral("yesterday's"));
    EXPECT_EQ(store->thoughts().thoughtsRevision(), revision); // a loaded text is not saved back
    view->selectDate(now);
    settle();
    EXPECT_EQ(field->toPlainText(), QStringLiteral("word")); // the stored copy is trimmed

    EXPECT_EQ(DayPlanMorningClearEditorLayout::height(QString(), 200), 128);
    EXPECT_EQ(DayPlanMorningClearEditorLayout::height(QStringLiteral("x"), 0), 128);
    EXPECT_GT(DayPlanMorningClearEditorLayout::height(QString(20, u'\n'), 200), 128);

    // A request to focus the morning thought is served once and told back.
    store->dayPlan().setDayPlanNavigationRequest(DayPlanNavigationRequest { QUuid::createUuid(), now,
        DayPlanNavigationTarget { DayPlanNavigationTarget::Kind::morningThought, {} } });
    field->clearFocus();
    settle();
    EXPECT_TRUE(field->hasFocus());
    EXPECT_FALSE(view->morningFocusRequestID());
}

// The empty morning field keeps its placeholder while it only holds the keyboard: it counts as
// focused from its first edit, or when the page focuses it on purpose, until it loses the keyboard.
TEST_F(DayPlanBoardViewTest, TheMorningFieldCountsAsFocusedFromItsFirstEdit)
{
    auto view = page();
    DayPlanBoardView* board = view->board();
    DayPlanMorningClearTextEditor* field = board->morningEditor();
    const struct {
        const char* step;
        std::function<void()> act;
        bool focused;
        bool placeholder;
    } steps[] = {
        { "shown", [] {}, false, true },
        { "clicked into", [&] { QTest::mouseClick(field->viewport(), Qt::LeftButton, {}, QPoint(20, 10)); }, false, true },
        { "typed", [&] { QTest::keyClick(field, Qt::Key_A); }, true, false },
        { "emptied again", [&] { QTest::keyClick(field, Qt::Key_Backspace); }, true, false },
        { "left", [&] { field->clearFocus(); }, false, true },
        { "clicked into again", [&] { QTest::mouseClick(field->viewport(), Qt::LeftButton, {}, QPoint(20, 10)); }, false, true },
        { "asked for by the page", [&] {
             field->clearFocus();
             store->dayPlan().setDayPlanNavigationRequest(DayPlanNavigationRequest { QUuid::createUuid(), now,
                 DayPlanNavigationTarget { DayPlanNavigationTarget::Kind::morningThought, {} } });
         }, true, false },
    };
    for (const auto& s : steps) {
        s.act();
        settle();
        EXPECT_EQ(field->isFocused(), s.focused) << s.step;
        EXPECT_EQ(board->morningPlaceholder()->isVisible(), s.placeholder) << s.step;
    }
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(store->thoughts().morningThought(now, calendar()), QString());
}

TEST_F(DayPlanBoardViewTest, EveryLineOfTheMorningFieldIsAWritingLine)
{
    const ReflectionWritingLayout rule = DayPlanMorningClearEditorLayout::lineRule();
    // Each line, an empty one and the last one too, has at least the fixed height before the
    // next line (or the end of the text) starts.
    const auto checkLines = [&](DayPlanMorningClearTextEditor* field) {
        QTextDocument* document = field->document();
        std::vector<std::pair<qreal, std::string>> tops;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            QTextLayout* layout = block.layout();
            for (int i = 0; i < layout->lineCount(); ++i)
                tops.emplace_back(layout->position().y() + layout->lineAt(i).y(), block.text().toStdString());
        }
        ASSERT_GE(tops.size(), 5U);
        tops.emplace_back(
            document->documentLayout()->documentSize().height() - document->rootFrame()->frameFormat().bottomMargin(),
            "end");
        for (std::size_t i = 0; i + 1 < tops.size(); ++i)
            EXPECT_GE(tops[i + 1].first - tops[i].first + 0.01, rule.fixedLineHeight())
                << "line " << i << " of \"" << tops[i].second << '"';
    };
    auto view = page();
    DayPlanMorningClearTextEditor* field = view->board()->morningEditor();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("first"));
    const QString rest = QStringLiteral("\n\n") + QStringLiteral("a long line that wraps ").repeated(6) + QStringLiteral("\nlast");
    field->textCursor().insertText(rest);
    settle();
    checkLines(field);
    EXPECT_EQ(store->thoughts().morningThought(now, calendar()), QStringLiteral("first") + rest);
    // The field is as tall as its measure, which lays its lines out by the same rule.
    EXPECT_EQ(field->parentWidget()->height(),
        DayPlanMorningClearEditorLayout::height(field->toPlainText(), field->width()));

    // The stored text, loaded into a new page, keeps the rule.
    view.reset();
    store = makeStore();
    view = page();
    field = view->board()->morningEditor();
    ASSERT_EQ(field->toPlainText(), store->thoughts().morningThought(now, calendar()));
    checkLines(field);
}

// A lens row's strip is filled 3 wide; its title, its project and the day's thought are cut at
// the tail with an ellipsis, at two, one and three lines.
TEST_F(DayPlanBoardViewTest, TheNearbyLensCutsItsTextsWithAnEllipsis)
{
    todo(QStringLiteral("一个很长的标题").repeated(12));
    store->thoughts().saveMorningThought(QStringLiteral("很长的思绪").repeated(60), now, now, calendar());
    auto view = page();
    view->toggleDisplayMode();
    settle();
    const auto columns = view->board()->nearbyLens()->findChildren<QWidget*>(QStringLiteral("nearbyColumn"));
    ASSERT_EQ(columns.size(), 7);
    QWidget* today = columns[1];
    auto* strip = today->findChild<QWidget*>(QStringLiteral("nearbyTodoStrip"));
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->size(), QSize(3, 42));
    const QImage picture = strip->grab().toImage();
    const int middle = picture.height() / 2;
    for (int x : { 0, picture.width() - 1 })
        EXPECT_GT(qAlpha(picture.pixel(x, middle)), 240) << "column " << x;
    struct Row {
        const char* name;
        int lines;
    };
    for (const Row& row : { Row { "nearbyTodoTitle", 2 }, Row { "nearbyThoughtText", 3 } }) {
        auto* text = today->findChild<ClampedTextLabel*>(QString::fromLatin1(row.name));
        ASSERT_NE(text, nullptr) << row.name;
        const QStringList lines = text->visibleLines(text->width());
        EXPECT_EQ(lines.size(), row.lines) << row.name;
        EXPECT_TRUE(lines.last().endsWith(QChar(0x2026))) << row.name;
        EXPECT_GE(text->height(), row.lines * text->fontMetrics().height()) << row.name;
        // Assistive tools read the whole text, as they read a label.
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(text);
        ASSERT_NE(read, nullptr) << row.name;
        EXPECT_EQ(read->role(), QAccessible::StaticText) << row.name;
        EXPECT_EQ(read->text(QAccessible::Name), text->text()) << row.name;
    }
}

// A card casts its shadow in every state: a completed card fades with its shadow under it.
TEST_F(DayPlanBoardViewTest, AFadedCardKeepsItsShadow)
{
    const ActionTodo done = todo(QStringLiteral("done"));
    todo(QStringLiteral("open"));
    store->dayPlan().setActionTodoState(done.id, ActionTodoState::completed, now, calendar());
    auto view = page();
    DayPlanBoardView* board = view->board();
    // The shadows lie under the day panel's content, which is what is pictured.
    QWidget* panel = board->dayPanel();
    const QImage picture = panel->grab().toImage();
    const qreal ratio = picture.devicePixelRatio();
    for (DayPlanTaskCard* card : board->taskCards()) {
        const bool completed = card->inputs().todo.state == ActionTodoState::completed;
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(card->graphicsEffect());
        EXPECT_EQ(effect != nullptr, completed);
        if (effect)
            EXPECT_DOUBLE_EQ(effect->opacity(), 0.72);
        const QRect g(card->mapTo(panel, QPoint(0, 0)), card->size());
        const QPoint below(int(g.center().x() * ratio), int((g.bottom() + 4) * ratio));
        EXPECT_GT(qAlpha(picture.pixel(below)), 8) << card->inputs().todo.title.toStdString();
    }
}

TEST_F(DayPlanBoardViewTest, TheNearbyLensAddsEditsAndEntersDays)
{
    const ActionTodo yesterday = todo(QStringLiteral("yesterday"), -1);
    for (int i = 0; i < 5; ++i)
        todo(QStringLiteral("t%1").arg(i), 2);
    store->thoughts().saveMorningThought(QStringLiteral("  thought  "), now, now, calendar());
    auto view = page();
    view->toggleDisplayMode();
    settle();
    DayPlanBoardView* board = view->board();
    ASSERT_TRUE(board->nearbyLens()->isVisible());
    EXPECT_FALSE(board->writingMargin()->isVisible());
    const auto columns = board->nearbyLens()->findChildren<QWidget*>(QStringLiteral("nearbyColumn"));
    ASSERT_EQ(columns.size(), 7);
    auto* past = columns[0];
    auto* add = past->findChild<ShellButton*>(QStringLiteral("nearbyAdd"));
    EXPECT_FALSE(add->isEnabled());
    EXPECT_EQ(add->toolTip(), QStringLiteral("过去日期不可添加 Todo"));
    EXPECT_EQ(past->findChildren<QAbstractButton*>(QStringLiteral("nearbyTodoRow")).size(), 0); // read only
    EXPECT_EQ(past->findChildren<QWidget*>(QStringLiteral("nearbyTodoRow")).size(), 1);
    EXPECT_NE(columns[1]->findChild<QWidget*>(QStringLiteral("nearbyThought")), nullptr);
    EXPECT_EQ(columns[3]->findChild<QLabel*>(QStringLiteral("nearbyMore"))->text(), QStringLiteral("另 2 项"));
    EXPECT_EQ(columns[3]->findChild<QLabel*>(QStringLiteral("nearbyCount"))->text(), QStringLiteral("5"));
    EXPECT_NE(columns[2]->findChild<QLabel*>(QStringLiteral("nearbyEmpty")), nullptr);

    QTest::mouseClick(columns[2]->findChild<ShellButton*>(QStringLiteral("nearbyAdd")), Qt::LeftButton);
    settle();
    ASSERT_TRUE(view->composer().isPresented);
    EXPECT_EQ(view->composer().target->source, DayPlanComposerTarget::Source::nearby);
    EXPECT_TRUE(calendar().isSameDay(view->composer().target->planDate, calendar().addingDays(1, now)));
    view->closeComposer();
    auto* row = columns[3]->findChildren<QAbstractButton*>(QStringLiteral("nearbyTodoRow")).at(0);
    QTest::mouseClick(row, Qt::LeftButton);
    settle();
    ASSERT_TRUE(view->composer().isPresented);
    EXPECT_TRUE(view->composer().draft.editingTodoID);
    view->closeComposer();

    QTest::mouseClick(past->findChild<ShellButton*>(QStringLiteral("nearbyEnter")), Qt::LeftButton);
    settle();
    EXPECT_EQ(view->displayMode(), DayPlanDisplayMode::day);
    EXPECT_TRUE(calendar().isSameDay(view->selectedDate(), yesterday.createdAt.addDays(-1)));
}

TEST_F(DayPlanBoardViewTest, EndToEndYesterdaysTodoBecomesCoreAndAMovedTaskSurvivesARestart)
{
    const ActionTodo left = todo(QStringLiteral("left over"), -1);
    todo(QStringLiteral("one"));
    todo(QStringLiteral("two"));
    todo(QStringLiteral("three"));
    store->dayPlan().reloadDayPlanSelection(now, now, calendar());
    {
        auto view = page();
        DayPlanBoardView* board = view->board();
        std::unique_ptr<QMimeData> payload(view->beginDrag(left.id));
        ASSERT_TRUE(payload);
        settle();
        const QPoint overCore = board->coreSlot()->mapTo(board->dayPanel(), QPoint(20, 4));
        ASSERT_EQ(board->dropTargetAt(overCore), DayPlanDragTarget::core());
        view->setDragTarget(board->dropTargetAt(overCore));
        settle();
        EXPECT_EQ(placeholders(board), 1); // the core slot's
        view->performDrop();
        settle();
        EXPECT_EQ(store->dayPlan().dayPlanSelection().coreTodoID, left.id);
        ASSERT_NE(board->coreCard(), nullptr);
        EXPECT_EQ(board->coreCard()->inputs().todo.title, QStringLiteral("left over"));
        directDrag(board->taskCards()[0], { 40, 80 });
        settle();
        EXPECT_EQ(queue(), (QStringList { "two", "one", "three" }));
    }
    store.reset();
    store = makeStore();
    store->dayPlan().reloadDayPlanSelection(now, now, calendar());
    EXPECT_EQ(store->dayPlan().dayPlanSelection().coreTodoID, left.id);
    EXPECT_EQ(queue(), (QStringList { "two", "one", "three" }));
    EXPECT_EQ(store->dayPlan().dayPlanSelection().hasManualTaskOrder, true);
}

TEST_F(DayPlanBoardViewTest, QuickCaptureClosesOnlyOnceTheTodoIsSaved)
{
    const auto request = GlobalCaptureRequest::todo(
        DayPlanComposerState { QString(), std::nullopt, DayPlanDestination::task, std::nullopt });
    store->setGlobalCaptureRequest(request);
    GlobalCapturePanelView capture(*store, request);
    capture.show();
    rawSQL(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON action_todos BEGIN SELECT RAISE(ABORT, 'disk is full'); END;"));
    QTest::keyClicks(capture.todoTitleField(), QStringLiteral("call"));
    QTest::mouseClick(capture.saveButton(), Qt::LeftButton);
    EXPECT_TRUE(store->globalCaptureRequest()); // still open, the draft kept
    EXPECT_EQ(capture.todoTitleField()->text(), QStringLiteral("call"));
    rawSQL(QStringLiteral("DROP TRIGGER refuse;"));
    QTest::mouseClick(capture.saveButton(), Qt::LeftButton);
    EXPECT_FALSE(store->globalCaptureRequest());
    EXPECT_EQ(queue(), QStringList { "call" });
}

// Renders the board in its states and checks what each shows; writes them when
// PALLAMO_SCREENSHOT_DIR is set.
TEST_F(DayPlanBoardViewTest, Screenshots)
{
    auto shot = [](QWidget* view, const QString& name, const QStringList& texts) {
        SCOPED_TRACE(name.toStdString());
        DrawerScreenshotSupport::expectScreen(view, name, texts);
    };
    const auto release = store->timeline().addProject(QStringLiteral("Pallamo 发布"), ThemeColorToken::focus);
    const auto health = store->timeline().addProject(QStringLiteral("身体"), ThemeColorToken::research);
    const ActionTodo core = todo(QStringLiteral("完成测试版发布清单"), 0, DayPlanDestination::core);
    store->dayPlan().updateActionTodo(core.id, core.title, release, now);
    const char* titles[] = { "回复设计评审意见", "整理昨天的会议纪要", "跑步 5 公里", "更新发布说明草稿", "预约牙医" };
    for (int i = 0; i < 5; ++i) {
        const ActionTodo t = todo(QString::fromUtf8(titles[i]));
        store->dayPlan().updateActionTodo(t.id, t.title, i == 2 ? std::optional<QUuid>(*health) : (i % 2 ? std::nullopt : release), now);
        if (i == 0)
            store->dayPlan().updateActionTodoNote(t.id, QStringLiteral("先看第 3 页的交互问题"), now);
    }
    todo(QStringLiteral("准备周会"), 1);
    todo(QStringLiteral("写周报"), 1);
    const ActionTodo past = todo(QStringLiteral("整理收件箱"), -1);
    store->dayPlan().setActionTodoState(past.id, ActionTodoState::completed, now, calendar());
    todo(QStringLiteral("给妈妈打电话"), -1);
    store->thoughts().saveMorningThought(QStringLiteral("昨晚没睡好，上午先处理轻松的事。\n发布前要再过一遍清单。"), now, now, calendar());
    DayPlanSelfReminderPreference::saveDailyReminder(
        QStringLiteral("## 每天的原则\n- **先做**最重要的一件事\n- 不要同时开 *三件* 事\n> 知行合一"), store->userDefaults());
    store->dayPlan().reloadDayPlanSelection(now, now, calendar());

    auto view = page({ 1400, 860 });
    rawSQL(QStringLiteral("CREATE TRIGGER refuse_plan BEFORE UPDATE ON day_plan_selections BEGIN SELECT RAISE(ABORT, 'disk is full'); END;"));
    const auto tasks = store->dayPlan().dayPlanTaskTodos(now, calendar());
    store->dayPlan().insertDayPlanTask(tasks.back().id, 0, now, now, calendar());
    settle();
    shot(view.get(), QStringLiteral("board-today.png"), { QStringLiteral("完成测试版发布清单"), QStringLiteral("回复设计评审意见") });
    rawSQL(QStringLiteral("DROP TRIGGER refuse_plan;"));
    view->board()->retryButton()->click();

    view->board()->openReminderEditor();
    settle();
    shot(view.get(), QStringLiteral("board-reminder-editor.png"), { QStringLiteral("每天的原则") });
    view->board()->cancelReminderEditor();

    view->toggleDisplayMode();
    // The lens at rest, not halfway through the switch.
    if (auto* motion = view->headerMotion())
        motion->setCurrentTime(motion->duration());
    if (auto* fade = view->board()->modeSwitchFade())
        fade->setCurrentTime(fade->duration());
    settle();
    // Which of the day's rows fit the nearby lens varies with its layout; its frame does not.
    shot(view.get(), QStringLiteral("board-nearby.png"), { QStringLiteral("收起近日"), QStringLiteral("今天") });

    view->selectDate(calendar().addingDays(1, now));
    settle();
    shot(view.get(), QStringLiteral("board-later-day.png"), { QStringLiteral("准备周会") });
    view->selectDate(calendar().addingDays(-1, now));
    settle();
    shot(view.get(), QStringLiteral("board-earlier-day.png"), { QStringLiteral("给妈妈打电话") });
}

} // namespace

TEST(DayPlanTaskCardDetail, TheNoteAndTheHabitFollowTheirSymbolsInTheLineOrder)
{
    ActionTodo todo;
    todo.title = QStringLiteral("读书");
    todo.note = QStringLiteral("第三章\n做笔记");
    todo.recurrence = ActionTodoRecurrenceSnapshot {};
    const DayPlanProjectPresentation project { QStringLiteral("学习"), ThemeColorToken::research };
    using Part = DayPlanTaskCard::DetailPart;
    EXPECT_EQ(DayPlanTaskCard::detailParts(todo, project, true),
        (std::vector<Part> { { {}, QStringLiteral("学习") }, { QStringLiteral("note.text"), QStringLiteral("第三章 做笔记") },
            { QStringLiteral("repeat"), QStringLiteral("习惯") }, { {}, QStringLiteral("来自昨晚") } }));
    EXPECT_EQ(DayPlanTaskCard::detailText(todo, project, true), QStringLiteral("学习 · 第三章 做笔记 · 习惯 · 来自昨晚"));
    todo.note.reset();
    todo.recurrence.reset();
    EXPECT_EQ(DayPlanTaskCard::detailParts(todo, project, false), (std::vector<Part> { { {}, QStringLiteral("学习") } }));
}
