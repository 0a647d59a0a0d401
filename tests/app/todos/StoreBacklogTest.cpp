#include "app/store/StoreTestSupport.h"

#include "app/dayplan/DayPlanStore.h"
#include "core/planning/ActionFeedbackCalendar.h"
#include "core/planning/BacklogRepository.h"

#include <QUuid>

namespace {

// The later list over a real database file in UTC, Thursday 5 March 2026 at 10:00.
class StoreBacklogTest : public StoreFixture {
public:
    std::unique_ptr<AppStore> open()
    {
        auto env = environment();
        env.startsCapture = false;
        return std::make_unique<AppStore>(env);
    }
    static QDateTime at(int hour) { return QDateTime(QDate(2026, 3, 5), QTime(hour, 0), Qt::UTC); }
    static const BacklogItem& find(const AppStore& store, const QUuid& id)
    {
        for (const auto& item : store.dayPlan().backlogItems()) {
            if (item.id == id)
                return item;
        }
        throw std::runtime_error("no such item");
    }
    std::vector<BacklogItem> stored(AppStore& store) { return store.backlogRepository()->loadBacklogItems(); }
    void breakWrites(const QString& table)
    {
        rawSQL(QStringLiteral("CREATE TRIGGER break_%1 BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'disk is full');"
                              " END; CREATE TRIGGER break_update_%1 BEFORE UPDATE ON %1 BEGIN SELECT RAISE(ABORT,"
                              " 'disk is full'); END;")
                   .arg(table));
    }
    void mendWrites(const QString& table)
    {
        rawSQL(QStringLiteral("DROP TRIGGER break_%1; DROP TRIGGER break_update_%1;").arg(table));
    }

    const Calendar utc { QStringLiteral("UTC") };
};

TEST_F(StoreBacklogTest, EditsWriteOnlyRealChangesAndReachStorage)
{
    auto store = open();
    EXPECT_FALSE(store->dayPlan().createBacklogItem(QStringLiteral("  \n"), std::nullopt, std::nullopt, BacklogBucket::someday, at(10)));
    const auto id = store->dayPlan().createBacklogItem(
        QStringLiteral("  learn piano "), QStringLiteral("   "), std::nullopt, BacklogBucket::nextMonth, at(10));
    ASSERT_TRUE(id);
    EXPECT_EQ(find(*store, *id).title, QStringLiteral("learn piano"));
    EXPECT_FALSE(find(*store, *id).note);
    EXPECT_EQ(find(*store, *id).state, BacklogItemState::open);

    // Moving to its own bucket still stamps the change.
    EXPECT_TRUE(store->dayPlan().moveBacklogItem(*id, BacklogBucket::nextMonth, at(11)));
    EXPECT_EQ(find(*store, *id).updatedAt, at(11));
    EXPECT_TRUE(store->dayPlan().setBacklogItemState(*id, BacklogItemState::dropped, at(12)));
    // Dropping a dropped item writes nothing: the stamp stays.
    EXPECT_TRUE(store->dayPlan().setBacklogItemState(*id, BacklogItemState::dropped, at(13)));
    EXPECT_EQ(find(*store, *id).updatedAt, at(12));
    EXPECT_TRUE(store->dayPlan().setBacklogItemState(*id, BacklogItemState::open, at(14)));
    EXPECT_FALSE(store->dayPlan().updateBacklogItem(*id, QStringLiteral(" "), std::nullopt, std::nullopt, BacklogBucket::someday, at(15)));
    EXPECT_FALSE(store->dayPlan().updateBacklogItem(QUuid::createUuid(), QStringLiteral("x"), std::nullopt, std::nullopt,
        BacklogBucket::someday, at(15)));
    EXPECT_TRUE(store->dayPlan().updateBacklogItem(
        *id, QStringLiteral(" piano "), QStringLiteral(" scales "), std::nullopt, BacklogBucket::thisMonth, at(15)));
    EXPECT_EQ(stored(*store), store->dayPlan().backlogItems());
    EXPECT_EQ(find(*store, *id).note, QStringLiteral("scales"));
    EXPECT_EQ(find(*store, *id).updatedAt, at(15));
}

TEST_F(StoreBacklogTest, PromotionMakesATodoAndRemovesTheItemTogether)
{
    auto store = open();
    const auto project = store->timeline().addProject(QStringLiteral("Home"), ThemeColorToken::focus);
    ASSERT_TRUE(project);
    const auto week = store->dayPlan().createBacklogItem(
        QStringLiteral("fix shelf"), QStringLiteral("screws"), project, BacklogBucket::thisMonth, at(9));
    const auto today = store->dayPlan().createBacklogItem(
        QStringLiteral("call"), std::nullopt, std::nullopt, BacklogBucket::someday, at(9));
    const auto dropped = store->dayPlan().createBacklogItem(
        QStringLiteral("old"), std::nullopt, std::nullopt, BacklogBucket::someday, at(9));
    ASSERT_TRUE(week && today && dropped);
    store->dayPlan().setBacklogItemState(*dropped, BacklogItemState::dropped, at(9));

    EXPECT_FALSE(store->dayPlan().promoteBacklogItem(*dropped, ActionTodoBucket::today, at(10), utc));
    EXPECT_TRUE(store->dayPlan().promoteBacklogItem(*week, ActionTodoBucket::thisWeek, at(10), utc));
    const ActionTodo& todo = store->dayPlan().actionTodos().back();
    EXPECT_EQ(todo.address, ActionTodoAddress::week(QStringLiteral("2026-03-02")));
    EXPECT_EQ(todo.title, QStringLiteral("fix shelf"));
    EXPECT_EQ(todo.note, QStringLiteral("screws"));
    EXPECT_EQ(todo.projectID, project);
    EXPECT_EQ(todo.state, ActionTodoState::open);
    EXPECT_TRUE(store->dayPlan().promoteBacklogItem(*today, ActionTodoBucket::today, at(10), utc));
    EXPECT_EQ(store->dayPlan().actionTodos().back().address, ActionTodoAddress::day(QStringLiteral("2026-03-05")));
    EXPECT_EQ(store->dayPlan().backlogItems().size(), 1U);
    EXPECT_EQ(stored(*store), store->dayPlan().backlogItems());
    EXPECT_FALSE(store->dayPlan().promoteBacklogItem(*week, ActionTodoBucket::today, at(11), utc));
}

TEST_F(StoreBacklogTest, AFailedPromotionLeavesBothTheItemAndNoTodo)
{
    auto store = open();
    const auto id = store->dayPlan().createBacklogItem(QStringLiteral("trip"), std::nullopt, std::nullopt, BacklogBucket::someday, at(9));
    ASSERT_TRUE(id);
    const auto todos = store->dayPlan().actionTodos();
    breakWrites(QStringLiteral("action_todos"));
    EXPECT_FALSE(store->dayPlan().promoteBacklogItem(*id, ActionTodoBucket::today, at(10), utc));
    EXPECT_TRUE(store->persistenceState().isSaveFailed());
    EXPECT_EQ(store->dayPlan().actionTodos(), todos);
    EXPECT_EQ(store->dayPlan().backlogItems().size(), 1U);
    EXPECT_EQ(stored(*store).size(), 1U); // the delete rolled back with the todo
    EXPECT_EQ(store->actionFeedbackRepository()->loadActionTodos(), todos);
    mendWrites(QStringLiteral("action_todos"));

    // An item storage no longer holds is not promoted a second time.
    store->backlogRepository()->deleteBacklogItem(*id);
    EXPECT_FALSE(store->dayPlan().promoteBacklogItem(*id, ActionTodoBucket::today, at(11), utc));
    EXPECT_EQ(store->dayPlan().actionTodos(), todos);
}

TEST_F(StoreBacklogTest, FailedWritesKeepTheStoredVersionAndNoStorageRefuses)
{
    auto store = open();
    const auto id = store->dayPlan().createBacklogItem(QStringLiteral("keep"), std::nullopt, std::nullopt, BacklogBucket::someday, at(9));
    ASSERT_TRUE(id);
    const auto before = store->dayPlan().backlogItems();
    breakWrites(QStringLiteral("backlog_items"));
    EXPECT_FALSE(store->dayPlan().createBacklogItem(QStringLiteral("new"), std::nullopt, std::nullopt, BacklogBucket::someday, at(10)));
    EXPECT_FALSE(store->dayPlan().updateBacklogItem(*id, QStringLiteral("renamed"), std::nullopt, std::nullopt, BacklogBucket::someday, at(10)));
    EXPECT_FALSE(store->dayPlan().moveBacklogItem(*id, BacklogBucket::thisMonth, at(10)));
    EXPECT_TRUE(store->persistenceState().isSaveFailed());
    EXPECT_TRUE(store->persistenceState().message.contains(QStringLiteral("disk is full")));
    EXPECT_EQ(store->dayPlan().backlogItems(), before);
    mendWrites(QStringLiteral("backlog_items"));
    EXPECT_TRUE(store->dayPlan().moveBacklogItem(*id, BacklogBucket::thisMonth, at(11)));
    EXPECT_TRUE(store->persistenceState().isActive());

    // Without storage nothing pretends to be saved.
    auto env = environment();
    env.startsCapture = false;
    env.openRepository = []() -> std::shared_ptr<SQLiteZedeRiviRepository> { throw std::runtime_error("gone"); };
    AppStore unopened(env);
    EXPECT_FALSE(unopened.dayPlan().createBacklogItem(QStringLiteral("x"), std::nullopt, std::nullopt, BacklogBucket::someday, at(10)));
    EXPECT_TRUE(unopened.dayPlan().backlogItems().empty());
    EXPECT_TRUE(unopened.persistenceState().isUnavailable());
}

} // namespace
