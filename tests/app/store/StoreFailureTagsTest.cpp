#include "StoreTestSupport.h"
#include "app/online/suggestions/SuggestionsStore.h"

#include "app/focus/FocusStore.h"
#include "core/ZedeRiviDayBoundary.h"
#include "app/dailyclose/DailyCloseStore.h"
#include "app/dayplan/DayPlanStore.h"
#include "app/weekplan/WeekPlanStore.h"
#include "core/planning/ActionFeedbackRepository.h"
#include "core/planning/WeekPlanRepository.h"

#include <stdexcept>

namespace {

// Every failure the store publishes is cleared by the next success of the operation that
// failed, and by nothing else.
class StoreFailureTagsTest : public StoreFixture {
public:
    std::unique_ptr<AppStore> makeFailableStore()
    {
        AppStore::Environment e = environment();
        e.startsCapture = false;
        e.calendar = [this] {
            if (calendarFails)
                throw std::runtime_error("the time zone cannot be read");
            return Calendar(QStringLiteral("UTC"));
        };
        return std::make_unique<AppStore>(std::move(e));
    }

    ActivityCaptureUpdate endedUpdate()
    {
        CapturedActivityEvent event;
        event.id = QUuid::fromString(QStringLiteral("{2f0c5d8e-0000-4000-8000-00000000000a}"));
        event.startedAt = clock.addSecs(-300);
        event.endedAt = clock;
        event.appName = QStringLiteral("Editor");
        event.bundleId = QStringLiteral("editor");
        return { event, ActivityCaptureRefreshReason::activityEnded, clock };
    }

    bool calendarFails = false;
    QUuid todo;
};

struct TagCase {
    const char* tag;
    // The table hidden while the operation should fail; none: the zone fails instead.
    const char* table;
    std::function<void(StoreFailureTagsTest&, AppStore&)> operation;
};

TEST_F(StoreFailureTagsTest, EachFailureIsClearedByTheNextSuccessOfItsOperation)
{
    const auto today = [](StoreFailureTagsTest& t, AppStore& s) {
        s.timeline().loadZedeRiviDay(ZedeRiviDayBoundary::identifier(t.clock, Calendar(QStringLiteral("UTC"))), t.clock,
            Calendar(QStringLiteral("UTC")));
    };
    const std::vector<TagCase> cases {
        { "capture.refresh", nullptr,
            [](StoreFailureTagsTest& t, AppStore& s) {
                t.clock = t.clock.addSecs(61);
                s.timeline().handleActivityCaptureUpdate(t.endedUpdate());
            } },
        { "day.load", "activity_events", today },
        { "todayFlow.save", "time_blocks", [](StoreFailureTagsTest&, AppStore& s) { s.timeline().persistTodayFlow(); } },
        { "draft.save", "time_blocks",
            [](StoreFailureTagsTest&, AppStore& s) { s.timeline().persistGeneratedDraft(); } },
        { "correctionSignals.load", "time_blocks",
            [](StoreFailureTagsTest&, AppStore& s) { s.timeline().reloadCorrectionSignals(); } },
        { "events.clear", "activity_events",
            [](StoreFailureTagsTest&, AppStore& s) { s.timeline().clearTodayCapturedEvents(); } },
        { "todos.load", "action_todos",
            [](StoreFailureTagsTest&, AppStore& s) { s.reloadTodosAndReview(s.calendar()); } },
        { "projectCatalog", "projects",
            [](StoreFailureTagsTest&, AppStore& s) { s.projects().reloadProjectCatalog(); } },
        { "focus.restore", "focus_sessions",
            [](StoreFailureTagsTest& t, AppStore& s) { s.focus().restoreManualFocusRuntime(t.clock); } },
        { "appCategory", "recognition_rules",
            [](StoreFailureTagsTest&, AppStore& s) {
                s.settings().setAppCategory(TimeBlockLabel::coding,
                    { EventLabelRecognitionRuleMatchKind::bundle, QStringLiteral("org.example.tool") });
            } },
        { "userNote", "time_blocks",
            [](StoreFailureTagsTest& t, AppStore& s) {
                if (s.timeline().todayFlow().blocks.empty()) {
                    TimeBlock block;
                    block.id = QUuid::createUuid();
                    block.startAt = t.clock.addSecs(-3600);
                    block.endAt = t.clock.addSecs(-1800);
                    block.title = QStringLiteral("写周报");
                    block.state = TimeBlockState::confirmed;
                    auto day = s.timeline().todayFlow();
                    day.blocks.push_back(block);
                    s.timeline().setTodayFlow(day);
                }
                s.timeline().updateTimeBlockUserNote(s.timeline().todayFlow().blocks.front().id, QStringLiteral("带上数据"));
            } },
        { "suggestions.load", "time_blocks",
            [](StoreFailureTagsTest& t, AppStore& s) { s.suggestions().automaticSuggestionSnapshot(t.clock.addDays(-2)); } },
        { "dailyReviewDraft", "daily_review_drafts",
            [](StoreFailureTagsTest& t, AppStore& s) {
                DailyCloseDraft draft;
                draft.reviewID = QUuid::fromString(QStringLiteral("{2f0c5d8e-0000-4000-8000-00000000000b}"));
                draft.localDateKey = QStringLiteral("2026-03-05");
                draft.firstOpenedAt = t.clock;
                draft.signalText = QStringLiteral("第 %1 稿").arg(t.clock.toSecsSinceEpoch());
                t.clock = t.clock.addSecs(1);
                s.dailyClose().setDailyHandoffRoute(DailyHandoffRoute::composing);
                s.dailyClose().setDailyHandoffDraft(draft);
            } },
        { "dailyReviewDraft.load", "daily_review_drafts",
            [](StoreFailureTagsTest& t, AppStore& s) {
                s.dailyClose().beginDailyClose(t.clock, std::nullopt, Calendar(QStringLiteral("UTC")));
            } },
    };
    for (const TagCase& c : cases) {
        SCOPED_TRACE(c.tag);
        auto store = makeFailableStore();
        ASSERT_EQ(store->persistenceState(), PersistenceState::active());
        if (c.table)
            rawSQL(QStringLiteral("ALTER TABLE %1 RENAME TO hidden_table;").arg(QLatin1String(c.table)));
        else
            calendarFails = true;
        c.operation(*this, *store);
        EXPECT_FALSE(store->persistenceState().isActive());
        if (c.table)
            rawSQL(QStringLiteral("ALTER TABLE hidden_table RENAME TO %1;").arg(QLatin1String(c.table)));
        else
            calendarFails = false;
        c.operation(*this, *store);
        EXPECT_EQ(store->persistenceState(), PersistenceState::active());
    }
}

// A write of one kind that waits unsaved keeps storage reported as failing while writes of
// another kind come and go: the week plan's success, or its own failure and retry, never
// reports storage healthy over it. Its own retry does, and every write is in the file.
struct WaitingWrite {
    const char* tag;
    const char* table;
    std::function<void(StoreFailureTagsTest&, AppStore&)> write;
    // Checks the write in a repository over the file.
    std::function<void(SQLiteZedeRiviRepository&)> stored;
};

TEST_F(StoreFailureTagsTest, AWaitingWriteOfOneKindOutlastsTheWeekPlansSuccess)
{
    const QString today = QStringLiteral("2026-03-05");
    const std::vector<WaitingWrite> cases {
        { "todo", "action_todos",
            [](StoreFailureTagsTest& t, AppStore& s) {
                s.dayPlan().setActionTodoState(t.todo, ActionTodoState::completed, t.clock, Calendar(QStringLiteral("UTC")));
            },
            [this](SQLiteZedeRiviRepository& r) {
                const auto todos = r.loadActionTodos();
                const auto found = std::find_if(todos.begin(), todos.end(), [&](const ActionTodo& x) { return x.id == todo; });
                ASSERT_NE(found, todos.end());
                EXPECT_EQ(found->state, ActionTodoState::completed);
            } },
        { "close draft", "daily_review_drafts",
            [today](StoreFailureTagsTest& t, AppStore& s) {
                if (!s.dailyClose().dailyHandoffDraft()) {
                    DailyCloseDraft draft;
                    draft.reviewID = QUuid::fromString(QStringLiteral("{2f0c5d8e-0000-4000-8000-00000000000c}"));
                    draft.localDateKey = today;
                    draft.firstOpenedAt = t.clock;
                    draft.signalText = QStringLiteral("下午写完第二章");
                    s.dailyClose().setDailyHandoffRoute(DailyHandoffRoute::composing);
                    s.dailyClose().setDailyHandoffDraft(draft);
                } else {
                    s.dailyClose().persistDailyReviewDraft(t.clock);
                }
            },
            [today](SQLiteZedeRiviRepository& r) {
                const auto draft = r.loadDailyReviewDraft(today);
                ASSERT_TRUE(draft);
                EXPECT_EQ(draft->signalText, QStringLiteral("下午写完第二章"));
            } },
    };
    for (const WaitingWrite& c : cases) {
        SCOPED_TRACE(c.tag);
        const auto goals = [](const AppStore& s) {
            QStringList texts;
            for (const auto& context : s.weekPlan().weekPlanContexts())
                texts << context.goalText.value_or(QString());
            return texts;
        };
        PersistenceState waiting;
        {
            auto store = makeFailableStore();
            const QUuid project = *store->timeline().addProject(QString::fromLatin1(c.tag), ThemeColorToken::focus);
            ASSERT_TRUE(store->weekPlan().createWeekPlanGoal(QStringLiteral("写完第二章"), project, std::nullopt, std::nullopt, clock));
            const auto created = store->weekPlan().createWeekPlanTodo(QStringLiteral("列提纲"), project, clock);
            ASSERT_TRUE(created);
            todo = *created;
            ASSERT_EQ(store->persistenceState(), PersistenceState::active());

            rawSQL(QStringLiteral("ALTER TABLE %1 RENAME TO hidden_table;").arg(QLatin1String(c.table)));
            c.write(*this, *store);
            waiting = store->persistenceState();
            ASSERT_TRUE(waiting.isSaveFailed());

            EXPECT_TRUE(store->weekPlan().updateWeekPlanContext(project, QStringLiteral("写完第三章"), std::nullopt, std::nullopt, clock));
            EXPECT_EQ(store->persistenceState(), waiting);

            // The week plan's own failure shows while it lasts; its retry brings back the other.
            rawSQL(QStringLiteral("ALTER TABLE project_weekly_contexts RENAME TO hidden_contexts;"));
            EXPECT_FALSE(store->weekPlan().updateWeekPlanContext(project, QStringLiteral("交稿"), std::nullopt, std::nullopt, clock));
            EXPECT_TRUE(store->persistenceState().isSaveFailed());
            EXPECT_NE(store->persistenceState(), waiting);
            rawSQL(QStringLiteral("ALTER TABLE hidden_contexts RENAME TO project_weekly_contexts;"));
            EXPECT_TRUE(store->weekPlan().retryWeekPlanPersistence(clock, Calendar(QStringLiteral("UTC"))));
            EXPECT_EQ(goals(*store), QStringList { QStringLiteral("交稿") });
            EXPECT_EQ(store->persistenceState(), waiting);

            rawSQL(QStringLiteral("ALTER TABLE hidden_table RENAME TO %1;").arg(QLatin1String(c.table)));
            c.write(*this, *store);
            EXPECT_EQ(store->persistenceState(), PersistenceState::active());
        }
        SQLiteZedeRiviRepository repository(databasePath(), repositoryEnvironment());
        c.stored(repository);
        const auto contexts = repository.loadProjectWeeklyContexts(QStringLiteral("2026-03-02"));
        ASSERT_EQ(contexts.size(), 1U);
        EXPECT_EQ(contexts.front().goalText, QStringLiteral("交稿"));
        rawSQL(QStringLiteral("DELETE FROM action_todos; DELETE FROM daily_review_drafts; DELETE FROM project_weekly_contexts;"));
    }
}

} // namespace
