#include "../store/StoreTestSupport.h"
#include "support/HeldDailyHandoffReports.h"

#include "app/dayplan/DayPlanStore.h"
#include "core/planning/ActionFeedbackCalendar.h"
#include "core/planning/ActionFeedbackRepository.h"
#include "core/planning/DayPlanRepository.h"
#include "core/planning/PersistedDailyReviewDraft.h"
#include "app/dailyclose/DailyCloseStore.h"

#include <limits>
#include <QUuid>

namespace {

// A store over a real database file on Thursday 5 March 2026, 10:00 UTC; todos are written
// to storage and then published, as a reload would.
class StoreDailyCloseTest : public StoreFixture {
public:
    std::unique_ptr<AppStore> open()
    {
        auto env = environment();
        env.startsCapture = false;
        return std::make_unique<AppStore>(env);
    }

    QDateTime day(int offset, int hour = 10, int minute = 0) const
    {
        return QDateTime(QDate(2026, 3, 5).addDays(offset), QTime(hour, minute), Qt::UTC);
    }
    QString key(int offset) const { return ActionFeedbackCalendar::dayKey(day(offset), utc); }

    ActionTodo todo(AppStore& store, const QString& title, int dayOffset, ActionTodoState state = ActionTodoState::open)
    {
        ActionTodo todo;
        todo.id = QUuid::createUuid();
        todo.title = title;
        todo.address = ActionTodoAddress::day(key(dayOffset));
        todo.state = state;
        todo.createdAt = day(-3);
        todo.updatedAt = day(-3);
        todo.stateChangedAt = day(-3);
        store.actionFeedbackRepository()->saveActionTodo(todo);
        store.dayPlan().setActionTodos(store.actionFeedbackRepository()->loadActionTodos());
        return todo;
    }
    static const ActionTodo& find(const std::vector<ActionTodo>& todos, const QUuid& id)
    {
        for (const auto& todo : todos) {
            if (todo.id == id)
                return todo;
        }
        throw std::runtime_error("no such todo");
    }
    // Shows the civil day `offset` days from today in the time flow.
    void show(AppStore& store, int offset)
    {
        auto flow = store.timeline().todayFlow();
        flow.date = day(offset, 12);
        flow.now = day(offset, 23);
        store.timeline().setTodayFlow(flow);
    }
    void breakWrites(const QString& table)
    {
        rawSQL(QStringLiteral("CREATE TRIGGER break_%1 BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'disk is full'); END;")
                   .arg(table));
    }
    static IdentifierSource counting(int start = 1)
    {
        return [n = start]() mutable { return QUuid(QStringLiteral("00000000-0000-0000-0000-%1").arg(n++, 12, 10, QChar('0'))); };
    }

    const Calendar utc { QStringLiteral("UTC") };
};

TEST_F(StoreDailyCloseTest, ReviewDateIsTheShownDayOnlyWhenItIsTodayOrYesterday)
{
    struct Case {
        int shown;
        QDateTime now;
        std::optional<QDateTime> expected;
    };
    const QDateTime afterMidnight = day(1, 0, 10);
    for (const Case& c : {
             Case { 0, day(0), day(0, 0) },
             Case { -1, day(0), day(-1, 0) },
             Case { -2, day(0), std::nullopt },
             Case { 1, day(0), std::nullopt },
             // Just after midnight the previous day on screen is yesterday.
             Case { 0, afterMidnight, day(0, 0) },
         }) {
        auto store = open();
        show(*store, c.shown);
        EXPECT_EQ(store->dailyClose().dailyHandoffReviewDate(c.now, utc), c.expected) << c.shown;
    }
}

TEST_F(StoreDailyCloseTest, FirstCloseStartsAfreshAndIsAutosavedAtOnce)
{
    auto store = open();
    show(*store, 0);
    const auto mine = todo(*store, QStringLiteral("write"), 0);
    todo(*store, QStringLiteral("other day"), 1);

    store->dailyClose().beginDailyHandoff(day(0, 18), utc);

    ASSERT_TRUE(store->dailyClose().dailyHandoffDraft());
    const auto& draft = *store->dailyClose().dailyHandoffDraft();
    EXPECT_EQ(store->dailyClose().dailyHandoffRoute(), DailyHandoffRoute::composing);
    EXPECT_EQ(store->selectedSection(), ShellSection::dailyShutdown);
    EXPECT_EQ(draft.localDateKey, key(0));
    EXPECT_EQ(draft.firstOpenedAt, day(0, 18));
    EXPECT_EQ(draft.currentTodayTodoIDs, std::vector<QUuid> { mine.id });
    EXPECT_TRUE(draft.todoResolutions.empty());
    EXPECT_FALSE(draft.progressDecision);
    EXPECT_FALSE(draft.tomorrowDecision);
    const auto stored = store->actionFeedbackRepository()->loadDailyReviewDraft(key(0));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->reviewID, draft.reviewID);
}

TEST_F(StoreDailyCloseTest, BeginningWithoutAReviewableDayDoesNothing)
{
    auto store = open();
    show(*store, -2);
    store->dailyClose().beginDailyHandoff(day(0), utc);
    EXPECT_FALSE(store->dailyClose().dailyHandoffDraft());
    EXPECT_EQ(store->dailyClose().dailyHandoffRoute(), DailyHandoffRoute::hidden);
    EXPECT_FALSE(store->dailyClose().hasDailyHandoffReviewForDisplayedDay(day(0), utc));
}

TEST_F(StoreDailyCloseTest, SavingWritesOutcomesQueueAndReviewInOneGo)
{
    // Yesterday (Wednesday) closed just after midnight: tomorrow is today, this week the
    // week of the moment of saving.
    clock = day(0, 0, 20);
    auto store = open();
    show(*store, -1);
    const auto done = todo(*store, QStringLiteral("done"), -1);
    const auto moved = todo(*store, QStringLiteral("moved"), -1);
    const auto week = todo(*store, QStringLiteral("week"), -1);
    const auto dropped = todo(*store, QStringLiteral("dropped"), -1);
    const auto waiting = todo(*store, QStringLiteral("waiting"), -1);
    const auto alreadyTomorrow = todo(*store, QStringLiteral("already"), 0);
    const auto later = todo(*store, QStringLiteral("later"), 3);

    store->dailyClose().beginDailyHandoff(clock, utc);
    auto draft = *store->dailyClose().dailyHandoffDraft();
    draft.todoResolutions = { { done.id, DailyCloseTodoResolution::completed },
        { moved.id, DailyCloseTodoResolution::tomorrow }, { week.id, DailyCloseTodoResolution::thisWeek },
        { dropped.id, DailyCloseTodoResolution::dropped }, { waiting.id, DailyCloseTodoResolution::tomorrow } };
    draft.tomorrowDecision = DailyCloseTomorrowDecision::todo(moved.id);
    draft.additionalTodos = { DailyCloseExtraTodo::newTodo(QUuid::createUuid(), QStringLiteral("  fresh  "), std::nullopt),
        DailyCloseExtraTodo::newTodo(QUuid::createUuid(), QStringLiteral("   "), std::nullopt),
        DailyCloseExtraTodo::existing(moved.id), DailyCloseExtraTodo::existing(alreadyTomorrow.id),
        DailyCloseExtraTodo::existing(later.id), DailyCloseExtraTodo::existing(later.id) };
    draft.progressDecision = DailyProgressDecision::makeText(QStringLiteral("  shipped  "));
    draft.signalText = QStringLiteral("   ");
    store->dailyClose().setDailyHandoffDraft(draft);

    ASSERT_TRUE(store->dailyClose().completeDailyHandoff(clock, utc));

    EXPECT_EQ(store->dailyClose().dailyHandoffRoute(), DailyHandoffRoute::savedReceipt);
    EXPECT_FALSE(store->dailyClose().dailyHandoffDraft());
    EXPECT_EQ(store->selectedSection(), ShellSection::dailyShutdown);
    EXPECT_FALSE(store->actionFeedbackRepository()->loadDailyReviewDraft(key(-1)));
    const auto saved = store->actionFeedbackRepository()->loadDailyReview(key(-1));
    ASSERT_TRUE(saved);
    EXPECT_EQ(store->dailyClose().currentDailyReview(), saved);
    EXPECT_EQ(saved->progressDecision, DailyProgressDecision::makeText(QStringLiteral("shipped")));
    EXPECT_FALSE(saved->signalText);
    EXPECT_EQ(saved->tomorrowDecision, DailyTomorrowDecision::todo(moved.id));
    ASSERT_EQ(saved->additionalTodoIDs.size(), 4U);
    const auto fresh = find(store->dayPlan().actionTodos(), saved->additionalTodoIDs[0]);
    EXPECT_EQ(fresh.title, QStringLiteral("fresh"));
    EXPECT_EQ(fresh.address, ActionTodoAddress::day(key(0)));
    EXPECT_EQ(std::vector<QUuid>(saved->additionalTodoIDs.begin() + 1, saved->additionalTodoIDs.end()),
        (std::vector<QUuid> { alreadyTomorrow.id, later.id, waiting.id }));

    const auto stored = store->actionFeedbackRepository()->loadActionTodos();
    struct Expect {
        QUuid id;
        ActionTodoState state;
        ActionTodoAddress address;
        bool stateChanged;
    };
    for (const Expect& e : {
             Expect { done.id, ActionTodoState::completed, ActionTodoAddress::day(key(-1)), true },
             Expect { moved.id, ActionTodoState::open, ActionTodoAddress::day(key(0)), false },
             Expect { week.id, ActionTodoState::open, ActionTodoAddress::week(ActionFeedbackCalendar::weekKey(clock, utc)), false },
             Expect { dropped.id, ActionTodoState::dropped, ActionTodoAddress::day(key(-1)), true },
             Expect { later.id, ActionTodoState::open, ActionTodoAddress::day(key(0)), false },
         }) {
        const auto& t = find(stored, e.id);
        EXPECT_EQ(t.state, e.state) << t.title.toStdString();
        EXPECT_EQ(t.address, e.address) << t.title.toStdString();
        EXPECT_EQ(t.stateChangedAt == clock, e.stateChanged) << t.title.toStdString();
        EXPECT_EQ(t.updatedAt, clock) << t.title.toStdString();
        EXPECT_EQ(find(store->dayPlan().actionTodos(), e.id), t);
    }
    // Already on tomorrow and otherwise unchanged: listed, not rewritten.
    EXPECT_EQ(find(stored, alreadyTomorrow.id).updatedAt, day(-3));
    // The new week began on Monday 2 March; the save happened on Thursday.
    EXPECT_EQ(ActionFeedbackCalendar::weekKey(clock, utc), QStringLiteral("2026-03-02"));
}

TEST_F(StoreDailyCloseTest, ReopeningRestoresTheSavedDayAndNamesWhatIsGone)
{
    auto store = open();
    show(*store, 0);
    const auto core = todo(*store, QStringLiteral("core"), 1);
    const auto task = todo(*store, QStringLiteral("task"), 1);
    const auto gone = todo(*store, QStringLiteral("gone"), 1);
    store->dailyClose().beginDailyHandoff(day(0, 18), utc);
    auto draft = *store->dailyClose().dailyHandoffDraft();
    draft.tomorrowDecision = DailyCloseTomorrowDecision::todo(core.id);
    draft.additionalTodos = { DailyCloseExtraTodo::existing(task.id), DailyCloseExtraTodo::existing(gone.id) };
    draft.progressDecision = DailyProgressDecision::noClearProgress();
    draft.signalText = QStringLiteral("tired");
    store->dailyClose().setDailyHandoffDraft(draft);
    ASSERT_TRUE(store->dailyClose().completeDailyHandoff(day(0, 18), utc));

    store->dayPlan().setActionTodoState(gone.id, ActionTodoState::completed, day(0, 19), utc);
    store->dailyClose().reopenDailyHandoff(day(0, 20), utc);

    ASSERT_TRUE(store->dailyClose().dailyHandoffDraft());
    const auto& reopened = *store->dailyClose().dailyHandoffDraft();
    EXPECT_EQ(store->dailyClose().dailyHandoffRoute(), DailyHandoffRoute::composing);
    EXPECT_EQ(reopened.reviewID, draft.reviewID);
    EXPECT_EQ(reopened.firstOpenedAt, day(0, 18));
    EXPECT_EQ(reopened.tomorrowDecision, DailyCloseTomorrowDecision::todo(core.id));
    EXPECT_EQ(reopened.additionalTodos, std::vector<DailyCloseExtraTodo> { DailyCloseExtraTodo::existing(task.id) });
    EXPECT_EQ(reopened.unavailableSavedExtraIDs, std::vector<QUuid> { gone.id });
    EXPECT_EQ(reopened.progressDecision, DailyProgressDecision::noClearProgress());
    EXPECT_EQ(reopened.signalText, QStringLiteral("tired"));
    // Reopening stores the draft, and an autosaved draft wins the next time.
    EXPECT_TRUE(store->actionFeedbackRepository()->loadDailyReviewDraft(key(0)));
    store->dayPlan().setActionTodoState(core.id, ActionTodoState::dropped, day(0, 21), utc);
    const auto again = store->dailyClose().beginDailyClose(day(0, 21), day(0, 0), utc);
    EXPECT_FALSE(again.tomorrowDecision);
    EXPECT_FALSE(again.unavailableSavedPrimaryID);
}

TEST_F(StoreDailyCloseTest, AutosavedChoicesAreCheckedAgainstTodaysTodos)
{
    auto store = open();
    show(*store, 0);
    const auto kept = todo(*store, QStringLiteral("kept"), 0);
    const auto doneElsewhere = todo(*store, QStringLiteral("done elsewhere"), 0);
    const auto droppedCore = todo(*store, QStringLiteral("dropped core"), 0);
    PersistedDailyReviewDraft stored;
    stored.reviewID = QUuid::createUuid();
    stored.localDateKey = key(0);
    stored.firstOpenedAt = day(0, 8);
    stored.todoResolutions = { { kept.id, DailyCloseTodoResolution::thisWeek },
        { doneElsewhere.id, DailyCloseTodoResolution::tomorrow }, { droppedCore.id, DailyCloseTodoResolution::dropped } };
    stored.tomorrowDecision = DailyCloseTomorrowDecision::todo(droppedCore.id);
    stored.additionalTodos = { DailyCloseExtraTodo::existing(droppedCore.id), DailyCloseExtraTodo::existing(kept.id),
        DailyCloseExtraTodo::existing(kept.id), DailyCloseExtraTodo::newTodo(QUuid::createUuid(), QString(), std::nullopt) };
    stored.reportEvidenceBlockIDs = { QUuid::createUuid() };
    stored.updatedAt = day(0, 8);
    store->actionFeedbackRepository()->saveDailyReviewDraft(stored);
    store->dayPlan().setActionTodoState(doneElsewhere.id, ActionTodoState::completed, day(0, 9), utc);

    const auto draft = store->dailyClose().beginDailyClose(day(0, 18), day(0, 0), utc);

    EXPECT_EQ(draft.reviewID, stored.reviewID);
    EXPECT_EQ(draft.todoResolutions,
        (std::map<QUuid, DailyCloseTodoResolution> { { kept.id, DailyCloseTodoResolution::thisWeek },
            { droppedCore.id, DailyCloseTodoResolution::dropped } }));
    // The core of a dropped todo is cleared, so the item repeating it stays a task.
    EXPECT_FALSE(draft.tomorrowDecision);
    ASSERT_EQ(draft.additionalTodos.size(), 3U);
    EXPECT_EQ(draft.additionalTodos[0], DailyCloseExtraTodo::existing(droppedCore.id));
    EXPECT_EQ(draft.additionalTodos[1], DailyCloseExtraTodo::existing(kept.id));
    EXPECT_TRUE(draft.reportEvidenceBlockIDs.empty()); // no such block any more
}

TEST_F(StoreDailyCloseTest, AFailedSaveKeepsStorageAndTheAutosavedDraft)
{
    auto store = open();
    show(*store, 0);
    const auto mine = todo(*store, QStringLiteral("mine"), 0);
    store->dailyClose().beginDailyHandoff(day(0, 18), utc);
    auto draft = *store->dailyClose().dailyHandoffDraft();
    draft.todoResolutions = { { mine.id, DailyCloseTodoResolution::completed } };
    store->dailyClose().setDailyHandoffDraft(draft);
    const auto before = store->dayPlan().actionTodos();
    breakWrites(QStringLiteral("daily_reviews"));

    EXPECT_FALSE(store->dailyClose().completeDailyHandoff(day(0, 18), utc));

    EXPECT_TRUE(store->persistenceState().isSaveFailed());
    EXPECT_EQ(store->dailyClose().dailyHandoffRoute(), DailyHandoffRoute::composing);
    ASSERT_TRUE(store->dailyClose().dailyHandoffDraft());
    EXPECT_EQ(PersistedDailyReviewDraft::make(*store->dailyClose().dailyHandoffDraft(), day(0)), PersistedDailyReviewDraft::make(draft, day(0)));
    EXPECT_EQ(store->dayPlan().actionTodos(), before);
    EXPECT_EQ(find(store->actionFeedbackRepository()->loadActionTodos(), mine.id).state, ActionTodoState::open);
    EXPECT_FALSE(store->dailyClose().currentDailyReview());
    EXPECT_TRUE(store->actionFeedbackRepository()->loadDailyReviewDraft(key(0)));
}

TEST_F(StoreDailyCloseTest, DraftsThatCannotBeSavedChangeNothing)
{
    auto store = open();
    show(*store, 0);
    const auto mine = todo(*store, QStringLiteral("mine"), 0);
    struct Case {
        const char* name;
        std::function<void(DailyCloseDraft&)> edit;
    };
    for (const Case& c : {
             Case { "another day", [&](DailyCloseDraft& d) { d.localDateKey = key(-1); } },
             Case { "core dropped today",
                 [&](DailyCloseDraft& d) {
                     d.todoResolutions = { { mine.id, DailyCloseTodoResolution::dropped } };
                     d.tomorrowDecision = DailyCloseTomorrowDecision::todo(mine.id);
                 } },
             Case { "blank new core", [&](DailyCloseDraft& d) { d.tomorrowDecision = DailyCloseTomorrowDecision::newTodo(QStringLiteral("  "), std::nullopt); } },
             Case { "unknown core", [&](DailyCloseDraft& d) { d.tomorrowDecision = DailyCloseTomorrowDecision::todo(QUuid::createUuid()); } },
         }) {
        auto draft = store->dailyClose().beginDailyClose(day(0, 18), day(0, 0), utc);
        c.edit(draft);
        EXPECT_FALSE(store->dailyClose().completeDailyClose(draft, day(0, 18), day(0, 0), utc)) << c.name;
        EXPECT_FALSE(store->dailyClose().currentDailyReview()) << c.name;
        EXPECT_FALSE(store->actionFeedbackRepository()->loadDailyReview(key(0))) << c.name;
    }
}

TEST_F(StoreDailyCloseTest, WithoutStorageNothingIsCalledSaved)
{
    auto env = environment();
    env.startsCapture = false;
    env.openRepository = []() -> std::shared_ptr<SQLiteZedeRiviRepository> { throw std::runtime_error("gone"); };
    AppStore store(env);
    show(store, 0);
    store.dailyClose().beginDailyHandoff(day(0, 18), utc);
    ASSERT_TRUE(store.dailyClose().dailyHandoffDraft());
    EXPECT_FALSE(store.dailyClose().completeDailyHandoff(day(0, 18), utc));
    EXPECT_EQ(store.dailyClose().dailyHandoffRoute(), DailyHandoffRoute::composing);
    EXPECT_FALSE(store.dailyClose().currentDailyReview());
    EXPECT_TRUE(store.persistenceState().isUnavailable());
}

TEST_F(StoreDailyCloseTest, DestinationShowsTheReceiptOfASavedDayAndBeginsOtherwise)
{
    auto store = open();
    show(*store, -1);
    store->selectShellSection(ShellSection::dailyShutdown, day(0), utc);
    EXPECT_EQ(store->dailyClose().dailyHandoffRoute(), DailyHandoffRoute::composing);
    EXPECT_EQ(store->dailyClose().dailyHandoffDraft()->localDateKey, key(-1));
    ASSERT_TRUE(store->dailyClose().completeDailyHandoff(day(0), utc));

    // Left and opened again: the receipt, found only as the shown day's review.
    store->dailyClose().closeDailyHandoffReceipt();
    EXPECT_EQ(store->dailyClose().dailyHandoffRoute(), DailyHandoffRoute::hidden);
    EXPECT_EQ(store->selectedSection(), ShellSection::zedeRivi);
    const auto saved = store->dailyClose().currentDailyReview();
    store->dailyClose().setCurrentDailyReview(std::nullopt);
    store->dailyClose().setSelectedDateDailyReview(saved);
    store->selectShellSection(ShellSection::dailyShutdown, day(0), utc);
    EXPECT_EQ(store->dailyClose().dailyHandoffRoute(), DailyHandoffRoute::savedReceipt);
    EXPECT_EQ(store->dailyClose().currentDailyReview(), saved);
    EXPECT_EQ(store->selectedSection(), ShellSection::dailyShutdown);

    // Another section ends a receipt; discarding alone keeps the section.
    store->selectShellSection(ShellSection::records, day(0), utc);
    EXPECT_EQ(store->dailyClose().dailyHandoffRoute(), DailyHandoffRoute::hidden);
    store->dailyClose().showDailyHandoffReceipt(day(0), utc);
    store->dailyClose().discardDailyHandoffPresentation();
    EXPECT_EQ(store->selectedSection(), ShellSection::dailyShutdown);
}

TEST_F(StoreDailyCloseTest, DestinationFromAnOldDayGoesBackToToday)
{
    auto store = open();
    show(*store, -3);
    store->timeline().setFollowsCurrentEvidenceDay(false);
    store->dailyClose().openDailyHandoffDestination(day(0), utc);
    EXPECT_TRUE(store->timeline().followsCurrentEvidenceDay());
    EXPECT_TRUE(utc.isSameDay(store->timeline().todayFlow().date, day(0)));
    ASSERT_TRUE(store->dailyClose().dailyHandoffDraft());
    EXPECT_EQ(store->dailyClose().dailyHandoffDraft()->localDateKey, key(0));
}

TEST_F(StoreDailyCloseTest, ASourceTripReturnsToTheCloseFromEveryWayBack)
{
    auto store = open();
    show(*store, 0);
    store->dailyClose().beginDailyHandoff(day(0), utc);
    DailyHandoffSourceState trip;
    trip.selectionID = QStringLiteral("cue");
    trip.phase = DailyHandoffSourceState::Phase::fullZedeRivi;
    trip.didFocusFullZedeRivi = true;
    for (const ShellSection way : { ShellSection::dailyShutdown, ShellSection::dayPlan }) {
        store->dailyClose().setDailyHandoffSource(trip);
        store->setSelectedSection(ShellSection::zedeRivi);
        store->selectShellSection(way, day(0), utc);
        ASSERT_TRUE(store->dailyClose().dailyHandoffSource());
        EXPECT_EQ(store->dailyClose().dailyHandoffSource()->phase, DailyHandoffSourceState::Phase::overlay);
        EXPECT_FALSE(store->dailyClose().dailyHandoffSource()->didFocusFullZedeRivi);
        EXPECT_EQ(store->selectedSection(), ShellSection::dailyShutdown);
        EXPECT_EQ(store->dailyClose().dailyHandoffSource()->selectionID, QStringLiteral("cue"));
    }
    // Going to the time flow keeps the trip; cancelling ends it.
    store->dailyClose().setDailyHandoffSource(trip);
    store->selectShellSection(ShellSection::zedeRivi, day(0), utc);
    EXPECT_EQ(store->dailyClose().dailyHandoffRoute(), DailyHandoffRoute::composing);
    store->dailyClose().cancelDailyHandoff();
    EXPECT_FALSE(store->dailyClose().dailyHandoffSource());
    EXPECT_FALSE(store->dailyClose().dailyHandoffDraft());
    EXPECT_EQ(store->selectedSection(), ShellSection::zedeRivi);
}

TEST_F(StoreDailyCloseTest, EveryTransitionDropsTheReport)
{
    auto store = open();
    show(*store, 0);
    int generation = store->dailyClose().dailyHandoffReportGeneration();
    const std::vector<std::function<void()>> steps {
        [&] { store->dailyClose().beginDailyHandoff(day(0), utc); },
        [&] { ASSERT_TRUE(store->dailyClose().completeDailyHandoff(day(0), utc)); },
        [&] { store->dailyClose().reopenDailyHandoff(day(0), utc); },
        [&] { store->dailyClose().cancelDailyHandoff(); },
    };
    for (const auto& step : steps) {
        store->dailyClose().setDailyHandoffReportPhase(ReportPhase::loading);
        step();
        EXPECT_EQ(store->dailyClose().dailyHandoffReportPhase(), ReportPhase::idle);
        EXPECT_GT(store->dailyClose().dailyHandoffReportGeneration(), generation);
        generation = store->dailyClose().dailyHandoffReportGeneration();
    }
}

TEST_F(StoreDailyCloseTest, NewActivityCountsOnlyWorkEndingAfterTheSave)
{
    auto store = open();
    show(*store, 0);
    store->dailyClose().beginDailyHandoff(day(0, 18), utc);
    ASSERT_TRUE(store->dailyClose().completeDailyHandoff(day(0, 18), utc));
    struct Case {
        QDateTime end;
        bool idle;
        QDateTime now;
        bool expected;
    };
    for (const Case& c : {
             Case { day(0, 18), false, day(0, 20), false },
             Case { day(0, 18).addSecs(1), false, day(0, 20), true },
             Case { day(0, 19), true, day(0, 20), false },
             Case { day(0, 19), false, day(1, 9), false },
         }) {
        auto flow = store->timeline().todayFlow();
        ActivitySegment segment;
        segment.startAt = day(0, 17);
        segment.endAt = c.end;
        segment.isIdle = c.idle;
        flow.activitySegments = { segment };
        store->timeline().setTodayFlow(flow);
        EXPECT_EQ(store->dailyClose().hasNewActivityAfterCurrentReview(c.now, utc), c.expected) << c.end.toString().toStdString();
    }
}

TEST_F(StoreDailyCloseTest, SavedSourcesFocusTheFirstBlockStillOnTheDay)
{
    auto store = open();
    auto flow = store->timeline().todayFlow();
    TimeBlock skipped;
    skipped.id = QUuid::createUuid();
    skipped.startAt = day(0, 8);
    skipped.endAt = day(0, 9);
    skipped.state = TimeBlockState::skipped;
    TimeBlock kept = skipped;
    kept.id = QUuid::createUuid();
    kept.state = TimeBlockState::confirmed;
    flow.blocks = { skipped, kept };
    store->timeline().setTodayFlow(flow);
    store->setSelectedSection(ShellSection::dailyShutdown);

    DailyReview review;
    review.evidenceBlockIDs = { QUuid::createUuid(), skipped.id };
    store->dailyClose().focusSavedReviewSources(review);
    EXPECT_EQ(store->selectedSection(), ShellSection::dailyShutdown);

    review.evidenceBlockIDs = { skipped.id, kept.id };
    const auto revision = store->timeline().timelineSelectionFocusRevision();
    store->dailyClose().focusSavedReviewSources(review);
    EXPECT_EQ(store->selectedSection(), ShellSection::zedeRivi);
    EXPECT_EQ(store->timeline().todayFlow().selectedBlockId, kept.id);
    EXPECT_EQ(store->timeline().timelineSelectionFocusRevision(), revision + 1);
}

TEST_F(StoreDailyCloseTest, TheReturnCardFoldsByTheAcknowledgmentListUntilReopened)
{
    auto store = open();
    DailyReview review;
    review.id = QUuid::createUuid();
    review.localDateKey = key(-1);
    review.tomorrowDecision = DailyTomorrowDecision::notProvided();
    review.additionalTodoIDs = { QUuid::createUuid(), QUuid::createUuid() };
    store->dailyClose().setPreviousDailyReview(review);
    show(*store, 0);
    using Presentation = DailyCloseStore::DailyHandoffReturnPresentation;
    EXPECT_EQ(store->dailyClose().dailyHandoffReturnPresentation(day(0), utc), Presentation::expanded);
    const auto projection = store->dailyClose().dailyHandoffReturnProjection(day(0), utc);
    ASSERT_TRUE(projection);
    EXPECT_EQ(projection->additionalLines.size(), 2U);
    store->dailyClose().reopenDailyHandoffReturn(day(0), utc); // already open: nothing to do
    EXPECT_FALSE(store->dailyClose().dailyHandoffReturnSessionState());

    store->dailyClose().handoffReturnAcknowledgmentDefaults().setValue(QStringLiteral("collapsedReturnKeys"),
        QStringList { QStringLiteral("other|") + key(0),
            review.id.toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('|') + key(0) });
    EXPECT_EQ(store->dailyClose().dailyHandoffReturnPresentation(day(0), utc), Presentation::collapsed);
    store->dailyClose().reopenDailyHandoffReturn(day(0), utc);
    EXPECT_EQ(store->dailyClose().dailyHandoffReturnPresentation(day(0), utc), Presentation::expanded);

    // Another day on screen, or the day after: no card.
    EXPECT_EQ(store->dailyClose().dailyHandoffReturnPresentation(day(1), utc), Presentation::hidden);
    show(*store, -1);
    EXPECT_EQ(store->dailyClose().dailyHandoffReturnPresentation(day(0), utc), Presentation::hidden);
    EXPECT_FALSE(store->dailyClose().dailyHandoffReturnProjection(day(0), utc));
}

class StoreDailyHandoffReportTest : public StoreDailyCloseTest {
protected:
    std::unique_ptr<AppStore> composing()
    {
        auto store = open();
        auto flow = store->timeline().todayFlow();
        TimeBlock block;
        block.id = blockID;
        block.title = QStringLiteral("写文档");
        block.startAt = day(0, 9);
        block.endAt = day(0, 10);
        block.state = TimeBlockState::confirmed;
        flow.blocks = { block };
        flow.date = day(0, 12);
        store->timeline().setTodayFlow(flow);
        store->dailyClose().setDailyHandoffReportRunner(held.runner(), counting());
        store->dailyClose().beginDailyHandoff(day(0, 18), utc);
        return store;
    }
    DailyHandoffReport judged() const
    {
        DailyHandoffReport report;
        report.candidateJudgment = DailyHandoffReportSection { QStringLiteral("写完"), QString(), { blockID }, {} };
        return report;
    }
    ReportComponentPhase phase(const AppStore& store, DailyHandoffReportComponent component) const
    {
        return store.dailyClose().dailyHandoffReportComponentState(component).phase;
    }

    QUuid blockID = QUuid::createUuid();
    HeldReports held;
};

using Component = DailyHandoffReportComponent;

TEST_F(StoreDailyHandoffReportTest, ComponentsArriveInAnyOrderAndTheOverallPhaseFollows)
{
    auto store = composing();
    store->dailyClose().retryDailyHandoffReport(day(0, 18), utc);
    ASSERT_EQ(held.calls.size(), 3U);
    EXPECT_EQ(store->dailyClose().dailyHandoffReportPhase(), ReportPhase::loading);
    const auto batch = held.calls[0].request.generationBatchId;
    for (const auto& call : held.calls) {
        EXPECT_EQ(call.request.generationBatchId, batch);
        EXPECT_EQ(call.request.date, key(0));
    }
    EXPECT_NE(held.calls[0].request.requestId, held.calls[1].request.requestId);

    held.of(Component::tomorrowEntry).done(ReportClientError::http(503));
    EXPECT_EQ(phase(*store, Component::tomorrowEntry), ReportComponentPhase::failed);
    EXPECT_EQ(store->dailyClose().dailyHandoffReportPhase(), ReportPhase::loading);
    held.of(Component::mainAdvance).done(judged());
    EXPECT_EQ(phase(*store, Component::mainAdvance), ReportComponentPhase::ready);
    held.of(Component::reflections).done(DailyHandoffReport {});
    EXPECT_EQ(phase(*store, Component::reflections), ReportComponentPhase::empty);
    // A report exists, so a failure leaves the whole ready with its category.
    EXPECT_EQ(store->dailyClose().dailyHandoffReportPhase(), ReportPhase::ready);
    EXPECT_EQ(store->dailyClose().dailyHandoffReportErrorCategory(), std::nullopt); // ready components win
    ASSERT_TRUE(store->dailyClose().dailyHandoffReport());
    EXPECT_TRUE(store->dailyClose().dailyHandoffReport()->candidateJudgment);
    EXPECT_EQ(store->dailyClose().dailyHandoffDraft()->reportEvidenceBlockIDs, std::vector<QUuid> { blockID });
    // The draft with its evidence was autosaved.
    EXPECT_EQ(store->actionFeedbackRepository()->loadDailyReviewDraft(key(0))->reportEvidenceBlockIDs,
        std::vector<QUuid> { blockID });

    store->dailyClose().adoptDailyHandoffProgress(QStringLiteral("  写完了  "));
    EXPECT_EQ(store->dailyClose().dailyHandoffDraft()->progressDecision, DailyProgressDecision::makeText(QStringLiteral("写完了")));
}

TEST_F(StoreDailyHandoffReportTest, LateResultsAreDropped)
{
    auto store = composing();
    store->dailyClose().retryDailyHandoffReport(day(0, 18), utc);
    auto firstMain = held.of(Component::mainAdvance);
    // A retry of one component: its earlier answer fails the request-identifier test.
    store->dailyClose().retryDailyHandoffReportComponent(Component::mainAdvance, day(0, 18), utc);
    ASSERT_EQ(held.calls.size(), 4U);
    firstMain.done(judged());
    EXPECT_EQ(phase(*store, Component::mainAdvance), ReportComponentPhase::loading);
    auto reflections = held.of(Component::reflections);

    // A whole new request: every outcome of the older generation is dropped.
    store->dailyClose().retryDailyHandoffReport(day(0, 18), utc);
    reflections.done(ReportClientError::invalid(QStringLiteral("decode_failed")));
    EXPECT_EQ(phase(*store, Component::reflections), ReportComponentPhase::loading);

    // Leaving the close drops a result but not an error.
    auto main = held.of(Component::mainAdvance);
    auto tomorrow = held.of(Component::tomorrowEntry);
    store->dailyClose().setDailyHandoffRoute(DailyHandoffRoute::hidden);
    main.done(judged());
    EXPECT_EQ(phase(*store, Component::mainAdvance), ReportComponentPhase::loading);
    tomorrow.done(ReportClientError::failed(QStringLiteral("TimeoutError")));
    EXPECT_EQ(store->dailyClose().dailyHandoffReportComponentState(Component::tomorrowEntry),
        (ReportComponentState { ReportComponentPhase::failed, ReportErrorCategory::transport }));

    // A reset: nothing of the round survives.
    auto last = held.of(Component::reflections);
    store->dailyClose().resetDailyHandoffReport();
    last.done(DailyHandoffReport {});
    EXPECT_EQ(store->dailyClose().dailyHandoffReportPhase(), ReportPhase::idle);
}

TEST_F(StoreDailyHandoffReportTest, UnavailableWithoutTheSettingOrWithoutBlocks)
{
    auto store = composing();
    auto settings = store->settings().settings();
    settings.ai.insight = false;
    store->settings().setSettings(settings);
    store->dailyClose().retryDailyHandoffReport(day(0, 18), utc);
    EXPECT_TRUE(held.calls.empty());
    EXPECT_EQ(store->dailyClose().dailyHandoffReportPhase(), ReportPhase::unavailable);
    EXPECT_EQ(store->dailyClose().dailyHandoffReportErrorCategory(), ReportErrorCategory::configuration);

    settings.ai.insight = true;
    store->settings().setSettings(settings);
    auto flow = store->timeline().todayFlow();
    flow.blocks.clear();
    store->timeline().setTodayFlow(flow);
    store->dailyClose().retryDailyHandoffReport(day(0, 18), utc);
    EXPECT_TRUE(held.calls.empty());
    EXPECT_EQ(store->dailyClose().dailyHandoffReportErrorCategory(), ReportErrorCategory::validation);

    // Another day on screen than the draft's: nothing is asked.
    show(*store, -1);
    store->dailyClose().retryDailyHandoffReport(day(0, 18), utc);
    EXPECT_TRUE(held.calls.empty());
}

TEST_F(StoreDailyHandoffReportTest, TodoRolesComeFromTheReviewedDaysOwnPlan)
{
    auto store = open();
    const auto core = todo(*store, QStringLiteral("core"), -1);
    const auto task = todo(*store, QStringLiteral("task"), -1);
    const auto other = todo(*store, QStringLiteral("other"), -1);
    store->dayPlanRepository()->saveDayPlanSelection(
        DayPlanSelection { key(-1), core.id, { task.id }, day(-1, 8), std::nullopt });
    auto flow = store->timeline().todayFlow();
    TimeBlock block;
    block.id = blockID;
    block.startAt = day(-1, 9);
    block.endAt = day(-1, 10);
    flow.blocks = { block };
    flow.date = day(-1, 12);
    flow.now = day(-1, 23);
    store->timeline().setTodayFlow(flow);
    ASSERT_NE(store->dayPlan().dayPlanSelection().localDateKey, key(-1));
    store->dailyClose().setDailyHandoffReportRunner(held.runner(), counting());
    store->dailyClose().beginDailyHandoff(day(0), utc);
    store->dailyClose().retryDailyHandoffReport(day(0), utc);
    ASSERT_FALSE(held.calls.empty());
    std::map<QUuid, QString> roles;
    for (const auto& t : held.calls.front().request.todos)
        roles[t.localTodoID] = t.role;
    EXPECT_EQ(roles[core.id], QStringLiteral("core"));
    EXPECT_EQ(roles[task.id], QStringLiteral("task"));
    EXPECT_EQ(roles[other.id], QStringLiteral("today"));
}

TEST_F(StoreDailyHandoffReportTest, AllFailingOnAFirstRequestFailsWithTheFirstCategory)
{
    auto store = composing();
    store->dailyClose().retryDailyHandoffReport(day(0, 18), utc);
    held.of(Component::reflections).done(ReportClientError::failed(QStringLiteral("x")));
    held.of(Component::mainAdvance).done(ReportClientError::http(500));
    held.of(Component::tomorrowEntry).done(ReportClientError::invalid(QStringLiteral("y")));
    EXPECT_EQ(store->dailyClose().dailyHandoffReportPhase(), ReportPhase::failed);
    EXPECT_EQ(store->dailyClose().dailyHandoffReportErrorCategory(), ReportErrorCategory::server);
    EXPECT_FALSE(store->dailyClose().dailyHandoffDraft()->progressDecision);
}

// Tomorrow's task list of the draft, in order.
std::vector<QUuid> queuedTaskIDs(const AppStore& store)
{
    std::vector<QUuid> result;
    for (const auto& item : store.dailyClose().dailyHandoffDraft()->additionalTodos)
        result.push_back(item.id);
    return result;
}

TEST_F(StoreDailyCloseTest, TomorrowsQueueHoldsEachTodoOnceAndKeepsResolutionsInStep)
{
    auto store = open();
    show(*store, 0);
    const auto a = todo(*store, QStringLiteral("a"), 0);
    const auto b = todo(*store, QStringLiteral("b"), 1);
    const auto c = todo(*store, QStringLiteral("c"), 1);
    store->dailyClose().beginDailyHandoff(day(0, 18), utc);
    const auto ids = [&] { return queuedTaskIDs(*store); };

    ASSERT_TRUE(store->dailyClose().addDailyReviewTodo(a.id, DayPlanDestination::core, 0));
    EXPECT_EQ(store->dailyClose().dailyHandoffDraft()->todoResolutions.at(a.id), DailyCloseTodoResolution::tomorrow);
    ASSERT_TRUE(store->dailyClose().addDailyReviewTodo(b.id, DayPlanDestination::core, 0)); // a goes to the end of the tasks
    EXPECT_EQ(ids(), std::vector<QUuid> { a.id });
    ASSERT_TRUE(store->dailyClose().addDailyReviewTodo(c.id, DayPlanDestination::task, -5));
    EXPECT_EQ(ids(), (std::vector<QUuid> { c.id, a.id }));
    ASSERT_TRUE(store->dailyClose().moveDailyReviewItem(c.id, DayPlanDestination::task, 1));
    EXPECT_EQ(ids(), (std::vector<QUuid> { a.id, c.id }));
    ASSERT_TRUE(store->dailyClose().addDailyReviewTodo(b.id, DayPlanDestination::task, 99)); // the core moves into the tasks
    EXPECT_FALSE(store->dailyClose().dailyHandoffDraft()->tomorrowDecision);
    EXPECT_EQ(ids(), (std::vector<QUuid> { a.id, c.id, b.id }));
    EXPECT_EQ(store->dailyClose().dailyReviewTaskTodos().size(), 3U);

    store->dailyClose().removeDailyReviewTodo(a.id);
    EXPECT_FALSE(store->dailyClose().dailyHandoffDraft()->todoResolutions.contains(a.id));
    EXPECT_FALSE(store->dailyClose().isDailyReviewTodoSelected(a.id));
    // Every edit is autosaved.
    EXPECT_EQ(store->actionFeedbackRepository()->loadDailyReviewDraft(key(0))->additionalTodos.size(), 2U);
}

TEST_F(StoreDailyCloseTest, TomorrowsQueueTakesSixtyFourBitIndicesClampedToTheList)
{
    auto store = open();
    show(*store, 0);
    const auto a = todo(*store, QStringLiteral("a"), 0);
    const auto b = todo(*store, QStringLiteral("b"), 1);
    const auto c = todo(*store, QStringLiteral("c"), 1);
    store->dailyClose().beginDailyHandoff(day(0, 18), utc);
    const auto ids = [&] { return queuedTaskIDs(*store); };
    // Indices beyond 32 bits must not wrap into small or negative positions.
    constexpr std::int64_t beyond32 = std::int64_t(1) << 32;
    ASSERT_TRUE(store->dailyClose().addDailyReviewTodo(a.id, DayPlanDestination::task, 0));
    ASSERT_TRUE(store->dailyClose().addDailyReviewTodo(b.id, DayPlanDestination::task, beyond32));
    EXPECT_EQ(ids(), (std::vector<QUuid> { a.id, b.id }));
    ASSERT_TRUE(store->dailyClose().addDailyReviewTodo(c.id, DayPlanDestination::task, DailyCloseStore::dailyReviewQueueEnd));
    EXPECT_EQ(ids(), (std::vector<QUuid> { a.id, b.id, c.id }));
    ASSERT_TRUE(store->dailyClose().moveDailyReviewItem(c.id, DayPlanDestination::task, std::numeric_limits<std::int64_t>::min()));
    EXPECT_EQ(ids(), (std::vector<QUuid> { c.id, a.id, b.id }));
    ASSERT_TRUE(store->dailyClose().moveDailyReviewItem(c.id, DayPlanDestination::task, beyond32 + 1));
    EXPECT_EQ(ids(), (std::vector<QUuid> { a.id, b.id, c.id }));
    const auto created = store->dailyClose().createDailyReviewTodo(QStringLiteral("d"), std::nullopt, DayPlanDestination::task, -beyond32);
    ASSERT_TRUE(created);
    EXPECT_EQ(ids().front(), *created);
}

TEST_F(StoreDailyCloseTest, ANewTaskWithdrawsAnExplicitNoCoreSoTheCloseCanBeSaved)
{
    auto store = open();
    show(*store, 0);
    for (const auto destination : { DayPlanDestination::task, DayPlanDestination::core }) {
        store->dailyClose().beginDailyHandoff(day(0, 18), utc);
        auto draft = *store->dailyClose().dailyHandoffDraft();
        draft.tomorrowDecision = DailyCloseTomorrowDecision::none();
        store->dailyClose().setDailyHandoffDraft(draft);
        ASSERT_TRUE(store->dailyClose().createDailyReviewTodo(QStringLiteral(" new "), std::nullopt, destination, 0, counting()));
        EXPECT_TRUE(store->dailyClose().dailyHandoffDraft()->isReady());
        EXPECT_NE(store->dailyClose().dailyHandoffDraft()->tomorrowDecision, DailyCloseTomorrowDecision::none());
        store->dailyClose().cancelDailyHandoff();
    }
}

TEST_F(StoreDailyCloseTest, QueueEditsOnAReceiptReopenItAndNothingElseWithoutADraft)
{
    auto store = open();
    show(*store, 0);
    const auto a = todo(*store, QStringLiteral("a"), 1);
    EXPECT_FALSE(store->dailyClose().addDailyReviewTodo(a.id, DayPlanDestination::task, 0)); // hidden, no draft
    store->dailyClose().beginDailyHandoff(day(0, 18), utc);
    ASSERT_TRUE(store->dailyClose().completeDailyHandoff(day(0, 18), utc));
    EXPECT_FALSE(store->dailyClose().createDailyReviewTodo(QStringLiteral("  \n "), std::nullopt, DayPlanDestination::task, 0));
    EXPECT_EQ(store->dailyClose().dailyHandoffRoute(), DailyHandoffRoute::composing); // reopened anyway
    store->dailyClose().cancelDailyHandoff();
    store->dailyClose().showDailyHandoffReceipt(day(0, 18), utc);
    ASSERT_TRUE(store->dailyClose().addDailyReviewTodo(a.id, DayPlanDestination::core, 0));
    EXPECT_EQ(store->dailyClose().dailyHandoffRoute(), DailyHandoffRoute::composing);
    EXPECT_EQ(store->dailyClose().dailyReviewCoreTodo()->id, a.id);
}

TEST_F(StoreDailyCloseTest, CompletingOrDroppingTakesATodoOutOfTheQueue)
{
    auto store = open();
    show(*store, 0);
    const auto mine = todo(*store, QStringLiteral("mine"), 0);
    const auto week = todo(*store, QStringLiteral("week"), 0);
    store->dayPlan().setActionTodoState(week.id, ActionTodoState::dropped, day(0, 9), utc);
    store->dailyClose().beginDailyHandoff(day(0, 18), utc);
    ASSERT_TRUE(store->dailyClose().addDailyReviewTodo(mine.id, DayPlanDestination::task, 0));
    ASSERT_TRUE(store->dailyClose().toggleDailyReviewTodoCompletion(mine.id, day(0, 19)));
    EXPECT_FALSE(store->dailyClose().isDailyReviewTodoSelected(mine.id));
    ASSERT_TRUE(store->dailyClose().toggleDailyReviewTodoCompletion(mine.id, day(0, 19)));
    EXPECT_FALSE(store->dailyClose().isDailyReviewTodoSelected(mine.id)); // reopened, not queued again
    EXPECT_FALSE(store->dailyClose().toggleDailyReviewTodoCompletion(week.id, day(0, 19)));

    ASSERT_TRUE(store->dailyClose().addDailyReviewTodo(mine.id, DayPlanDestination::core, 0));
    ASSERT_TRUE(store->dailyClose().dropDailyReviewTodo(mine.id, day(0, 20)));
    EXPECT_FALSE(store->dailyClose().dailyHandoffDraft()->tomorrowDecision);
    EXPECT_EQ(find(store->actionFeedbackRepository()->loadActionTodos(), mine.id).state, ActionTodoState::dropped);
    EXPECT_FALSE(store->dailyClose().dropDailyReviewTodo(mine.id, day(0, 20)));
}

} // namespace
