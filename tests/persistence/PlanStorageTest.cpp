#include "PlanningStorageTestSupport.h"

namespace {

const QString today = QStringLiteral("2025-03-01");

class PlanStorageTest : public PlanningStorageTest {
protected:
    DayPlanSelection plan(std::optional<int> core, std::vector<int> tasks, std::optional<bool> manual = std::nullopt)
    {
        DayPlanSelection s;
        s.localDateKey = today;
        if (core)
            s.coreTodoID = uuid(*core);
        for (int n : tasks)
            s.taskTodoIDs.push_back(uuid(n));
        s.updatedAt = at(30);
        s.hasManualTaskOrder = manual;
        return s;
    }

    // Todos 1 open and 2 completed today, 3 dropped today, 4 for the week, 5 open tomorrow.
    void storeTodos()
    {
        repository->saveActionTodo(dayTodo(1, today));
        repository->saveActionTodo(dayTodo(2, today, ActionTodoState::completed));
        repository->saveActionTodo(dayTodo(3, today, ActionTodoState::dropped));
        repository->saveActionTodo(todo(4, ActionTodoAddress::week(QStringLiteral("2025-02-24"))));
        repository->saveActionTodo(dayTodo(5, QStringLiteral("2025-03-02")));
    }

    static ProjectWeeklyContext context(int project, const QString& week = QStringLiteral("2025-02-24"))
    {
        ProjectWeeklyContext c;
        c.localWeekStartKey = week;
        c.projectID = uuid(project);
        c.goalText = QStringLiteral("goal %1").arg(project);
        c.timeReferenceKind = WeeklyTimeReferenceKind::desired;
        c.durationMinutes = 120;
        c.order = 0;
        c.isInDirection = true;
        c.updatedAt = at(project);
        return c;
    }

    static WeeklyFeedbackJudgment judgment(const QString& week = QStringLiteral("2025-02-24"))
    {
        return { week, QStringLiteral("kept"), QStringLiteral("next"), QStringLiteral("not"), at(10) };
    }
};

// --- day plan -----------------------------------------------------------------------------

TEST_F(PlanStorageTest, DayPlanIsStoredAndLoadedNormalizedAgainstTheDaysTodos)
{
    storeTodos();
    const DayPlanSelection given = plan(3, { 1, 2, 1, 4, 5, 3, 9, 2 });
    const DayPlanSelection saved = repository->saveDayPlanSelection(given);
    EXPECT_EQ(saved, plan(std::nullopt, { 1, 2 }));
    EXPECT_EQ(texts("SELECT quote(core_todo_id) || ' ' || task_todo_ids_json || ' ' || updated_at FROM day_plan_selections"),
        QStringList { "NULL [\"" + idText(1) + "\",\"" + idText(2) + "\"] 2025-03-01T09:30:00.000Z" });
    EXPECT_EQ(repository->loadDayPlanSelection(today), saved);

    // A kept core leaves the task list.
    EXPECT_EQ(repository->saveDayPlanSelection(plan(2, { 2, 1 })), plan(2, { 1 }));
    EXPECT_EQ(repository->loadDayPlanSelection(today), plan(2, { 1 }));
    EXPECT_EQ(repository->loadDayPlanSelection(QStringLiteral("2025-03-02")), std::nullopt);
}

TEST_F(PlanStorageTest, TodosThatLeaveTheDayLeaveItsPlanOnTheNextLoad)
{
    storeTodos();
    repository->saveDayPlanSelection(plan(1, { 2 }));
    repository->saveActionTodo(dayTodo(1, today, ActionTodoState::dropped));
    repository->saveActionTodo(todo(2, ActionTodoAddress::week(QStringLiteral("2025-02-24")), ActionTodoState::completed));
    EXPECT_EQ(repository->loadDayPlanSelection(today), plan(std::nullopt, {}));
    // Loading repairs nothing: the stored row keeps both until the next save.
    EXPECT_EQ(texts("SELECT core_todo_id FROM day_plan_selections"), QStringList { idText(1) });
}

TEST_F(PlanStorageTest, ManualTaskOrderFalseReadsBackAsAbsent)
{
    const struct {
        std::optional<bool> given;
        std::int64_t stored;
        std::optional<bool> loaded;
    } cases[] = { { true, 1, true }, { false, 0, std::nullopt }, { std::nullopt, 0, std::nullopt } };
    for (const auto& c : cases) {
        repository->saveDayPlanSelection(plan(std::nullopt, {}, c.given));
        EXPECT_EQ(scalar("SELECT has_manual_task_order FROM day_plan_selections"), c.stored);
        EXPECT_EQ(repository->loadDayPlanSelection(today)->hasManualTaskOrder, c.loaded);
    }
}

TEST_F(PlanStorageTest, DayPlanKeysOfTheWrongShapeAreRefusedByLoadAndSave)
{
    for (const char* key : { "2025-3-1", "20250301", "2025-W09", "2025-03-01T00", "" }) {
        const auto expected = PersistenceError::invalidMetadata("Day Plan requires a stable local date.");
        EXPECT_EQ(expectPersistenceError([&] { repository->loadDayPlanSelection(QString::fromUtf8(key)); }), expected);
        DayPlanSelection s = plan(std::nullopt, {});
        s.localDateKey = QString::fromUtf8(key);
        EXPECT_EQ(expectPersistenceError([&] { repository->saveDayPlanSelection(s); }), expected);
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM profiles"), 0);
}

TEST_F(PlanStorageTest, DayPlanLoadFailsOnUnreadableStoredValuesAndDropsAnUnreadableCore)
{
    storeTodos();
    repository->saveDayPlanSelection(plan(1, { 2 }));
    auto db = raw();
    db->execute("UPDATE day_plan_selections SET core_todo_id = 'core'");
    EXPECT_EQ(repository->loadDayPlanSelection(today), plan(std::nullopt, { 2 }));

    const struct {
        const char* tasks;
        const char* updatedAt;
        std::optional<PersistenceError> error; // else a decoding error
    } cases[] = {
        { "[\"not a uuid\"]", "2025-03-01T09:30:00.000Z", std::nullopt },
        { "[1, 2", "2025-03-01T09:30:00.000Z", std::nullopt },
        { "[]", "yesterday", PersistenceError::invalidDate("yesterday") },
    };
    for (const auto& c : cases) {
        db->execute("UPDATE day_plan_selections SET task_todo_ids_json = ?, updated_at = ?",
            { QString::fromUtf8(c.tasks), QString::fromUtf8(c.updatedAt) });
        if (c.error)
            EXPECT_EQ(expectPersistenceError([&] { repository->loadDayPlanSelection(today); }), *c.error);
        else
            EXPECT_THROW(repository->loadDayPlanSelection(today), Json::DecodingError) << c.tasks;
    }
    db->execute("UPDATE day_plan_selections SET task_todo_ids_json = CAST(X'5BFF5D' AS TEXT),"
                " updated_at = '2025-03-01T09:30:00.000Z'");
    EXPECT_EQ(expectPersistenceError([&] { repository->loadDayPlanSelection(today); }),
        PersistenceError::invalidMetadata("Metadata is not UTF-8."));
}

TEST_F(PlanStorageTest, FailedDayPlanSaveLeavesTheStoredPlanAndProfile)
{
    storeTodos();
    repository->saveDayPlanSelection(plan(1, { 2 }));
    const QString profileTime = profileUpdatedAt();
    breakWritesTo("day_plan_selections");
    clock = clock.addSecs(60);
    EXPECT_THROW(repository->saveDayPlanSelection(plan(2, { 1 })), PersistenceError);
    EXPECT_EQ(profileUpdatedAt(), profileTime);
    EXPECT_EQ(repository->loadDayPlanSelection(today), plan(1, { 2 }));
}

// --- week plan ----------------------------------------------------------------------------

TEST_F(PlanStorageTest, WeekContextIsNormalizedBeforeItIsStoredAndReturned)
{
    insertProject(1);
    const struct {
        std::optional<WeeklyTimeReferenceKind> kind;
        std::optional<std::int64_t> given;
        QString storedColumns;
        std::optional<std::int64_t> minutes;
    } cases[] = {
        { WeeklyTimeReferenceKind::maximum, std::nullopt, "'maximum' 60", 60 },
        { WeeklyTimeReferenceKind::desired, 5, "'desired' 30", 30 },
        { WeeklyTimeReferenceKind::maximum, 20000, "'maximum' 10080", 10080 },
        { WeeklyTimeReferenceKind::desired, 45, "'desired' 45", 45 },
        { std::nullopt, 90, "NULL NULL", std::nullopt },
    };
    for (const auto& c : cases) {
        ProjectWeeklyContext given = context(1);
        given.timeReferenceKind = c.kind;
        given.durationMinutes = c.given;
        given.goalText = QStringLiteral("  多写 \n");
        given.order = -3;
        ProjectWeeklyContext expected = given;
        expected.durationMinutes = c.minutes;
        expected.goalText = QStringLiteral("多写");
        expected.order = 0;
        EXPECT_EQ(repository->saveProjectWeeklyContext(given), expected);
        EXPECT_EQ(texts("SELECT quote(time_reference_kind) || ' ' || quote(duration_minutes) FROM project_weekly_contexts"),
            QStringList { c.storedColumns });
        EXPECT_EQ(scalar("SELECT order_position FROM project_weekly_contexts"), 0);
        EXPECT_EQ(repository->loadProjectWeeklyContexts(QStringLiteral("2025-02-24")),
            std::vector<ProjectWeeklyContext> { expected });
    }

    ProjectWeeklyContext blank = context(1);
    blank.goalText = QStringLiteral(" \n ");
    blank.isInDirection = false;
    repository->saveProjectWeeklyContext(blank);
    EXPECT_EQ(texts("SELECT quote(goal_text) || is_in_direction FROM project_weekly_contexts"), QStringList { "NULL0" });
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM project_weekly_contexts"), 1);
}

TEST_F(PlanStorageTest, WeekContextsLoadInStoredOrderWithTheirPlaceAsOrder)
{
    for (int n : { 1, 2, 3, 4 })
        insertProject(n);
    ProjectWeeklyContext a = context(1);
    a.order = 2;
    ProjectWeeklyContext b = context(2);
    b.order = 5;
    b.updatedAt = at(50);
    ProjectWeeklyContext c = context(3);
    c.order = 5;
    c.updatedAt = at(40);
    ProjectWeeklyContext d = context(4);
    d.order = 5;
    d.updatedAt = at(40);
    for (const auto& x : { b, d, a, c })
        repository->saveProjectWeeklyContext(x);
    repository->saveProjectWeeklyContext(context(1, QStringLiteral("2025-03-03")));

    std::vector<std::pair<QUuid, std::int64_t>> order;
    for (const auto& loaded : repository->loadProjectWeeklyContexts(QStringLiteral("2025-02-24")))
        order.emplace_back(loaded.projectID, loaded.order);
    EXPECT_EQ(order, (std::vector<std::pair<QUuid, std::int64_t>> { { uuid(1), 0 }, { uuid(3), 1 }, { uuid(4), 2 },
                         { uuid(2), 3 } }));
    // The stored positions stay as they were.
    EXPECT_EQ(texts("SELECT group_concat(order_position) FROM (SELECT order_position FROM project_weekly_contexts"
                    " WHERE local_week_start_key = '2025-02-24' ORDER BY order_position)"),
        QStringList { "2,5,5,5" });
}

TEST_F(PlanStorageTest, SeveralContextsAreStoredTogetherOrNotAtAll)
{
    for (int n : { 1, 2, 3 })
        insertProject(n);
    std::vector<ProjectWeeklyContext> week { context(1), context(2), context(3) };
    for (std::size_t i = 0; i < week.size(); ++i)
        week[i].order = static_cast<std::int64_t>(i);
    repository->saveProjectWeeklyContexts(week);

    // Renumbered: 3 first. A failing row or a malformed key in the batch leaves every row as it was.
    std::vector<ProjectWeeklyContext> renumbered { week[2], week[0], week[1] };
    for (std::size_t i = 0; i < renumbered.size(); ++i)
        renumbered[i].order = static_cast<std::int64_t>(i);
    raw()->execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON project_weekly_contexts"
                                  " WHEN NEW.project_id = '%1' BEGIN SELECT RAISE(ABORT, 'disk is full'); END")
                       .arg(idText(2)),
        {});
    EXPECT_THROW(repository->saveProjectWeeklyContexts(renumbered), PersistenceError);
    auto malformed = renumbered;
    malformed.back().localWeekStartKey = QStringLiteral("2025-2-24");
    EXPECT_THROW(repository->saveProjectWeeklyContexts(malformed), PersistenceError);
    const QString positions = QStringLiteral("SELECT group_concat(order_position) FROM (SELECT order_position"
                                             " FROM project_weekly_contexts ORDER BY project_id)");
    EXPECT_EQ(texts(positions), QStringList { "0,1,2" });

    raw()->execute(QStringLiteral("DROP TRIGGER refuse"), {});
    EXPECT_EQ(repository->saveProjectWeeklyContexts(renumbered), renumbered);
    EXPECT_EQ(texts(positions), QStringList { "1,2,0" });
}

TEST_F(PlanStorageTest, ContextsOfArchivedProjectsStayStoredButAreNotLoaded)
{
    insertProject(1);
    insertProject(2);
    repository->saveProjectWeeklyContext(context(1));
    repository->saveProjectWeeklyContext(context(2));
    raw()->execute("UPDATE projects SET is_archived = 1 WHERE id = ?", { idText(2) });
    const auto loaded = repository->loadProjectWeeklyContexts(QStringLiteral("2025-02-24"));
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].projectID, uuid(1));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM project_weekly_contexts"), 2);
}

TEST_F(PlanStorageTest, RemovingAContextKeepsTheOthersAndAMissingOneIsNoError)
{
    for (int n : { 1, 2, 3 })
        insertProject(n);
    for (int n : { 1, 2, 3 }) {
        ProjectWeeklyContext c = context(n);
        c.order = n * 10;
        repository->saveProjectWeeklyContext(c);
    }
    repository->removeProjectWeeklyContext(QStringLiteral("2025-02-24"), uuid(2));
    repository->removeProjectWeeklyContext(QStringLiteral("2025-02-24"), uuid(2));
    repository->removeProjectWeeklyContext(QStringLiteral("2025-03-03"), uuid(1));
    EXPECT_EQ(texts("SELECT group_concat(order_position) FROM project_weekly_contexts"), QStringList { "10,30" });
    EXPECT_EQ(repository->loadProjectWeeklyContexts(QStringLiteral("2025-02-24")).size(), 2u);
}

TEST_F(PlanStorageTest, WeekKeysAreMondayKeysAndOnlyTheirShapeIsChecked)
{
    insertProject(1);
    const Calendar calendar(zone);
    // Saturday and the next Sunday (local) fall in the week of Monday 24 February.
    const QString week = ActionFeedbackCalendar::weekKey(at(0), calendar);
    ASSERT_EQ(week, ActionFeedbackCalendar::weekKey(QDateTime(QDate(2025, 3, 2), QTime(15, 0), Qt::UTC), calendar));
    repository->saveProjectWeeklyContext(context(1, week));
    repository->saveWeeklyFeedbackJudgment(judgment(week));
    EXPECT_EQ(repository->loadProjectWeeklyContexts(QStringLiteral("2025-02-24")).size(), 1u);
    EXPECT_TRUE(repository->loadWeeklyFeedbackJudgment(QStringLiteral("2025-02-24")));
    EXPECT_TRUE(repository->loadProjectWeeklyContexts(QStringLiteral("2025-02-23")).empty());

    const struct {
        const char* message;
        std::function<void(const QString&)> call;
    } operations[] = {
        { "Week Plan requires a stable local week.", [&](const QString& k) { repository->loadProjectWeeklyContexts(k); } },
        { "Week Plan requires a stable local week.",
            [&](const QString& k) { repository->saveProjectWeeklyContext(context(1, k)); } },
        { "Week Plan requires a stable local week.",
            [&](const QString& k) { repository->removeProjectWeeklyContext(k, uuid(1)); } },
        { "Weekly Feedback requires a stable local week.",
            [&](const QString& k) { repository->loadWeeklyFeedbackJudgment(k); } },
        { "Weekly Feedback requires a stable local week.",
            [&](const QString& k) { repository->saveWeeklyFeedbackJudgment(judgment(k)); } },
    };
    for (const auto& operation : operations) {
        for (const char* key : { "2025-W09", "2025-2-24", " 2025-02-24" })
            EXPECT_EQ(expectPersistenceError([&] { operation.call(QString::fromUtf8(key)); }),
                PersistenceError::invalidMetadata(QString::fromUtf8(operation.message)))
                << key;
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM project_weekly_contexts"), 1);
    // The week's first day is not examined: a Sunday key is stored as given.
    repository->saveProjectWeeklyContext(context(1, QStringLiteral("2025-03-02")));
    EXPECT_EQ(repository->loadProjectWeeklyContexts(QStringLiteral("2025-03-02")).size(), 1u);
}

TEST_F(PlanStorageTest, WeekContextLoadReadsUnknownKindsAsNoneAndFailsOnAnUnreadableTime)
{
    insertProject(1);
    insertProject(2);
    repository->saveProjectWeeklyContext(context(1));
    repository->saveProjectWeeklyContext(context(2));
    auto db = raw();
    db->executeBatch("PRAGMA ignore_check_constraints = ON;");
    // A kind this version does not know reads as none, and its minutes go with it.
    db->execute("UPDATE project_weekly_contexts SET time_reference_kind = 'ideal', is_in_direction = 7 WHERE project_id = ?",
        { idText(2) });
    const auto loaded = repository->loadProjectWeeklyContexts(QStringLiteral("2025-02-24"));
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[1].timeReferenceKind, std::nullopt);
    EXPECT_EQ(loaded[1].durationMinutes, std::nullopt);
    EXPECT_TRUE(loaded[1].isInDirection);

    db->execute("UPDATE project_weekly_contexts SET updated_at = 'later' WHERE project_id = ?", { idText(2) });
    EXPECT_EQ(expectPersistenceError([&] { repository->loadProjectWeeklyContexts(QStringLiteral("2025-02-24")); }),
        PersistenceError::invalidDate("later"));
}

TEST_F(PlanStorageTest, FailedWeekContextSaveRollsBackWhole)
{
    insertProject(1);
    repository->saveProjectWeeklyContext(context(1));
    const QString profileTime = profileUpdatedAt();
    clock = clock.addSecs(60);
    // A project that is not stored fails on its reference.
    EXPECT_THROW(repository->saveProjectWeeklyContext(context(8)), PersistenceError);
    breakWritesTo("project_weekly_contexts");
    ProjectWeeklyContext changed = context(1);
    changed.goalText = QStringLiteral("changed");
    EXPECT_THROW(repository->saveProjectWeeklyContext(changed), PersistenceError);
    EXPECT_EQ(profileUpdatedAt(), profileTime);
    EXPECT_EQ(repository->loadProjectWeeklyContexts(QStringLiteral("2025-02-24")),
        std::vector<ProjectWeeklyContext> { context(1) });
}

// --- weekly feedback ----------------------------------------------------------------------

TEST_F(PlanStorageTest, JudgmentIsStoredTrimmedAndReplacedPerWeek)
{
    WeeklyFeedbackJudgment given = judgment();
    given.keptJudgment = QStringLiteral(" 早起有用\n");
    const WeeklyFeedbackJudgment saved = repository->saveWeeklyFeedbackJudgment(given);
    EXPECT_EQ(saved.keptJudgment, QStringLiteral("早起有用"));
    EXPECT_EQ(repository->loadWeeklyFeedbackJudgment(QStringLiteral("2025-02-24")), saved);
    EXPECT_EQ(repository->loadWeeklyFeedbackJudgment(QStringLiteral("2025-03-03")), std::nullopt);

    WeeklyFeedbackJudgment blank { QStringLiteral("2025-02-24"), QStringLiteral("  "), QStringLiteral("\n"),
        QStringLiteral("\t "), at(20) };
    const WeeklyFeedbackJudgment empty { QStringLiteral("2025-02-24"), std::nullopt, std::nullopt, std::nullopt, at(20) };
    EXPECT_EQ(repository->saveWeeklyFeedbackJudgment(blank), empty);
    EXPECT_EQ(texts("SELECT quote(kept_judgment) || quote(next_adjustment) || quote(explicit_non_action) || updated_at"
                    " FROM weekly_feedback_judgments"),
        QStringList { "NULLNULLNULL2025-03-01T09:20:00.000Z" });
    EXPECT_EQ(repository->loadWeeklyFeedbackJudgment(QStringLiteral("2025-02-24")), empty);
}

TEST_F(PlanStorageTest, JudgmentLoadTrimsStoredTextsAndFailsOnAnUnreadableTime)
{
    repository->saveWeeklyFeedbackJudgment(judgment());
    auto db = raw();
    db->execute("UPDATE weekly_feedback_judgments SET kept_judgment = '  x ', next_adjustment = '   '");
    const auto loaded = repository->loadWeeklyFeedbackJudgment(QStringLiteral("2025-02-24"));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->keptJudgment, QStringLiteral("x"));
    EXPECT_EQ(loaded->nextAdjustment, std::nullopt);
    db->execute("UPDATE weekly_feedback_judgments SET updated_at = '2025-02-24'");
    EXPECT_EQ(expectPersistenceError([&] { repository->loadWeeklyFeedbackJudgment(QStringLiteral("2025-02-24")); }),
        PersistenceError::invalidDate("2025-02-24"));
}

// A judgment without an update time is refused, and one an earlier build stored with an empty
// time still reads, so its week loads.
TEST_F(PlanStorageTest, JudgmentWithoutAnUpdateTimeIsRefusedAndAnEmptyStoredTimeStillReads)
{
    WeeklyFeedbackJudgment undated = judgment();
    undated.updatedAt = QDateTime();
    EXPECT_EQ(expectPersistenceError([&] { repository->saveWeeklyFeedbackJudgment(undated); }),
        PersistenceError::invalidMetadata(QStringLiteral("Weekly Feedback requires an update time.")));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM weekly_feedback_judgments"), 0);

    repository->saveWeeklyFeedbackJudgment(judgment());
    raw()->execute("UPDATE weekly_feedback_judgments SET updated_at = ''");
    const auto loaded = repository->loadWeeklyFeedbackJudgment(QStringLiteral("2025-02-24"));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->keptJudgment, judgment().keptJudgment);
    EXPECT_FALSE(loaded->updatedAt.isValid());
}

TEST_F(PlanStorageTest, FailedJudgmentSaveKeepsTheStoredJudgment)
{
    repository->saveWeeklyFeedbackJudgment(judgment());
    breakWritesTo("weekly_feedback_judgments");
    WeeklyFeedbackJudgment changed = judgment();
    changed.keptJudgment = QStringLiteral("changed");
    EXPECT_THROW(repository->saveWeeklyFeedbackJudgment(changed), PersistenceError);
    EXPECT_EQ(repository->loadWeeklyFeedbackJudgment(QStringLiteral("2025-02-24")), judgment());
}

} // namespace
