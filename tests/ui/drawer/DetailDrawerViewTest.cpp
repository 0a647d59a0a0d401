#include "DrawerStoreFixture.h"

#include "app/timeline/ZedeRiviPresentationClock.h"
#include "ui/drawer/DetailDrawerView.h"
#include "ui/shell/GlobalRightContextView.h"
#include "ui/inspector/TimeBlockBatchDetailView.h"
#include "ui/inspector/TimeBlockDetailView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Source = DayPlanContextSource;

class DetailDrawerViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        store = fixture.makeStore();
        ASSERT_EQ(store->persistenceState().kind, PersistenceState::Kind::active);
    }

    TimeBlock addBlock(int minuteOffset, TimeBlockState state = TimeBlockState::needsConfirmation)
    {
        TimeBlock block;
        block.id = QUuid::createUuid();
        block.startAt = fixture.now.addSecs(minuteOffset * 60 - 3600);
        block.endAt = block.startAt.addSecs(1800);
        block.title = QStringLiteral("写作");
        block.state = state;
        TodayZedeRiviViewState day = store->timeline().todayFlow();
        day.blocks.push_back(block);
        store->timeline().setTodayFlow(day);
        return block;
    }

    void select(std::optional<QUuid> id)
    {
        TodayZedeRiviViewState day = store->timeline().todayFlow();
        day.selectedBlockId = id;
        store->timeline().setTodayFlow(day);
    }

    DrawerStoreFixture fixture;
    std::unique_ptr<AppStore> store;
};

TEST_F(DetailDrawerViewTest, RootOverviewOnTodayWithItsEntry)
{
    DetailDrawerView drawer(*store);
    EXPECT_EQ(drawer.content(), DetailDrawerContent::root);
    EXPECT_EQ(drawer.railTitle(), QStringLiteral("日概览"));
    EXPECT_TRUE(drawer.showsRoundedDaySummary());
    ASSERT_NE(drawer.daySummaryPanel(), nullptr);
    EXPECT_TRUE(drawer.daySummaryPanel()->isVisibleTo(&drawer));
    const auto entry = drawer.dayHandoffEntry();
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->title, QStringLiteral("收好今天"));
    EXPECT_FALSE(drawer.savedReviewContent());
    EXPECT_FALSE(drawer.handoffReturnTrace());

    entry->action();
    EXPECT_EQ(store->selectedSection(), ShellSection::dailyShutdown);
}

TEST_F(DetailDrawerViewTest, SelectionHostsTheInspectorsViews)
{
    DetailDrawerView drawer(*store);
    const TimeBlock first = addBlock(0);
    const TimeBlock second = addBlock(40);
    select(first.id);
    EXPECT_EQ(drawer.content(), DetailDrawerContent::blockDetail);
    EXPECT_TRUE(drawer.railTitle().isEmpty());
    EXPECT_FALSE(drawer.showsRoundedDaySummary());
    ASSERT_NE(drawer.contentWidget(), nullptr);
    EXPECT_NE(drawer.contentWidget()->findChild<TimeBlockDetailView*>(), nullptr);

    // Leaving the todo panel while a detail shows must not touch the panels of the dropped root.
    store->timeline().setSelectedTimeBlockIDs({ first.id, second.id });
    EXPECT_EQ(drawer.content(), DetailDrawerContent::batchDetail);
    EXPECT_NE(drawer.contentWidget()->findChild<TimeBlockBatchDetailView*>(), nullptr);

    // Choosing a tab while a detail shows returns to the root content; the store's tab stays.
    drawer.selectRootSource(Source::habits);
    EXPECT_EQ(drawer.content(), DetailDrawerContent::root);
    EXPECT_FALSE(store->timeline().todayFlow().selectedBlockId);
    EXPECT_TRUE(store->timeline().selectedTimeBlockIDs().empty());
    EXPECT_EQ(store->timeline().actionFeedbackDrawerRootTab(), ActionFeedbackDrawerRootTab::summary);
    EXPECT_EQ(drawer.displayedRootSource(), Source::habits);
    EXPECT_EQ(drawer.contentWidget()->objectName(), QStringLiteral("rootContent"));
}

TEST_F(DetailDrawerViewTest, LeavingTodosWhileADetailShowsIsSafe)
{
    DetailDrawerView drawer(*store);
    drawer.selectRootSource(Source::todos);
    const TimeBlock block = addBlock(0);
    select(block.id);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the root panels are gone
    drawer.selectRootSource(Source::overview);
    EXPECT_EQ(drawer.content(), DetailDrawerContent::root);
    EXPECT_EQ(drawer.displayedRootSource(), Source::overview);
}

TEST_F(DetailDrawerViewTest, RootSourceFollowsTheStoreAndTheShownDay)
{
    DetailDrawerView drawer(*store);
    drawer.selectRootSource(Source::todos);
    EXPECT_EQ(store->timeline().actionFeedbackDrawerRootTab(), ActionFeedbackDrawerRootTab::todo);
    EXPECT_EQ(drawer.railTitle(), QStringLiteral("当日 Todo"));
    EXPECT_FALSE(drawer.showsRoundedDaySummary());

    drawer.selectRootSource(Source::backlog);
    store->timeline().setActionFeedbackDrawerRootTab(ActionFeedbackDrawerRootTab::summary);
    EXPECT_EQ(drawer.rootSource(), Source::overview);
    store->timeline().setActionFeedbackDrawerRootTab(ActionFeedbackDrawerRootTab::todo);
    EXPECT_EQ(drawer.rootSource(), Source::todos);

    // Another day shows the overview and refuses sources it does not offer.
    TodayZedeRiviViewState day = store->timeline().todayFlow();
    day.date = day.date.addDays(-3);
    store->timeline().setTodayFlow(day);
    EXPECT_EQ(drawer.displayedRootSource(), Source::overview);
    EXPECT_EQ(drawer.railTitle(), QStringLiteral("日概览"));
    drawer.selectRootSource(Source::habits);
    EXPECT_EQ(drawer.rootSource(), Source::todos);
    EXPECT_FALSE(drawer.dayHandoffEntry());
    drawer.selectRootSource(Source::thoughts);
    EXPECT_EQ(drawer.displayedRootSource(), Source::thoughts);
    EXPECT_EQ(store->timeline().actionFeedbackDrawerRootTab(), ActionFeedbackDrawerRootTab::todo);

    day.date = fixture.now;
    store->timeline().setTodayFlow(day);
    EXPECT_EQ(drawer.displayedRootSource(), Source::thoughts);
}

TEST_F(DetailDrawerViewTest, ComposerSavesTrimmedTitlesOnlyAndClosesOnEscape)
{
    DetailDrawerView drawer(*store);
    drawer.show();
    ActionTodo todo;
    todo.id = QUuid::createUuid();
    todo.title = QStringLiteral("写周报");
    drawer.openContextTodoEditor(todo);
    ASSERT_TRUE(drawer.isTodoComposerPresented());
    EXPECT_EQ(drawer.todoComposerTitleField()->text(), QStringLiteral("写周报"));

    drawer.todoComposerTitleField()->clear();
    QTest::keyClicks(drawer.todoComposerTitleField(), QStringLiteral("   "));
    drawer.saveTodoComposer();
    EXPECT_TRUE(drawer.isTodoComposerPresented()); // blanks save nothing

    QTest::keyClick(&drawer, Qt::Key_Escape);
    EXPECT_FALSE(drawer.isTodoComposerPresented());
    QTest::keyClick(&drawer, Qt::Key_Escape); // nothing to close: nothing happens
    EXPECT_FALSE(drawer.isTodoComposerPresented());
}

TEST_F(DetailDrawerViewTest, DraggedTodoMarkClearsOnceNoButtonIsPressed)
{
    DetailDrawerView drawer(*store);
    const QUuid first = QUuid::createUuid();
    const QUuid second = QUuid::createUuid();
    std::unique_ptr<QMimeData> data(drawer.beginContextTodoDrag(first));
    EXPECT_EQ(data->text(), first.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(drawer.draggingContextTodoID(), first);
    std::unique_ptr<QMimeData> again(drawer.beginContextTodoDrag(second));
    EXPECT_EQ(drawer.draggingContextTodoID(), second);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !drawer.draggingContextTodoID(); }, 10000))
        << "the mark stayed with no button pressed";
}

TEST_F(DetailDrawerViewTest, HostedBlockDetailIsKeptWhenOnlyTheBlockValueChanges)
{
    DetailDrawerView::Hosts saved = DetailDrawerView::defaultHosts();
    int built = 0;
    int updated = 0;
    bool allowsEditingSeen = false;
    DetailDrawerView::defaultHosts().blockDetail
        = [&](AppStore&, const TimeBlock&, bool allowsEditing, QWidget* parent) -> QWidget* {
              ++built;
              allowsEditingSeen = allowsEditing;
              return new QLabel(QStringLiteral("detail"), parent);
          };
    DetailDrawerView::defaultHosts().updateBlockDetail = [&](QWidget*, const TimeBlock&) {
        ++updated;
        return true;
    };
    {
        DetailDrawerView drawer(*store);
        const TimeBlock block = addBlock(0);
        select(block.id);
        EXPECT_EQ(built, 1);
        EXPECT_TRUE(allowsEditingSeen);
        TodayZedeRiviViewState day = store->timeline().todayFlow();
        day.blocks.back().title = QStringLiteral("写作 · 第二章");
        store->timeline().setTodayFlow(day);
        EXPECT_EQ(built, 1);
        EXPECT_EQ(updated, 1);
        select(std::nullopt);
        select(block.id);
        EXPECT_EQ(built, 2);
    }
    DetailDrawerView::defaultHosts() = saved;
}

} // namespace

// A drawer in a closed window builds no detail while the selection changes; shown again, it
// shows what is selected then.
TEST_F(DetailDrawerViewTest, ClosedWindowCatchesUpWhenShownAgain)
{
    DetailDrawerView drawer(*store);
    drawer.resize(360, 700);
    drawer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&drawer));
    const TimeBlock block = addBlock(0);
    drawer.close();
    select(block.id);
    EXPECT_EQ(drawer.contentWidget()->findChild<TimeBlockDetailView*>(), nullptr);

    drawer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&drawer));
    ASSERT_NE(drawer.contentWidget(), nullptr);
    EXPECT_NE(drawer.contentWidget()->findChild<TimeBlockDetailView*>(), nullptr);
    EXPECT_TRUE(drawer.railTitle().isEmpty());
}
