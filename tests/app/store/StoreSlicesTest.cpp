#include "StoreTestSupport.h"
#include "app/recommendation/ProjectLearningStore.h"
#include "app/dailyclose/DailyCloseStore.h"
#include "app/weekplan/WeekPlanStore.h"

namespace {

using StoreSlicesTest = StoreFixture;

TEST_F(StoreSlicesTest, InsightsWithoutStorageServeOnlyTheShownDay)
{
    auto env = environment();
    env.openRepository = []() -> std::shared_ptr<SQLiteZedeRiviRepository> { throw std::runtime_error("gone"); };
    AppStore store(env);
    const Calendar utc(QStringLiteral("UTC"));
    EXPECT_FALSE(store.insights().insightRangeLoadError());
    EXPECT_EQ(store.insights().insightRangeSnapshot().selection.kind, InsightRange::day);

    store.insights().loadInsightsRange(InsightRange::week, clock, clock, utc);
    EXPECT_EQ(store.insights().insightRangeLoadError(), QStringLiteral("本地时间数据不可用"));
    EXPECT_EQ(store.insights().insightRangeSnapshot().selection.kind, InsightRange::week);
    EXPECT_TRUE(store.insights().insightRangeSnapshot().blocks.empty());
    // The week runs seven days from its Monday (5 March 2026 is a Thursday).
    EXPECT_EQ(store.insights().insightRangeSnapshot().selection.startDate, QDateTime(QDate(2026, 3, 2), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(store.insights().insightRangeSnapshot().selection.endDate, QDateTime(QDate(2026, 3, 9), QTime(0, 0), Qt::UTC));

    store.insights().loadInsightsRange(InsightRange::day, clock, clock, utc);
    EXPECT_FALSE(store.insights().insightRangeLoadError());
    // An anchor in the future is taken back to today.
    store.insights().loadInsightsRange(InsightRange::day, clock.addDays(3), clock, utc);
    EXPECT_EQ(store.insights().insightRangeSnapshot().selection.anchorDate, QDateTime(QDate(2026, 3, 5), QTime(0, 0), Qt::UTC));
}

TEST_F(StoreSlicesTest, InsightsOfAWeekReadTheStoredBlocks)
{
    auto store = makeStore();
    TodayZedeRiviViewState day = store->timeline().todayFlow();
    TimeBlock block;
    block.id = QUuid::createUuid();
    block.startAt = clock.addSecs(-3600);
    block.endAt = clock.addSecs(-1800);
    block.title = QStringLiteral("Work");
    day.blocks = { block };
    store->repository()->save(day);
    store->insights().loadInsightsRange(InsightRange::week, clock, clock, store->calendar());
    EXPECT_FALSE(store->insights().insightRangeLoadError());
    ASSERT_EQ(store->insights().insightRangeSnapshot().blocks.size(), 1U);
    EXPECT_EQ(store->insights().insightRangeSnapshot().blocks.front().id, block.id);
}

TEST_F(StoreSlicesTest, PublishingAnEqualCaptureStatusNotifiesNobody)
{
    auto store = makeStore();
    int changes = 0;
    QObject::connect(&store->timeline(), &TimelineStore::activityCaptureStatusChanged, [&] { ++changes; });
    store->timeline().publishActivityCaptureStatus(store->timeline().activityCaptureStatus());
    EXPECT_EQ(changes, 0);
    auto status = store->timeline().activityCaptureStatus();
    status.lastError = QStringLiteral("disk full");
    store->timeline().publishActivityCaptureStatus(status);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(store->timeline().latestActivityCaptureStatus(), status);
}

TEST_F(StoreSlicesTest, SummaryRefreshCountsWaitingBlocksAndClearsACompletedReview)
{
    auto store = makeStore();
    store->timeline().setPendingReviewCompletion(PendingReviewCompletionState { QStringLiteral("2026-03-05"), 1 });
    store->timeline().refreshSummary();
    EXPECT_TRUE(store->timeline().pendingReviewCompletion()); // nothing waits: the card stays
    EXPECT_EQ(store->timeline().todayFlow().summary.currentFocus, QStringLiteral("等待记录 · 0m"));

    auto flow = store->timeline().todayFlow();
    TimeBlock block;
    block.id = QUuid::createUuid();
    block.startAt = clock.addSecs(-600);
    block.endAt = clock;
    block.title = QStringLiteral("Mail");
    block.state = TimeBlockState::needsConfirmation;
    flow.blocks = { block };
    flow.summary.insight = QStringLiteral("kept");
    store->timeline().setTodayFlow(flow);
    store->timeline().refreshSummary();
    EXPECT_EQ(store->timeline().todayFlow().summary.pendingCount, 1);
    EXPECT_EQ(store->timeline().todayFlow().summary.currentFocus, QStringLiteral("Mail · 10m"));
    EXPECT_EQ(store->timeline().todayFlow().summary.insight, QStringLiteral("kept"));
    EXPECT_FALSE(store->timeline().pendingReviewCompletion());
}

TEST_F(StoreSlicesTest, TheDailyReviewDraftIsWrittenOnlyWhileComposing)
{
    auto store = makeStore();
    DailyCloseDraft draft;
    draft.reviewID = QUuid::createUuid();
    draft.localDateKey = QStringLiteral("2026-03-05");
    draft.firstOpenedAt = clock;
    draft.signalText = QStringLiteral("first");
    store->dailyClose().setDailyHandoffDraft(draft);
    EXPECT_FALSE(store->repository()->loadDailyReviewDraft(QStringLiteral("2026-03-05")));

    store->dailyClose().setDailyHandoffRoute(DailyHandoffRoute::composing);
    draft.signalText = QStringLiteral("second");
    store->dailyClose().setDailyHandoffDraft(draft);
    const auto stored = store->repository()->loadDailyReviewDraft(QStringLiteral("2026-03-05"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->signalText, QStringLiteral("second"));
    EXPECT_EQ(stored->updatedAt, clock);
    store->dailyClose().setDailyHandoffDraft(std::nullopt); // absent: nothing written, nothing removed
    EXPECT_TRUE(store->repository()->loadDailyReviewDraft(QStringLiteral("2026-03-05")));
    EXPECT_EQ(store->persistenceState(), PersistenceState::active());
}

TEST_F(StoreSlicesTest, TodaysProjectsFollowTheDirectionsThroughTheStore)
{
    auto store = makeStore();
    auto direction = store->projects().direction();
    Direction d;
    d.id = QUuid::createUuid();
    d.name = QStringLiteral("Write");
    d.kind = DirectionKind::invest;
    direction.directions = { d };
    store->projects().setDirection(direction);
    const int before = store->projectLearning().projectLearningPreparationCount();
    store->timeline().syncTodayThemesFromDirection();
    ASSERT_EQ(store->timeline().todayFlow().themes.size(), 1U);
    EXPECT_EQ(store->timeline().todayFlow().themes.front().id, d.id);
    const int afterFirst = store->projectLearning().projectLearningPreparationCount();
    store->timeline().syncTodayThemesFromDirection(); // unchanged: learning is not restarted
    EXPECT_EQ(store->projectLearning().projectLearningPreparationCount(), afterFirst);
    EXPECT_GE(afterFirst, before);
}

} // namespace

namespace {

TEST_F(StoreSlicesTest, ReportStatesStartAsGivenAndTheWeekPlanAlwaysResetsTheWeeklyReport)
{
    auto store = makeStore();
    ASSERT_EQ(store->dailyClose().dailyHandoffReportComponentStates().size(), 3U);
    for (const auto& [component, state] : store->dailyClose().dailyHandoffReportComponentStates())
        EXPECT_EQ(state.phase, ReportComponentPhase::idle);
    EXPECT_TRUE(store->weekPlan().weeklyFeedbackComponentStates().empty());

    store->weekPlan().setWeeklyFeedbackReportPhase(ReportPhase::ready);
    store->selectShellSection(ShellSection::weekPlan, clock, store->calendar());
    EXPECT_EQ(store->weekPlan().weeklyFeedbackReportPhase(), ReportPhase::idle);
    const int generation = store->weekPlan().weeklyFeedbackReportGeneration();
    store->weekPlan().setWeeklyFeedbackReportPhase(ReportPhase::loading);
    store->selectShellSection(ShellSection::weekPlan, clock, store->calendar()); // already selected
    EXPECT_EQ(store->weekPlan().weeklyFeedbackReportPhase(), ReportPhase::idle);
    EXPECT_EQ(store->weekPlan().weeklyFeedbackReportGeneration(), generation + 1);
}

} // namespace
