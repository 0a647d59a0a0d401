#include "app/store/StoreTestSupport.h"
#include "app/weekplan/WeekPlanStore.h"

#include "app/dayplan/DayPlanStore.h"
#include "core/planning/ActionFeedbackCalendar.h"
#include "core/planning/ActionFeedbackRepository.h"
#include "core/planning/DayPlanRepository.h"

#include <QUuid>

namespace {

// A store over a real database file, 5 March 2026 (a Thursday) at 10:00 UTC, with helpers
// that write todos and plans straight to storage and break writes with SQL triggers.
class StoreDayPlanTest : public StoreFixture {
public:
    std::unique_ptr<AppStore> open()
    {
        auto env = environment();
        env.startsCapture = false;
        return std::make_unique<AppStore>(env);
    }

    QDateTime day(int offset, int hour = 10) const
    {
        return QDateTime(QDate(2026, 3, 5).addDays(offset), QTime(hour, 0), Qt::UTC);
    }
    QString key(int offset) const { return ActionFeedbackCalendar::dayKey(day(offset), utc); }

    // A todo written to storage only; the store sees it after its next reload.
    ActionTodo stored(AppStore& store, const QString& title, ActionTodoAddress address, QDateTime created,
        ActionTodoState state = ActionTodoState::open, bool recurring = false)
    {
        ActionTodo todo;
        todo.id = QUuid::createUuid();
        todo.title = title;
        todo.address = std::move(address);
        todo.state = state;
        todo.createdAt = created;
        todo.updatedAt = created;
        todo.stateChangedAt = created;
        if (recurring)
            todo.recurrence
                = ActionTodoRecurrenceSnapshot { QUuid::createUuid(), ActionTodoRecurrenceSchedule::daily() };
        store.actionFeedbackRepository()->saveActionTodo(todo);
        return todo;
    }
    ActionTodo storedOnDay(AppStore& store, const QString& title, int offset, int hour = 9,
        ActionTodoState state = ActionTodoState::open, bool recurring = false)
    {
        return stored(store, title, ActionTodoAddress::day(key(offset)), day(offset, hour), state, recurring);
    }
    void storePlan(AppStore& store, std::optional<QUuid> core, std::vector<QUuid> tasks,
        std::optional<bool> manual = std::nullopt)
    {
        store.dayPlanRepository()->saveDayPlanSelection(
            DayPlanSelection { key(0), core, std::move(tasks), day(0, 8), manual });
    }
    static std::vector<QString> titles(const std::vector<ActionTodo>& todos)
    {
        std::vector<QString> result;
        for (const auto& todo : todos)
            result.push_back(todo.title);
        return result;
    }
    std::vector<QString> queue(const AppStore& store) const
    {
        return titles(store.dayPlan().dayPlanTaskTodos(day(0), utc));
    }
    static const ActionTodo& find(const AppStore& store, const QUuid& id)
    {
        for (const auto& todo : store.dayPlan().actionTodos()) {
            if (todo.id == id)
                return todo;
        }
        throw std::runtime_error("no such todo");
    }
    void breakWrites(const QString& table)
    {
        rawSQL(QStringLiteral("CREATE TRIGGER break_insert_%1 BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, "
                              "'disk is full'); END;"
                              "CREATE TRIGGER break_update_%1 BEFORE UPDATE ON %1 BEGIN SELECT RAISE(ABORT, "
                              "'disk is full'); END;")
                   .arg(table));
    }
    void mendWrites(const QString& table)
    {
        rawSQL(QStringLiteral("DROP TRIGGER break_insert_%1; DROP TRIGGER break_update_%1;").arg(table));
    }

    const Calendar utc { QStringLiteral("UTC") };
};

TEST_F(StoreDayPlanTest, ADayWithoutAPlanGetsItsOpenTodosInCreationOrder)
{
    auto store = open();
    storedOnDay(*store, QStringLiteral("nine"), 1, 9);
    storedOnDay(*store, QStringLiteral("eight"), 1, 8);
    storedOnDay(*store, QStringLiteral("ten"), 1, 10);
    storedOnDay(*store, QStringLiteral("done"), 1, 7, ActionTodoState::completed);
    storedOnDay(*store, QStringLiteral("dropped"), 1, 7, ActionTodoState::dropped);
    // Equal creation times fall back to the identifier text.
    ActionTodo tieA = storedOnDay(*store, QStringLiteral("tie"), 1, 11);
    ActionTodo tieB = storedOnDay(*store, QStringLiteral("tie"), 1, 11);

    EXPECT_TRUE(store->dayPlan().reloadDayPlanSelection(day(1), day(0), utc));
    const auto tasks = store->dayPlan().dayPlanTaskTodos(day(1), utc);
    ASSERT_EQ(tasks.size(), 5U);
    EXPECT_EQ(titles(tasks),
        (std::vector<QString> { QStringLiteral("eight"), QStringLiteral("nine"), QStringLiteral("ten"),
            QStringLiteral("tie"), QStringLiteral("tie") }));
    const bool aFirst = Json::uuidText(tieA.id) < Json::uuidText(tieB.id);
    EXPECT_EQ(tasks[3].id, aFirst ? tieA.id : tieB.id);
    EXPECT_FALSE(store->dayPlan().dayPlanSelection().coreTodoID);
    // The default plan was saved: it is what storage holds.
    const auto saved = store->dayPlanRepository()->loadDayPlanSelection(key(1));
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, store->dayPlan().dayPlanSelection());
}

TEST_F(StoreDayPlanTest, TaskQueueOrderFollowsRecurrenceAndCompletionUnlessOrderedByHand)
{
    struct Case {
        std::optional<bool> manual;
        std::vector<QString> expected;
    };
    for (const Case& c : { Case { std::nullopt, { "C", "A", "B" } }, Case { false, { "C", "A", "B" } },
             Case { true, { "A", "C", "B" } } }) {
        auto store = open();
        const auto a = storedOnDay(*store, QStringLiteral("A"), 0, 6, ActionTodoState::open, true);
        const auto b = storedOnDay(*store, QStringLiteral("B"), 0, 7, ActionTodoState::completed);
        const auto cTodo = storedOnDay(*store, QStringLiteral("C"), 0, 8);
        const auto dropped = storedOnDay(*store, QStringLiteral("D"), 0, 8);
        storePlan(*store, std::nullopt, { a.id, b.id, cTodo.id, dropped.id }, c.manual);
        ASSERT_TRUE(store->dayPlan().reloadDayPlanSelection(day(0), day(0), utc));
        store->dayPlan().setActionTodoState(dropped.id, ActionTodoState::dropped, day(0), utc);
        EXPECT_EQ(queue(*store), c.expected);
        rawSQL(QStringLiteral("DELETE FROM day_plan_selections; DELETE FROM action_todos;"));
    }
}

TEST_F(StoreDayPlanTest, CoreAndCandidatesHideWhatIsDroppedOrOfAnotherDay)
{
    auto store = open();
    const auto core = storedOnDay(*store, QStringLiteral("core"), 0);
    const auto other = storedOnDay(*store, QStringLiteral("other"), 0, 8);
    storePlan(*store, core.id, { other.id });
    ASSERT_TRUE(store->dayPlan().reloadDayPlanSelection(day(0), day(0), utc));
    ASSERT_TRUE(store->dayPlan().dayPlanCoreTodo(day(0), utc));
    EXPECT_FALSE(store->dayPlan().dayPlanCoreTodo(day(1), utc)); // another day's key

    // A dropped core is no longer shown, and reconciling removes it from the stored plan.
    store->dayPlan().setActionTodoState(core.id, ActionTodoState::dropped, day(0), utc);
    EXPECT_FALSE(store->dayPlan().dayPlanCoreTodo(day(0), utc));
    EXPECT_FALSE(store->dayPlan().dayPlanSelection().coreTodoID);
    EXPECT_FALSE(store->dayPlanRepository()->loadDayPlanSelection(key(0))->coreTodoID);
    EXPECT_EQ(
        titles(store->dayPlan().dayPlanTodoCandidates(day(0), utc)), std::vector<QString> { QStringLiteral("other") });

    // Setting the state it already has writes nothing and leaves the plan alone.
    const QDateTime before = store->dayPlan().dayPlanSelection().updatedAt;
    const QDateTime changedAt = find(*store, other.id).stateChangedAt;
    store->dayPlan().setActionTodoState(other.id, ActionTodoState::open, day(0, 12), utc);
    EXPECT_EQ(find(*store, other.id).stateChangedAt, changedAt);
    EXPECT_EQ(store->dayPlan().dayPlanSelection().updatedAt, before);
}

TEST_F(StoreDayPlanTest, LeftoversOfThreeDaysBackAreOfferedUnlessPlannedOrRecurring)
{
    auto store = open();
    storedOnDay(*store, QStringLiteral("three back"), -3);
    storedOnDay(*store, QStringLiteral("four back"), -4);
    storedOnDay(*store, QStringLiteral("recurring yesterday"), -1, 9, ActionTodoState::open, true);
    const auto yesterday = storedOnDay(*store, QStringLiteral("yesterday"), -1);
    ASSERT_TRUE(store->dayPlan().reloadDayPlanSelection(day(0), day(0), utc));
    auto residual = store->dayPlan().dayPlanResidualTodoCandidates(day(0), utc);
    ASSERT_EQ(residual.size(), 2U);
    EXPECT_EQ(residual[0].todo.title, QStringLiteral("yesterday"));
    EXPECT_EQ(residual[1].todo.title, QStringLiteral("three back"));
    EXPECT_EQ(residual[1].daysAgo, 3);
    EXPECT_EQ(residual[1].originText(), QStringLiteral("3天前"));

    ASSERT_TRUE(store->dayPlan().insertDayPlanTask(yesterday.id, 0, std::nullopt, day(0), utc));
    residual = store->dayPlan().dayPlanResidualTodoCandidates(day(0), utc);
    ASSERT_EQ(residual.size(), 1U);
    EXPECT_EQ(residual[0].todo.title, QStringLiteral("three back"));
}

TEST_F(StoreDayPlanTest, SettingTheCoreMovesTheFormerCoreToTheFrontOfTheQueue)
{
    auto store = open();
    const auto x = storedOnDay(*store, QStringLiteral("X"), 0, 5);
    const auto t1 = storedOnDay(*store, QStringLiteral("T1"), 0, 6);
    const auto t2 = storedOnDay(*store, QStringLiteral("T2"), 0, 7);
    const auto t3 = storedOnDay(*store, QStringLiteral("T3"), 0, 8);
    const auto done = storedOnDay(*store, QStringLiteral("done"), 0, 8, ActionTodoState::completed);
    storePlan(*store, x.id, { t1.id, t2.id, t3.id });
    ASSERT_TRUE(store->dayPlan().reloadDayPlanSelection(day(0), day(0), utc));

    EXPECT_TRUE(store->dayPlan().setDayPlanCore(t3.id, std::nullopt, day(0, 11), utc));
    EXPECT_EQ(store->dayPlan().dayPlanSelection().coreTodoID, t3.id);
    EXPECT_EQ(queue(*store), (std::vector<QString> { "X", "T1", "T2" }));

    // Again: true without a write.
    EXPECT_TRUE(store->dayPlan().setDayPlanCore(t3.id, std::nullopt, day(0, 12), utc));
    EXPECT_EQ(store->dayPlan().dayPlanSelection().updatedAt, day(0, 11));

    // Only an open todo, only on today's plan.
    EXPECT_FALSE(store->dayPlan().setDayPlanCore(done.id, std::nullopt, day(0), utc));
    EXPECT_FALSE(store->dayPlan().setDayPlanCore(t1.id, day(1), day(0), utc));
    EXPECT_EQ(store->dayPlan().dayPlanSelection().coreTodoID, t3.id);

    // The core moved into the queue stops being the core.
    EXPECT_TRUE(store->dayPlan().insertDayPlanTask(t3.id, 1, std::nullopt, day(0), utc));
    EXPECT_FALSE(store->dayPlan().dayPlanSelection().coreTodoID);
    EXPECT_EQ(queue(*store), (std::vector<QString> { "X", "T3", "T1", "T2" }));
}

TEST_F(StoreDayPlanTest, InsertionsFindTheirPlaceByRecurrenceCompletionAndPosition)
{
    auto store = open();
    const auto a = storedOnDay(*store, QStringLiteral("A"), 0, 5);
    const auto r = storedOnDay(*store, QStringLiteral("R"), 0, 6, ActionTodoState::open, true);
    const auto c = storedOnDay(*store, QStringLiteral("C"), 0, 7, ActionTodoState::completed);
    const auto week = stored(*store, QStringLiteral("week"),
        ActionTodoAddress::week(ActionFeedbackCalendar::weekKey(day(0), utc)), day(-2));
    const auto occurrence = storedOnDay(*store, QStringLiteral("R2"), 0, 8, ActionTodoState::open, true);
    const auto last = storedOnDay(*store, QStringLiteral("last"), 0, 9);
    const auto old = storedOnDay(*store, QStringLiteral("old"), -5);
    const auto gone = storedOnDay(*store, QStringLiteral("gone"), 0, 9, ActionTodoState::dropped);
    const auto otherWeek
        = stored(*store, QStringLiteral("other week"), ActionTodoAddress::week(key(-7)), day(-7));
    storePlan(*store, std::nullopt, { a.id, r.id, c.id });
    ASSERT_TRUE(store->dayPlan().reloadDayPlanSelection(day(0), day(0), utc));

    EXPECT_TRUE(store->dayPlan().insertDayPlanTask(week.id, std::nullopt, std::nullopt, day(0), utc));
    EXPECT_EQ(queue(*store), (std::vector<QString> { "A", "week", "R", "C" }));
    EXPECT_TRUE(find(*store, week.id).address.isDay(key(0)));
    EXPECT_FALSE(store->dayPlan().dayPlanSelection().hasManualTaskOrder.value_or(false));

    EXPECT_TRUE(store->dayPlan().insertDayPlanTask(occurrence.id, std::nullopt, std::nullopt, day(0), utc));
    EXPECT_EQ(queue(*store), (std::vector<QString> { "A", "week", "R", "R2", "C" }));

    // Past the end appends; shown open todos still come before completed ones.
    EXPECT_TRUE(store->dayPlan().insertDayPlanTask(last.id, 99, std::nullopt, day(0), utc));
    EXPECT_EQ(store->dayPlan().dayPlanSelection().taskTodoIDs.back(), last.id);
    EXPECT_EQ(queue(*store), (std::vector<QString> { "A", "week", "R", "R2", "last", "C" }));
    EXPECT_TRUE(store->dayPlan().dayPlanSelection().hasManualTaskOrder.value_or(false));

    const auto before = store->dayPlan().dayPlanSelection();
    for (const QUuid& refused : { old.id, gone.id, otherWeek.id, c.id, QUuid::createUuid() })
        EXPECT_FALSE(store->dayPlan().insertDayPlanTask(refused, 0, std::nullopt, day(0), utc));
    EXPECT_EQ(store->dayPlan().dayPlanSelection(), before);

    // Removing: a todo outside the plan is a success without a write; the removed todo stays on the day.
    EXPECT_TRUE(store->dayPlan().removeFromDayPlan(old.id, std::nullopt, day(0, 12), utc));
    EXPECT_EQ(store->dayPlan().dayPlanSelection().updatedAt, before.updatedAt);
    EXPECT_TRUE(store->dayPlan().removeFromDayPlan(a.id, std::nullopt, day(0, 12), utc));
    EXPECT_FALSE(store->dayPlan().dayPlanSelection().contains(a.id));
    EXPECT_EQ(find(*store, a.id).state, ActionTodoState::open);
}

TEST_F(StoreDayPlanTest, AFailedPlanSaveTakesTheReaddressedTodoBackAndWaitsForRetry)
{
    auto store = open();
    const auto yesterday = storedOnDay(*store, QStringLiteral("yesterday"), -1);
    const auto today = storedOnDay(*store, QStringLiteral("today"), 0);
    ASSERT_TRUE(store->dayPlan().reloadDayPlanSelection(day(0), day(0), utc));
    const auto shown = store->dayPlan().dayPlanSelection();

    breakWrites(QStringLiteral("day_plan_selections"));
    EXPECT_FALSE(store->dayPlan().insertDayPlanTask(yesterday.id, 0, std::nullopt, day(0, 11), utc));
    const ActionTodo& back = find(*store, yesterday.id);
    EXPECT_TRUE(back.address.isDay(key(-1)));
    EXPECT_EQ(back.updatedAt, day(0, 11));
    EXPECT_TRUE(store->actionFeedbackRepository()->loadActionTodos().size() == 2U);
    ASSERT_TRUE(store->dayPlan().dayPlanPersistenceIssue());
    EXPECT_EQ(store->dayPlan().dayPlanPersistenceIssue()->operation, DayPlanPersistenceIssue::Operation::save);
    EXPECT_EQ(store->dayPlan().dayPlanPersistenceIssue()->localDateKey, key(0));
    EXPECT_TRUE(store->persistenceState().isSaveFailed());
    EXPECT_EQ(store->dayPlan().dayPlanSelection(), shown);

    // While the save issue stands every change is refused and a reload of the day waits.
    EXPECT_FALSE(store->dayPlan().removeFromDayPlan(today.id, std::nullopt, day(0), utc));
    EXPECT_FALSE(store->dayPlan().createDayPlanTodo(
        QStringLiteral("new"), std::nullopt, DayPlanDestination::task, std::nullopt, day(0), utc));
    EXPECT_FALSE(store->dayPlan().reloadDayPlanSelection(day(0), day(0), utc));
    EXPECT_FALSE(store->dayPlan().retryDayPlanPersistence(std::nullopt, day(0), utc));

    mendWrites(QStringLiteral("day_plan_selections"));
    EXPECT_TRUE(store->dayPlan().retryDayPlanPersistence(std::nullopt, day(0, 12), utc));
    EXPECT_FALSE(store->dayPlan().dayPlanPersistenceIssue());
    EXPECT_TRUE(store->persistenceState().isActive());
    // The put-back todo belongs to yesterday, so the saved plan leaves it out.
    EXPECT_FALSE(store->dayPlan().dayPlanSelection().contains(yesterday.id));
}

TEST_F(StoreDayPlanTest, AFailedTodoWriteLeavesTodoAndPlanAsTheyWere)
{
    auto store = open();
    const auto yesterday = storedOnDay(*store, QStringLiteral("yesterday"), -1);
    ASSERT_TRUE(store->dayPlan().reloadDayPlanSelection(day(0), day(0), utc));
    const auto plan = store->dayPlan().dayPlanSelection();

    breakWrites(QStringLiteral("action_todos"));
    EXPECT_FALSE(store->dayPlan().setDayPlanCore(yesterday.id, std::nullopt, day(0), utc));
    EXPECT_TRUE(find(*store, yesterday.id).address.isDay(key(-1)));
    EXPECT_EQ(store->dayPlan().dayPlanSelection(), plan);
    EXPECT_FALSE(store->dayPlan().dayPlanPersistenceIssue());
    EXPECT_TRUE(store->persistenceState().isSaveFailed());
    EXPECT_TRUE(store->persistenceState().message.contains(QStringLiteral("disk is full")));
    EXPECT_FALSE(store->dayPlan().createDayPlanTodo(
        QStringLiteral("new"), std::nullopt, DayPlanDestination::task, std::nullopt, day(0), utc));
    EXPECT_EQ(store->dayPlan().actionTodos().size(), 1U);

    mendWrites(QStringLiteral("action_todos"));
    EXPECT_TRUE(store->dayPlan().setDayPlanCore(yesterday.id, std::nullopt, day(0), utc));
    EXPECT_TRUE(store->persistenceState().isActive());
}

TEST_F(StoreDayPlanTest, ReloadingAnotherDayDiscardsThePendingPlan)
{
    auto store = open();
    const auto todo = storedOnDay(*store, QStringLiteral("t"), 0);
    const auto tomorrow = storedOnDay(*store, QStringLiteral("tomorrow"), 1);
    ASSERT_TRUE(store->dayPlan().reloadDayPlanSelection(day(0), day(0), utc));
    breakWrites(QStringLiteral("day_plan_selections"));
    EXPECT_FALSE(store->dayPlan().setDayPlanCore(todo.id, std::nullopt, day(0), utc));
    mendWrites(QStringLiteral("day_plan_selections"));

    std::vector<DayPlanSelection> published;
    QObject::connect(&store->dayPlan(), &DayPlanStore::dayPlanSelectionChanged,
        [&] { published.push_back(store->dayPlan().dayPlanSelection()); });
    EXPECT_TRUE(store->dayPlan().reloadDayPlanSelection(day(1), day(0), utc));
    ASSERT_EQ(published.size(), 2U);
    // First the empty plan of the new day, then its stored (here: default) plan.
    EXPECT_EQ(published[0].localDateKey, key(1));
    EXPECT_TRUE(published[0].taskTodoIDs.empty());
    EXPECT_EQ(published[1].taskTodoIDs, std::vector<QUuid> { tomorrow.id });
    EXPECT_FALSE(store->dayPlan().dayPlanPersistenceIssue());
    // Today's unsaved core is gone.
    EXPECT_TRUE(store->dayPlan().reloadDayPlanSelection(day(0), day(0), utc));
    EXPECT_FALSE(store->dayPlan().dayPlanSelection().coreTodoID);
}

TEST_F(StoreDayPlanTest, CreatingIntoThePlanPlacesTheNewTodoOrSaysWhyNot)
{
    auto store = open();
    ASSERT_TRUE(store->dayPlan().reloadDayPlanSelection(day(0), day(0), utc));
    int counter = 0;
    const IdentifierSource ids = [&] {
        return QUuid(QStringLiteral("00000000-0000-4000-8000-%1").arg(++counter, 12, 10, QLatin1Char('0')));
    };

    const auto core = store->dayPlan().createDayPlanTodo(
        QStringLiteral("  core  "), std::nullopt, DayPlanDestination::core, std::nullopt, day(0), utc, ids);
    ASSERT_TRUE(core);
    EXPECT_EQ(*core, QUuid(QStringLiteral("00000000-0000-4000-8000-000000000001")));
    EXPECT_EQ(store->dayPlan().dayPlanCoreTodo(day(0), utc)->title, QStringLiteral("core"));
    EXPECT_FALSE(store->dayPlan().createDayPlanTodo(
        QStringLiteral("   "), std::nullopt, DayPlanDestination::task, std::nullopt, day(0), utc, ids));
    EXPECT_FALSE(store->dayPlan().createDayPlanTodo(
        QStringLiteral("later"), std::nullopt, DayPlanDestination::core, day(2), day(0), utc, ids));
    EXPECT_EQ(store->dayPlan().actionTodos().size(), 1U);

    // A plan save that fails still answers the new todo, which stays on the plan day.
    breakWrites(QStringLiteral("day_plan_selections"));
    const auto task = store->dayPlan().createDayPlanTodo(
        QStringLiteral("task"), std::nullopt, DayPlanDestination::task, std::nullopt, day(0), utc, ids);
    ASSERT_TRUE(task);
    EXPECT_TRUE(find(*store, *task).address.isDay(key(0)));
    ASSERT_TRUE(store->dayPlan().dayPlanPersistenceIssue());
    EXPECT_EQ(store->dayPlan().dayPlanPersistenceIssue()->operation, DayPlanPersistenceIssue::Operation::save);
    EXPECT_FALSE(store->dayPlan().dayPlanSelection().contains(*task));
}

TEST_F(StoreDayPlanTest, WithoutStorageEveryLoadAndSaveTellsWhy)
{
    auto env = environment();
    env.startsCapture = false;
    env.openRepository
        = []() -> std::shared_ptr<SQLiteZedeRiviRepository> { throw std::runtime_error("gone"); };
    AppStore store(env);
    EXPECT_FALSE(store.dayPlan().reloadDayPlanSelection(day(0), day(0), utc));
    ASSERT_TRUE(store.dayPlan().dayPlanPersistenceIssue());
    EXPECT_EQ(store.dayPlan().dayPlanPersistenceIssue()->diagnosticMessage,
        QStringLiteral("Day Plan repository unavailable."));
    EXPECT_EQ(store.dayPlan().dayPlanPersistenceIssue()->operation, DayPlanPersistenceIssue::Operation::load);
    EXPECT_FALSE(store.dayPlan().createActionTodo(
        QStringLiteral("t"), std::nullopt, std::nullopt, ActionTodoBucket::today, std::nullopt, day(0), utc));
    EXPECT_TRUE(store.dayPlan().actionTodos().empty());
    EXPECT_TRUE(store.persistenceState().isUnavailable());
    EXPECT_FALSE(store.dayPlan().setDayPlanCore(QUuid::createUuid(), std::nullopt, day(0), utc));
}

TEST_F(StoreDayPlanTest, TodoOperationsWriteOnlyRealChangesAndAnswerWhatTheStoreHolds)
{
    auto store = open();
    const auto today = store->dayPlan().createActionTodo(QStringLiteral(" write "), QStringLiteral("  "), std::nullopt,
        ActionTodoBucket::today, std::nullopt, day(0), utc);
    ASSERT_TRUE(today);
    EXPECT_EQ(today->kind, DayPlanStore::CreatedActionTodo::Kind::todo);
    EXPECT_EQ(find(*store, today->id).title, QStringLiteral("write"));
    EXPECT_FALSE(find(*store, today->id).note);
    const auto week = store->dayPlan().createActionTodo(QStringLiteral("week"), std::nullopt, std::nullopt,
        ActionTodoBucket::thisWeek, std::nullopt, day(0), utc);
    ASSERT_TRUE(week);
    EXPECT_EQ(find(*store, week->id).address, ActionTodoAddress::week(QStringLiteral("2026-03-02")));
    EXPECT_FALSE(store->dayPlan().createActionTodo(QStringLiteral("daily"), std::nullopt, std::nullopt,
        ActionTodoBucket::thisWeek, ActionTodoRecurrenceSchedule::daily(), day(0), utc));

    const auto project = store->timeline().addProject(QStringLiteral("Alpha"), ThemeColorToken::focus);
    ASSERT_TRUE(project);
    EXPECT_FALSE(store->dayPlan().updateActionTodo(today->id, QStringLiteral("   "), project, day(0, 11)));
    EXPECT_FALSE(store->dayPlan().updateActionTodo(QUuid::createUuid(), QStringLiteral("x"), std::nullopt, day(0, 11)));
    EXPECT_TRUE(store->dayPlan().updateActionTodo(today->id, QStringLiteral("write more"), project, day(0, 11)));
    // Unchanged values at a later time still write (the edit time moves).
    EXPECT_TRUE(store->dayPlan().updateActionTodo(
        today->id, QStringLiteral("write more"), QStringLiteral(" a note "), project, day(0, 12)));
    const auto reloaded = store->actionFeedbackRepository()->loadActionTodos();
    const auto storedTodo = std::find_if(
        reloaded.begin(), reloaded.end(), [&](const ActionTodo& t) { return t.id == today->id; });
    ASSERT_NE(storedTodo, reloaded.end());
    EXPECT_EQ(storedTodo->updatedAt, day(0, 12));
    EXPECT_EQ(storedTodo->note, QStringLiteral("a note"));
    EXPECT_TRUE(store->dayPlan().updateActionTodoNote(today->id, QStringLiteral("   "), day(0, 13)));
    EXPECT_FALSE(find(*store, today->id).note);

    breakWrites(QStringLiteral("action_todos"));
    EXPECT_FALSE(store->dayPlan().updateActionTodo(today->id, QStringLiteral("lost"), project, day(0, 14)));
    EXPECT_EQ(find(*store, today->id).title, QStringLiteral("write more"));
    EXPECT_FALSE(store->dayPlan().mutateActionTodo(today->id, [](ActionTodo& t) { t.title = QStringLiteral("lost"); }));
    mendWrites(QStringLiteral("action_todos"));

    // Completing then reopening stamps the state change twice and keeps the address.
    store->dayPlan().setActionTodoState(today->id, ActionTodoState::completed, day(0, 15), utc);
    store->dayPlan().setActionTodoState(today->id, ActionTodoState::open, day(0, 16), utc);
    EXPECT_EQ(find(*store, today->id).stateChangedAt, day(0, 16));
    EXPECT_TRUE(find(*store, today->id).address.isDay(key(0)));
}

TEST_F(StoreDayPlanTest, WeekTodosNeedAProjectOfTheLoadedWeek)
{
    auto store = open();
    const auto projectID = store->timeline().addProject(QStringLiteral("Alpha"), ThemeColorToken::focus);
    ASSERT_TRUE(projectID);
    const QUuid project = *projectID;
    ProjectWeeklyContext context;
    context.localWeekStartKey = store->weekPlan().weekPlanWeekKey();
    context.projectID = project;
    context.isInDirection = true;
    store->weekPlan().setWeekPlanContexts({ context });
    EXPECT_FALSE(store->weekPlan().createWeekPlanTodo(QStringLiteral("x"), QUuid::createUuid(), day(0)));
    EXPECT_FALSE(store->weekPlan().createWeekPlanTodo(QStringLiteral("  "), project, day(0)));
    const auto id = store->weekPlan().createWeekPlanTodo(QStringLiteral(" draft "), project, day(0));
    ASSERT_TRUE(id);
    EXPECT_EQ(find(*store, *id).address, ActionTodoAddress::week(store->weekPlan().weekPlanWeekKey()));
    EXPECT_EQ(find(*store, *id).projectID, project);
}

TEST_F(StoreDayPlanTest, NavigationRequestIsClearedOnlyByItsOwnIdentifier)
{
    auto store = open();
    const DayPlanNavigationRequest request { QUuid::createUuid(), day(1), DayPlanNavigationTarget::date() };
    store->dayPlan().setDayPlanNavigationRequest(request);
    store->dayPlan().consumeDayPlanNavigationRequest(QUuid::createUuid());
    EXPECT_EQ(store->dayPlan().dayPlanNavigationRequest(), request);
    store->dayPlan().consumeDayPlanNavigationRequest(request.id);
    EXPECT_FALSE(store->dayPlan().dayPlanNavigationRequest());
}

TEST_F(StoreDayPlanTest, YesterdaysTodoPlannedTodayIsStillPlannedAfterARestart)
{
    QUuid id;
    {
        auto store = open();
        id = storedOnDay(*store, QStringLiteral("carry over"), -1).id;
        ASSERT_TRUE(store->dayPlan().reloadDayPlanSelection(day(0), day(0), utc));
        ASSERT_TRUE(store->dayPlan().setDayPlanCore(id, std::nullopt, day(0), utc));
    }
    auto store = open();
    ASSERT_TRUE(store->dayPlan().dayPlanCoreTodo(clock, utc));
    EXPECT_EQ(store->dayPlan().dayPlanCoreTodo(clock, utc)->id, id);
    EXPECT_TRUE(store->dayPlan().dayPlanResidualTodoCandidates(clock, utc).empty());
}

} // namespace
