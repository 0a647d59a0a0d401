#include "PlanningStorageTestSupport.h"

namespace {

class MorningThoughtStorageTest : public PlanningStorageTest {
protected:
    static MorningThought thought(int day, const QString& text = QStringLiteral("想法"))
    {
        return { QStringLiteral("2025-03-%1").arg(day, 2, 10, QLatin1Char('0')), text, at(day) };
    }
};

TEST_F(MorningThoughtStorageTest, ThoughtIsReplacedPerDayAndStoredAsGiven)
{
    repository->saveMorningThought(thought(1, QStringLiteral("first")));
    repository->saveMorningThought(thought(1, QStringLiteral("  second\n")));
    EXPECT_EQ(repository->loadMorningThought(QStringLiteral("2025-03-01")), thought(1, QStringLiteral("  second\n")));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM morning_thoughts"), 1);

    repository->saveMorningThought(thought(2, QString()));
    EXPECT_EQ(texts("SELECT quote(text) FROM morning_thoughts WHERE local_date_key = '2025-03-02'"), QStringList { "''" });
    repository->saveMorningThought({ QStringLiteral("someday"), QStringLiteral("x"), at(0) });
    EXPECT_EQ(repository->loadMorningThought(QStringLiteral("someday"))->text, QStringLiteral("x"));
    EXPECT_EQ(repository->loadMorningThought(QStringLiteral("2025-03-09")), std::nullopt);
}

TEST_F(MorningThoughtStorageTest, LatestThoughtsComeNewestDayFirstUpToTheLimit)
{
    for (int day : { 3, 1, 5, 2, 4 })
        repository->saveMorningThought(thought(day));
    const struct {
        int limit;
        std::vector<int> days;
    } cases[] = { { 3, { 5, 4, 3 } }, { 0, {} }, { -5, {} }, { 9, { 5, 4, 3, 2, 1 } } };
    for (const auto& c : cases) {
        std::vector<MorningThought> expected;
        for (int day : c.days)
            expected.push_back(thought(day));
        EXPECT_EQ(repository->loadMorningThoughts(c.limit), expected) << c.limit;
    }
}

TEST_F(MorningThoughtStorageTest, UnreadableStoredTimeLeavesTheThoughtOutWithoutError)
{
    for (int day : { 1, 2, 3 })
        repository->saveMorningThought(thought(day));
    raw()->execute("UPDATE morning_thoughts SET updated_at = 'morning' WHERE local_date_key = '2025-03-03'");
    EXPECT_EQ(repository->loadMorningThought(QStringLiteral("2025-03-03")), std::nullopt);
    // The unreadable row still takes its place of the limit.
    EXPECT_EQ(repository->loadMorningThoughts(2), std::vector<MorningThought> { thought(2) });
}

TEST_F(MorningThoughtStorageTest, DeletingRemovesOnlyThatDayAndAMissingDayIsNoError)
{
    repository->saveMorningThought(thought(1));
    repository->saveMorningThought(thought(2));
    repository->deleteMorningThought(QStringLiteral("2025-03-01"));
    repository->deleteMorningThought(QStringLiteral("2025-03-01"));
    repository->deleteMorningThought(QStringLiteral("not a key"));
    EXPECT_EQ(repository->loadMorningThoughts(10), std::vector<MorningThought> { thought(2) });
}

TEST_F(MorningThoughtStorageTest, FailedSaveLeavesThePreviousText)
{
    repository->saveMorningThought(thought(1, QStringLiteral("kept")));
    const QString profileTime = profileUpdatedAt();
    breakWritesTo("morning_thoughts");
    clock = clock.addSecs(60);
    EXPECT_THROW(repository->saveMorningThought(thought(1, QStringLiteral("lost"))), PersistenceError);
    EXPECT_THROW(repository->deleteMorningThought(QStringLiteral("2025-03-01")), PersistenceError);
    EXPECT_EQ(profileUpdatedAt(), profileTime);
    EXPECT_EQ(repository->loadMorningThought(QStringLiteral("2025-03-01")), thought(1, QStringLiteral("kept")));
}

// --- a read-only repository ---------------------------------------------------------------

// Every planning write of a read-only repository is refused with its own sentence and
// writes nothing, while every read still works.
TEST_F(PlanningStorageTest, ReadOnlyRepositoryRefusesEveryPlanningWriteAndStillReads)
{
    insertProject(1);
    ActionTodo todo = dayTodo(2, QStringLiteral("2025-03-02"));
    repository->saveActionTodo(todo);
    repository->saveMorningThought({ QStringLiteral("2025-03-01"), QStringLiteral("t"), at(0) });
    auto readOnly = openReadOnly();

    ActionTodoRecurrenceDefinition recurrence;
    recurrence.id = uuid(3);
    recurrence.title = QStringLiteral("r");
    recurrence.startsOn = QStringLiteral("2025-03-01");
    BacklogItem item;
    item.id = uuid(4);
    item.title = QStringLiteral("b");
    DailyReview review;
    review.id = uuid(5);
    review.localDateKey = QStringLiteral("2025-03-01");
    review.tomorrowDecision = DailyTomorrowDecision::todo(uuid(2));
    PersistedDailyReviewDraft draft;
    draft.localDateKey = QStringLiteral("2025-03-01");
    ProjectWeeklyContext context;
    context.localWeekStartKey = QStringLiteral("2025-02-24");
    context.projectID = uuid(1);
    const QString week = QStringLiteral("2025-02-24");

    const struct {
        const char* message;
        std::function<void()> call;
    } writes[] = {
        { "Read-only repository cannot save Todo.", [&] { readOnly->saveActionTodo(todo); } },
        { "Read-only repository cannot save recurrence.", [&] { readOnly->saveActionTodoRecurrence(recurrence); } },
        { "Read-only repository cannot save Backlog.", [&] { readOnly->saveBacklogItem(item); } },
        { "Read-only repository cannot delete Backlog.", [&] { readOnly->deleteBacklogItem(uuid(4)); } },
        { "Read-only repository cannot save Day Plan.",
            [&] { readOnly->saveDayPlanSelection({ QStringLiteral("2025-03-02"), uuid(2), {}, at(0), {} }); } },
        { "Read-only repository cannot save Week Plan.", [&] { readOnly->saveProjectWeeklyContext(context); } },
        { "Read-only repository cannot update Week Plan.", [&] { readOnly->removeProjectWeeklyContext(week, uuid(1)); } },
        { "Read-only repository cannot save Weekly Feedback.",
            [&] { readOnly->saveWeeklyFeedbackJudgment({ week, QStringLiteral("k"), {}, {}, at(0) }); } },
        { "Read-only repository cannot save Daily Review draft.", [&] { readOnly->saveDailyReviewDraft(draft); } },
        { "Read-only repository cannot save Daily Review.",
            [&] { readOnly->saveDailyClose({ todo }, review, QStringLiteral("2025-03-02")); } },
        { "Read-only repository cannot save thoughts.",
            [&] { readOnly->saveMorningThought({ QStringLiteral("2025-03-01"), QStringLiteral("x"), at(1) }); } },
        { "Read-only repository cannot save thoughts.",
            [&] { readOnly->deleteMorningThought(QStringLiteral("2025-03-01")); } },
    };
    const QString profileTime = profileUpdatedAt();
    clock = clock.addSecs(60);
    for (const auto& write : writes)
        EXPECT_EQ(expectPersistenceError(write.call), PersistenceError::sqlite(QString::fromLatin1(write.message)));

    EXPECT_EQ(profileUpdatedAt(), profileTime);
    EXPECT_EQ(readOnly->loadActionTodos(), std::vector<ActionTodo> { todo });
    EXPECT_TRUE(readOnly->loadActionTodoRecurrences().empty());
    EXPECT_TRUE(readOnly->loadBacklogItems().empty());
    EXPECT_EQ(readOnly->loadDayPlanSelection(QStringLiteral("2025-03-02")), std::nullopt);
    EXPECT_TRUE(readOnly->loadProjectWeeklyContexts(week).empty());
    EXPECT_EQ(readOnly->loadWeeklyFeedbackJudgment(week), std::nullopt);
    EXPECT_EQ(readOnly->loadDailyReview(QStringLiteral("2025-03-01")), std::nullopt);
    EXPECT_EQ(readOnly->loadDailyReviewDraft(QStringLiteral("2025-03-01")), std::nullopt);
    EXPECT_EQ(readOnly->loadMorningThoughts(5).size(), 1u);
    EXPECT_EQ(readOnly->loadMorningThought(QStringLiteral("2025-03-01"))->text, QStringLiteral("t"));
}

} // namespace
