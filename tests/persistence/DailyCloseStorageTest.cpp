#include "PlanningStorageTestSupport.h"

#include "core/planning/DailyCloseValidation.h"

namespace {

const QString today = QStringLiteral("2025-03-01");
const QString tomorrow = QStringLiteral("2025-03-02");

class DailyCloseStorageTest : public PlanningStorageTest {
protected:
    // 1 open today; 2 and 3 open tomorrow; 4 completed and 5 dropped tomorrow; 6 for the
    // week; 7 open on another day.
    void SetUp() override
    {
        repository->saveActionTodo(dayTodo(1, today));
        repository->saveActionTodo(dayTodo(2, tomorrow));
        repository->saveActionTodo(dayTodo(3, tomorrow));
        repository->saveActionTodo(dayTodo(4, tomorrow, ActionTodoState::completed));
        repository->saveActionTodo(dayTodo(5, tomorrow, ActionTodoState::dropped));
        repository->saveActionTodo(todo(6, ActionTodoAddress::week(QStringLiteral("2025-02-24"))));
        repository->saveActionTodo(dayTodo(7, QStringLiteral("2025-03-05")));
        clock = clock.addSecs(600);
    }

    static DailyReview review()
    {
        DailyReview r;
        r.id = uuid(100);
        r.localDateKey = today;
        r.firstOpenedAt = at(600);
        r.lastCompletedAt = at(620);
        r.progressDecision = DailyProgressDecision::makeText(QStringLiteral("写完了第一节"));
        r.signalText = QStringLiteral("下午更专注");
        r.tomorrowDecision = DailyTomorrowDecision::todo(uuid(2));
        r.additionalTodoIDs = { uuid(3) };
        r.evidenceBlockIDs = { uuid(201), uuid(202) };
        r.updatedAt = at(621);
        return r;
    }

    static PersistedDailyReviewDraft draft(const QString& key = today)
    {
        PersistedDailyReviewDraft d;
        d.reviewID = uuid(100);
        d.localDateKey = key;
        d.firstOpenedAt = at(600);
        d.todoResolutions = { { uuid(1), DailyCloseTodoResolution::tomorrow } };
        d.progressDecision = DailyProgressDecision::noClearProgress();
        d.signalText = QStringLiteral("  as typed ");
        d.tomorrowDecision = DailyCloseTomorrowDecision::newTodo(QStringLiteral("new"), std::nullopt);
        d.additionalTodos = { DailyCloseExtraTodo::existing(uuid(3)) };
        d.reportEvidenceBlockIDs = { uuid(201) };
        d.updatedAt = at(610);
        return d;
    }

    ActionTodo storedTodo(int n)
    {
        for (const auto& t : repository->loadActionTodos()) {
            if (t.id == uuid(n))
                return t;
        }
        ADD_FAILURE() << "todo " << n << " not stored";
        return {};
    }

    // What a refused close must leave: the todos, no review, the draft, the profile time.
    struct Snapshot {
        std::vector<ActionTodo> todos;
        std::optional<DailyReview> review;
        std::optional<PersistedDailyReviewDraft> draft;
        QString profileTime;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot snapshot()
    {
        return { repository->loadActionTodos(), repository->loadDailyReview(today), repository->loadDailyReviewDraft(today),
            profileUpdatedAt() };
    }
};

TEST_F(DailyCloseStorageTest, CloseWritesTodosAndReviewAndRemovesTheDraft)
{
    repository->saveDailyReviewDraft(draft());
    ActionTodo done = dayTodo(1, today, ActionTodoState::completed);
    done.title = QStringLiteral(" 完成 ");
    DailyReview r = review();
    r.progressDecision = DailyProgressDecision::makeText(QStringLiteral("  写完了第一节\n"));
    r.signalText = QStringLiteral(" 下午更专注 ");
    repository->saveDailyClose({ done }, r, tomorrow);

    done.title = QStringLiteral("完成");
    EXPECT_EQ(storedTodo(1), done);
    EXPECT_EQ(repository->loadDailyReview(today), review());
    EXPECT_EQ(repository->loadDailyReviewDraft(today), std::nullopt);
    EXPECT_EQ(texts("SELECT progress_kind || '|' || progress_text || '|' || progress_provided || '|' || signal_text"
                    " || '|' || tomorrow_kind || '|' || next_todo_id || '|' || tomorrow_provided || '|'"
                    " || additional_todo_ids_json FROM daily_reviews"),
        QStringList { "text|写完了第一节|1|下午更专注|todo|" + idText(2) + "|1|[\"" + idText(3) + "\"]" });
    // Nothing of the next day but its todos is touched.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM day_plan_selections"), 0);
}

TEST_F(DailyCloseStorageTest, ReviewRulesAreCheckedBeforeAnythingIsWritten)
{
    repository->saveDailyReviewDraft(draft());
    const Snapshot before = snapshot();
    clock = clock.addSecs(60); // a committed profile refresh would show
    const ActionTodo update = dayTodo(1, today, ActionTodoState::completed);
    auto with = [](auto change) {
        DailyReview r = review();
        change(r);
        return r;
    };
    const struct {
        DailyReview review;
        QString nextDayKey;
        const char* message;
    } cases[] = {
        { with([](DailyReview& r) { r.evidenceBlockIDs = { uuid(201), uuid(202), uuid(203), uuid(204), uuid(205), uuid(206) }; }),
            tomorrow, DailyCloseValidation::invalidDateOrEvidence },
        { with([](DailyReview& r) { r.localDateKey = QStringLiteral("2025/03/01"); }), tomorrow,
            DailyCloseValidation::invalidDateOrEvidence },
        { review(), QStringLiteral("tomorrow"), DailyCloseValidation::invalidDateOrEvidence },
        { with([](DailyReview& r) { r.progressDecision = DailyProgressDecision::makeText(QStringLiteral("  \n ")); }),
            tomorrow, DailyCloseValidation::blankProgress },
        { with([](DailyReview& r) { r.additionalTodoIDs = { uuid(3), uuid(2) }; }), tomorrow,
            DailyCloseValidation::additionalNotDistinct },
        { with([](DailyReview& r) { r.additionalTodoIDs = { uuid(3), uuid(3) }; }), tomorrow,
            DailyCloseValidation::additionalNotDistinct },
        { with([](DailyReview& r) { r.tomorrowDecision = DailyTomorrowDecision::none(); }), tomorrow,
            DailyCloseValidation::noneWithAdditional },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(expectCloseError([&] { repository->saveDailyClose({ update }, c.review, c.nextDayKey); }).message(),
            QString::fromLatin1(c.message));
        EXPECT_EQ(snapshot(), before) << c.message;
    }
}

TEST_F(DailyCloseStorageTest, FiveEvidenceBlocksAreStoredWithDuplicatesKept)
{
    DailyReview r = review();
    r.evidenceBlockIDs = { uuid(201), uuid(202), uuid(201), uuid(204), uuid(205) };
    repository->saveDailyClose({}, r, tomorrow);
    EXPECT_EQ(repository->loadDailyReview(today)->evidenceBlockIDs, r.evidenceBlockIDs);
}

TEST_F(DailyCloseStorageTest, UnansweredQuestionsAreStoredApartFromTheirExplicitAnswers)
{
    DailyReview r = review();
    r.progressDecision = DailyProgressDecision::notProvided();
    r.tomorrowDecision = DailyTomorrowDecision::notProvided();
    r.additionalTodoIDs = { uuid(3), uuid(2) };
    repository->saveDailyClose({}, r, tomorrow);
    EXPECT_EQ(texts("SELECT progress_kind || quote(progress_text) || progress_provided || tomorrow_kind"
                    " || quote(next_todo_id) || tomorrow_provided FROM daily_reviews"),
        QStringList { "no_clear_progressNULL0noneNULL0" });
    EXPECT_EQ(repository->loadDailyReview(today), r);

    r.progressDecision = DailyProgressDecision::noClearProgress();
    r.tomorrowDecision = DailyTomorrowDecision::none();
    r.additionalTodoIDs.clear();
    repository->saveDailyClose({}, r, tomorrow);
    EXPECT_EQ(texts("SELECT progress_provided || tomorrow_provided FROM daily_reviews"), QStringList { "11" });
    EXPECT_EQ(repository->loadDailyReview(today), r);
}

TEST_F(DailyCloseStorageTest, TomorrowsTodosMustBeOpenOnTheNextDayAndAFailureUndoesTheWholeClose)
{
    repository->saveDailyReviewDraft(draft());
    const Snapshot before = snapshot();
    clock = clock.addSecs(60); // a committed profile refresh would show
    const ActionTodo update = dayTodo(1, today, ActionTodoState::completed);
    for (int next : { 4, 5, 6, 7, 99 }) {
        DailyReview r = review();
        r.tomorrowDecision = DailyTomorrowDecision::todo(uuid(next));
        EXPECT_EQ(expectCloseError([&] { repository->saveDailyClose({ update }, r, tomorrow); }).message(),
            DailyCloseValidation::nextTodoNotOpenTomorrow)
            << next;
        EXPECT_EQ(snapshot(), before);
    }
    for (int additional : { 4, 7, 99 }) {
        DailyReview r = review();
        r.tomorrowDecision = DailyTomorrowDecision::notProvided();
        r.additionalTodoIDs = { uuid(3), uuid(additional) };
        EXPECT_EQ(expectCloseError([&] { repository->saveDailyClose({ update }, r, tomorrow); }).message(),
            DailyCloseValidation::additionalNotOpenTomorrow)
            << additional;
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(DailyCloseStorageTest, TodosThatTheCloseMovesToTheNextDayCountAsOpenThere)
{
    DailyReview r = review();
    r.tomorrowDecision = DailyTomorrowDecision::todo(uuid(1));
    r.additionalTodoIDs = { uuid(7) };
    ActionTodo moved = dayTodo(1, tomorrow);
    ActionTodo pulled = dayTodo(7, tomorrow);
    repository->saveDailyClose({ moved, pulled }, r, tomorrow);
    EXPECT_EQ(storedTodo(1).address, ActionTodoAddress::day(tomorrow));
    EXPECT_EQ(repository->loadDailyReview(today), r);

    // Completing the chosen todo in the same close fails the check.
    ActionTodo completed = dayTodo(2, tomorrow, ActionTodoState::completed);
    DailyReview again = review();
    again.additionalTodoIDs.clear();
    EXPECT_EQ(expectCloseError([&] { repository->saveDailyClose({ completed }, again, tomorrow); }).message(),
        DailyCloseValidation::nextTodoNotOpenTomorrow);
    EXPECT_EQ(storedTodo(2).state, ActionTodoState::open);
}

TEST_F(DailyCloseStorageTest, BadTodoUpdateFailsTheCloseAndUndoesTheUpdatesBeforeIt)
{
    repository->saveDailyReviewDraft(draft());
    const Snapshot before = snapshot();
    clock = clock.addSecs(60); // a committed profile refresh would show
    const ActionTodo first = dayTodo(1, today, ActionTodoState::completed);
    ActionTodo blank = dayTodo(3, tomorrow);
    blank.title = QStringLiteral(" \n ");
    ActionTodo badKey = dayTodo(3, QStringLiteral("2025-03-2"));
    const struct {
        ActionTodo todo;
        const char* message;
    } cases[] = { { blank, DailyCloseValidation::blankTodoTitle }, { badKey, DailyCloseValidation::invalidTodoAddress } };
    for (const auto& c : cases) {
        EXPECT_EQ(expectCloseError([&] { repository->saveDailyClose({ first, c.todo }, review(), tomorrow); }).message(),
            QString::fromLatin1(c.message));
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(DailyCloseStorageTest, AFailingStatementUndoesTheWholeClose)
{
    repository->saveDailyReviewDraft(draft());
    const Snapshot before = snapshot();
    clock = clock.addSecs(60); // a committed profile refresh would show
    breakWritesTo("daily_review_drafts");
    const auto error = expectPersistenceError(
        [&] { repository->saveDailyClose({ dayTodo(1, today, ActionTodoState::completed) }, review(), tomorrow); });
    EXPECT_TRUE(error.payload().contains(QStringLiteral("injected failure"))) << error.what();
    EXPECT_EQ(snapshot(), before);
}

TEST_F(DailyCloseStorageTest, ClosingTheDayAgainKeepsTheFirstIdentityAndOpening)
{
    repository->saveDailyClose({}, review(), tomorrow);
    DailyReview second = review();
    second.id = uuid(101);
    second.firstOpenedAt = at(700);
    second.lastCompletedAt = at(710);
    second.progressDecision = DailyProgressDecision::noClearProgress();
    second.signalText = QStringLiteral("   ");
    second.tomorrowDecision = DailyTomorrowDecision::todo(uuid(3));
    second.additionalTodoIDs = { uuid(2) };
    second.evidenceBlockIDs = {};
    second.updatedAt = at(711);
    repository->saveDailyClose({}, second, tomorrow);

    DailyReview expected = second;
    expected.id = uuid(100);
    expected.firstOpenedAt = at(600);
    expected.signalText.reset();
    EXPECT_EQ(repository->loadDailyReview(today), expected);
    EXPECT_EQ(texts("SELECT quote(signal_text) || quote(progress_text) FROM daily_reviews"), QStringList { "NULLNULL" });
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM daily_reviews"), 1);
}

TEST_F(DailyCloseStorageTest, StoredReviewsThatFollowNoRuleLoadAsNoReview)
{
    repository->saveDailyClose({}, review(), tomorrow);
    auto db = raw();
    db->executeBatch("PRAGMA ignore_check_constraints = ON;");
    const char* breakages[] = {
        "UPDATE daily_reviews SET progress_text = NULL",
        "UPDATE daily_reviews SET progress_kind = 'some'",
        "UPDATE daily_reviews SET next_todo_id = NULL",
        "UPDATE daily_reviews SET tomorrow_kind = 'later'",
        "UPDATE daily_reviews SET id = 'review'",
    };
    auto storeAgain = [&] {
        db->execute("DELETE FROM daily_reviews");
        repository->saveDailyClose({}, review(), tomorrow);
    };
    for (const char* breakage : breakages) {
        storeAgain();
        db->execute(QString::fromLatin1(breakage));
        EXPECT_EQ(repository->loadDailyReview(today), std::nullopt) << breakage;
    }
    // Not answered overrides whatever the kind says.
    storeAgain();
    db->execute("UPDATE daily_reviews SET progress_text = NULL, progress_provided = 0");
    EXPECT_EQ(repository->loadDailyReview(today)->progressDecision, DailyProgressDecision::notProvided());
    EXPECT_EQ(repository->loadDailyReview(QStringLiteral("not a key")), std::nullopt);
}

TEST_F(DailyCloseStorageTest, UnreadableTimesOrListsFailTheReviewLoad)
{
    repository->saveDailyClose({}, review(), tomorrow);
    auto db = raw();
    db->execute("UPDATE daily_reviews SET last_completed_at = 'evening'");
    EXPECT_EQ(expectPersistenceError([&] { repository->loadDailyReview(today); }), PersistenceError::invalidDate("evening"));
    db->execute("UPDATE daily_reviews SET last_completed_at = first_opened_at, evidence_block_ids_json = '[\"block\"]'");
    EXPECT_THROW(repository->loadDailyReview(today), Json::DecodingError);
    db->execute("UPDATE daily_reviews SET evidence_block_ids_json = '[]', additional_todo_ids_json = '{}'");
    EXPECT_THROW(repository->loadDailyReview(today), Json::DecodingError);
}

// --- drafts -------------------------------------------------------------------------------

TEST_F(DailyCloseStorageTest, DraftRoundTripsAndIsReplacedPerDay)
{
    repository->saveDailyReviewDraft(draft());
    EXPECT_EQ(repository->loadDailyReviewDraft(today), draft());
    PersistedDailyReviewDraft later = draft();
    later.signalText = QStringLiteral("second");
    later.updatedAt = at(615);
    repository->saveDailyReviewDraft(later);
    EXPECT_EQ(repository->loadDailyReviewDraft(today), later);
    EXPECT_EQ(texts("SELECT updated_at FROM daily_review_drafts"), QStringList { "2025-03-01T19:15:00.000Z" });

    // A malformed key is stored as given and found by the same text.
    repository->saveDailyReviewDraft(draft(QStringLiteral("today")));
    EXPECT_EQ(repository->loadDailyReviewDraft(QStringLiteral("today")), draft(QStringLiteral("today")));
    EXPECT_EQ(repository->loadDailyReviewDraft(tomorrow), std::nullopt);
}

TEST_F(DailyCloseStorageTest, DraftSavedAfterTheCloseIsStoredBesideTheReview)
{
    repository->saveDailyClose({}, review(), tomorrow);
    repository->saveDailyReviewDraft(draft());
    EXPECT_TRUE(repository->loadDailyReview(today));
    EXPECT_EQ(repository->loadDailyReviewDraft(today), draft());
}

TEST_F(DailyCloseStorageTest, UnreadableDraftFailsItsLoad)
{
    repository->saveDailyReviewDraft(draft());
    auto db = raw();
    db->execute("UPDATE daily_review_drafts SET draft_json = CAST(X'7B22FF227D' AS TEXT)");
    EXPECT_EQ(expectPersistenceError([&] { repository->loadDailyReviewDraft(today); }),
        PersistenceError::invalidMetadata("Metadata is not UTF-8."));
    db->execute("UPDATE daily_review_drafts SET draft_json = '{\"reviewID\": 1}'");
    EXPECT_THROW(repository->loadDailyReviewDraft(today), Json::DecodingError);
}

} // namespace
