#include "app/store/StoreTestSupport.h"

#include "app/dayplan/DayPlanStore.h"
#include "core/planning/ActionFeedbackCalendar.h"
#include "core/planning/ActionFeedbackRepository.h"
#include "core/planning/BacklogRepository.h"

#include <QUuid>

namespace {

using Schedule = ActionTodoRecurrenceSchedule;

// A store over a real database file in UTC; the fixture's clock starts on Thursday
// 5 March 2026 at 10:00 and can be moved before a (re)start.
class StoreRecurrencesTest : public StoreFixture {
public:
    std::unique_ptr<AppStore> open()
    {
        auto env = environment();
        env.startsCapture = false;
        return std::make_unique<AppStore>(env);
    }
    static QDateTime day(int offset, int hour = 10)
    {
        return QDateTime(QDate(2026, 3, 5).addDays(offset), QTime(hour, 0), Qt::UTC);
    }
    QString key(int offset) const { return ActionFeedbackCalendar::dayKey(day(offset), utc); }

    static std::vector<ActionTodo> occurrences(const AppStore& store, const QUuid& definitionID)
    {
        std::vector<ActionTodo> result;
        for (const ActionTodo& todo : store.dayPlan().actionTodos()) {
            if (todo.recurrence && todo.recurrence->definitionID == definitionID)
                result.push_back(todo);
        }
        return result;
    }
    static const ActionTodoRecurrenceDefinition& definition(const AppStore& store, const QUuid& id)
    {
        for (const auto& d : store.dayPlan().actionTodoRecurrences()) {
            if (d.id == id)
                return d;
        }
        throw std::runtime_error("no such definition");
    }
    void breakWrites(const QString& table)
    {
        rawSQL(QStringLiteral("CREATE TRIGGER break_insert_%1 BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, "
                              "'disk is full'); END;"
                              "CREATE TRIGGER break_update_%1 BEFORE UPDATE ON %1 BEGIN SELECT RAISE(ABORT, "
                              "'disk is full'); END;"
                              "CREATE TRIGGER break_delete_%1 BEFORE DELETE ON %1 BEGIN SELECT RAISE(ABORT, "
                              "'disk is full'); END;")
                   .arg(table));
    }
    void mendWrites(const QString& table)
    {
        rawSQL(QStringLiteral("DROP TRIGGER break_insert_%1; DROP TRIGGER break_update_%1; DROP TRIGGER "
                              "break_delete_%1;")
                   .arg(table));
    }
    std::unique_ptr<AppStore> unopened()
    {
        auto env = environment();
        env.startsCapture = false;
        env.openRepository = []() -> std::shared_ptr<SQLiteZedeRiviRepository> { throw std::runtime_error("gone"); };
        return std::make_unique<AppStore>(env);
    }

    const Calendar utc { QStringLiteral("UTC") };
};

TEST_F(StoreRecurrencesTest, ADailyHabitMakesTodaysOccurrenceOnceAndPutsItIntoTodaysPlan)
{
    auto store = open();
    const auto id = store->dayPlan().createActionTodoRecurrence(
        QStringLiteral("  stretch  "), QStringLiteral("  "), std::nullopt, Schedule::daily(), day(0), utc);
    ASSERT_TRUE(id);
    EXPECT_EQ(definition(*store, *id).title, QStringLiteral("stretch"));
    EXPECT_FALSE(definition(*store, *id).note);
    EXPECT_EQ(definition(*store, *id).startsOn, key(0));
    auto made = occurrences(*store, *id);
    ASSERT_EQ(made.size(), 1U);
    EXPECT_EQ(made[0].address, ActionTodoAddress::day(key(0)));
    EXPECT_EQ(made[0].createdAt, day(0));
    EXPECT_EQ(made[0].recurrence->schedule, Schedule::daily());
    EXPECT_TRUE(store->dayPlan().dayPlanSelection().contains(made[0].id));

    // Once a day, in whatever state today's occurrence is.
    store->dayPlan().materializeActionTodoRecurrences(day(0, 12), utc);
    EXPECT_EQ(occurrences(*store, *id).size(), 1U);
    for (ActionTodoState state : { ActionTodoState::completed, ActionTodoState::dropped }) {
        store->dayPlan().setActionTodoState(made[0].id, state, day(0, 13), utc);
        store->dayPlan().materializeActionTodoRecurrences(day(0, 14), utc);
        EXPECT_EQ(occurrences(*store, *id).size(), 1U);
    }
    // The next day gets its own.
    store->dayPlan().materializeActionTodoRecurrences(day(1), utc);
    EXPECT_EQ(occurrences(*store, *id).size(), 2U);
}

TEST_F(StoreRecurrencesTest, CreatingFromAComposerSaysWhetherItMadeATodoOrOnlyTheDefinition)
{
    auto store = open();
    // Thursday: a Monday-only habit makes no todo today.
    const auto mondays = store->dayPlan().createActionTodo(QStringLiteral("plan week"), std::nullopt, std::nullopt,
        ActionTodoBucket::today, Schedule::onWeekdays({ 2 }), day(0), utc);
    ASSERT_TRUE(mondays);
    EXPECT_EQ(mondays->kind, DayPlanStore::CreatedActionTodo::Kind::recurrenceDefinition);
    EXPECT_EQ(definition(*store, mondays->id).title, QStringLiteral("plan week"));
    EXPECT_TRUE(occurrences(*store, mondays->id).empty());

    const auto thursdays = store->dayPlan().createActionTodo(QStringLiteral("review"), std::nullopt, std::nullopt,
        ActionTodoBucket::today, Schedule::onWeekdays({ 5 }), day(0), utc);
    ASSERT_TRUE(thursdays);
    EXPECT_EQ(thursdays->kind, DayPlanStore::CreatedActionTodo::Kind::todo);
    const auto todo = std::find_if(store->dayPlan().actionTodos().begin(), store->dayPlan().actionTodos().end(),
        [&](const ActionTodo& t) { return t.id == thursdays->id; });
    ASSERT_NE(todo, store->dayPlan().actionTodos().end());
    EXPECT_TRUE(todo->recurrence);

    EXPECT_FALSE(store->dayPlan().createActionTodo(QStringLiteral("weekly"), std::nullopt, std::nullopt,
        ActionTodoBucket::thisWeek, Schedule::daily(), day(0), utc));
}

TEST_F(StoreRecurrencesTest, InvalidInputChangesNothing)
{
    auto store = open();
    const auto id = store->dayPlan().createActionTodoRecurrence(
        QStringLiteral("read"), std::nullopt, std::nullopt, Schedule::onWeekdays({ 5 }), day(0), utc);
    ASSERT_TRUE(id);
    const auto plain = store->dayPlan().createActionTodo(
        QStringLiteral("plain"), std::nullopt, std::nullopt, ActionTodoBucket::today, std::nullopt, day(0), utc);
    ASSERT_TRUE(plain);
    const auto todos = store->dayPlan().actionTodos();
    const auto definitions = store->dayPlan().actionTodoRecurrences();
    struct Case {
        const char* name;
        QString title;
        Schedule schedule;
    };
    for (const Case& c : { Case { "empty set", QStringLiteral("x"), Schedule::onWeekdays({}) },
             Case { "zero", QStringLiteral("x"), Schedule::onWeekdays({ 0 }) },
             Case { "eight", QStringLiteral("x"), Schedule::onWeekdays({ 3, 8 }) },
             Case { "blank title", QStringLiteral(" \n "), Schedule::daily() } }) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(store->dayPlan().createActionTodoRecurrence(c.title, std::nullopt, std::nullopt, c.schedule, day(0), utc));
        EXPECT_FALSE(store->dayPlan().updateActionTodoRecurrence(*id, c.title, std::nullopt, std::nullopt, c.schedule, day(0), utc));
        if (!c.schedule.isValid())
            EXPECT_FALSE(store->dayPlan().makeActionTodoRecurring(plain->id, c.schedule, day(0), utc));
    }
    for (const QString& badKey : { QStringLiteral("2026-3-05"), QStringLiteral("2026-03-5"), QStringLiteral("tomorrow"),
             QStringLiteral("2026-03-05 ") })
        EXPECT_FALSE(store->dayPlan().endActionTodoRecurrence(*id, badKey, day(0)));
    EXPECT_EQ(store->dayPlan().actionTodoRecurrences(), definitions);
    EXPECT_TRUE(store->dayPlan().recurringTodoHistory(*id, -1).empty());
    EXPECT_TRUE(store->dayPlan().recurringTodoHistory(*id, 0).empty());
    EXPECT_EQ(store->dayPlan().recurringTodoHistory(*id, 14).size(), 1U);
    EXPECT_EQ(store->dayPlan().actionTodos(), todos);
}

TEST_F(StoreRecurrencesTest, TheEndDayIsStillScheduledAndEndedHabitsAreNotActive)
{
    auto store = open();
    const auto ending = store->dayPlan().createActionTodoRecurrence(
        QStringLiteral("a"), std::nullopt, std::nullopt, Schedule::daily(), day(-2), utc);
    const auto later = store->dayPlan().createActionTodoRecurrence(
        QStringLiteral("b"), std::nullopt, std::nullopt, Schedule::daily(), day(-2), utc);
    const auto running = store->dayPlan().createActionTodoRecurrence(
        QStringLiteral("c"), std::nullopt, std::nullopt, Schedule::daily(), day(-1), utc);
    ASSERT_TRUE(ending && later && running);
    EXPECT_TRUE(store->dayPlan().endActionTodoRecurrence(*ending, key(0), day(0)));
    EXPECT_TRUE(store->dayPlan().endActionTodoRecurrence(*later, key(30), day(0)));
    store->dayPlan().materializeActionTodoRecurrences(day(0), utc);
    store->dayPlan().materializeActionTodoRecurrences(day(1), utc);
    std::vector<QString> keys;
    for (const ActionTodo& t : occurrences(*store, *ending))
        keys.push_back(t.address.key);
    // Creating "c" on day -1 made every due habit's occurrence of that day.
    EXPECT_EQ(keys, (std::vector<QString> { key(-2), key(-1), key(0) }));
    // Any end, even a future one, leaves the active list; ties keep identifier order.
    const auto active = store->dayPlan().activeActionTodoRecurrences();
    ASSERT_EQ(active.size(), 1U);
    EXPECT_EQ(active[0].id, *running);
    EXPECT_EQ(definition(*store, *ending).endedAfter, key(0));
    EXPECT_EQ(store->dayPlan().actionTodoRecurrences().size(), 3U);
}

TEST_F(StoreRecurrencesTest, HistoryIsTheLatestFourteenByDayKey)
{
    auto store = open();
    const auto id = store->dayPlan().createActionTodoRecurrence(
        QStringLiteral("walk"), std::nullopt, std::nullopt, Schedule::daily(), day(-25), utc);
    ASSERT_TRUE(id);
    // Made out of order: the history sorts by key, not by list position.
    for (int offset : { -5, -19, -1, -10, -3, -7, -2, -15, -4, -6, -8, -9, -11, -12, -13, -14, -16, -17, -18 })
        store->dayPlan().materializeActionTodoRecurrences(day(offset), utc);
    ASSERT_EQ(occurrences(*store, *id).size(), 20U);
    const auto history = store->dayPlan().recurringTodoHistory(*id, 14);
    ASSERT_EQ(history.size(), 14U);
    for (std::size_t i = 0; i < history.size(); ++i)
        EXPECT_EQ(history[i].address.key, key(-static_cast<int>(i) - 1));
    EXPECT_EQ(history.front().address.key, key(-1));
    EXPECT_EQ(history.back().address.key, key(-14));
    EXPECT_TRUE(std::is_sorted(history.begin(), history.end(),
        [](const ActionTodo& a, const ActionTodo& b) { return a.address.key > b.address.key; }));
}

TEST_F(StoreRecurrencesTest, AnEditReachesOnlyLaterOccurrencesAndMakesTodaysWhenNowDue)
{
    auto store = open();
    const auto id = store->dayPlan().createActionTodoRecurrence(
        QStringLiteral("old"), std::nullopt, std::nullopt, Schedule::onWeekdays({ 2 }), day(-1), utc);
    ASSERT_TRUE(id);
    store->dayPlan().materializeActionTodoRecurrences(day(-1), utc); // Wednesday: not scheduled
    EXPECT_TRUE(occurrences(*store, *id).empty());
    ASSERT_TRUE(store->dayPlan().updateActionTodoRecurrence(
        *id, QStringLiteral(" new "), QStringLiteral("n"), std::nullopt, Schedule::onWeekdays({ 5, 2 }), day(0), utc));
    auto made = occurrences(*store, *id);
    ASSERT_EQ(made.size(), 1U);
    EXPECT_EQ(made[0].title, QStringLiteral("new"));
    EXPECT_TRUE(store->dayPlan().dayPlanSelection().contains(made[0].id));
    EXPECT_EQ(definition(*store, *id).startsOn, key(-1));

    ASSERT_TRUE(store->dayPlan().updateActionTodoRecurrence(
        *id, QStringLiteral("newer"), std::nullopt, std::nullopt, Schedule::daily(), day(0, 11), utc));
    EXPECT_EQ(occurrences(*store, *id)[0].title, QStringLiteral("new"));
    EXPECT_EQ(occurrences(*store, *id)[0].recurrence->schedule, Schedule::onWeekdays({ 2, 5 }));
    EXPECT_EQ(definition(*store, *id).title, QStringLiteral("newer"));
}

TEST_F(StoreRecurrencesTest, MakingATodoRecurringWritesDefinitionAndTodoTogether)
{
    auto store = open();
    const auto make = [&](ActionTodoBucket bucket, const QDateTime& at) {
        return store->dayPlan().createActionTodo(QStringLiteral("t"), std::nullopt, std::nullopt, bucket, std::nullopt, at, utc)
            ->id;
    };
    const QUuid week = make(ActionTodoBucket::thisWeek, day(0));
    EXPECT_FALSE(store->dayPlan().makeActionTodoRecurring(week, Schedule::daily(), day(0), utc));
    EXPECT_FALSE(store->dayPlan().makeActionTodoRecurring(QUuid::createUuid(), Schedule::daily(), day(0), utc));

    const QUuid yesterday = make(ActionTodoBucket::today, day(-1));
    ASSERT_TRUE(store->dayPlan().makeActionTodoRecurring(yesterday, Schedule::daily(), day(0), utc));
    ASSERT_EQ(store->dayPlan().actionTodoRecurrences().size(), 1U);
    const auto& made = store->dayPlan().actionTodoRecurrences().back();
    EXPECT_EQ(made.startsOn, key(-1));
    EXPECT_EQ(occurrences(*store, made.id).size(), 1U); // today waits for the next materialization
    EXPECT_FALSE(store->dayPlan().makeActionTodoRecurring(yesterday, Schedule::daily(), day(0), utc)); // already one

    // A todo write that fails leaves no definition behind, in memory or in storage.
    const QUuid today = make(ActionTodoBucket::today, day(0));
    breakWrites(QStringLiteral("action_todos"));
    EXPECT_FALSE(store->dayPlan().makeActionTodoRecurring(today, Schedule::daily(), day(0, 11), utc));
    EXPECT_TRUE(store->persistenceState().isSaveFailed());
    EXPECT_TRUE(store->persistenceState().message.contains(QStringLiteral("disk is full")));
    EXPECT_EQ(store->dayPlan().actionTodoRecurrences().size(), 1U);
    mendWrites(QStringLiteral("action_todos"));
    store.reset();
    clock = day(0, 12);
    auto restarted = open();
    EXPECT_EQ(restarted->dayPlan().actionTodoRecurrences().size(), 1U);
}

TEST_F(StoreRecurrencesTest, AFailedDefinitionWriteReportsAndKeepsTheStoredVersion)
{
    auto store = open();
    const auto id = store->dayPlan().createActionTodoRecurrence(
        QStringLiteral("keep"), std::nullopt, std::nullopt, Schedule::daily(), day(0), utc);
    ASSERT_TRUE(id);
    const auto before = store->dayPlan().actionTodoRecurrences();
    breakWrites(QStringLiteral("action_todo_recurrences"));
    EXPECT_FALSE(store->dayPlan().createActionTodoRecurrence(
        QStringLiteral("lost"), std::nullopt, std::nullopt, Schedule::daily(), day(0), utc));
    EXPECT_FALSE(store->dayPlan().updateActionTodoRecurrence(
        *id, QStringLiteral("renamed"), std::nullopt, std::nullopt, Schedule::daily(), day(0), utc));
    EXPECT_FALSE(store->dayPlan().endActionTodoRecurrence(*id, key(0), day(0)));
    EXPECT_TRUE(store->persistenceState().isSaveFailed());
    EXPECT_EQ(store->dayPlan().actionTodoRecurrences(), before);
    mendWrites(QStringLiteral("action_todo_recurrences"));
    EXPECT_TRUE(store->dayPlan().endActionTodoRecurrence(*id, key(0), day(0)));
    EXPECT_TRUE(store->persistenceState().isActive());

    auto unopenedStore = unopened();
    EXPECT_FALSE(unopenedStore->dayPlan().createActionTodoRecurrence(
        QStringLiteral("x"), std::nullopt, std::nullopt, Schedule::daily(), day(0), utc));
    EXPECT_TRUE(unopenedStore->persistenceState().isUnavailable());
}

TEST_F(StoreRecurrencesTest, AHabitOfMondaysAndWednesdaysAcrossRestarts)
{
    clock = day(-1); // Wednesday 4 March
    QUuid id;
    {
        auto store = open();
        id = *store->dayPlan().createActionTodoRecurrence(
            QStringLiteral("swim"), std::nullopt, std::nullopt, Schedule::onWeekdays({ 2, 4 }), clock, utc);
        ASSERT_EQ(occurrences(*store, id).size(), 1U);
    }
    clock = day(0); // Thursday
    {
        auto store = open();
        EXPECT_FALSE(store->dayPlan().actionTodoOccurrence(id, clock, utc));
        EXPECT_EQ(occurrences(*store, id).size(), 1U);
    }
    clock = day(4); // Monday 9 March
    for (int start = 0; start < 2; ++start) {
        auto store = open();
        const auto today = store->dayPlan().actionTodoOccurrence(id, clock, utc);
        ASSERT_TRUE(today);
        EXPECT_EQ(occurrences(*store, id).size(), 2U);
        EXPECT_EQ(store->dayPlan().dayPlanTaskTodos(clock, utc).size(), 1U);
        EXPECT_TRUE(store->dayPlan().dayPlanSelection().contains(today->id));
    }
}

TEST_F(StoreRecurrencesTest, OpeningAnotherDayMakesThatDaysOccurrencesAtItsStart)
{
    auto store = open();
    const auto id = store->dayPlan().createActionTodoRecurrence(
        QStringLiteral("journal"), std::nullopt, std::nullopt, Schedule::daily(), day(0), utc);
    ASSERT_TRUE(id);
    const QDateTime tomorrow(QDate(2026, 3, 6), QTime(0, 0), Qt::UTC);
    store->dayPlan().reloadDayPlanSelection(tomorrow, day(0), utc);
    const auto made = store->dayPlan().actionTodoOccurrence(*id, tomorrow, utc);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->createdAt, tomorrow);
    // Tomorrow's default plan holds its open todos, the new occurrence among them.
    EXPECT_TRUE(store->dayPlan().dayPlanSelection().contains(made->id));
}

// The day's occurrences go in one transaction; when that fails, each is written on its own,
// so one definition whose occurrence cannot be written holds back no other.
TEST_F(StoreRecurrencesTest, AnOccurrenceThatCannotBeWrittenLeavesTheOthersWritten)
{
    auto store = open();
    rawSQL(QStringLiteral("CREATE TRIGGER refuse_bad BEFORE INSERT ON action_todos WHEN NEW.title = 'bad' BEGIN "
                          "SELECT RAISE(ABORT, 'refused'); END;"));
    // Made yesterday, so today's first materialization writes both occurrences at once.
    const auto bad = store->dayPlan().createActionTodoRecurrence(
        QStringLiteral("bad"), std::nullopt, std::nullopt, Schedule::daily(), day(-1), utc);
    const auto good = store->dayPlan().createActionTodoRecurrence(
        QStringLiteral("good"), std::nullopt, std::nullopt, Schedule::daily(), day(-1), utc);
    ASSERT_TRUE(bad && good);

    store->dayPlan().materializeActionTodoRecurrences(day(0), utc);
    ASSERT_TRUE(store->dayPlan().actionTodoOccurrence(*good, day(0), utc));
    EXPECT_FALSE(store->dayPlan().actionTodoOccurrence(*bad, day(0), utc));
    EXPECT_TRUE(store->persistenceState().isSaveFailed());
    const auto stored = SQLiteZedeRiviRepository(databasePath(), repositoryEnvironment()).loadActionTodos();
    const auto titled = [&](const QString& title) {
        return std::count_if(stored.begin(), stored.end(), [&](const ActionTodo& t) {
            return t.title == title && t.address == ActionTodoAddress::day(key(0));
        });
    };
    EXPECT_EQ(titled(QStringLiteral("good")), 1);
    EXPECT_EQ(titled(QStringLiteral("bad")), 0);

    // Once the file takes it, the next materialization writes the missing one and clears the failure.
    rawSQL(QStringLiteral("DROP TRIGGER refuse_bad;"));
    store->dayPlan().materializeActionTodoRecurrences(day(0, 12), utc);
    EXPECT_TRUE(store->dayPlan().actionTodoOccurrence(*bad, day(0), utc));
    EXPECT_EQ(occurrences(*store, *good).size(), 2U);
    EXPECT_TRUE(store->persistenceState().isActive());
}

} // namespace
