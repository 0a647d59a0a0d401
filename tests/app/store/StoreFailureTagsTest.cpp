#include "StoreTestSupport.h"
#include "app/online/suggestions/SuggestionsStore.h"

#include "app/focus/FocusStore.h"
#include "core/ZedeRiviDayBoundary.h"
#include "app/dailyclose/DailyCloseStore.h"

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

} // namespace
