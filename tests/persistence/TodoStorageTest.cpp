#include "PlanningStorageTestSupport.h"

namespace {

class TodoStorageTest : public PlanningStorageTest {
protected:
    QStringList todoRow(int n)
    {
        return texts(QStringLiteral("SELECT title || '|' || quote(note) || '|' || quote(project_id) || '|' || address_kind"
                                    " || '|' || address_key || '|' || state || '|' || created_at || '|' || updated_at"
                                    " || '|' || state_changed_at || '|' || quote(recurrence_id) || '|'"
                                    " || quote(recurrence_schedule_json) FROM action_todos WHERE id = ?"),
            { idText(n) });
    }

    // Raw rows that the schema's checks would refuse, as an older or foreign writer may
    // have left them.
    void insertRawTodo(const QString& id, const QString& kind, const QString& key, const QString& state,
        const QString& createdAt = QStringLiteral("2025-03-01T09:00:00.000Z"))
    {
        auto db = raw();
        db->executeBatch(QStringLiteral("PRAGMA ignore_check_constraints = ON;"));
        db->execute(QStringLiteral("INSERT INTO action_todos (id, profile_id, title, address_kind, address_key, state,"
                                   " created_at, updated_at, state_changed_at) VALUES (?, 'local-profile', 'raw', ?, ?,"
                                   " ?, ?, ?, ?)"),
            { id, kind, key, state, createdAt, createdAt, createdAt });
    }

    static ActionTodoRecurrenceDefinition recurrence(int n, ActionTodoRecurrenceSchedule schedule)
    {
        ActionTodoRecurrenceDefinition d;
        d.id = uuid(n);
        d.title = QStringLiteral("habit %1").arg(n);
        d.schedule = std::move(schedule);
        d.startsOn = QStringLiteral("2025-03-03");
        d.createdAt = at(n);
        d.updatedAt = at(n + 1);
        return d;
    }

    static BacklogItem backlog(int n)
    {
        BacklogItem item;
        item.id = uuid(n);
        item.title = QStringLiteral("later %1").arg(n);
        item.bucket = BacklogBucket::nextMonth;
        item.createdAt = at(n);
        item.updatedAt = at(n + 1);
        return item;
    }
};

// --- todos --------------------------------------------------------------------------------

TEST_F(TodoStorageTest, TodoRoundTripsWithTrimmedTitleAndNormalizedNote)
{
    insertProject(50);
    ActionTodo t = dayTodo(1, QStringLiteral("2025-03-01"), ActionTodoState::completed);
    t.title = QStringLiteral("  写周报\n");
    t.note = QStringLiteral("\n 先列提纲  ");
    t.projectID = uuid(50);
    t.recurrence = ActionTodoRecurrenceSnapshot { uuid(9), ActionTodoRecurrenceSchedule::onWeekdays({ 2, 4 }) };
    const ActionTodo given = t;
    repository->saveActionTodo(t);
    EXPECT_EQ(t, given);

    EXPECT_EQ(todoRow(1),
        QStringList { "写周报|'先列提纲'|'" + idText(50)
            + "'|day|2025-03-01|completed|2025-03-01T09:01:00.000Z|2025-03-01T10:41:00.000Z|2025-03-01T12:21:00.000Z|'"
            + idText(9) + "'|'{\"weekdays\":{\"_0\":[2,4]}}'" });
    ActionTodo expected = t;
    expected.title = QStringLiteral("写周报");
    expected.note = QStringLiteral("先列提纲");
    EXPECT_EQ(repository->loadActionTodos(), std::vector<ActionTodo> { expected });
}

TEST_F(TodoStorageTest, BlankNoteAndNoRecurrenceStoreNulls)
{
    ActionTodo t = todo(1, ActionTodoAddress::week(QStringLiteral("2025-03-03")));
    t.note = QStringLiteral(" \n\t ");
    repository->saveActionTodo(t);
    EXPECT_EQ(texts("SELECT quote(note) || quote(project_id) || quote(recurrence_id) || quote(recurrence_schedule_json)"
                    " FROM action_todos"),
        QStringList { "NULLNULLNULLNULL" });
    t.note.reset();
    EXPECT_EQ(repository->loadActionTodos(), std::vector<ActionTodo> { t });
}

TEST_F(TodoStorageTest, SecondSaveKeepsTheFirstCreationTimeAndReplacesTheRest)
{
    ActionTodo t = dayTodo(1, QStringLiteral("2025-03-01"));
    t.recurrence = ActionTodoRecurrenceSnapshot { uuid(9), ActionTodoRecurrenceSchedule::daily() };
    repository->saveActionTodo(t);
    ActionTodo moved = t;
    moved.title = QStringLiteral("改过的");
    moved.address = ActionTodoAddress::week(QStringLiteral("2025-03-10"));
    moved.state = ActionTodoState::dropped;
    moved.createdAt = at(500);
    moved.updatedAt = at(501);
    moved.stateChangedAt = at(502);
    moved.recurrence.reset();
    repository->saveActionTodo(moved);

    EXPECT_EQ(todoRow(1),
        QStringList { "改过的|NULL|NULL|week|2025-03-10|dropped|2025-03-01T09:01:00.000Z|2025-03-01T17:21:00.000Z|"
                      "2025-03-01T17:22:00.000Z|NULL|NULL" });
    ActionTodo expected = moved;
    expected.createdAt = t.createdAt;
    EXPECT_EQ(repository->loadActionTodos(), std::vector<ActionTodo> { expected });
}

TEST_F(TodoStorageTest, TodoWithoutTitleOrWithMalformedKeyIsRefusedBeforeAnyWrite)
{
    const struct {
        const char* title;
        ActionTodoAddress address;
    } cases[] = {
        { " \n ", ActionTodoAddress::day(QStringLiteral("2025-03-01")) },
        { "t", ActionTodoAddress::week(QStringLiteral("2025-W10")) },
        { "t", ActionTodoAddress::day(QStringLiteral("2025-3-1")) },
        { "t", ActionTodoAddress::day(QStringLiteral("2025-03-01 ")) },
        { "t", ActionTodoAddress::day(QStringLiteral("２０２５-03-01")) },
        { "t", ActionTodoAddress::day(QString()) },
    };
    for (const auto& c : cases) {
        ActionTodo t = todo(1, c.address);
        t.title = QString::fromUtf8(c.title);
        EXPECT_EQ(expectPersistenceError([&] { repository->saveActionTodo(t); }),
            PersistenceError::invalidMetadata("Todo requires a title and stable local address."))
            << c.address.key.toStdString();
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM action_todos"), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM profiles"), 0);
}

TEST_F(TodoStorageTest, WeekTodosTakeAnyWellFormedDayKeyAndLoadUnderTheirMondayKey)
{
    // The key's shape is checked, not its weekday: a Sunday key is stored as given.
    const QString monday = ActionFeedbackCalendar::weekKey(at(0), Calendar(zone));
    ASSERT_EQ(monday, QStringLiteral("2025-02-24"));
    repository->saveActionTodo(todo(1, ActionTodoAddress::week(monday)));
    repository->saveActionTodo(todo(2, ActionTodoAddress::week(QStringLiteral("2025-03-02"))));
    const auto loaded = repository->loadActionTodos();
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_TRUE(loaded[0].address.isWeek(monday));
    EXPECT_TRUE(loaded[1].address.isWeek(QStringLiteral("2025-03-02")));
}

TEST_F(TodoStorageTest, LoadSkipsRowsItCannotRebuildAndKeepsTheOthers)
{
    repository->saveActionTodo(dayTodo(1, QStringLiteral("2025-03-01")));
    insertRawTodo(idText(2), "day", "2025-03-01", "archived");
    insertRawTodo(idText(3), "month", "2025-03-01", "open");
    insertRawTodo(idText(4), "week", "2025-W10", "open");
    insertRawTodo("not-a-uuid", "day", "2025-03-01", "open");
    repository->saveActionTodo(dayTodo(5, QStringLiteral("2025-03-02")));
    auto db = raw();
    db->executeBatch("PRAGMA foreign_keys = OFF;");
    db->execute("UPDATE action_todos SET project_id = 'nope', recurrence_id = ?, recurrence_schedule_json = NULL"
                " WHERE id = ?",
        { idText(9), idText(5) });
    repository->saveActionTodo(dayTodo(6, QStringLiteral("2025-03-02")));
    db->execute("UPDATE action_todos SET recurrence_id = 'nope', recurrence_schedule_json = '{\"daily\":{}}'"
                " WHERE id = ?",
        { idText(6) });

    const auto loaded = repository->loadActionTodos();
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded[0], dayTodo(1, QStringLiteral("2025-03-01")));
    EXPECT_EQ(loaded[1], dayTodo(5, QStringLiteral("2025-03-02"))); // no project, no recurrence
    EXPECT_EQ(loaded[2], dayTodo(6, QStringLiteral("2025-03-02")));
}

TEST_F(TodoStorageTest, UnreadableTimestampOrScheduleFailsTheWholeLoad)
{
    repository->saveActionTodo(dayTodo(1, QStringLiteral("2025-03-01")));
    repository->saveActionTodo(dayTodo(2, QStringLiteral("2025-03-01")));
    auto db = raw();
    db->execute("UPDATE action_todos SET state_changed_at = '2025-03-01 09:00:00' WHERE id = ?", { idText(2) });
    EXPECT_EQ(expectPersistenceError([&] { repository->loadActionTodos(); }),
        PersistenceError::invalidDate("2025-03-01 09:00:00"));

    db->execute("UPDATE action_todos SET state_changed_at = updated_at, recurrence_id = ?,"
                " recurrence_schedule_json = '{\"weekly\":{}}' WHERE id = ?",
        { idText(9), idText(2) });
    EXPECT_THROW(repository->loadActionTodos(), Json::DecodingError);

    db->execute("UPDATE action_todos SET recurrence_schedule_json = CAST(X'7BFF7D' AS TEXT) WHERE id = ?", { idText(2) });
    EXPECT_EQ(expectPersistenceError([&] { repository->loadActionTodos(); }),
        PersistenceError::invalidMetadata("Metadata is not UTF-8."));
}

TEST_F(TodoStorageTest, EqualCreationTimesLoadInIdentifierOrder)
{
    for (int n : { 7, 3, 5 }) {
        ActionTodo t = dayTodo(n, QStringLiteral("2025-03-01"));
        t.createdAt = at(0);
        repository->saveActionTodo(t);
    }
    repository->saveActionTodo(dayTodo(1, QStringLiteral("2025-03-01"))); // created a minute later
    std::vector<QUuid> order;
    for (const auto& t : repository->loadActionTodos())
        order.push_back(t.id);
    EXPECT_EQ(order, (std::vector<QUuid> { uuid(3), uuid(5), uuid(7), uuid(1) }));
}

TEST_F(TodoStorageTest, SecondOccurrenceOfARecurrenceOnTheSameDayFailsAndKeepsTheFirst)
{
    ActionTodo first = dayTodo(1, QStringLiteral("2025-03-01"));
    first.recurrence = ActionTodoRecurrenceSnapshot { uuid(9), ActionTodoRecurrenceSchedule::daily() };
    repository->saveActionTodo(first);
    ActionTodo second = first;
    second.id = uuid(2);
    second.title = QStringLiteral("copy");
    const auto error = expectPersistenceError([&] { repository->saveActionTodo(second); });
    EXPECT_EQ(error.kind(), PersistenceError::Kind::sqlite);
    EXPECT_TRUE(error.payload().contains(QStringLiteral("UNIQUE constraint failed"))) << error.what();
    EXPECT_EQ(repository->loadActionTodos(), std::vector<ActionTodo> { first });

    second.address = ActionTodoAddress::day(QStringLiteral("2025-03-02"));
    repository->saveActionTodo(second);
    EXPECT_EQ(repository->loadActionTodos().size(), 2u);
}

TEST_F(TodoStorageTest, FailedSaveRollsBackTheProfileRefreshAndKeepsTheStoredTodo)
{
    const ActionTodo stored = dayTodo(1, QStringLiteral("2025-03-01"));
    repository->saveActionTodo(stored);
    const QString profileTime = profileUpdatedAt();
    breakWritesTo("action_todos");
    clock = clock.addSecs(3600);
    ActionTodo changed = stored;
    changed.title = QStringLiteral("changed");
    EXPECT_THROW(repository->saveActionTodo(changed), PersistenceError);
    EXPECT_EQ(profileUpdatedAt(), profileTime);
    EXPECT_EQ(repository->loadActionTodos(), std::vector<ActionTodo> { stored });

    // A project that does not exist fails the same way.
    ActionTodo withProject = dayTodo(2, QStringLiteral("2025-03-01"));
    withProject.projectID = uuid(77);
    EXPECT_THROW(repository->saveActionTodo(withProject), PersistenceError);
    EXPECT_EQ(profileUpdatedAt(), profileTime);
}

TEST_F(TodoStorageTest, SeveralTodosAreSavedTogetherOrNotAtAll)
{
    const ActionTodo a = dayTodo(1, QStringLiteral("2025-03-01"));
    const ActionTodo b = dayTodo(2, QStringLiteral("2025-03-01"));
    repository->saveActionTodos({ a, b });
    EXPECT_EQ(repository->loadActionTodos(), (std::vector<ActionTodo> { a, b }));

    // The second refers to a project that does not exist: the first is not written either.
    const ActionTodo c = dayTodo(3, QStringLiteral("2025-03-02"));
    ActionTodo d = dayTodo(4, QStringLiteral("2025-03-02"));
    d.projectID = uuid(77);
    EXPECT_THROW(repository->saveActionTodos({ c, d }), PersistenceError);
    EXPECT_EQ(repository->loadActionTodos(), (std::vector<ActionTodo> { a, b }));
}

// --- recurrences --------------------------------------------------------------------------

TEST_F(TodoStorageTest, RecurrenceRoundTripsAndASecondSaveCannotMoveItsStart)
{
    insertProject(50);
    ActionTodoRecurrenceDefinition d = recurrence(1, ActionTodoRecurrenceSchedule::onWeekdays({ 6, 2 }));
    d.title = QStringLiteral(" 跑步 ");
    d.note = QStringLiteral("  ");
    repository->saveActionTodoRecurrence(d);
    EXPECT_EQ(texts("SELECT title || '|' || quote(note) || '|' || schedule_json || '|' || starts_on || '|'"
                    " || quote(ended_after) FROM action_todo_recurrences"),
        QStringList { "跑步|NULL|{\"weekdays\":{\"_0\":[2,6]}}|2025-03-03|NULL" });

    ActionTodoRecurrenceDefinition later = d;
    later.title = QStringLiteral("慢跑");
    later.note = QStringLiteral("五公里");
    later.projectID = uuid(50);
    later.schedule = ActionTodoRecurrenceSchedule::daily();
    later.startsOn = QStringLiteral("2025-04-01");
    later.endedAfter = QStringLiteral("2025-05-01");
    later.createdAt = at(300);
    later.updatedAt = at(301);
    repository->saveActionTodoRecurrence(later);

    ActionTodoRecurrenceDefinition expected = later;
    expected.startsOn = d.startsOn;
    expected.createdAt = d.createdAt;
    EXPECT_EQ(repository->loadActionTodoRecurrences(), std::vector<ActionTodoRecurrenceDefinition> { expected });
}

TEST_F(TodoStorageTest, RecurrenceWithoutTitleValidScheduleOrDayKeysIsRefused)
{
    using S = ActionTodoRecurrenceSchedule;
    const struct {
        const char* title;
        S schedule;
        const char* startsOn;
        std::optional<QString> endedAfter;
    } refused[] = {
        { "  ", S::daily(), "2025-03-03", std::nullopt },
        { "t", S::onWeekdays({ 0, 3 }), "2025-03-03", std::nullopt },
        { "t", S::onWeekdays({ 8 }), "2025-03-03", std::nullopt },
        { "t", S::onWeekdays({}), "2025-03-03", std::nullopt },
        { "t", S::daily(), "2025-W10", std::nullopt },
        { "t", S::daily(), "2025-03-03", QStringLiteral("someday") },
    };
    for (const auto& c : refused) {
        ActionTodoRecurrenceDefinition d = recurrence(1, c.schedule);
        d.title = QString::fromUtf8(c.title);
        d.startsOn = QString::fromUtf8(c.startsOn);
        d.endedAfter = c.endedAfter;
        EXPECT_EQ(expectPersistenceError([&] { repository->saveActionTodoRecurrence(d); }),
            PersistenceError::invalidMetadata("Recurrence requires a title, schedule, and stable local dates."));
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM action_todo_recurrences"), 0);

    ActionTodoRecurrenceDefinition accepted = recurrence(2, S::onWeekdays({ 1, 7 }));
    accepted.endedAfter = QStringLiteral("2025-12-31");
    repository->saveActionTodoRecurrence(accepted);
    repository->saveActionTodoRecurrence(recurrence(3, S::daily()));
    EXPECT_EQ(repository->loadActionTodoRecurrences().size(), 2u);
}

TEST_F(TodoStorageTest, RecurrenceLoadSkipsRowsWithoutIdentityAndFailsOnAnUnreadableSchedule)
{
    repository->saveActionTodoRecurrence(recurrence(1, ActionTodoRecurrenceSchedule::daily()));
    repository->saveActionTodoRecurrence(recurrence(2, ActionTodoRecurrenceSchedule::daily()));
    repository->saveActionTodoRecurrence(recurrence(3, ActionTodoRecurrenceSchedule::daily()));
    auto db = raw();
    db->execute("UPDATE action_todo_recurrences SET starts_on = 'any text' WHERE id = ?", { idText(2) });
    db->execute("UPDATE action_todo_recurrences SET id = 'habit-3' WHERE id = ?", { idText(3) });
    const auto loaded = repository->loadActionTodoRecurrences();
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[1].startsOn, QStringLiteral("any text")); // taken as stored

    db->execute("UPDATE action_todo_recurrences SET schedule_json = '{\"weekdays\":{\"_0\":\"2\"}}' WHERE id = ?",
        { idText(1) });
    EXPECT_THROW(repository->loadActionTodoRecurrences(), Json::DecodingError);
    db->execute("UPDATE action_todo_recurrences SET schedule_json = '{\"daily\":{}}', updated_at = 'soon'");
    EXPECT_EQ(expectPersistenceError([&] { repository->loadActionTodoRecurrences(); }),
        PersistenceError::invalidDate("soon"));
}

// --- backlog ------------------------------------------------------------------------------

TEST_F(TodoStorageTest, BacklogItemRoundTripsAndKeepsItsFirstCreationTime)
{
    insertProject(50);
    BacklogItem item = backlog(1);
    item.title = QStringLiteral("\t读完那本书 ");
    item.note = QStringLiteral(" 第二章起 ");
    item.projectID = uuid(50);
    repository->saveBacklogItem(item);

    BacklogItem changed = item;
    changed.bucket = BacklogBucket::someday;
    changed.state = BacklogItemState::dropped;
    changed.note = QStringLiteral("\n");
    changed.projectID.reset();
    changed.createdAt = at(400);
    changed.updatedAt = at(401);
    repository->saveBacklogItem(changed);

    BacklogItem expected = changed;
    expected.title = QStringLiteral("读完那本书");
    expected.note.reset();
    expected.createdAt = item.createdAt;
    EXPECT_EQ(repository->loadBacklogItems(), std::vector<BacklogItem> { expected });
    EXPECT_EQ(texts("SELECT bucket || state || quote(note) FROM backlog_items"), QStringList { "somedaydroppedNULL" });
}

TEST_F(TodoStorageTest, BacklogRefusesABlankTitleAndSkipsUnknownStoredValues)
{
    BacklogItem blank = backlog(1);
    blank.title = QStringLiteral(" \n");
    EXPECT_EQ(expectPersistenceError([&] { repository->saveBacklogItem(blank); }),
        PersistenceError::invalidMetadata("Backlog item requires a title."));

    for (int n : { 2, 3, 4 })
        repository->saveBacklogItem(backlog(n));
    auto db = raw();
    db->executeBatch("PRAGMA ignore_check_constraints = ON;");
    db->execute("UPDATE backlog_items SET bucket = 'nextYear' WHERE id = ?", { idText(2) });
    db->execute("UPDATE backlog_items SET state = 'completed' WHERE id = ?", { idText(3) });
    EXPECT_EQ(repository->loadBacklogItems(), std::vector<BacklogItem> { backlog(4) });

    db->execute("UPDATE backlog_items SET created_at = '' WHERE id = ?", { idText(4) });
    EXPECT_EQ(expectPersistenceError([&] { repository->loadBacklogItems(); }), PersistenceError::invalidDate(""));
}

TEST_F(TodoStorageTest, DeletingABacklogItemTwiceSucceedsAndTouchesOnlyThatItem)
{
    repository->saveBacklogItem(backlog(1));
    repository->saveBacklogItem(backlog(2));
    repository->deleteBacklogItem(uuid(1));
    repository->deleteBacklogItem(uuid(1));
    EXPECT_EQ(repository->loadBacklogItems(), std::vector<BacklogItem> { backlog(2) });
}

TEST_F(TodoStorageTest, FailedBacklogSaveLeavesTheStoredItem)
{
    repository->saveBacklogItem(backlog(1));
    breakWritesTo("backlog_items");
    BacklogItem changed = backlog(1);
    changed.title = QStringLiteral("changed");
    EXPECT_THROW(repository->saveBacklogItem(changed), PersistenceError);
    EXPECT_THROW(repository->deleteBacklogItem(uuid(1)), PersistenceError);
    EXPECT_EQ(repository->loadBacklogItems(), std::vector<BacklogItem> { backlog(1) });
}

} // namespace
