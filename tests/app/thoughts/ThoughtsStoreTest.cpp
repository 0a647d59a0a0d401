#include "../timeline/StoreFixture.h"

#include "core/planning/ActionFeedbackCalendar.h"
#include "app/thoughts/ThoughtsStore.h"

// Thoughts are gathered from where they were written and saved back there, over the real
// store and a database file.

namespace {

class ThoughtStore : public StoreOnDisk {
protected:
    void SetUp() override
    {
        start();
        loadToday();
    }

    static QDateTime localDay(int year, int month, int day, int hour = 12, int minute = 0)
    {
        return *Review::shanghai().date(year, month, day, hour, minute);
    }

    ActionTodo todo(const QString& name, ActionTodoAddress address, std::optional<QString> note)
    {
        ActionTodo t;
        t.id = Review::id(name);
        t.title = name;
        t.note = note;
        t.address = std::move(address);
        t.createdAt = t.updatedAt = t.stateChangedAt = clock;
        return t;
    }

    void storeTodos(const std::vector<ActionTodo>& todos)
    {
        auto repository = openRepository();
        for (const auto& t : todos)
            repository->saveActionTodo(t);
        store->reloadTodosAndReview(Review::shanghai());
    }

    void failWrites(const QString& table)
    {
        LocalSQLiteDatabase db(path, SQLiteOpenMode::readWrite, nullptr);
        db.executeBatch(QStringLiteral(
            "CREATE TRIGGER fail_%1_i BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'disk is full'); END;"
            "CREATE TRIGGER fail_%1_u BEFORE UPDATE ON %1 BEGIN SELECT RAISE(ABORT, 'disk is full'); END;"
            "CREATE TRIGGER fail_%1_d BEFORE DELETE ON %1 BEGIN SELECT RAISE(ABORT, 'disk is full'); END;")
                            .arg(table));
    }
};

} // namespace

TEST_F(ThoughtStore, MorningWritingIsTrimmedAndABlankOneDeletes)
{
    const QDateTime day = localDay(2025, 3, 5);
    EXPECT_TRUE(store->thoughts().saveMorningThought(QStringLiteral("  clear head \n"), day, clock, Review::shanghai()));
    EXPECT_EQ(store->thoughts().morningThought(day, Review::shanghai()), QStringLiteral("clear head"));
    EXPECT_TRUE(store->thoughts().saveMorningThought(QStringLiteral("clear head"), day, clock, Review::shanghai()));
    EXPECT_EQ(store->thoughts().thoughtsRevision(), 2u);
    EXPECT_TRUE(store->thoughts().saveMorningThought(QStringLiteral(" \n "), day, clock, Review::shanghai()));
    EXPECT_EQ(store->thoughts().morningThought(day, Review::shanghai()), QString());
    // Deleting a day that has nothing also counts as a save.
    EXPECT_TRUE(store->thoughts().saveMorningThought(QString(), localDay(2025, 1, 1), clock, Review::shanghai()));
    EXPECT_EQ(store->thoughts().thoughtsRevision(), 4u);
}

TEST_F(ThoughtStore, DayKeysReadBackOnlyWithThreeNumbers)
{
    const struct {
        const char* key;
        std::optional<QDateTime> expected;
    } cases[] = {
        { "2025-03-07", localDay(2025, 3, 7, 0) },
        { "2025-3-7", localDay(2025, 3, 7, 0) },
        { "2025--03-07", localDay(2025, 3, 7, 0) },
        { "x-2025-03-07", localDay(2025, 3, 7, 0) },
        { "2025-03", std::nullopt },
        { "2025-03-07-01", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ThoughtsStore::thoughtDate(QString::fromLatin1(c.key), Review::shanghai()), c.expected) << c.key;
    // A key that does not read is no save and no issue.
    EXPECT_FALSE(
        store->thoughts().updateThought(ThoughtSourceID::morning(QStringLiteral("2025-03")), QStringLiteral("x")));
    EXPECT_FALSE(store->thoughts().thoughtsPersistenceIssue().has_value());
    EXPECT_EQ(store->thoughts().thoughtsRevision(), 0u);
}

TEST_F(ThoughtStore, RecentDaysAreFiledByTheThreeOClockDayAndCountOnlyDaysWithThoughts)
{
    // A note at 01:30 on 8 March belongs to 7 March.
    TimeBlock late
        = Review::Block(QStringLiteral("late"), localDay(2025, 3, 8, 1, 30), localDay(2025, 3, 8, 2, 0));
    late.userNote = QStringLiteral("late idea");
    auto day = store->timeline().todayFlow();
    day.blocks = { late };
    openRepository()->save(day);
    storeTodos({
        todo(QStringLiteral("silent"), ActionTodoAddress::day(QStringLiteral("2025-03-09")), std::nullopt),
        todo(QStringLiteral("weekly"), ActionTodoAddress::week(QStringLiteral("2025-03-03")),
            QStringLiteral("never shown")),
        todo(QStringLiteral("noted"), ActionTodoAddress::day(QStringLiteral("2025-03-01")),
            QStringLiteral("todo idea")),
    });

    const auto one = store->thoughts().recentThoughtDays(1, Review::shanghai());
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one.front().localDateKey, QStringLiteral("2025-03-07"));
    EXPECT_EQ(one.front().items.front().primaryText, QStringLiteral("late idea"));

    const auto all = store->thoughts().recentThoughtDays(14, Review::shanghai());
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].localDateKey, QStringLiteral("2025-03-01"));
    ASSERT_EQ(all[1].items.size(), 1u);
    EXPECT_EQ(all[1].items.front().sourceTitle, QStringLiteral("Todo · noted"));
    EXPECT_TRUE(store->thoughts().recentThoughtDays(0, Review::shanghai()).empty());
    EXPECT_TRUE(store->thoughts().recentThoughtDays(-3, Review::shanghai()).empty());
}

TEST_F(ThoughtStore, ABlockNoteEditGoesToMemoryAndStorage)
{
    TimeBlock block = Review::Block(QStringLiteral("work"), Review::at(9, 0), Review::at(10, 0));
    block.userNote = QStringLiteral("first");
    auto day = store->timeline().todayFlow();
    day.blocks = { block };
    openRepository()->save(day);
    loadToday();

    EXPECT_TRUE(store->thoughts().updateThought(ThoughtSourceID::timeBlock(block.id), QStringLiteral(" second ")));
    EXPECT_EQ(shown(block.id)->userNote, std::optional<QString>(QStringLiteral("second")));
    EXPECT_EQ(openRepository()->loadTimeBlock(block.id)->userNote,
        std::optional<QString>(QStringLiteral("second")));
    EXPECT_EQ(store->thoughts().thoughtDay(Review::at(12, 0), Review::shanghai()).items.front().primaryText,
        QStringLiteral("second"));

    // An empty text removes the note rather than leaving an empty one.
    EXPECT_TRUE(store->thoughts().updateThought(ThoughtSourceID::timeBlock(block.id), QStringLiteral("  ")));
    EXPECT_FALSE(shown(block.id)->userNote.has_value());
    EXPECT_FALSE(openRepository()->loadTimeBlock(block.id)->userNote.has_value());
    EXPECT_EQ(store->thoughts().thoughtsRevision(), 2u);
}

TEST_F(ThoughtStore, AFailedSaveNamesItsSourceAndTheNextSuccessClearsIt)
{
    TimeBlock block = Review::Block(QStringLiteral("work"), Review::at(9, 0), Review::at(10, 0));
    auto day = store->timeline().todayFlow();
    day.blocks = { block };
    openRepository()->save(day);
    loadToday();
    const QDateTime morningDay = localDay(2025, 3, 5);
    ASSERT_TRUE(store->thoughts().saveMorningThought(QStringLiteral("earlier"), morningDay, clock, Review::shanghai()));
    failWrites(QStringLiteral("time_blocks"));
    failWrites(QStringLiteral("morning_thoughts"));

    EXPECT_FALSE(store->thoughts().updateThought(ThoughtSourceID::timeBlock(block.id), QStringLiteral("kept")));
    ASSERT_TRUE(store->thoughts().thoughtsPersistenceIssue().has_value());
    EXPECT_EQ(store->thoughts().thoughtsPersistenceIssue()->sourceID, ThoughtSourceID::timeBlock(block.id));
    EXPECT_EQ(
        store->thoughts().thoughtsPersistenceIssue()->message, QStringLiteral("随手记还没有保存，请保留当前窗口后重试"));
    EXPECT_EQ(shown(block.id)->userNote, std::optional<QString>(QStringLiteral("kept")));
    EXPECT_TRUE(store->persistenceState().isSaveFailed());

    for (const char* text : { "note", "  " }) {
        EXPECT_FALSE(
            store->thoughts().saveMorningThought(QString::fromLatin1(text), morningDay, clock, Review::shanghai()))
            << text;
        EXPECT_EQ(store->thoughts().thoughtsPersistenceIssue()->message,
            QStringLiteral("这段思绪还没有保存，请保留当前窗口后重试"));
    }
    EXPECT_EQ(store->thoughts().thoughtsRevision(), 1u);
    EXPECT_EQ(store->thoughts().morningThought(morningDay, Review::shanghai()), QStringLiteral("earlier"));

    storeTodos(
        { todo(QStringLiteral("t"), ActionTodoAddress::day(QStringLiteral("2025-03-05")), std::nullopt) });
    EXPECT_TRUE(store->thoughts().updateThought(
        ThoughtSourceID::todo(Review::id(QStringLiteral("t"))), QStringLiteral(" todo note ")));
    EXPECT_FALSE(store->thoughts().thoughtsPersistenceIssue().has_value());
    EXPECT_EQ(openRepository()->loadActionTodos().front().note,
        std::optional<QString>(QStringLiteral("todo note")));
    EXPECT_EQ(store->thoughts().thoughtsRevision(), 2u);

    EXPECT_FALSE(store->thoughts().updateThought(
        ThoughtSourceID::todo(Review::id(QStringLiteral("nobody"))), QStringLiteral("x")));
    EXPECT_FALSE(store->thoughts().thoughtsPersistenceIssue().has_value());
}

TEST_F(ThoughtStore, WithoutStorageNotesStayInMemoryButAreNotSaved)
{
    store.reset();
    repositoryOpens = false;
    start();
    TimeBlock block = Review::Block(QStringLiteral("work"), Review::at(9, 0), Review::at(10, 0));
    auto day = store->timeline().todayFlow();
    day.blocks = { block };
    store->timeline().setTodayFlow(day);

    EXPECT_FALSE(store->thoughts().updateThought(ThoughtSourceID::timeBlock(block.id), QStringLiteral("in memory")));
    EXPECT_EQ(
        store->thoughts().thoughtsPersistenceIssue()->message, QStringLiteral("随手记还没有保存，请保留当前窗口后重试"));
    EXPECT_EQ(store->thoughts().thoughtsRevision(), 0u);
    const auto items = store->thoughts().thoughtDay(store->timeline().todayFlow().date, Review::shanghai()).items;
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items.front().primaryText, QStringLiteral("in memory"));

    EXPECT_FALSE(store->thoughts().saveMorningThought(QStringLiteral("x"), clock, clock, Review::shanghai()));
    EXPECT_EQ(store->thoughts().thoughtsPersistenceIssue()->message, QStringLiteral("思绪暂时无法保存"));
    EXPECT_EQ(store->thoughts().morningThought(clock, Review::shanghai()), QString());
}

// A morning field shown empty because its read failed must not replace the stored text when the
// user types there; once a read succeeds, saving works again.
TEST_F(ThoughtStore, AFailedMorningReadNeverLetsTypingReplaceTheStoredText)
{
    const QDateTime day = localDay(2025, 3, 5);
    const Calendar cal = Review::shanghai();
    ASSERT_TRUE(store->thoughts().saveMorningThought(QStringLiteral("写好的晨记"), day, clock, cal));
    const auto sql = [&](const char* script) {
        LocalSQLiteDatabase db(path, SQLiteOpenMode::readWrite, nullptr);
        db.executeBatch(QString::fromUtf8(script));
    };

    sql("ALTER TABLE morning_thoughts RENAME TO hidden_thoughts;");
    EXPECT_EQ(store->thoughts().morningThought(day, cal), QString()); // shown empty
    sql("ALTER TABLE hidden_thoughts RENAME TO morning_thoughts;");
    EXPECT_FALSE(store->thoughts().saveMorningThought(QStringLiteral("新"), day, clock, cal));
    ASSERT_TRUE(store->thoughts().thoughtsPersistenceIssue());
    EXPECT_EQ(store->thoughts().thoughtsPersistenceIssue()->sourceID,
        ThoughtSourceID::morning(ActionFeedbackCalendar::dayKey(day, cal)));
    EXPECT_EQ(openRepository()->loadMorningThought(ActionFeedbackCalendar::dayKey(day, cal))->text,
        QStringLiteral("写好的晨记"));
    // Another day is not held back.
    EXPECT_TRUE(store->thoughts().saveMorningThought(QStringLiteral("别的一天"), localDay(2025, 3, 6), clock, cal));

    EXPECT_EQ(store->thoughts().morningThought(day, cal), QStringLiteral("写好的晨记")); // read again
    EXPECT_TRUE(store->thoughts().saveMorningThought(QStringLiteral("写好的晨记，再加一句"), day, clock, cal));

    // A failed read of a day with nothing stored still lets the first writing through.
    const QDateTime empty = localDay(2025, 3, 7);
    sql("ALTER TABLE morning_thoughts RENAME TO hidden_thoughts;");
    EXPECT_EQ(store->thoughts().morningThought(empty, cal), QString());
    sql("ALTER TABLE hidden_thoughts RENAME TO morning_thoughts;");
    EXPECT_TRUE(store->thoughts().saveMorningThought(QStringLiteral("第一句"), empty, clock, cal));
}
