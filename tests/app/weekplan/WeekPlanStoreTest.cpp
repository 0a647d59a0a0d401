#include "app/store/StoreTestSupport.h"
#include "app/weekplan/WeekPlanStore.h"
#include "app/dayplan/DayPlanStore.h"

#include "core/planning/ActionFeedbackRepository.h"
#include "core/planning/WeekPlanRepository.h"

#include <QUuid>

namespace {

// A store over a real database file on Thursday 5 March 2026 (the week of Monday 2 March),
// with projects A, B and C and helpers that break writes or reads with SQL.
class StoreWeekPlanTest : public StoreFixture {
public:
    void SetUp() override
    {
        StoreFixture::SetUp();
        store = open();
        for (const char* name : { "A", "B", "C" })
            projects.push_back(*store->timeline().addProject(QString::fromLatin1(name), ThemeColorToken::focus));
    }
    std::unique_ptr<AppStore> open()
    {
        auto env = environment();
        env.startsCapture = false;
        return std::make_unique<AppStore>(env);
    }
    QDateTime at(int minutes) const { return clock.addSecs(minutes * 60); }
    void breakTable(const QString& table, const QString& when = QStringLiteral("INSERT OR UPDATE"))
    {
        QString script;
        for (const QString& event : when.split(QStringLiteral(" OR ")))
            script += QStringLiteral("CREATE TRIGGER break_%1_%2 BEFORE %1 ON %2 BEGIN SELECT RAISE(ABORT, "
                                     "'disk is full'); END;")
                          .arg(event, table);
        rawSQL(script);
    }
    void mendTable(const QString& table, const QString& when = QStringLiteral("INSERT OR UPDATE"))
    {
        for (const QString& event : when.split(QStringLiteral(" OR ")))
            rawSQL(QStringLiteral("DROP TRIGGER break_%1_%2;").arg(event, table));
    }
    std::vector<QUuid> cards(const AppStore& s) const
    {
        std::vector<QUuid> result;
        for (const auto& context : s.weekPlan().weekPlanDirectionContexts())
            result.push_back(context.projectID);
        return result;
    }
    std::vector<std::int64_t> orders(const AppStore& s) const
    {
        std::vector<std::int64_t> result;
        for (const auto& context : s.weekPlan().weekPlanContexts())
            result.push_back(context.order);
        return result;
    }
    QStringList storedPositions() const
    {
        QStringList result;
        LocalSQLiteDatabase database(databasePath(), SQLiteOpenMode::readWrite, nullptr);
        database.query(QStringLiteral("SELECT project_id, order_position FROM project_weekly_contexts"
                                      " ORDER BY order_position, project_id"),
            {}, [&](const SQLiteRow& row) {
                const auto id = QUuid::fromString(row.text(0).value_or(QString()));
                const auto index = std::find(projects.begin(), projects.end(), id) - projects.begin();
                result << QStringLiteral("%1%2").arg(QChar(char16_t(u'A' + index))).arg(row.int64(1));
            });
        return result;
    }
    void goals(std::initializer_list<int> which)
    {
        for (int n : which)
            ASSERT_TRUE(store->weekPlan().createWeekPlanGoal(QStringLiteral("goal %1").arg(n), projects[n], std::nullopt,
                std::nullopt, at(n)));
    }
    WeekPlanPersistenceIssue issue(WeekPlanPersistenceIssue::Operation operation, std::optional<QUuid> project,
        const QString& message = QStringLiteral("disk is full")) const
    {
        return { operation, store->weekPlan().weekPlanWeekKey(), project, message };
    }

    const Calendar utc { QStringLiteral("UTC") };
    const QString week = QStringLiteral("2026-03-02");
    std::unique_ptr<AppStore> store;
    std::vector<QUuid> projects;
};

TEST_F(StoreWeekPlanTest, LoadsTheWeekOrKeepsTheShownOneAndPublishesTheIssue)
{
    EXPECT_EQ(store->weekPlan().weekPlanWeekKey(), week);
    EXPECT_TRUE(store->weekPlan().weekPlanContexts().empty());
    EXPECT_FALSE(store->weekPlan().previousWeeklyFeedback());
    EXPECT_EQ(store->weekPlan().weeklyFeedback(), (WeeklyFeedbackJudgment { week, {}, {}, {}, clock }));
    goals({ 0 });

    const struct {
        QString key;
        QString message;
    } bad[] = {
        { QStringLiteral("word"), QStringLiteral("Week Plan repository or week interval unavailable.") },
        { QStringLiteral("2025-1-6"), QStringLiteral("Week Plan requires a stable local week.") },
    };
    for (const auto& c : bad) {
        EXPECT_FALSE(store->weekPlan().reloadWeekPlan(c.key, at(5), utc)) << c.key.toStdString();
        ASSERT_TRUE(store->weekPlan().weekPlanPersistenceIssue());
        EXPECT_EQ(store->weekPlan().weekPlanPersistenceIssue()->operation, WeekPlanPersistenceIssue::Operation::load);
        EXPECT_EQ(store->weekPlan().weekPlanPersistenceIssue()->localWeekStartKey, c.key);
        EXPECT_TRUE(store->weekPlan().weekPlanPersistenceIssue()->diagnosticMessage.endsWith(c.message))
            << store->weekPlan().weekPlanPersistenceIssue()->diagnosticMessage.toStdString();
        EXPECT_EQ(store->weekPlan().weekPlanWeekKey(), week);
        EXPECT_EQ(cards(*store), std::vector<QUuid> { projects[0] });
    }

    // A failing read (here the judgments' table is gone) publishes the database's message.
    rawSQL(QStringLiteral("ALTER TABLE weekly_feedback_judgments RENAME TO gone;"));
    EXPECT_FALSE(store->weekPlan().navigateWeekPlan(1, at(6), utc));
    EXPECT_TRUE(store->weekPlan().weekPlanPersistenceIssue()->diagnosticMessage.contains(QStringLiteral("weekly_feedback")));
    EXPECT_EQ(store->weekPlan().weekPlanWeekKey(), week);
    rawSQL(QStringLiteral("ALTER TABLE gone RENAME TO weekly_feedback_judgments;"));
    EXPECT_TRUE(store->weekPlan().retryWeekPlanPersistence(at(7), utc));
    EXPECT_FALSE(store->weekPlan().weekPlanPersistenceIssue());
    EXPECT_EQ(store->weekPlan().weekPlanWeekKey(), week);
}

TEST_F(StoreWeekPlanTest, NavigatesByWholeWeeksAndResetsTheReportOnlyWhenTheWeekChanges)
{
    const QDateTime monday(QDate(2025, 1, 6), QTime(9, 0), Qt::UTC);
    ASSERT_TRUE(store->weekPlan().reloadWeekPlan(monday, std::nullopt, utc));
    EXPECT_EQ(store->weekPlan().weekPlanWeekKey(), QStringLiteral("2025-01-06"));
    const int generation = store->weekPlan().weeklyFeedbackReportGeneration();
    EXPECT_TRUE(store->weekPlan().navigateWeekPlan(0, monday, utc));
    EXPECT_EQ(store->weekPlan().weeklyFeedbackReportGeneration(), generation);
    EXPECT_TRUE(store->weekPlan().navigateWeekPlan(-1, monday, utc));
    EXPECT_EQ(store->weekPlan().weekPlanWeekKey(), QStringLiteral("2024-12-30"));
    EXPECT_GT(store->weekPlan().weeklyFeedbackReportGeneration(), generation);
}

TEST_F(StoreWeekPlanTest, FeedbackOpensOnLastWeekUntilItsJudgmentIsWritten)
{
    const QString lastWeek = QStringLiteral("2026-02-23");
    const struct {
        std::optional<QString> kept;
        QString expected;
    } cases[] = {
        { std::nullopt, lastWeek },
        { QStringLiteral(" \n"), lastWeek },
        { QStringLiteral("kept"), QStringLiteral("2026-03-02") },
    };
    for (const auto& c : cases) {
        if (c.kept)
            rawSQL(QStringLiteral("INSERT OR REPLACE INTO weekly_feedback_judgments (profile_id, local_week_start_key,"
                                  " kept_judgment, updated_at) VALUES ('local-profile', '%1', '%2',"
                                  " '2026-03-01T00:00:00.000Z');")
                       .arg(lastWeek, *c.kept));
        EXPECT_TRUE(store->weekPlan().reloadWeeklyFeedbackEntry(clock, utc));
        EXPECT_EQ(store->weekPlan().weekPlanWeekKey(), c.expected);
    }

    // A report still loading keeps its own week; a failed one does not.
    store->weekPlan().setWeeklyFeedbackReportWeekKey(QStringLiteral("2026-01-05"));
    store->weekPlan().setWeeklyFeedbackReportPhase(ReportPhase::failed);
    EXPECT_TRUE(store->weekPlan().reloadWeeklyFeedbackEntry(clock, utc));
    EXPECT_EQ(store->weekPlan().weekPlanWeekKey(), QStringLiteral("2026-03-02"));
    store->weekPlan().setWeeklyFeedbackReportPhase(ReportPhase::loading);
    EXPECT_TRUE(store->weekPlan().reloadWeeklyFeedbackEntry(clock, utc));
    EXPECT_EQ(store->weekPlan().weekPlanWeekKey(), QStringLiteral("2026-01-05"));
}

TEST_F(StoreWeekPlanTest, GoalsNormalizeTheirTimeReferenceAndRefuseBadInput)
{
    EXPECT_TRUE(store->weekPlan().createWeekPlanGoal(
        QStringLiteral(" ship "), projects[0], WeeklyTimeReferenceKind::maximum, std::nullopt, at(1)));
    EXPECT_TRUE(store->weekPlan().createWeekPlanGoal(QStringLiteral("read"), projects[1], std::nullopt, 90, at(2)));
    const auto& contexts = store->weekPlan().weekPlanContexts();
    ASSERT_EQ(contexts.size(), 2U);
    EXPECT_EQ(contexts[0].goalText, QStringLiteral("ship"));
    EXPECT_EQ(contexts[0].durationMinutes, 60);
    EXPECT_FALSE(contexts[1].durationMinutes);

    DirectionViewState direction = store->projects().direction();
    direction.directions.push_back(Direction { QUuid::createUuid(), QStringLiteral("P") });
    const QUuid pending = direction.directions.back().id;
    store->projects().setDirection(direction);
    EXPECT_FALSE(store->weekPlan().createWeekPlanGoal(QStringLiteral(" \n"), projects[2], std::nullopt, std::nullopt, at(3)));
    EXPECT_FALSE(store->weekPlan().createWeekPlanGoal(QStringLiteral("x"), pending, std::nullopt, std::nullopt, at(3)));
    EXPECT_FALSE(store->weekPlan().createWeekPlanGoal(QStringLiteral("x"), QUuid::createUuid(), std::nullopt, std::nullopt, at(3)));
    EXPECT_EQ(store->weekPlan().weekPlanGoalAvailableProjects().size(), 1U);

    // The three forms of an update; a blank goal leaves the context but no card.
    const QUuid a = projects[0];
    EXPECT_TRUE(store->weekPlan().updateWeekPlanContext(a, std::nullopt, std::nullopt, 20000, at(4)));
    EXPECT_EQ(store->weekPlan().weekPlanContexts()[0].durationMinutes, 10080);
    EXPECT_TRUE(store->weekPlan().updateWeekPlanContext(
        a, std::nullopt, std::optional<std::optional<WeeklyTimeReferenceKind>>(std::in_place), std::nullopt, at(5)));
    EXPECT_FALSE(store->weekPlan().weekPlanContexts()[0].durationMinutes);
    EXPECT_TRUE(store->weekPlan().updateWeekPlanContext(a, QStringLiteral("   "), std::nullopt, std::nullopt, at(6)));
    EXPECT_EQ(cards(*store), std::vector<QUuid> { projects[1] });
    EXPECT_EQ(store->weekPlan().weekPlanContexts().size(), 2U);
    EXPECT_FALSE(store->weekPlan().updateWeekPlanContext(projects[2], QStringLiteral("x"), std::nullopt, std::nullopt, at(7)));
}

TEST_F(StoreWeekPlanTest, MovesAndDirectionChangesRenumberTheWeek)
{
    goals({ 0, 1, 2 });
    EXPECT_TRUE(store->weekPlan().moveWeekPlanDirection(projects[1], projects[0], at(10)));
    EXPECT_EQ(cards(*store), (std::vector<QUuid> { projects[1], projects[0], projects[2] }));
    EXPECT_EQ(orders(*store), (std::vector<std::int64_t> { 0, 1, 2 }));
    for (const auto& context : store->weekPlan().weekPlanContexts())
        EXPECT_EQ(context.updatedAt, at(10));
    EXPECT_EQ(storedPositions(), (QStringList { "B0", "A1", "C2" }));

    // Before itself or with no target: last.
    EXPECT_TRUE(store->weekPlan().moveWeekPlanDirection(projects[1], projects[1], at(11)));
    EXPECT_EQ(cards(*store), (std::vector<QUuid> { projects[0], projects[2], projects[1] }));

    // Out of the directions keeps its place; back in it goes last.
    EXPECT_TRUE(store->weekPlan().setWeekPlanDirection(projects[0], false, at(12)));
    EXPECT_EQ(cards(*store), (std::vector<QUuid> { projects[2], projects[1] }));
    EXPECT_TRUE(store->weekPlan().setWeekPlanDirection(projects[0], true, at(13)));
    EXPECT_EQ(cards(*store), (std::vector<QUuid> { projects[2], projects[1], projects[0] }));

    EXPECT_TRUE(store->weekPlan().removeWeekPlanProject(projects[2]));
    EXPECT_EQ(orders(*store), (std::vector<std::int64_t> { 0, 1 }));
    EXPECT_TRUE(store->weekPlan().removeWeekPlanProject(projects[2]));
    EXPECT_FALSE(store->weekPlan().moveWeekPlanDirection(projects[2], std::nullopt, at(14)));
}

TEST_F(StoreWeekPlanTest, AFailedReorderChangesNothingAndItsRetryWritesTheWholeOrder)
{
    goals({ 0, 1, 2 });
    breakTable(QStringLiteral("project_weekly_contexts"));
    EXPECT_FALSE(store->weekPlan().moveWeekPlanDirection(projects[2], projects[0], at(10)));
    EXPECT_EQ(store->weekPlan().weekPlanPersistenceIssue(), issue(WeekPlanPersistenceIssue::Operation::saveContext, projects[2]));
    EXPECT_TRUE(store->persistenceState().isSaveFailed());
    EXPECT_EQ(cards(*store), (std::vector<QUuid> { projects[0], projects[1], projects[2] }));
    EXPECT_EQ(storedPositions(), (QStringList { "A0", "B1", "C2" }));
    EXPECT_FALSE(store->weekPlan().retryWeekPlanPersistence(at(11), utc));

    mendTable(QStringLiteral("project_weekly_contexts"));
    EXPECT_TRUE(store->weekPlan().retryWeekPlanPersistence(at(12), utc));
    EXPECT_FALSE(store->weekPlan().weekPlanPersistenceIssue());
    EXPECT_TRUE(store->persistenceState().isActive());
    EXPECT_EQ(cards(*store), (std::vector<QUuid> { projects[2], projects[0], projects[1] }));
    EXPECT_EQ(storedPositions(), (QStringList { "C0", "A1", "B2" }));
    store.reset();
    EXPECT_EQ(cards(*open()), (std::vector<QUuid> { projects[2], projects[0], projects[1] }));
}

TEST_F(StoreWeekPlanTest, FailedWritesWaitForTheirRetryAndALoadDropsThem)
{
    goals({ 0 });
    breakTable(QStringLiteral("project_weekly_contexts"), QStringLiteral("INSERT OR UPDATE OR DELETE"));
    EXPECT_FALSE(store->weekPlan().createWeekPlanGoal(QStringLiteral("lost"), projects[1], std::nullopt, std::nullopt, at(2)));
    EXPECT_EQ(store->weekPlan().weekPlanPersistenceIssue(), issue(WeekPlanPersistenceIssue::Operation::saveContext, projects[1]));
    EXPECT_EQ(cards(*store), std::vector<QUuid> { projects[0] });

    EXPECT_FALSE(store->weekPlan().removeWeekPlanProject(projects[0]));
    EXPECT_EQ(store->weekPlan().weekPlanPersistenceIssue(), issue(WeekPlanPersistenceIssue::Operation::removeContext, projects[0]));
    EXPECT_EQ(store->weekPlan().weekPlanPendingWrites().removal, (WeekPlanRemoval { week, projects[0] }));
    mendTable(QStringLiteral("project_weekly_contexts"), QStringLiteral("INSERT OR UPDATE OR DELETE"));
    EXPECT_TRUE(store->weekPlan().retryWeekPlanPersistence(at(3), utc));
    EXPECT_TRUE(store->weekPlan().weekPlanContexts().empty());
    // The earlier failed save still waits, without a banner, until the next load drops it.
    EXPECT_FALSE(store->weekPlan().weekPlanPendingWrites().contexts.empty());
    EXPECT_TRUE(store->weekPlan().reloadWeekPlan(week, at(4), utc));
    EXPECT_EQ(store->weekPlan().weekPlanPendingWrites(), WeekPlanPendingWrites {});

    // A week todo that cannot be written leaves no week-plan issue.
    goals({ 2 });
    rawSQL(QStringLiteral("CREATE TRIGGER break_todo BEFORE INSERT ON action_todos BEGIN SELECT RAISE(ABORT, 'disk"
                          " is full'); END;"));
    EXPECT_FALSE(store->weekPlan().createWeekPlanTodo(QStringLiteral("t"), projects[2], at(5)));
    EXPECT_FALSE(store->weekPlan().weekPlanPersistenceIssue());
    EXPECT_TRUE(store->persistenceState().isSaveFailed());
    // The todo still waits unsaved: a week-plan success does not say storage is fine again;
    // the todo's own success does.
    EXPECT_TRUE(store->weekPlan().createWeekPlanGoal(QStringLiteral("goal"), projects[1], std::nullopt, std::nullopt, at(6)));
    EXPECT_TRUE(store->weekPlan().reloadWeekPlan(week, at(6), utc));
    EXPECT_TRUE(store->persistenceState().isSaveFailed());
    rawSQL(QStringLiteral("DROP TRIGGER break_todo;"));
    EXPECT_TRUE(store->weekPlan().createWeekPlanTodo(QStringLiteral("t"), projects[2], at(7)));
    EXPECT_TRUE(store->persistenceState().isActive());
}

// Open todos first, then completed and dropped ones alike, each by creation time: the order
// of `weekPlanTodos` is a strict weak one whatever mix of states the week holds.
TEST_F(StoreWeekPlanTest, WeekTodosOrderOpenFirstThenProcessedByCreation)
{
    goals({ 0 });
    struct Step {
        const char* title;
        int minute;
        ActionTodoState state;
    };
    const Step steps[] = {
        { "late completed", 9, ActionTodoState::completed },
        { "dropped", 3, ActionTodoState::dropped },
        { "open", 5, ActionTodoState::open },
        { "early completed", 1, ActionTodoState::completed },
        { "late open", 7, ActionTodoState::open },
    };
    for (const Step& step : steps) {
        const auto id = store->weekPlan().createWeekPlanTodo(QString::fromLatin1(step.title), projects[0], at(step.minute));
        ASSERT_TRUE(id);
        if (step.state != ActionTodoState::open)
            store->dayPlan().setActionTodoState(*id, step.state, at(10), utc);
    }
    auto reopened = open();
    ASSERT_TRUE(reopened->weekPlan().reloadWeekPlan(week, at(11), utc));
    QStringList titles;
    for (const auto& todo : reopened->weekPlan().weekPlanTodos(projects[0], true))
        titles << todo.title;
    EXPECT_EQ(titles, (QStringList { "open", "late open", "early completed", "dropped", "late completed" }));
}

TEST_F(StoreWeekPlanTest, KeepsLastWeeksContextAndListsWeekTodosOpenFirst)
{
    ASSERT_TRUE(store->weekPlan().navigateWeekPlan(-1, at(0), utc));
    ASSERT_TRUE(store->weekPlan().createWeekPlanGoal(
        QStringLiteral("carry"), projects[0], WeeklyTimeReferenceKind::desired, 240, at(1)));
    ASSERT_TRUE(store->weekPlan().navigateWeekPlan(1, at(2), utc));
    EXPECT_FALSE(store->weekPlan().keepPreviousWeekPlanContext(projects[1], at(3)));
    EXPECT_TRUE(store->weekPlan().keepPreviousWeekPlanContext(projects[0], at(3)));
    const auto kept = store->weekPlan().weekPlanContexts().at(0);
    EXPECT_EQ(kept.localWeekStartKey, week);
    EXPECT_EQ(kept.goalText, QStringLiteral("carry"));
    EXPECT_EQ(kept.durationMinutes, 240);
    EXPECT_TRUE(store->weekPlan().keepPreviousWeekPlanContext(projects[0], at(4)));

    const auto first = store->weekPlan().createWeekPlanTodo(QStringLiteral("first"), projects[0], at(5));
    const auto second = store->weekPlan().createWeekPlanTodo(QStringLiteral("second"), projects[0], at(6));
    ASSERT_TRUE(first && second);
    store->dayPlan().setActionTodoState(*first, ActionTodoState::completed, at(7), utc);
    EXPECT_EQ(store->weekPlan().weekPlanTodos(projects[0], false).size(), 1U);
    const auto all = store->weekPlan().weekPlanTodos(projects[0], true);
    ASSERT_EQ(all.size(), 2U);
    EXPECT_EQ(all[0].id, *second);
    EXPECT_EQ(all[1].id, *first);
}

TEST_F(StoreWeekPlanTest, TheJudgmentIsPublishedOnlyOnceSavedAndAFailedTextIsNotLost)
{
    EXPECT_TRUE(store->weekPlan().setWeeklyFeedback(WeeklyFeedbackField::keptJudgment, QStringLiteral("  kept \n"), at(1)));
    EXPECT_EQ(store->weekPlan().weeklyFeedback().keptJudgment, QStringLiteral("kept"));
    EXPECT_TRUE(store->weekPlan().setWeeklyFeedback(WeeklyFeedbackField::keptJudgment, QStringLiteral("kept"), at(2)));
    EXPECT_EQ(store->weekPlan().weeklyFeedback().updatedAt, at(2));

    breakTable(QStringLiteral("weekly_feedback_judgments"));
    EXPECT_FALSE(store->weekPlan().setWeeklyFeedback(WeeklyFeedbackField::nextAdjustment, QStringLiteral(" next "), at(3)));
    EXPECT_EQ(store->weekPlan().pendingWeeklyFeedback()->nextAdjustment, QStringLiteral(" next "));
    EXPECT_EQ(store->weekPlan().weekPlanPersistenceIssue(), issue(WeekPlanPersistenceIssue::Operation::saveJudgment, std::nullopt));
    EXPECT_FALSE(store->weekPlan().weeklyFeedback().nextAdjustment);
    // The next text starts from the one that waits, so both are written by the retry.
    EXPECT_FALSE(store->weekPlan().setWeeklyFeedback(WeeklyFeedbackField::explicitNonAction, QStringLiteral("not"), at(4)));
    mendTable(QStringLiteral("weekly_feedback_judgments"));
    EXPECT_TRUE(store->weekPlan().retryWeekPlanPersistence(at(5), utc));
    EXPECT_EQ(store->weekPlan().weeklyFeedback(), (WeeklyFeedbackJudgment { week, QStringLiteral("kept"), QStringLiteral("next"),
                                           QStringLiteral("not"), at(4) }));
    EXPECT_FALSE(store->weekPlan().pendingWeeklyFeedback());
    EXPECT_TRUE(store->persistenceState().isActive());

    EXPECT_TRUE(store->weekPlan().planNextWeekFromFeedback(at(6), utc));
    EXPECT_EQ(store->weekPlan().weekPlanWeekKey(), QStringLiteral("2026-03-09"));
    EXPECT_EQ(store->weekPlan().weekPlanMode(), WeekPlanMode::plan);
    EXPECT_EQ(store->weekPlan().weekPlanContextSource(), WeekPlanContextSource::previousContexts);
    EXPECT_EQ(store->selectedSection(), ShellSection::weekPlan);
}

// A judgment handed over without an update time is refused and waits, the week still loads, and
// one an earlier build stored with an empty time loads with its words.
TEST_F(StoreWeekPlanTest, AJudgmentWithoutAnUpdateTimeNeverBreaksItsWeek)
{
    EXPECT_FALSE(store->weekPlan().persistWeeklyFeedback({ week, QStringLiteral("kept"), std::nullopt, std::nullopt, QDateTime() }));
    ASSERT_TRUE(store->weekPlan().weekPlanPersistenceIssue());
    EXPECT_EQ(store->weekPlan().weekPlanPersistenceIssue()->operation, WeekPlanPersistenceIssue::Operation::saveJudgment);
    EXPECT_EQ(store->weekPlan().pendingWeeklyFeedback()->keptJudgment, QStringLiteral("kept"));
    EXPECT_TRUE(store->weekPlan().reloadWeekPlan(week, at(1), utc));

    ASSERT_TRUE(store->weekPlan().setWeeklyFeedback(WeeklyFeedbackField::keptJudgment, QStringLiteral("kept"), at(2)));
    rawSQL(QStringLiteral("UPDATE weekly_feedback_judgments SET updated_at = '';"));
    auto reopened = open();
    EXPECT_TRUE(reopened->weekPlan().reloadWeekPlan(week, at(3), utc));
    EXPECT_FALSE(reopened->weekPlan().weekPlanPersistenceIssue());
    EXPECT_EQ(reopened->weekPlan().weeklyFeedback().keptJudgment, QStringLiteral("kept"));
}

TEST_F(StoreWeekPlanTest, SectionsLoadTheirWeekAndSetTheMode)
{
    rawSQL(QStringLiteral("INSERT INTO weekly_feedback_judgments (profile_id, local_week_start_key, kept_judgment,"
                          " updated_at) VALUES ('local-profile', '2026-02-23', '', '2026-03-01T00:00:00.000Z');"));
    store->selectShellSection(ShellSection::weeklyFeedback, clock, utc);
    EXPECT_EQ(store->weekPlan().weekPlanWeekKey(), QStringLiteral("2026-02-23"));
    EXPECT_EQ(store->weekPlan().weekPlanMode(), WeekPlanMode::feedback);
    store->selectShellSection(ShellSection::weekPlan, clock, utc);
    EXPECT_EQ(store->weekPlan().weekPlanWeekKey(), week);
    EXPECT_EQ(store->weekPlan().weekPlanMode(), WeekPlanMode::plan);
}

} // namespace
