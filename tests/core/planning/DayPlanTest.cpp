#include "core/planning/DayPlanContextSource.h"
#include "core/planning/DayPlanHandoffProjection.h"
#include "core/planning/DayPlanNavigationPolicy.h"
#include "core/planning/DayPlanPersistenceIssue.h"
#include "core/planning/DayPlanResidualTodoProjection.h"
#include "core/planning/DayPlanSelection.h"

#include "PlanningTestSupport.h"

using namespace planning_test;

namespace {

const Calendar shanghai(QStringLiteral("Asia/Shanghai"));
const Calendar berlin(QStringLiteral("Europe/Berlin"));

const QUuid A = id(1), B = id(2), C = id(3), D = id(4);

DayPlanSelection selection(std::optional<QUuid> core, std::vector<QUuid> tasks)
{
    return { QStringLiteral("2025-03-05"), core, std::move(tasks), utc(2025, 3, 5, 8), true };
}

TEST(DayPlanSelectionNormalized, KeepsValidDistinctTasksAndAValidCore)
{
    struct Case {
        DayPlanSelection input;
        std::set<QUuid> valid;
        std::optional<QUuid> core;
        std::vector<QUuid> tasks;
    };
    const Case cases[] = {
        { selection(C, { A, C, B }), { A, B, C }, C, { A, B } },
        { selection(std::nullopt, { A, B, A, D }), { A, B, D }, std::nullopt, { A, B, D } },
        { selection(std::nullopt, { A, B, A, D }), { A, B }, std::nullopt, { A, B } },
        { selection(C, { A, B }), { A, B }, std::nullopt, { A, B } }, // the core does not move into the queue
        { selection(C, { A, B }), {}, std::nullopt, {} },
    };
    for (const Case& c : cases) {
        const DayPlanSelection out = c.input.normalized(c.valid);
        EXPECT_EQ(out.coreTodoID, c.core);
        EXPECT_EQ(out.taskTodoIDs, c.tasks);
        EXPECT_EQ(out.localDateKey, c.input.localDateKey);
        EXPECT_EQ(out.updatedAt, c.input.updatedAt);
        EXPECT_EQ(out.hasManualTaskOrder, c.input.hasManualTaskOrder);
        EXPECT_EQ(out.normalized(c.valid), out);
    }
}

TEST(DayPlanSelection, Contains)
{
    const DayPlanSelection empty = selection(std::nullopt, {});
    EXPECT_FALSE(empty.contains(A));
    EXPECT_TRUE(selection(A, {}).contains(A));
    EXPECT_TRUE(selection(std::nullopt, { B, C }).contains(C));
    EXPECT_FALSE(selection(A, { B }).contains(C));
}

TEST(DayPlanSelectionJson, OptionalKeys)
{
    const DayPlanSelection plain { QStringLiteral("2025-03-05"), std::nullopt, { A }, utc(2025, 3, 5, 8), std::nullopt };
    const QJsonObject json = plain.toJson();
    EXPECT_FALSE(json.contains("coreTodoID"));
    EXPECT_FALSE(json.contains("hasManualTaskOrder"));
    EXPECT_EQ(Json::decode<DayPlanSelection>(json), plain);
    const DayPlanSelection full = selection(B, { A, C });
    EXPECT_EQ(Json::decodeText<DayPlanSelection>(Json::encodeText(full)), full);
    for (const char* key : { "localDateKey", "taskTodoIDs", "updatedAt" }) {
        QJsonObject missing = full.toJson();
        missing.remove(QLatin1String(key));
        EXPECT_THROW(Json::decode<DayPlanSelection>(missing), Json::DecodingError) << key;
    }
}

TEST(DayPlanPersistenceIssue, BoardTexts)
{
    const DayPlanPersistenceIssue load { DayPlanPersistenceIssue::Operation::load, QStringLiteral("2025-03-05"), {} };
    EXPECT_EQ(load.title(), "今天的选择暂时无法读取");
    EXPECT_EQ(load.caption(), "读取 · 2025-03-05");
    const DayPlanPersistenceIssue save { DayPlanPersistenceIssue::Operation::save, QStringLiteral("2025-03-05"), {} };
    EXPECT_EQ(save.title(), "这次调整还没有保存");
    EXPECT_EQ(save.caption(), "保存 · 2025-03-05");
}

// The target day is 5 March; A, B and C are its open todos.
std::vector<ActionTodo> dayTodos()
{
    const auto day = ActionTodoAddress::day(QStringLiteral("2025-03-05"));
    return { todo(A, day), todo(B, day), todo(C, day),
        todo(D, ActionTodoAddress::week(QStringLiteral("2025-03-03"))) };
}

DailyReview yesterday(DailyTomorrowDecision tomorrow, std::vector<QUuid> additional)
{
    return { id(100), QStringLiteral("2025-03-04"), utc(2025, 3, 4, 20), utc(2025, 3, 4, 21),
        DailyProgressDecision::notProvided(), std::nullopt, tomorrow, std::move(additional), {}, utc(2025, 3, 4, 21) };
}

TEST(DayPlanHandoffProjection, PrimaryAndDistinctFurtherCandidates)
{
    const auto p = DayPlanHandoffProjection::make(
        yesterday(DailyTomorrowDecision::todo(A), { B, A, C, B }), dayTodos(), QStringLiteral("2025-03-05"));
    ASSERT_TRUE(p.primary);
    EXPECT_EQ(p.primary->id, A);
    EXPECT_EQ(ids(p.additional), (std::vector { B, C }));
    EXPECT_EQ(ids(p.todos()), (std::vector { A, B, C }));
    EXPECT_EQ(p.reviewID, id(100));
    EXPECT_EQ(p.completedAt, utc(2025, 3, 4, 21));

    const auto withoutA = p.excluding({ A });
    EXPECT_FALSE(withoutA.primary);
    EXPECT_EQ(ids(withoutA.additional), (std::vector { B, C }));
    EXPECT_EQ(ids(p.excluding({ B }).additional), (std::vector { C }));
    EXPECT_EQ(p.excluding({}), p);
}

TEST(DayPlanHandoffProjection, TodosThatAreNoLongerCandidatesDisappear)
{
    auto todos = dayTodos();
    todos[0].state = ActionTodoState::completed; // A done in the morning
    todos[1].address = ActionTodoAddress::week(QStringLiteral("2025-03-03")); // B moved to the week
    const auto p = DayPlanHandoffProjection::make(
        yesterday(DailyTomorrowDecision::todo(A), { A, B, C, D }), todos, QStringLiteral("2025-03-05"));
    EXPECT_FALSE(p.primary);
    EXPECT_EQ(ids(p.additional), (std::vector { C }));

    for (const auto& decision : { DailyTomorrowDecision::none(), DailyTomorrowDecision::notProvided() }) {
        const auto q = DayPlanHandoffProjection::make(yesterday(decision, { B }), dayTodos(), QStringLiteral("2025-03-05"));
        EXPECT_FALSE(q.primary);
        EXPECT_EQ(ids(q.additional), (std::vector { B }));
    }
}

TEST(DayPlanHandoffProjection, SavedWordsAsWritten)
{
    struct Case {
        DailyProgressDecision progress;
        std::optional<QString> signal;
        std::vector<QString> words;
    };
    const Case cases[] = {
        { DailyProgressDecision::makeText(QStringLiteral("   ")), std::nullopt, {} },
        { DailyProgressDecision::makeText(QStringLiteral("  写完 ")), QStringLiteral(" 累 "),
            { QStringLiteral("  写完 "), QStringLiteral(" 累 ") } },
        { DailyProgressDecision::noClearProgress(), QStringLiteral("有想法"), { QStringLiteral("有想法") } },
        { DailyProgressDecision::notProvided(), QStringLiteral("\n"), {} },
    };
    for (const Case& c : cases) {
        DailyReview review = yesterday(DailyTomorrowDecision::notProvided(), {});
        review.progressDecision = c.progress;
        review.signalText = c.signal;
        EXPECT_EQ(DayPlanHandoffProjection::make(review, {}, QStringLiteral("2025-03-05")).savedWords, c.words);
    }
}

TEST(DayPlanResidualTodoProjection, OpenTodosOfThePreviousDays)
{
    const QDateTime now = local(shanghai, 2025, 3, 5, 9);
    auto onDay = [](int n, const char* key, const QDateTime& created) {
        return todo(id(n), ActionTodoAddress::day(QString::fromLatin1(key)), ActionTodoState::open, created);
    };
    ActionTodo occurrence = onDay(7, "2025-03-04", utc(2025, 3, 4));
    occurrence.recurrence = ActionTodoRecurrenceSnapshot { id(99), ActionTodoRecurrenceSchedule::daily() };
    const std::vector<ActionTodo> todos {
        onDay(1, "2025-03-02", utc(2025, 3, 2)),
        onDay(2, "2025-03-04", utc(2025, 3, 4, 9)),
        onDay(3, "2025-03-03", utc(2025, 3, 3)),
        onDay(5, "2025-03-04", utc(2025, 3, 4, 8)),
        onDay(4, "2025-03-04", utc(2025, 3, 4, 8)), // same creation as 5: identifier text decides
        onDay(6, "2025-03-01", utc(2025, 3, 1)), // four days ago
        onDay(8, "2025-03-05", utc(2025, 3, 5)), // today
        todo(id(9), ActionTodoAddress::day(QStringLiteral("2025-03-04")), ActionTodoState::completed),
        todo(id(10), ActionTodoAddress::week(QStringLiteral("2025-03-03"))),
        occurrence,
    };
    const auto residual = DayPlanResidualTodoProjection::make(todos, now, shanghai, 3);
    std::vector<std::pair<QUuid, QString>> got;
    for (const auto& r : residual)
        got.emplace_back(r.id(), r.originText());
    const std::vector<std::pair<QUuid, QString>> expected { { id(4), QStringLiteral("昨天") },
        { id(5), QStringLiteral("昨天") }, { id(2), QStringLiteral("昨天") }, { id(3), QStringLiteral("前天") },
        { id(1), QStringLiteral("3天前") } };
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(DayPlanResidualTodoProjection::make(todos, now, shanghai, 0).empty());
    EXPECT_TRUE(DayPlanResidualTodoProjection::make(todos, now, shanghai, -2).empty());
}

TEST(DayPlanResidualTodoProjection, CalendarDaysAcrossAClockChange)
{
    // Monday 31 March 00:30 in Berlin: the day before is the 23-hour Sunday.
    const QDateTime now = local(berlin, 2025, 3, 31, 0, 30);
    const std::vector<ActionTodo> todos { todo(id(1), ActionTodoAddress::day(QStringLiteral("2025-03-30"))),
        todo(id(2), ActionTodoAddress::day(QStringLiteral("2025-03-29"))) };
    const auto residual = DayPlanResidualTodoProjection::make(todos, now, berlin, 2);
    ASSERT_EQ(residual.size(), 2u);
    EXPECT_EQ(residual[0].daysAgo, 1);
    EXPECT_EQ(residual[1].daysAgo, 2);
    EXPECT_EQ((DayPlanResidualTodo { todos[0], 12 }.originText()), "12天前");
}

TEST(DayPlanNavigationPolicy, SameDayFulfilsOtherwiseSelectsTheDay)
{
    using Action = DayPlanNavigationPolicy::Action;
    const QDateTime shown = local(shanghai, 2025, 3, 5, 10);
    const DayPlanNavigationTarget target = DayPlanNavigationTarget::todo(id(1));
    EXPECT_EQ(DayPlanNavigationPolicy::action({ id(9), local(shanghai, 2025, 3, 5, 23, 59), target }, shown, shanghai),
        (Action { Action::Kind::fulfill, {}, target }));
    EXPECT_EQ(DayPlanNavigationPolicy::action(
                  { id(9), local(shanghai, 2025, 3, 6, 0), DayPlanNavigationTarget::morningThought() }, shown, shanghai),
        (Action { Action::Kind::selectDate, local(shanghai, 2025, 3, 6, 0), {} }));
    EXPECT_EQ(DayPlanNavigationPolicy::action(
                  { id(9), local(shanghai, 2025, 3, 1, 15), DayPlanNavigationTarget::date() }, shown, shanghai)
                  .date,
        local(shanghai, 2025, 3, 1, 0));
}

TEST(DayPlanContextSource, RawValuesAreExact)
{
    EXPECT_EQ(Json::enumFromName<DayPlanContextSource>("weeklyContext"), DayPlanContextSource::weeklyContext);
    EXPECT_EQ(Json::enumFromName<DayPlanContextSource>("WeeklyContext"), std::nullopt);
    EXPECT_EQ(Json::enumFromName<DayPlanContextSource>(""), std::nullopt);
}

} // namespace
