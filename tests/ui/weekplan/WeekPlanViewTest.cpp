#include "ui/TypingSupport.h"
#include "ui/OutlinePixels.h"
#include "app/weekplan/WeekPlanStore.h"
#include "ui/drawer/DrawerScreenshotSupport.h"
#include "ui/drawer/DrawerStoreFixture.h"

#include "app/dayplan/DayPlanStore.h"
#include "persistence/LocalSQLiteDatabase.h"
#include "ui/icons/AppIcons.h"
#include "ui/projects/ProjectConfirmationSheet.h"
#include "ui/shell/GlobalRightContextView.h"
#include "ui/shell/ShellButton.h"
#include "ui/style/AppColor.h"
#include "ui/shell/ShellPages.h"
#include "ui/shell/WindowSheetHost.h"
#include "ui/weekplan/DurationInput.h"
#include "ui/weekplan/WeekPlanBoardView.h"
#include "ui/weekplan/WeekPlanContextView.h"
#include "ui/weekplan/WeekPlanDrag.h"
#include "ui/weekplan/WeekPlanGoalCard.h"
#include "ui/weekplan/WeekPlanGoalComposer.h"
#include "ui/weekplan/WeekPlanView.h"
#include "ui/weeklyfeedback/WeeklyFeedbackProjectReview.h"
#include "ui/weeklyfeedback/WeeklyFeedbackView.h"

#include <QApplication>
#include <QAccessible>
#include <QScrollBar>
#include <QScrollArea>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// The week page over a real store and database file on Thursday 5 March 2026 in Shanghai
// (the week of Monday 2 March), with projects 写作 and 阅读.
class WeekPlanViewTest : public ::testing::Test, public DrawerStoreFixture {
public:
    void SetUp() override
    {
        DrawerScreenshotSupport::prepareApplication();
        store = makeStore();
        writing = *store->timeline().addProject(QStringLiteral("写作"), ThemeColorToken::focus);
        reading = *store->timeline().addProject(QStringLiteral("阅读"), ThemeColorToken::research);
        store->weekPlan().setWeekPlanMode(WeekPlanMode::plan);
    }
    std::unique_ptr<WeekPlanView> page(int width = 1280)
    {
        auto view = std::make_unique<WeekPlanView>(*store);
        view->resize(width, 800);
        view->show();
        settle();
        return view;
    }
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            QTest::qWait(2);
        }
    }
    void goal(const QUuid& project, const QString& text)
    {
        ASSERT_TRUE(store->weekPlan().createWeekPlanGoal(text, project, std::nullopt, std::nullopt, now));
        settle();
    }
    void sql(const QString& script)
    {
        LocalSQLiteDatabase database(databasePath(), SQLiteOpenMode::readWrite, nullptr);
        database.executeBatch(script);
    }
    template <typename T> static T* sheet()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* host = top->findChild<WindowSheetHost*>())
                if (auto* found = qobject_cast<T*>(host->sheet()))
                    return found;
        return nullptr;
    }
    static WeekPlanGoalCard* card(WeekPlanView& view, int index) { return view.board()->cards().at(index); }
    static QString goalText(const AppStore& s, const QUuid& project)
    {
        for (const auto& c : s.weekPlan().weekPlanContexts())
            if (c.projectID == project)
                return c.goalText.value_or(QStringLiteral("<none>"));
        return QStringLiteral("<no context>");
    }
    template <typename T> static T* named(QWidget* root, const QString& name)
    {
        for (T* w : root->findChildren<T*>(name))
            if (w->isVisibleTo(root))
                return w;
        return nullptr;
    }

    std::unique_ptr<AppStore> store;
    QUuid writing;
    QUuid reading;
};

TEST_F(WeekPlanViewTest, HeaderNavigatesWeeksAndTheBannerRetries)
{
    auto view = page();
    EXPECT_EQ(view->weekTitle()->text(), QStringLiteral("3月2日 - 8日"));
    view->previousWeekButton()->click();
    EXPECT_EQ(store->weekPlan().weekPlanWeekKey(), QStringLiteral("2026-02-23"));
    EXPECT_EQ(view->weekTitle()->text(), QStringLiteral("2月23日 - 3月1日"));
    view->nextWeekButton()->click();
    EXPECT_FALSE(view->banner()->isVisibleTo(view.get()));

    sql(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON project_weekly_contexts BEGIN SELECT RAISE(ABORT,"
                       " 'disk is full'); END;"));
    EXPECT_FALSE(store->weekPlan().createWeekPlanGoal(QStringLiteral("写完"), writing, std::nullopt, std::nullopt, now));
    EXPECT_TRUE(view->banner()->isVisibleTo(view.get()));
    EXPECT_EQ(view->bannerText()->text(), QStringLiteral("这次计划调整还没有保存"));
    view->retryButton()->click();
    EXPECT_TRUE(view->banner()->isVisibleTo(view.get()));
    sql(QStringLiteral("DROP TRIGGER refuse;"));
    view->retryButton()->click();
    EXPECT_FALSE(view->banner()->isVisibleTo(view.get()));
    EXPECT_EQ(goalText(*store, writing), QStringLiteral("写完"));
}

TEST_F(WeekPlanViewTest, ModeAndWidthFollowTheStoreAndTheWindow)
{
    auto view = page(1119);
    EXPECT_EQ(view->contextPanel()->panelWidth(), 340);
    view->resize(1120, 800);
    settle();
    EXPECT_EQ(view->contextPanel()->panelWidth(), 380);
    store->weekPlan().setWeekPlanMode(WeekPlanMode::feedback);
    settle();
    EXPECT_TRUE(view->isShowingFeedback());
    store->weekPlan().setWeeklyFeedbackReportPhase(ReportPhase::loading);
    store->weekPlan().setWeekPlanMode(WeekPlanMode::plan);
    EXPECT_FALSE(view->isShowingFeedback());
    EXPECT_EQ(store->weekPlan().weeklyFeedbackReportPhase(), ReportPhase::idle);
}

TEST_F(WeekPlanViewTest, TheComposerSavesWithItsTimeReferenceAndClosesOnlyWhenStored)
{
    auto view = page();
    EXPECT_EQ(view->board()->countLabel()->text(), QStringLiteral("0 个目标"));
    EXPECT_TRUE(view->board()->emptyState()->isVisibleTo(view.get()));
    view->board()->addButton()->click();
    settle();
    WeekPlanGoalComposer* composer = view->goalComposer();
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->projectID(), writing);
    EXPECT_EQ(composer->projectPicker()->text(), QStringLiteral("写作"));
    EXPECT_FALSE(composer->confirmButton()->isEnabled());
    EXPECT_FALSE(composer->durationInput()->isVisibleTo(composer));

    composer->togglePopover();
    settle();
    ASSERT_TRUE(composer->popover());
    const auto choices = composer->popover()->findChildren<ShellButton*>(QStringLiteral("weekGoalProjectChoice"));
    ASSERT_EQ(choices.size(), 2);
    choices[1]->click();
    settle();
    EXPECT_FALSE(composer->popover());
    EXPECT_EQ(composer->projectID(), reading);

    composer->option(1)->click();
    EXPECT_EQ(composer->durationInput()->field()->text(), QStringLiteral("4 小时"));
    composer->option(2)->click();
    composer->durationInput()->stepButton(false)->click();
    EXPECT_EQ(composer->durationMinutes(), 210);
    // A blank title is refused by the store and the composer keeps its entries.
    composer->titleField()->setPlainText(QStringLiteral("  \n "));
    composer->performSave();
    EXPECT_EQ(view->goalComposer(), composer);
    composer->titleField()->setPlainText(QStringLiteral(" 读完两章 "));
    ASSERT_TRUE(composer->confirmButton()->isEnabled());
    composer->confirmButton()->click();
    settle();
    EXPECT_FALSE(view->goalComposer());
    ASSERT_EQ(store->weekPlan().weekPlanContexts().size(), 1U);
    const auto& stored = store->weekPlan().weekPlanContexts().front();
    EXPECT_EQ(stored.goalText, QStringLiteral("读完两章"));
    EXPECT_EQ(stored.timeReferenceKind, WeeklyTimeReferenceKind::maximum);
    EXPECT_EQ(stored.durationMinutes, 210);
    EXPECT_EQ(view->board()->cards().size(), 1U);
    EXPECT_EQ(view->board()->countLabel()->text(), QStringLiteral("1 个目标"));
}

// The title grows to four lines; a longer one scrolls inside them under a scroller that lies
// over the text and shows only while it is used: no standard bar takes the text's width.
TEST_F(WeekPlanViewTest, TheComposersLongTitleScrollsUnderAnOverlayScroller)
{
    auto view = page();
    view->openGoalComposer();
    settle();
    ASSERT_TRUE(view->goalComposer());
    QPlainTextEdit* title = view->goalComposer()->titleField();
    QStringList lines;
    for (int i = 0; i < 8; ++i)
        lines << QStringLiteral("第 %1 行").arg(i + 1);
    title->setPlainText(lines.join(QLatin1Char('\n')));
    settle();
    const int line = title->fontMetrics().lineSpacing();
    EXPECT_EQ(title->height(), 4 * line + 2 * 12) << "at most four lines";
    ASSERT_GT(title->verticalScrollBar()->maximum(), 0) << "the text overflows";
    EXPECT_FALSE(title->verticalScrollBar()->isVisible());
    EXPECT_EQ(title->viewport()->width(), title->width());
    auto* overlay = title->findChild<QScrollBar*>(QStringLiteral("overlayScrollBar"));
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->maximum(), title->verticalScrollBar()->maximum());
}

TEST_F(WeekPlanViewTest, TheComposerClosesByItsButtonsAndEscape)
{
    auto view = page();
    for (int way = 0; way < 4; ++way) {
        view->openGoalComposer();
        settle();
        WeekPlanGoalComposer* composer = view->goalComposer();
        ASSERT_TRUE(composer);
        // The backdrop dims the plan area only: the header's buttons still take clicks.
        const QPoint previous = view->previousWeekButton()->mapTo(view.get(), view->previousWeekButton()->rect().center());
        EXPECT_EQ(view->childAt(previous), view->previousWeekButton()) << way;
        if (way == 0)
            composer->closeButton()->click();
        else if (way == 1)
            composer->cancelButton()->click();
        else if (way == 2)
            QTest::keyClick(WindowSheetHost::hostFor(composer), Qt::Key_Escape);
        else
            QTest::keyClick(view->previousWeekButton(), Qt::Key_Escape);
        settle();
        EXPECT_FALSE(view->goalComposer()) << way;
    }
    EXPECT_TRUE(store->weekPlan().weekPlanContexts().empty());
}

TEST_F(WeekPlanViewTest, ACardEditsItsGoalTimeReferenceAndTodos)
{
    goal(writing, QStringLiteral("写完第一章"));
    auto view = page();
    WeekPlanGoalCard* c = card(*view, 0);
    c->goalField()->setText(QStringLiteral("  写完两章  "));
    QTest::keyClick(c->goalField(), Qt::Key_Return);
    EXPECT_EQ(goalText(*store, writing), QStringLiteral("写完两章"));
    c->goalField()->setText(QStringLiteral("   "));
    c->performGoalSave();
    EXPECT_EQ(c->goalField()->text(), QStringLiteral("写完两章"));

    c->timeReferenceOption(1)->click();
    EXPECT_EQ(store->weekPlan().weekPlanContexts()[0].durationMinutes, 60);
    EXPECT_TRUE(c->durationInput()->isVisibleTo(c));
    c->durationInput()->stepButton(true)->click();
    EXPECT_EQ(store->weekPlan().weekPlanContexts()[0].durationMinutes, 90);
    c->timeReferenceOption(0)->click();
    EXPECT_FALSE(store->weekPlan().weekPlanContexts()[0].durationMinutes);

    c->addTodoButton()->click();
    settle();
    EXPECT_FALSE(c->confirmTodoButton()->isEnabled());
    c->todoField()->setText(QStringLiteral("   "));
    c->addTodo();
    EXPECT_TRUE(c->todoField()->isVisibleTo(c));
    c->todoField()->setText(QStringLiteral("列提纲"));
    c->confirmTodoButton()->click();
    settle();
    c = card(*view, 0);
    ASSERT_EQ(c->todoRows().size(), 1U);
    EXPECT_FALSE(c->todoField()->isVisibleTo(c));
    c->todoRows()[0]->findChild<ShellButton*>(QStringLiteral("weekTodoState"))->click();
    settle();
    EXPECT_EQ(store->weekPlan().weekPlanTodos(writing, true).at(0).state, ActionTodoState::completed);
    card(*view, 0)->todoRows()[0]->findChild<ShellButton*>(QStringLiteral("weekTodoRemove"))->click();
    settle();
    EXPECT_TRUE(card(*view, 0)->todoRows().empty());
    EXPECT_EQ(store->weekPlan().weekPlanTodos(writing, true).at(0).state, ActionTodoState::dropped);

    c = card(*view, 0);
    c->addTodoButton()->click();
    c->todoField()->setText(QStringLiteral("丢掉的"));
    c->cancelTodoButton()->click();
    EXPECT_TRUE(c->todoField()->text().isEmpty());
    EXPECT_TRUE(c->addTodoButton()->isVisibleTo(c));
}

// Where a flexible space stands between two items the row's spacing lies on both sides of it,
// and the header keeps its own 8 (a nested row would take the column's 20): the gaps the board
// leaves, which also bound where a long name is cut and a long todo wraps.
TEST_F(WeekPlanViewTest, TheBoardsRowsLeaveTheirGaps)
{
    goal(writing, QStringLiteral("写完第一章"));
    ASSERT_TRUE(store->weekPlan().createWeekPlanTodo(
        QStringLiteral("把第一章的提纲、资料和开头三段都整理出来，再约编辑聊一次进度和下一步"), writing, now));
    auto view = page();
    WeekPlanGoalCard* c = card(*view, 0);
    struct Gap {
        QWidget* root;
        const char* leading;
        const char* trailing;
        int gap;
    };
    const Gap gaps[] = {
        { view->board(), "weekGoalCount", "weekBoardAdd", 8 },
        { c, "weekGoalName", "weekGoalHandle", 16 },
        { c, "weekTodoTitle", "weekTodoRemove", 16 },
    };
    for (const Gap& g : gaps) {
        auto* leading = named<QWidget>(g.root, QString::fromLatin1(g.leading));
        auto* trailing = named<QWidget>(g.root, QString::fromLatin1(g.trailing));
        ASSERT_TRUE(leading && trailing) << g.leading;
        const int gap = trailing->mapTo(g.root, QPoint()).x() - (leading->mapTo(g.root, QPoint()).x() + leading->width());
        EXPECT_EQ(gap, g.gap) << g.leading << " to " << g.trailing;
    }
}

// The empty board's line lies over its top edge: the words are centred in the whole block.
TEST_F(WeekPlanViewTest, TheEmptyBoardsWordsAreCentredUnderItsTopLine)
{
    auto view = page();
    QWidget* empty = view->board()->emptyState();
    ASSERT_TRUE(empty->isVisibleTo(view.get()));
    int top = empty->height(), bottom = 0;
    for (QLabel* label : empty->findChildren<QLabel*>()) {
        top = std::min(top, label->geometry().top());
        bottom = std::max(bottom, label->geometry().bottom() + 1);
    }
    ASSERT_LT(top, bottom);
    EXPECT_LE(std::abs(top - (empty->height() - bottom)), 1) << top << " above, " << empty->height() - bottom << " below";
    const QImage picture = empty->grab().toImage();
    EXPECT_NE(picture.pixel(picture.width() / 2, 0), picture.pixel(picture.width() / 2, 1)) << "no line on the top row";
}

// A goal card's border is stroked on its edge: at a scale of 2 its outer device pixel lies
// beside the card, in the drop mark's colour too.
TEST_F(WeekPlanViewTest, AGoalCardsBorderLiesOnItsEdgeAtAScaleOfTwo)
{
    goal(writing, QStringLiteral("写完第一章"));
    auto view = page();
    WeekPlanGoalCard* c = card(*view, 0);
    QWidget* board = view->board();
    const auto outer = [&] {
        // Without a window background, twice (the card finds its ancestor as it paints).
        QImage shot(board->size() * 2, QImage::Format_ARGB32_Premultiplied);
        shot.setDevicePixelRatio(2);
        for (int pass = 0; pass < 2; ++pass) {
            shot.fill(Qt::transparent);
            board->render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
        }
        const QPoint left = c->mapTo(board, QPoint(0, c->height() / 2)) * 2;
        return std::pair { shot.pixel(left + QPoint(-1, 0)), shot.pixel(left + QPoint(-3, 0)) };
    };
    const auto [line, beyond] = outer();
    EXPECT_GT(qAlpha(line), qAlpha(beyond)) << "no outer half beside the card";
    c->setDropTarget(true);
    const auto [marked, unused] = outer();
    EXPECT_NE(marked, line) << "the outer half keeps the old colour under a drag";
}

TEST_F(WeekPlanViewTest, TheCardMenuTakesTheGoalOutOrDeletesItAfterAsking)
{
    goal(writing, QStringLiteral("写完第一章"));
    goal(reading, QStringLiteral("读完"));
    ASSERT_TRUE(store->weekPlan().createWeekPlanTodo(QStringLiteral("列提纲"), writing, now));
    auto view = page();
    auto* menu = card(*view, 0)->findChild<QMenu*>();
    ASSERT_TRUE(menu);
    const auto actions = menu->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("从本周方向移除"));
    card(*view, 0)->menuButton()->click();
    settle();
    menu->hide();
    actions[2]->trigger();
    settle();
    auto* confirmation = sheet<ProjectConfirmationSheet>();
    ASSERT_TRUE(confirmation);
    EXPECT_TRUE(confirmation->findChildren<QLabel*>().size() >= 2);
    confirmation->cancelButton()->click();
    settle();
    EXPECT_EQ(store->weekPlan().weekPlanContexts().size(), 2U);
    actions[2]->trigger();
    settle();
    sheet<ProjectConfirmationSheet>()->actionButton()->click();
    settle();
    EXPECT_EQ(goalText(*store, writing), QStringLiteral("<no context>"));
    EXPECT_EQ(store->weekPlan().weekPlanTodos(writing, false).size(), 1U);

    card(*view, 0)->findChild<QMenu*>()->actions()[0]->trigger();
    settle();
    EXPECT_TRUE(view->board()->cards().empty());
    EXPECT_EQ(goalText(*store, reading), QStringLiteral("读完"));
}

TEST_F(WeekPlanViewTest, DropsReorderOnlyForThisProgramsDrags)
{
    goal(writing, QStringLiteral("写"));
    goal(reading, QStringLiteral("读"));
    auto view = page();
    WeekPlanGoalCard* first = card(*view, 0);
    // A text dropped from elsewhere carries no source: nothing moves.
    QMimeData stray;
    stray.setText(WeekPlanDrag::payload(reading));
    QDropEvent drop(QPointF(10, 10), Qt::MoveAction, &stray, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(first, &drop);
    EXPECT_EQ(card(*view, 0)->projectID(), writing);

    // A drag of this page: the target follows the pointer and the drop moves the dragged card.
    delete view->drag().begin(reading);
    view->board()->entered(writing);
    EXPECT_TRUE(card(*view, 0)->isDropTarget());
    view->board()->performDrop(writing);
    EXPECT_EQ(card(*view, 0)->projectID(), reading);
    EXPECT_FALSE(view->drag().projectID());
    EXPECT_FALSE(view->board()->dropTargetProjectID());
    delete view->drag().begin(reading);
    view->board()->performDrop(std::nullopt);
    EXPECT_EQ(card(*view, 1)->projectID(), reading);
    // Without a dragged project a drop does nothing.
    view->board()->performDrop(writing);
    EXPECT_EQ(card(*view, 1)->projectID(), reading);
}

// A drop moves the widgets that were there (a draft stays with its card) and Tab follows the
// new order; the feedback page, absent in plan mode, is built with what the week has as it shows.
TEST_F(WeekPlanViewTest, AReorderMovesTheSameCardsAndRowsAndTheFeedbackIsBuiltAsItShows)
{
    goal(writing, QStringLiteral("写"));
    auto view = page();
    EXPECT_FALSE(view->findChild<WeeklyFeedbackView*>()) << "nothing is built for a page not shown";
    goal(reading, QStringLiteral("读"));

    GlobalRightContextView* panel = view->contextPanel()->panel();
    const auto rows = [&] {
        std::vector<QWidget*> shown;
        for (QWidget* row : panel->findChildren<QWidget*>(QStringLiteral("weekGoalRow")))
            if (row->isVisibleTo(panel))
                shown.push_back(row);
        std::sort(shown.begin(), shown.end(), [&](QWidget* a, QWidget* b) { return a->mapTo(panel, QPoint()).y() < b->mapTo(panel, QPoint()).y(); });
        return shown;
    };
    const std::vector<QWidget*> rowsBefore = rows();
    ASSERT_EQ(rowsBefore.size(), 2U);
    WeekPlanGoalCard* writingCard = card(*view, 0);
    WeekPlanGoalCard* readingCard = card(*view, 1);
    writingCard->goalField()->setText(QStringLiteral("写到一半")); // a draft not yet saved

    delete view->drag().begin(reading);
    view->board()->entered(writing);
    view->board()->performDrop(writing);
    settle();
    EXPECT_EQ(card(*view, 0), readingCard);
    EXPECT_EQ(card(*view, 1), writingCard);
    EXPECT_EQ(writingCard->goalField()->text(), QStringLiteral("写到一半"));
    EXPECT_EQ(rows(), (std::vector<QWidget*> { rowsBefore[1], rowsBefore[0] }));
    // From the first row's last button, Tab reaches the second row's first.
    QWidget* next = rowsBefore[1]->findChild<ShellButton*>(QStringLiteral("weekGoalDelete"))->nextInFocusChain();
    while (next && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    EXPECT_EQ(next, rowsBefore[0]->findChild<ShellButton*>(QStringLiteral("weekGoalDirection")));
    // On the board too: after the add button, Tab goes through the first card's controls, then
    // the second's, the todo row added after the page was built among its card's.
    ASSERT_TRUE(store->weekPlan().createWeekPlanTodo(QStringLiteral("初稿"), writing, now));
    settle();
    QWidget* addedRow = writingCard->findChild<QWidget*>(QStringLiteral("weekTodoState"));
    ASSERT_TRUE(addedRow);
    const auto tabStops = [](QWidget* card) {
        int count = 0;
        for (QWidget* child : card->findChildren<QWidget*>())
            count += (child->focusPolicy() & Qt::TabFocus) ? 1 : 0;
        return count;
    };
    std::vector<WeekPlanGoalCard*> owners;
    bool rowReached = false;
    QWidget* step = view->board()->addButton()->nextInFocusChain();
    const std::size_t wanted = static_cast<std::size_t>(tabStops(readingCard) + tabStops(writingCard));
    for (int i = 0; i < 5000 && owners.size() < wanted; ++i, step = step->nextInFocusChain()) {
        if (!(step->focusPolicy() & Qt::TabFocus))
            continue;
        owners.push_back(readingCard->isAncestorOf(step) ? readingCard : writingCard->isAncestorOf(step) ? writingCard : nullptr);
        rowReached = rowReached || step == addedRow;
    }
    std::vector<WeekPlanGoalCard*> expected(static_cast<std::size_t>(tabStops(readingCard)), readingCard);
    expected.resize(wanted, writingCard);
    EXPECT_EQ(owners, expected) << "each card's controls together, in the board's new order";
    EXPECT_TRUE(rowReached);

    store->weekPlan().setWeekPlanMode(WeekPlanMode::feedback);
    auto* feedback = view->findChild<WeeklyFeedbackView*>();
    ASSERT_TRUE(feedback);
    EXPECT_TRUE(feedback->projectReview(reading)) << "built as it shows, before its first frame";
}

// The feedback view lives only while the page shows it: a review collapsed on one visit is
// expanded again on the next, and the editor starts from the stored judgment.
TEST_F(WeekPlanViewTest, TheFeedbackIsMadeOnEachEntryAndDiscardedOnLeaving)
{
    goal(writing, QStringLiteral("写"));
    auto view = page();
    EXPECT_FALSE(view->feedbackPage());
    store->weekPlan().setWeekPlanMode(WeekPlanMode::feedback);
    QPointer<WeeklyFeedbackView> first = view->findChild<WeeklyFeedbackView*>();
    ASSERT_TRUE(first);
    EXPECT_EQ(view->feedbackPage(), first.data());
    EXPECT_TRUE(view->isShowingFeedback());
    settle();
    ASSERT_TRUE(first->projectReview(writing));
    first->projectReview(writing)->header()->click();
    EXPECT_EQ(first->collapsedProjectIDs(), std::set<QUuid> { writing });

    store->weekPlan().setWeekPlanMode(WeekPlanMode::plan);
    EXPECT_FALSE(view->feedbackPage());
    EXPECT_FALSE(view->isShowingFeedback());
    QTRY_VERIFY(!first);

    store->weekPlan().setWeekPlanMode(WeekPlanMode::feedback);
    auto* second = view->findChild<WeeklyFeedbackView*>();
    ASSERT_TRUE(second);
    settle();
    EXPECT_TRUE(second->collapsedProjectIDs().empty());
    ASSERT_TRUE(second->projectReview(writing));
    EXPECT_TRUE(second->projectReview(writing)->isExpanded());
}

// A tall card repainted in part shows what the whole card shows there, the drop target's
// outline included.
TEST_F(WeekPlanViewTest, APartOfATallCardPaintsAsTheWholeCardDoes)
{
    goal(writing, QStringLiteral("写"));
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(store->weekPlan().createWeekPlanTodo(QStringLiteral("行动 %1").arg(i), writing, now));
    auto view = page();
    WeekPlanGoalCard* tall = card(*view, 0);
    ASSERT_GT(tall->height(), 400);
    for (bool target : { false, true }) {
        tall->setDropTarget(target);
        const QImage whole = tall->grab().toImage();
        for (const QRect part : { QRect(0, 0, tall->width(), 40), QRect(0, 180, tall->width(), 30),
                 QRect(0, tall->height() - 25, tall->width(), 25) }) {
            const QImage shown = tall->grab(part).toImage();
            EXPECT_EQ(shown, whole.copy(part)) << part.y() << (target ? " as drop target" : "");
        }
    }
}

TEST_F(WeekPlanViewTest, ThePanelListsGoalsAndCarriesLastWeekOver)
{
    ASSERT_TRUE(store->weekPlan().navigateWeekPlan(-1, now, calendar()));
    goal(writing, QStringLiteral("上周写作"));
    ASSERT_TRUE(store->weekPlan().createWeekPlanTodo(QStringLiteral("还没做"), writing, now));
    sql(QStringLiteral("INSERT INTO weekly_feedback_judgments (profile_id, local_week_start_key, next_adjustment,"
                       " updated_at) VALUES ('local-profile', '2026-02-23', 'a\nb', '2026-03-01T00:00:00.000Z');"));
    ASSERT_TRUE(store->weekPlan().navigateWeekPlan(1, now, calendar()));
    auto view = page();
    GlobalRightContextView* panel = view->contextPanel()->panel();

    // Goals: empty, then a goal added out of the directions and taken in by its button.
    ASSERT_TRUE(named<QWidget>(panel, QStringLiteral("weekGoalsEmpty")));
    named<ShellButton>(panel, QStringLiteral("weekGoalsEmptyAdd"))->click();
    settle();
    ASSERT_TRUE(view->goalComposer());
    view->closeGoalComposer();
    goal(reading, QStringLiteral("读"));
    ASSERT_TRUE(store->weekPlan().setWeekPlanDirection(reading, false, now));
    settle();
    named<ShellButton>(panel, QStringLiteral("weekGoalDirection"))->click();
    settle();
    EXPECT_EQ(view->board()->cards().size(), 1U);
    named<ShellButton>(panel, QStringLiteral("weekGoalsAdd"))->click();
    settle();
    ASSERT_TRUE(view->goalComposer());
    view->closeGoalComposer();
    named<ShellButton>(panel, QStringLiteral("weekGoalDelete"))->click();
    settle();
    ASSERT_TRUE(sheet<ProjectConfirmationSheet>());
    sheet<ProjectConfirmationSheet>()->actionButton()->click();
    settle();
    EXPECT_TRUE(store->weekPlan().weekPlanContexts().empty());

    // Last week: its judgment's lines, its goal with the open todo, carried over and completed.
    panel->rail()->sourceButton(QStringLiteral("previousContexts"))->click();
    settle();
    EXPECT_EQ(store->weekPlan().weekPlanContextSource(), WeekPlanContextSource::previousContexts);
    QStringList texts;
    for (QLabel* label : panel->findChildren<QLabel*>())
        if (label->isVisibleTo(panel))
            texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("这周因此调整")));
    EXPECT_TRUE(texts.contains(QStringLiteral("a")) && texts.contains(QStringLiteral("b")));
    EXPECT_TRUE(texts.contains(QStringLiteral("还没做")));
    named<ShellButton>(panel, QStringLiteral("weekKeepPrevious"))->click();
    settle();
    EXPECT_EQ(goalText(*store, writing), QStringLiteral("上周写作"));
    EXPECT_FALSE(named<ShellButton>(panel, QStringLiteral("weekKeepPrevious"))->isEnabled());
    named<ShellButton>(panel, QStringLiteral("weekPreviousComplete"))->click();
    settle();
    EXPECT_FALSE(named<ShellButton>(panel, QStringLiteral("weekPreviousComplete")));

    for (const char* source : { "habits", "backlog", "goals" }) {
        panel->rail()->sourceButton(QString::fromLatin1(source))->click();
        settle();
        EXPECT_EQ(Json::enumName(store->weekPlan().weekPlanContextSource()), QString::fromLatin1(source));
        EXPECT_TRUE(panel->content());
    }
}

// A write the database refuses leaves the stored time reference on the card: the minutes a
// step or typing asked for and the option clicked go back, the banner shows the failure.
TEST_F(WeekPlanViewTest, AFailedTimeReferenceWriteShowsTheStoredValueAgain)
{
    ASSERT_TRUE(store->weekPlan().createWeekPlanGoal(
        QStringLiteral("写"), writing, WeeklyTimeReferenceKind::desired, 120, now));
    auto view = page();
    WeekPlanGoalCard* goalCard = card(*view, 0);
    DurationInput* minutes = goalCard->durationInput();
    EXPECT_EQ(minutes->value(), 120);
    const QString shown = minutes->field()->text();
    sql(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON project_weekly_contexts BEGIN SELECT RAISE(ABORT,"
                       " 'disk is full'); END;"));
    minutes->stepButton(true)->click();
    settle();
    EXPECT_EQ(minutes->value(), 120);
    EXPECT_EQ(minutes->field()->text(), shown);
    EXPECT_TRUE(view->banner()->isVisibleTo(view.get()));

    minutes->field()->setFocus();
    settle();
    minutes->field()->setText(QStringLiteral("5"));
    minutes->field()->setModified(true);
    QTest::keyClick(minutes->field(), Qt::Key_Return);
    settle();
    EXPECT_EQ(minutes->value(), 120);

    goalCard->timeReferenceOption(2)->click(); // 最多投入
    settle();
    EXPECT_TRUE(goalCard->timeReferenceOption(1)->isChecked());
    EXPECT_FALSE(goalCard->timeReferenceOption(2)->isChecked());
    goalCard->timeReferenceOption(1)->click(); // the selected one, which a click would uncheck
    settle();
    EXPECT_TRUE(goalCard->timeReferenceOption(1)->isChecked());
    EXPECT_EQ(store->weekPlan().weekPlanContexts().front().durationMinutes, 120);

    sql(QStringLiteral("DROP TRIGGER refuse;"));
    minutes->stepButton(true)->click();
    settle();
    EXPECT_EQ(store->weekPlan().weekPlanContexts().front().durationMinutes, 150);
    EXPECT_EQ(minutes->value(), 150);
}

// The open delete dialog's message follows the todos it counts and the project's name, from
// the goal card and from the context panel's goal row alike.
TEST_F(WeekPlanViewTest, TheDeleteMessageFollowsTheGoalWhileTheDialogIsOpen)
{
    goal(writing, QStringLiteral("写"));
    const struct {
        const char* opener;
        std::function<void(WeekPlanView&)> open;
    } openers[] = {
        { "goal card", [&](WeekPlanView& view) { card(view, 0)->confirmDelete(); } },
        { "context panel", [&](WeekPlanView& view) { view.contextPanel()->confirmDelete(writing); } },
    };
    int todos = 0;
    for (const auto& opener : openers) {
        SCOPED_TRACE(opener.opener);
        DirectionViewState direction = store->projects().direction();
        for (Direction& d : direction.directions)
            if (d.id == writing)
                d.name = QStringLiteral("写作");
        store->projects().setDirection(direction);
        auto view = page();
        opener.open(*view);
        settle();
        auto* confirmation = sheet<ProjectConfirmationSheet>();
        ASSERT_TRUE(confirmation);
        if (todos == 0) {
            EXPECT_EQ(confirmation->message(), QStringLiteral("目标会从本周目标和本周方向中移除。"));
        }
        ASSERT_TRUE(store->weekPlan().createWeekPlanTodo(QStringLiteral("列提纲"), writing, now));
        ++todos;
        settle();
        EXPECT_EQ(confirmation->message(),
            QStringLiteral("目标会被移除；下面的 %1 个 Todo 仍保留为 写作 的 This Week Todo。").arg(todos));
        direction = store->projects().direction();
        for (Direction& d : direction.directions)
            if (d.id == writing)
                d.name = QStringLiteral("长文");
        store->projects().setDirection(direction);
        settle();
        EXPECT_TRUE(confirmation->message().contains(QStringLiteral("长文"))) << confirmation->message().toStdString();
        confirmation->cancelButton()->click();
        settle();
    }
}

// Alt+Up and Alt+Down move the card that holds the focus one place, written as a drop is;
// at either end nothing moves.
TEST_F(WeekPlanViewTest, AltArrowsMoveTheFocusedCard)
{
    const QUuid third = *store->timeline().addProject(QStringLiteral("运动"), ThemeColorToken::focus);
    goal(writing, QStringLiteral("写"));
    goal(reading, QStringLiteral("读"));
    goal(third, QStringLiteral("跑"));
    auto view = page();
    view->activateWindow();
    const auto order = [&] {
        std::vector<QUuid> ids;
        for (WeekPlanGoalCard* c : view->board()->cards())
            ids.push_back(c->projectID());
        return ids;
    };
    const auto stored = [&] {
        auto reopened = makeStore();
        std::vector<QUuid> ids;
        for (const auto& c : reopened->weekPlan().weekPlanDirectionContexts())
            ids.push_back(c.projectID);
        return ids;
    };
    WeekPlanGoalCard* moving = card(*view, 0);
    const struct {
        Qt::Key key;
        std::vector<QUuid> expected;
    } steps[] = {
        { Qt::Key_Up, { writing, reading, third } },
        { Qt::Key_Down, { reading, writing, third } },
        { Qt::Key_Down, { reading, third, writing } },
        { Qt::Key_Down, { reading, third, writing } },
        { Qt::Key_Up, { reading, writing, third } },
    };
    for (const auto& step : steps) {
        moving->goalField()->setFocus();
        QTRY_VERIFY(moving->goalField()->hasFocus());
        QTest::keyClick(moving->goalField(), step.key, Qt::AltModifier);
        settle();
        EXPECT_EQ(order(), step.expected);
        EXPECT_EQ(stored(), step.expected);
    }
}

// Each symbol of the page at the size its control gives it, or at 13 where none is given.
TEST_F(WeekPlanViewTest, SymbolsStandAtTheirSizes)
{
    ASSERT_TRUE(store->weekPlan().navigateWeekPlan(-1, now, calendar()));
    goal(writing, QStringLiteral("上周写作"));
    ASSERT_TRUE(store->weekPlan().createWeekPlanTodo(QStringLiteral("还没做"), writing, now));
    ASSERT_TRUE(store->weekPlan().navigateWeekPlan(1, now, calendar()));
    goal(reading, QStringLiteral("读完一本"));
    auto view = page();
    GlobalRightContextView* panel = view->contextPanel()->panel();
    const auto header = [&](const char* help) -> ShellButton* {
        for (auto* button : view->findChildren<ShellButton*>())
            if (button->accessibleName() == QString::fromUtf8(help) && !view->contextPanel()->isAncestorOf(button))
                return button;
        return nullptr;
    };
    const struct {
        std::function<ShellButton*()> find;
        const char* symbol;
        int size;
    } rows[] = {
        { [&] { return header("上一周"); }, "chevron.left", 13 },
        { [&] { return header("下一周"); }, "chevron.right", 13 },
        { [&] { return named<ShellButton>(panel, QStringLiteral("weekGoalsAdd")); }, "plus", 13 },
        { [&] { return named<ShellButton>(panel, QStringLiteral("weekGoalDirection")); }, nullptr, 13 }, // plus or checkmark
        { [&] { return named<ShellButton>(panel, QStringLiteral("weekGoalDelete")); }, "trash", 13 },
        { [&] {
             panel->rail()->sourceButton(QStringLiteral("previousContexts"))->click();
             settle();
             return named<ShellButton>(panel, QStringLiteral("weekKeepPrevious"));
         },
            "plus", 13 },
        { [&] { return named<ShellButton>(panel, QStringLiteral("weekPreviousComplete")); }, "square", 12 },
        { [&]() -> ShellButton* {
             view->openGoalComposer();
             settle();
             for (auto* button : view->goalComposer()->findChildren<ShellButton*>())
                 if (button->accessibleName() == QStringLiteral("关闭"))
                     return button;
             return nullptr;
         },
            "xmark", 13 },
    };
    for (const auto& row : rows) {
        ShellButton* button = row.find();
        ASSERT_TRUE(button) << (row.symbol ? row.symbol : "direction");
        if (row.symbol)
            EXPECT_EQ(button->symbol(), QString::fromUtf8(row.symbol));
        EXPECT_EQ(button->look().iconSize, row.size) << button->symbol().toStdString();
    }
    view->closeGoalComposer();
}

// A long goal keeps to two lines and a long name to one, each cut at its tail, and the row's
// buttons stay inside the panel.
TEST_F(WeekPlanViewTest, AGoalRowCutsLongTextsAtTheirLines)
{
    const QString longGoal = QStringLiteral("把第二章的结构重新梳理一遍，").repeated(8);
    goal(writing, longGoal);
    auto view = page();
    QWidget* panel = view->contextPanel();
    QWidget* row = named<QWidget>(panel, QStringLiteral("weekGoalRow"));
    ASSERT_TRUE(row);
    QLabel* text = nullptr;
    for (QLabel* label : row->findChildren<QLabel*>())
        if (label->text() == longGoal)
            text = label;
    ASSERT_TRUE(text);
    EXPECT_LE(text->height(), 2 * text->fontMetrics().lineSpacing() + 1);
    EXPECT_GE(text->height(), 2 * text->fontMetrics().height() - 1);
    QImage image(text->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    text->render(&image, {}, {}, QWidget::RenderFlags());
    const auto inked = [&](int top, int bottom) {
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 0)
                    return true;
        return false;
    };
    EXPECT_TRUE(inked(text->height() / 2, text->height())) << "the second line is drawn";
    auto* remove = named<ShellButton>(panel, QStringLiteral("weekGoalDelete"));
    ASSERT_TRUE(remove);
    EXPECT_LE(remove->mapTo(panel, QPoint(remove->width(), 0)).x(), panel->width());
}

// The composer's picker shows its open state while the popover is up, the chosen row carries
// the selected trait, and the composer floats on the strong shadow.
TEST_F(WeekPlanViewTest, TheComposerShowsThePickersOpenStateAndTheChosenRow)
{
    auto view = page();
    view->openGoalComposer();
    settle();
    WeekPlanGoalComposer* composer = view->goalComposer();
    ASSERT_TRUE(composer);
    {
        // The shadow lies under the composer: at a scale of 2 the outline's outer half stays the
        // border's own colour, and below the panel the shadow darkens the backdrop.
        WindowSheetHost* host = WindowSheetHost::hostFor(composer);
        ASSERT_TRUE(host);
        const QImage image = renderedAt(host, 2);
        const QRect g = composer->geometry();
        const QColor outer = image.pixelColor(2 * g.left() - 1, 2 * g.center().y());
        const QColor border = AppColor::controlBorder();
        EXPECT_LE(std::abs(outer.red() - border.red()) + std::abs(outer.green() - border.green())
                + std::abs(outer.blue() - border.blue()),
            6)
            << "the outline's outer half under the shadow: " << qPrintable(outer.name());
        const int backdrop = qAlpha(image.pixel(2, 2));
        EXPECT_GT(qAlpha(image.pixel(2 * g.center().x(), 2 * (g.bottom() + 1 + 4))), backdrop + 8) << "no shadow below";
    }

    EXPECT_EQ(composer->projectPicker()->look().fill, AppColor::controlTrack());
    EXPECT_EQ(composer->projectPicker()->look().border, AppColor::controlBorder());
    composer->togglePopover();
    settle();
    ASSERT_TRUE(composer->popover());
    EXPECT_EQ(composer->projectPicker()->look().fill, AppColor::controlSelected());
    EXPECT_EQ(composer->projectPicker()->look().border, AppColor::controlFocus());
    {
        // The popover opens below the picker, centred, its arrow's tip on the picker's bottom
        // edge: painted at the top of its centre, clear beside the arrow above the body.
        QWidget* popover = composer->popover();
        QWidget* picker = composer->projectPicker();
        const QPoint below = picker->mapToGlobal(QPoint(picker->width() / 2, picker->height()));
        EXPECT_NEAR(popover->geometry().center().x(), below.x(), 1);
        EXPECT_EQ(popover->geometry().top(), below.y() + 2);
        QImage image(popover->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        popover->render(&image, {}, {}, QWidget::DrawWindowBackground);
        const int middle = popover->width() / 2;
        EXPECT_GT(qAlpha(image.pixel(middle, 3)), 0) << "no arrow at the top of the popover";
        EXPECT_EQ(qAlpha(image.pixel(middle - 24, 3)), 0) << "the body reaches over the arrow's row";
        EXPECT_EQ(image.pixelColor(middle - 40, 7 + 4), AppColor::panel()); // the body, above its first row
    }
    auto choices = composer->popover()->findChildren<ShellButton*>(QStringLiteral("weekGoalProjectChoice"));
    ASSERT_EQ(choices.size(), 2);
    EXPECT_TRUE(choices[0]->isChecked());
    EXPECT_FALSE(choices[1]->isChecked());
    {
        // The chosen row's check mark at the trailing inset is in the secondary colour, under
        // the name's primary one: no pixel of it is brighter.
        const QImage row = choices[0]->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const qreal ratio = row.devicePixelRatio();
        const QRect mark(int((choices[0]->width() - 8 - 11) * ratio), 0, int(11 * ratio), row.height());
        int brightest = 0;
        for (int y = mark.top(); y <= mark.bottom(); ++y)
            for (int x = mark.left(); x <= mark.right(); ++x)
                brightest = std::max(brightest, qRed(row.pixel(x, y)));
        // What our check mark in the secondary colour gives at its brightest over the row's fill.
        const QImage symbol = AppIcons::symbol(QStringLiteral("checkmark"), AppColor::textSecondary(), 11, ratio)
                                  .toImage()
                                  .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        int expected = 0;
        for (int y = 0; y < symbol.height(); ++y)
            for (int x = 0; x < symbol.width(); ++x) {
                const QRgb p = symbol.pixel(x, y);
                expected = std::max(expected, qRed(p) + AppColor::controlSelected().red() * (255 - qAlpha(p)) / 255);
            }
        EXPECT_GT(brightest, AppColor::controlSelected().red() + 0x30) << "no check mark";
        EXPECT_NEAR(brightest, expected, 4);
    }
    choices[1]->click();
    settle();
    EXPECT_FALSE(composer->popover());
    EXPECT_EQ(composer->projectPicker()->look().fill, AppColor::controlTrack());
    composer->togglePopover();
    settle();
    choices = composer->popover()->findChildren<ShellButton*>(QStringLiteral("weekGoalProjectChoice"));
    ASSERT_EQ(choices.size(), 2);
    EXPECT_FALSE(choices[0]->isChecked());
    EXPECT_TRUE(choices[1]->isChecked());
    composer->togglePopover();
    settle();
    view->closeGoalComposer();
}

// Last week's panel: a rounded colour bar, 12 below the todo column, the state text on the
// title's first baseline, empty judgment lines announced by nothing, and the reader's place
// kept when an action there changes the store.
TEST_F(WeekPlanViewTest, LastWeeksPanelKeepsItsPlaceAndItsLayout)
{
    ASSERT_TRUE(store->weekPlan().navigateWeekPlan(-1, now, calendar()));
    goal(writing, QStringLiteral("上周写作"));
    goal(reading, QStringLiteral("上周阅读"));
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(store->weekPlan().createWeekPlanTodo(QStringLiteral("还没做 %1").arg(i), writing, now));
    ASSERT_TRUE(store->weekPlan().createWeekPlanTodo(QStringLiteral("读一章"), reading, now));
    sql(QStringLiteral("INSERT INTO weekly_feedback_judgments (profile_id, local_week_start_key, next_adjustment,"
                       " updated_at) VALUES ('local-profile', '2026-02-23', 'a\n\nb', '2026-03-01T00:00:00.000Z');"));
    ASSERT_TRUE(store->weekPlan().navigateWeekPlan(1, now, calendar()));
    auto view = page(1280);
    view->resize(1280, 420);
    settle();
    GlobalRightContextView* panel = view->contextPanel()->panel();
    panel->rail()->sourceButton(QStringLiteral("previousContexts"))->click();
    settle();

    // Nothing in the reference is an unnamed text or picture.
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
        if (!node)
            return;
        const auto role = node->role();
        if (role == QAccessible::StaticText || role == QAccessible::Graphic)
            EXPECT_FALSE(node->text(QAccessible::Name).trimmed().isEmpty()) << "an empty piece is announced";
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i));
    };
    QWidget* reference = named<QWidget>(panel, QStringLiteral("weekPreviousReference"));
    ASSERT_TRUE(reference);
    walk(QAccessible::queryAccessibleInterface(reference));

    QWidget* bar = named<QWidget>(reference, QStringLiteral("weekPreviousBar"));
    ASSERT_TRUE(bar);
    QImage image(bar->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    bar->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_LT(qAlpha(image.pixel(0, 0)), qAlpha(image.pixel(image.width() / 2, image.height() / 2)))
        << "the bar's corners are rounded";

    QWidget* row = named<QWidget>(reference, QStringLiteral("weekPreviousRow"));
    ASSERT_TRUE(row);
    QLabel* title = named<QLabel>(row, QStringLiteral("weekPreviousTodoTitle"));
    QLabel* state = named<QLabel>(row, QStringLiteral("weekPreviousTodoState"));
    ASSERT_TRUE(title && state);
    const auto baseline = [&](QLabel* label) {
        return label->mapTo(row, QPoint(0, label->contentsRect().top())).y() + label->fontMetrics().ascent();
    };
    EXPECT_EQ(baseline(title), baseline(state));
    QWidget* lastTodo = nullptr;
    for (QWidget* button : row->findChildren<QWidget*>(QStringLiteral("weekPreviousComplete")))
        if (!lastTodo || button->mapTo(row, QPoint()).y() > lastTodo->mapTo(row, QPoint()).y())
            lastTodo = button;
    ASSERT_TRUE(lastTodo);
    const int todoBottom = lastTodo->mapTo(row, QPoint(0, lastTodo->height())).y();
    // 12 below the todos, the row's separator (drawn just below the row) being the last of them.
    EXPECT_EQ(row->height() + 1 - todoBottom, 12);

    auto* scroll = qobject_cast<QScrollArea*>(panel->content());
    ASSERT_TRUE(scroll);
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    const int place = scroll->verticalScrollBar()->value();
    named<ShellButton>(panel, QStringLiteral("weekPreviousComplete"))->click();
    settle();
    EXPECT_EQ(qobject_cast<QScrollArea*>(panel->content()), scroll);
    EXPECT_NEAR(scroll->verticalScrollBar()->value(), place, 40);
    EXPECT_GT(scroll->verticalScrollBar()->value(), 0);
}

// Last week's rows answered from the keyboard keep it: the rows follow in place (nothing the
// reader is on is made anew), Space on 标记为已完成 leaves the keyboard on the row's next todo,
// and Space on 带入本周 on the row's todo, never on nothing.
TEST_F(WeekPlanViewTest, LastWeeksRowsKeepTheKeyboardTheyWereAnsweredWith)
{
    ASSERT_TRUE(store->weekPlan().navigateWeekPlan(-1, now, calendar()));
    goal(writing, QStringLiteral("上周写作"));
    ASSERT_TRUE(store->weekPlan().createWeekPlanTodo(QStringLiteral("第一件"), writing, now));
    ASSERT_TRUE(store->weekPlan().createWeekPlanTodo(QStringLiteral("第二件"), writing, now));
    ASSERT_TRUE(store->weekPlan().navigateWeekPlan(1, now, calendar()));
    auto view = page();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    GlobalRightContextView* panel = view->contextPanel()->panel();
    panel->rail()->sourceButton(QStringLiteral("previousContexts"))->click();
    settle();
    const auto completes = [&] {
        std::vector<QAbstractButton*> found;
        for (auto* b : panel->findChildren<QAbstractButton*>(QStringLiteral("weekPreviousComplete")))
            if (b->isVisible())
                found.push_back(b);
        return found;
    };
    ASSERT_EQ(completes().size(), 2U);
    QAbstractButton* first = completes().front();
    const QPointer<QAbstractButton> second = completes().back();
    const QPointer<QWidget> row = named<QWidget>(panel, QStringLiteral("weekPreviousRow"));
    ASSERT_TRUE(row);
    const QString firstName = first->accessibleName();
    first->setFocus(Qt::TabFocusReason);
    QTest::keyClick(first, Qt::Key_Space);
    settle();
    ASSERT_EQ(completes().size(), 1U) << "the completed todo is still listed";
    EXPECT_TRUE(row && second) << "the row was made anew";
    EXPECT_EQ(completes().front(), second.data());
    const std::vector<ActionTodo> todos = store->dayPlan().actionTodos();
    EXPECT_TRUE(std::any_of(todos.begin(), todos.end(), [&](const ActionTodo& t) {
        return firstName.endsWith(t.title) && t.state == ActionTodoState::completed;
    }));
    EXPECT_EQ(QApplication::focusWidget(), completes().front()) << "the keyboard left the row";

    const QPointer<QAbstractButton> keep = named<ShellButton>(panel, QStringLiteral("weekKeepPrevious"));
    ASSERT_TRUE(keep);
    keep->setFocus(Qt::TabFocusReason);
    QTest::keyClick(keep, Qt::Key_Space);
    settle();
    EXPECT_EQ(goalText(*store, writing), QStringLiteral("上周写作"));
    ASSERT_TRUE(keep && row) << "the row was made anew";
    EXPECT_FALSE(keep->isEnabled());
    EXPECT_EQ(keep->accessibleName(), QStringLiteral("已带入本周"));
    QWidget* holder = QApplication::focusWidget();
    EXPECT_EQ(holder, second.data()) << (holder ? holder->metaObject()->className() : "nothing");

    // The row's last todo leaves with its column: the row closes up to its main line.
    const int tall = row->height();
    QTest::keyClick(second, Qt::Key_Space);
    settle();
    EXPECT_TRUE(completes().empty());
    ASSERT_TRUE(row);
    EXPECT_LT(row->height(), tall);
    holder = QApplication::focusWidget();
    EXPECT_TRUE(holder && holder->isVisible() && panel->isAncestorOf(holder))
        << (holder ? holder->metaObject()->className() : "nothing");
}

TEST_F(WeekPlanViewTest, DurationInputReadsOnlyWhatTheUserTyped)
{
    QWidget window;
    auto* input = new DurationInput({ 30, 30, 10080 }, DurationText::UnitStyle::compact, &window);
    auto* other = new QLineEdit(&window);
    other->move(0, 60);
    std::vector<std::int64_t> written;
    QObject::connect(input, &DurationInput::valueEdited, [&](std::int64_t m) {
        written.push_back(m);
        input->setValue(m);
    });
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const struct {
        std::int64_t start;
        const char* typed; // null: nothing typed
        bool plus;
        bool returnKey;
        std::int64_t expected;
    } cases[] = {
        { 100, nullptr, false, false, 100 },
        { 100, "1.7", false, false, 102 },
        { 100, "45m", false, true, 45 },
        { 45, nullptr, true, false, 75 },
        { 60, "200h", false, false, 10080 },
        { 60, "10m", false, false, 30 },
        { 60, "1,5h", false, false, 60 },
    };
    for (const auto& c : cases) {
        input->setValue(c.start);
        input->field()->setFocus(Qt::TabFocusReason);
        settle();
        if (c.typed) {
            input->field()->selectAll();
            QTest::keyClicks(input->field(), QString::fromLatin1(c.typed));
        }
        if (c.plus)
            input->stepButton(true)->click();
        if (c.returnKey)
            QTest::keyClick(input->field(), Qt::Key_Return);
        other->setFocus(Qt::TabFocusReason);
        settle();
        EXPECT_EQ(input->value(), c.expected) << (c.typed ? c.typed : "-");
        EXPECT_EQ(input->field()->text(), DurationText::display(c.expected, DurationText::UnitStyle::compact));
    }
    // Return writes once.
    written.clear();
    input->field()->setFocus(Qt::TabFocusReason);
    settle();
    input->field()->selectAll();
    QTest::keyClicks(input->field(), QStringLiteral("2h"));
    QTest::keyClick(input->field(), Qt::Key_Return);
    settle();
    EXPECT_EQ(written, std::vector<std::int64_t> { 120 });
}

TEST_F(WeekPlanViewTest, TheShellShowsThePageForBothSections)
{
    auto pages = ShellPages::standard();
    QWidget host;
    std::unique_ptr<QWidget> plan(pages.makeSection(ShellSection::weekPlan, *store, &host));
    EXPECT_TRUE(qobject_cast<WeekPlanView*>(plan.get()));
    std::unique_ptr<QWidget> feedback(pages.makeSection(ShellSection::weeklyFeedback, *store, &host));
    EXPECT_TRUE(qobject_cast<WeekPlanView*>(feedback.get()));
}

TEST_F(WeekPlanViewTest, AWeekPlannedOnThePageIsTheSameAfterARestart)
{
    ASSERT_TRUE(store->weekPlan().navigateWeekPlan(-1, now, calendar()));
    ASSERT_TRUE(store->weekPlan().createWeekPlanGoal(QStringLiteral("上周写作"), writing, WeeklyTimeReferenceKind::desired, 300, now));
    ASSERT_TRUE(store->weekPlan().navigateWeekPlan(1, now, calendar()));
    {
        auto view = page();
        GlobalRightContextView* panel = view->contextPanel()->panel();
        panel->rail()->sourceButton(QStringLiteral("previousContexts"))->click();
        settle();
        named<ShellButton>(panel, QStringLiteral("weekKeepPrevious"))->click();
        settle();
        view->board()->addButton()->click();
        settle();
        WeekPlanGoalComposer* composer = view->goalComposer();
        ASSERT_TRUE(composer);
        EXPECT_EQ(composer->projectID(), reading);
        composer->titleField()->setPlainText(QStringLiteral("读完两章"));
        composer->option(2)->click();
        composer->confirmButton()->click();
        settle();
        ASSERT_EQ(view->board()->cards().size(), 2U);
        delete view->drag().begin(reading);
        view->board()->performDrop(writing);
        WeekPlanGoalCard* card = view->board()->cards().at(1);
        ASSERT_EQ(card->projectID(), writing);
        card->addTodoButton()->click();
        card->todoField()->setText(QStringLiteral("列提纲"));
        QTest::keyClick(card->todoField(), Qt::Key_Return);
        settle();
    }
    store.reset();
    store = makeStore();
    EXPECT_EQ(store->weekPlan().weekPlanWeekKey(), QStringLiteral("2026-03-02"));
    const auto cards = store->weekPlan().weekPlanDirectionContexts();
    ASSERT_EQ(cards.size(), 2U);
    EXPECT_EQ(cards[0].projectID, reading);
    EXPECT_EQ(cards[0].durationMinutes, 240);
    EXPECT_EQ(cards[1].projectID, writing);
    EXPECT_EQ(cards[1].durationMinutes, 300);
    EXPECT_EQ(cards[1].goalText, QStringLiteral("上周写作"));
    ASSERT_EQ(store->weekPlan().weekPlanTodos(writing, false).size(), 1U);
    EXPECT_EQ(store->weekPlan().weekPlanTodos(writing, false)[0].title, QStringLiteral("列提纲"));
}

// Renders the page's states; each picture must show its own texts and nothing cut off.
// The files are written when PALLAMO_SCREENSHOT_DIR is set (scripts/screenshot-weekplan).
TEST_F(WeekPlanViewTest, Screenshots)
{
    using DrawerScreenshotSupport::shows;
    using DrawerScreenshotSupport::take;
    auto check = [](const DrawerScreenshotSupport::Shot& shot, std::initializer_list<const char*> texts) {
        EXPECT_GT(shot.colours, 1);
        EXPECT_TRUE(shot.clipped.isEmpty()) << shot.clipped.join(QStringLiteral(", ")).toStdString();
        for (const char* text : texts)
            EXPECT_TRUE(shows(shot, QString::fromUtf8(text))) << text;
    };
    {
        auto view = page(1119);
        check(take(view.get(), QStringLiteral("weekplan-empty.png")), { "这周想让什么获得真实接触", "0 个目标", "这周还没有方向", "本周目标" });
    }
    ASSERT_TRUE(store->weekPlan().navigateWeekPlan(-1, now, calendar()));
    goal(writing, QStringLiteral("上周：写完第一章"));
    ASSERT_TRUE(store->weekPlan().createWeekPlanTodo(QStringLiteral("整理素材"), writing, now));
    sql(QStringLiteral("INSERT INTO weekly_feedback_judgments (profile_id, local_week_start_key, kept_judgment,"
                       " explicit_non_action, updated_at) VALUES ('local-profile', '2026-02-23', '早上写作最稳',"
                       " '不再开新坑', '2026-03-01T00:00:00.000Z');"));
    ASSERT_TRUE(store->weekPlan().navigateWeekPlan(1, now, calendar()));
    ASSERT_TRUE(store->weekPlan().createWeekPlanGoal(QStringLiteral("写完第二章初稿"), writing, WeeklyTimeReferenceKind::desired, 360, now));
    ASSERT_TRUE(store->weekPlan().createWeekPlanGoal(QStringLiteral("读完《设计心理学》"), reading, WeeklyTimeReferenceKind::maximum, 150, now));
    ASSERT_TRUE(store->weekPlan().createWeekPlanTodo(QStringLiteral("列出第二章提纲"), writing, now));
    const auto done = store->weekPlan().createWeekPlanTodo(QStringLiteral("约编辑聊一次"), writing, now);
    store->dayPlan().setActionTodoState(*done, ActionTodoState::completed, now);
    for (int width : { 1119, 1400 }) {
        auto view = page(width);
        check(take(view.get(), QStringLiteral("weekplan-plan-%1.png").arg(width)),
            { "3月2日 - 8日", "2 个目标", "写作", "时间参照", "本周行动", "列出第二章提纲" });
    }
    auto view = page(1280);
    GlobalRightContextView* panel = view->contextPanel()->panel();
    const struct {
        const char* source;
        std::initializer_list<const char*> texts;
    } sources[] = {
        { "previousContexts", { "上周反馈", "上周留下的判断", "早上写作最稳", "上周目标", "整理素材" } },
        { "goals", { "本周目标", "写完第二章初稿" } },
        { "habits", { "习惯" } },
        { "backlog", { "Backlog" } },
    };
    for (const auto& source : sources) {
        panel->rail()->sourceButton(QString::fromLatin1(source.source))->click();
        settle();
        check(take(view.get(), QStringLiteral("weekplan-source-%1.png").arg(QString::fromLatin1(source.source))), source.texts);
    }
    // A project without a goal this week, so the picker's popover offers a row.
    ASSERT_TRUE(store->timeline().addProject(QStringLiteral("健身"), ThemeColorToken::lime));
    view->openGoalComposer();
    settle();
    ASSERT_TRUE(view->goalComposer());
    view->goalComposer()->option(1)->click();
    view->goalComposer()->titleField()->setPlainText(QStringLiteral("每天散步三十分钟"));
    check(take(view.get(), QStringLiteral("weekplan-composer.png")), { "添加本周目标", "希望投入", "添加目标" });
    view->goalComposer()->togglePopover();
    settle();
    if (QWidget* popover = view->goalComposer()->popover())
        check(take(popover, QStringLiteral("weekplan-composer-popover.png"), false), { "健身" });
    view->closeGoalComposer();
    settle();
    card(*view, 0)->confirmDelete();
    settle();
    check(take(view.get(), QStringLiteral("weekplan-delete.png")), { "删除本周目标？", "删除目标" });
    sheet<ProjectConfirmationSheet>()->cancelButton()->click();
    settle();
    sql(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON project_weekly_contexts BEGIN SELECT RAISE(ABORT,"
                       " 'disk is full'); END;"));
    store->weekPlan().setWeekPlanDirection(reading, false, now);
    settle();
    check(take(view.get(), QStringLiteral("weekplan-banner.png")), { "这次计划调整还没有保存", "重试" });
}

} // namespace
