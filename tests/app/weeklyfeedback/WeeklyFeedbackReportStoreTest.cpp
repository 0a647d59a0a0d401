#include "app/store/StoreTestSupport.h"
#include "app/weekplan/WeekPlanStore.h"
#include "support/WeeklyReportService.h"

#include <QTest>

#include <set>

namespace {

using Component = WeeklyFeedbackReportComponent;
using Phase = ReportComponentPhase;

// A store on Thursday 5 March 2026 in feedback mode on its week (Monday 2 March), one block
// stored that day, and a weekly report client pointed at a loopback service unless told not to.
class StoreWeeklyFeedbackReportTest : public StoreFixture {
public:
    std::unique_ptr<AppStore> open(bool withClient = true, bool withBlock = true)
    {
        auto env = environment();
        env.startsCapture = false;
        env.weeklyFeedbackReportClient = [this, withClient] {
            return withClient ? service.client() : std::shared_ptr<WeeklyFeedbackReportClient>();
        };
        auto store = std::make_unique<AppStore>(env);
        if (withBlock) {
            TodayZedeRiviViewState day = store->timeline().todayFlow();
            TimeBlock block;
            block.id = QUuid::createUuid();
            block.startAt = clock.addSecs(-3600);
            block.endAt = clock.addSecs(-1800);
            block.title = QStringLiteral("写周报");
            day.blocks = { block };
            store->repository()->save(day);
        }
        store->weekPlan().setWeekPlanMode(WeekPlanMode::feedback);
        return store;
    }
    ReportComponentState state(const AppStore& store, Component component) const
    {
        return store.weekPlan().weeklyFeedbackComponentState(component);
    }
    // Waits until no component is loading any more.
    static bool settled(const AppStore& store)
    {
        return QTest::qWaitFor([&] { return store.weekPlan().weeklyFeedbackReportPhase() != ReportPhase::loading; }, 20000);
    }

    const Calendar utc { QStringLiteral("UTC") };
    WeeklyReportService service;
};

TEST_F(StoreWeeklyFeedbackReportTest, AnswersInAnyOrderMergeIntoOneReportWithAPhasePerComponent)
{
    service.replies[QStringLiteral("understanding")] = { 200, WeeklyReportService::insights({ { "节奏", "上午更专注" } }), 300 };
    service.replies[QStringLiteral("changes")] = { 200, {}, 150 };
    service.replies[QStringLiteral("nextWeek")] = { 503, {}, 0 };
    auto store = open();
    store->weekPlan().retryWeeklyFeedbackReport(clock, utc);
    EXPECT_EQ(store->weekPlan().weeklyFeedbackReportPhase(), ReportPhase::loading);
    EXPECT_EQ(store->weekPlan().weeklyFeedbackReport(), WeeklyFeedbackReport::empty());
    for (const auto component : { Component::changes, Component::understanding, Component::nextWeek })
        EXPECT_EQ(state(*store, component).phase, Phase::loading);
    EXPECT_EQ(store->weekPlan().weeklyFeedbackReportWeekKey(), QStringLiteral("2026-03-02"));

    ASSERT_TRUE(settled(*store));
    EXPECT_EQ(state(*store, Component::understanding), (ReportComponentState { Phase::ready, std::nullopt }));
    EXPECT_EQ(state(*store, Component::changes), (ReportComponentState { Phase::empty, std::nullopt }));
    EXPECT_EQ(state(*store, Component::nextWeek), (ReportComponentState { Phase::failed, ReportErrorCategory::server }));
    EXPECT_EQ(store->weekPlan().weeklyFeedbackReportPhase(), ReportPhase::ready);
    EXPECT_EQ(store->weekPlan().weeklyFeedbackReportErrorCategory(), ReportErrorCategory::server);
    ASSERT_TRUE(store->weekPlan().weeklyFeedbackReport());
    ASSERT_EQ(store->weekPlan().weeklyFeedbackReport()->insights.size(), 1U);
    EXPECT_EQ(store->weekPlan().weeklyFeedbackReport()->insights.front().section.body, QStringLiteral("上午更专注"));

    // One batch for the three requests, each with its own request id and component.
    const auto sent = service.sent();
    ASSERT_EQ(sent.size(), 3U);
    std::set<QString> batches;
    std::set<QString> ids;
    std::set<QString> components;
    for (const auto& body : sent) {
        batches.insert(body.value("generationBatchId").toString());
        ids.insert(body.value("requestId").toString());
        components.insert(body.value("component").toString());
        EXPECT_EQ(body.value("weekStart").toString(), QStringLiteral("2026-03-02"));
    }
    EXPECT_EQ(batches.size(), 1U);
    EXPECT_EQ(ids.size(), 3U);
    EXPECT_EQ(components, (std::set<QString> { "changes", "understanding", "nextWeek" }));
}

TEST_F(StoreWeeklyFeedbackReportTest, AllFailingComponentsFailTheRun)
{
    for (const char* name : { "changes", "understanding", "nextWeek" })
        service.replies[QString::fromLatin1(name)] = { 500, {}, 0 };
    auto store = open();
    store->weekPlan().retryWeeklyFeedbackReport(clock, utc);
    ASSERT_TRUE(settled(*store));
    EXPECT_EQ(store->weekPlan().weeklyFeedbackReportPhase(), ReportPhase::failed);
    EXPECT_EQ(store->weekPlan().weeklyFeedbackReportErrorCategory(), ReportErrorCategory::server);
    EXPECT_EQ(store->weekPlan().weeklyFeedbackReport(), WeeklyFeedbackReport::empty());
}

TEST_F(StoreWeeklyFeedbackReportTest, RefusedRunsPublishWhyAndSendNothing)
{
    struct Case {
        const char* name;
        bool withClient;
        bool withBlock;
        WeekPlanMode mode;
        bool insight;
        ReportPhase phase;
        std::optional<ReportErrorCategory> category;
    };
    // The stores share one database file: the case without a block comes first.
    const std::vector<Case> cases {
        { "no block in the week", true, false, WeekPlanMode::feedback, true, ReportPhase::unavailable, std::nullopt },
        { "plan mode", true, true, WeekPlanMode::plan, true, ReportPhase::unavailable, std::nullopt },
        { "insight off", true, true, WeekPlanMode::feedback, false, ReportPhase::unavailable, std::nullopt },
        { "no client", false, true, WeekPlanMode::feedback, true, ReportPhase::unavailable, ReportErrorCategory::configuration },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = open(c.withClient, c.withBlock);
        store->weekPlan().setWeekPlanMode(c.mode);
        auto settings = store->settings().settings();
        settings.ai.insight = c.insight;
        store->settings().setSettings(settings);
        store->weekPlan().retryWeeklyFeedbackReport(clock, utc);
        EXPECT_EQ(store->weekPlan().weeklyFeedbackReportPhase(), c.phase);
        EXPECT_EQ(store->weekPlan().weeklyFeedbackReportErrorCategory(), c.category);
        EXPECT_FALSE(store->weekPlan().weeklyFeedbackReport());
        EXPECT_TRUE(store->weekPlan().weeklyFeedbackComponentStates().empty());
        EXPECT_FALSE(store->weekPlan().weeklyFeedbackReportWeekKey());
        EXPECT_EQ(store->weekPlan().isWeeklyFeedbackReportConfigured(), c.withClient);
    }
    QTest::qWait(50);
    EXPECT_TRUE(service.sent().empty());
}

TEST_F(StoreWeeklyFeedbackReportTest, AnUnreadableWeekFailsAsTransport)
{
    auto store = open();
    store->weekPlan().setWeekPlanWeekKey(QStringLiteral("next week"));
    store->weekPlan().retryWeeklyFeedbackReport(clock, utc);
    EXPECT_EQ(store->weekPlan().weeklyFeedbackReportPhase(), ReportPhase::failed);
    EXPECT_EQ(store->weekPlan().weeklyFeedbackReportErrorCategory(), ReportErrorCategory::transport);
}

TEST_F(StoreWeeklyFeedbackReportTest, AnAnswerAfterTheWeekChangedIsDropped)
{
    service.replies[QStringLiteral("changes")] = { 200, WeeklyReportService::overall("这周", "更稳"), 200 };
    auto store = open();
    store->weekPlan().retryWeeklyFeedbackReport(clock, utc);
    ASSERT_TRUE(service.server.waitForRequests(3));
    store->weekPlan().resetWeeklyFeedbackReport(); // what a move to another week does
    store->weekPlan().setWeekPlanWeekKey(QStringLiteral("2026-02-23"));
    // Every answer written, then a moment for the store to have taken in what it would.
    ASSERT_TRUE(service.server.waitForAnswers(3));
    QTest::qWait(100);
    EXPECT_EQ(store->weekPlan().weeklyFeedbackReportPhase(), ReportPhase::idle);
    EXPECT_FALSE(store->weekPlan().weeklyFeedbackReport());
    EXPECT_TRUE(store->weekPlan().weeklyFeedbackComponentStates().empty());
    EXPECT_FALSE(store->weekPlan().weeklyFeedbackReportWeekKey());
}

TEST_F(StoreWeeklyFeedbackReportTest, AnswersOutsideFeedbackModeAreDroppedButTheRunKeepsItsWeek)
{
    service.replies[QStringLiteral("changes")] = { 200, WeeklyReportService::overall("这周", "更稳"), 150 };
    auto store = open();
    store->weekPlan().retryWeeklyFeedbackReport(clock, utc);
    store->weekPlan().setWeekPlanMode(WeekPlanMode::plan); // without the shell, nothing resets the run
    ASSERT_TRUE(service.server.waitForAnswers(3));
    QTest::qWait(100);
    EXPECT_EQ(state(*store, Component::changes).phase, Phase::loading);
    EXPECT_FALSE(store->weekPlan().weeklyFeedbackReport()->overallView);
}

TEST_F(StoreWeeklyFeedbackReportTest, RetryingOneComponentKeepsTheBatchAndDropsTheOldAnswer)
{
    service.replies[QStringLiteral("understanding")] = { 200, WeeklyReportService::insights({ { "节奏", "上午" } }), 0 };
    service.replies[QStringLiteral("changes")] = { 200, WeeklyReportService::overall("变化", "更稳"), 0 };
    service.replies[QStringLiteral("nextWeek")] = { 200, WeeklyReportService::suggestions({ { "旧建议", "" } }), 600 };
    auto store = open();
    store->weekPlan().retryWeeklyFeedbackReport(clock, utc);
    ASSERT_TRUE(QTest::qWaitFor([&] { return state(*store, Component::changes).phase == Phase::ready
                                             && state(*store, Component::understanding).phase == Phase::ready; },
        20000));
    // The old nextWeek request is still out; its answer must not land after the retry.
    service.replies[QStringLiteral("nextWeek")] = { 200, WeeklyReportService::suggestions({ { "新建议", "理由" } }), 0 };
    store->weekPlan().retryWeeklyFeedbackComponent(Component::nextWeek);
    EXPECT_EQ(state(*store, Component::nextWeek).phase, Phase::loading);
    ASSERT_TRUE(settled(*store));
    // The old answer written too, then a moment for it to have landed if it would.
    ASSERT_TRUE(service.server.waitForAnswers(4));
    QTest::qWait(100);
    const auto sent = service.sent();
    ASSERT_EQ(sent.size(), 4U);
    EXPECT_EQ(sent[3].value("component").toString(), QStringLiteral("nextWeek"));
    EXPECT_EQ(sent[3].value("generationBatchId"), sent[0].value("generationBatchId"));
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NE(sent[3].value("requestId"), sent[i].value("requestId"));
    const auto& report = *store->weekPlan().weeklyFeedbackReport();
    ASSERT_EQ(report.suggestions.size(), 1U);
    EXPECT_EQ(report.suggestions.front().text, QStringLiteral("新建议"));
    EXPECT_TRUE(report.overallView);
    EXPECT_EQ(report.insights.size(), 1U);

    // A failure after a success keeps the earlier part while the component shows failed.
    service.replies[QStringLiteral("understanding")] = { 502, {}, 0 };
    store->weekPlan().retryWeeklyFeedbackComponent(Component::understanding);
    ASSERT_TRUE(settled(*store));
    EXPECT_EQ(state(*store, Component::understanding).phase, Phase::failed);
    EXPECT_EQ(store->weekPlan().weeklyFeedbackReport()->insights.size(), 1U);
}

TEST_F(StoreWeeklyFeedbackReportTest, ARetryForAnotherWeekOrWithoutAClientDoesWhatItMay)
{
    auto store = open();
    store->weekPlan().retryWeeklyFeedbackComponent(Component::changes); // no run yet
    EXPECT_TRUE(store->weekPlan().weeklyFeedbackComponentStates().empty());

    service.replies[QStringLiteral("changes")] = { 200, {}, 0 };
    store->weekPlan().retryWeeklyFeedbackReport(clock, utc);
    ASSERT_TRUE(settled(*store));
    const auto states = store->weekPlan().weeklyFeedbackComponentStates();
    store->weekPlan().setWeekPlanWeekKey(QStringLiteral("2026-02-23"));
    store->weekPlan().retryWeeklyFeedbackComponent(Component::changes);
    EXPECT_EQ(store->weekPlan().weeklyFeedbackComponentStates(), states);

    store->weekPlan().setWeekPlanWeekKey(QStringLiteral("2026-03-02"));
    auto settings = store->settings().settings();
    settings.ai.insight = false;
    store->settings().setSettings(settings);
    store->weekPlan().retryWeeklyFeedbackComponent(Component::changes);
    EXPECT_EQ(state(*store, Component::changes), (ReportComponentState { Phase::unavailable, ReportErrorCategory::configuration }));
    EXPECT_EQ(service.sent().size(), 3U);
}

TEST_F(StoreWeeklyFeedbackReportTest, ResetCancelsTheCallsAndForgetsTheRun)
{
    for (const char* name : { "changes", "understanding", "nextWeek" })
        service.replies[QString::fromLatin1(name)] = { 200, {}, 0, true };
    auto store = open();
    store->weekPlan().retryWeeklyFeedbackReport(clock, utc);
    ASSERT_TRUE(service.server.waitForRequests(3));
    const int generation = store->weekPlan().weeklyFeedbackReportGeneration();
    store->weekPlan().resetWeeklyFeedbackReport();
    EXPECT_EQ(store->weekPlan().weeklyFeedbackReportGeneration(), generation + 1);
    EXPECT_EQ(store->weekPlan().weeklyFeedbackReportPhase(), ReportPhase::idle);
    EXPECT_FALSE(store->weekPlan().weeklyFeedbackReport());
    EXPECT_FALSE(store->weekPlan().weeklyFeedbackReportWeekKey());
    EXPECT_TRUE(store->weekPlan().weeklyFeedbackComponentStates().empty());
    // Nothing to retry once the run is forgotten.
    store->weekPlan().retryWeeklyFeedbackComponent(Component::changes);
    EXPECT_TRUE(store->weekPlan().weeklyFeedbackComponentStates().empty());
}

TEST_F(StoreWeeklyFeedbackReportTest, AdoptingASuggestionAppendsItToTheJudgmentAndSavesIt)
{
    auto store = open();
    using Field = WeeklyFeedbackField;
    EXPECT_FALSE(store->weekPlan().adoptWeeklyFeedbackReportCandidate(QStringLiteral("上午先写作"), Field::nextAdjustment, clock));
    EXPECT_FALSE(store->weekPlan().weeklyFeedback().nextAdjustment);

    service.replies[QStringLiteral("nextWeek")] = { 200, WeeklyReportService::suggestions({ { "上午先写作", "" } }), 0 };
    store->weekPlan().retryWeeklyFeedbackReport(clock, utc);
    ASSERT_TRUE(settled(*store));
    EXPECT_FALSE(store->weekPlan().adoptWeeklyFeedbackReportCandidate(QStringLiteral(" \n\t"), Field::nextAdjustment, clock));
    EXPECT_TRUE(store->weekPlan().adoptWeeklyFeedbackReportCandidate(QStringLiteral("  上午先写作\n"), Field::nextAdjustment, clock));
    EXPECT_EQ(store->weekPlan().weeklyFeedback().nextAdjustment, QStringLiteral("上午先写作"));
    EXPECT_TRUE(store->weekPlan().adoptWeeklyFeedbackReportCandidate(QStringLiteral("下午开会"), Field::nextAdjustment, clock));
    EXPECT_TRUE(store->weekPlan().adoptWeeklyFeedbackReportCandidate(QStringLiteral("下午开会"), Field::nextAdjustment, clock));
    EXPECT_EQ(store->weekPlan().weeklyFeedback().nextAdjustment, QStringLiteral("上午先写作\n\n下午开会\n\n下午开会"));
    EXPECT_FALSE(store->weekPlan().weeklyFeedback().keptJudgment);
    const auto saved = store->weekPlanRepository()->loadWeeklyFeedbackJudgment(QStringLiteral("2026-03-02"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->nextAdjustment, store->weekPlan().weeklyFeedback().nextAdjustment);
}

// A text whose save failed is the one the adoption builds on: after the write works again
// both the typed text and the suggestion are stored.
TEST_F(StoreWeeklyFeedbackReportTest, AdoptingAfterAFailedSaveKeepsTheTypedText)
{
    service.replies[QStringLiteral("nextWeek")] = { 200, WeeklyReportService::suggestions({ { "上午先写作", "" } }), 0 };
    auto store = open();
    store->weekPlan().retryWeeklyFeedbackReport(clock, utc);
    ASSERT_TRUE(settled(*store));
    rawSQL(QStringLiteral("CREATE TRIGGER break_judgment BEFORE INSERT ON weekly_feedback_judgments BEGIN "
                          "SELECT RAISE(ABORT, 'disk is full'); END;"));
    EXPECT_FALSE(store->weekPlan().setWeeklyFeedback(WeeklyFeedbackField::nextAdjustment, QStringLiteral("少开会"), clock));
    EXPECT_FALSE(store->weekPlan().weeklyFeedback().nextAdjustment);
    // Still failing: the suggestion joins the waiting text, not the published one.
    EXPECT_FALSE(store->weekPlan().adoptWeeklyFeedbackReportCandidate(
        QStringLiteral("上午先写作"), WeeklyFeedbackField::nextAdjustment, clock));
    EXPECT_EQ(store->weekPlan().pendingWeeklyFeedback()->nextAdjustment, QStringLiteral("少开会\n\n上午先写作"));
    rawSQL(QStringLiteral("DROP TRIGGER break_judgment;"));
    EXPECT_TRUE(store->weekPlan().adoptWeeklyFeedbackReportCandidate(
        QStringLiteral("周五复盘"), WeeklyFeedbackField::nextAdjustment, clock.addSecs(60)));
    const QString expected = QStringLiteral("少开会\n\n上午先写作\n\n周五复盘");
    EXPECT_EQ(store->weekPlan().weeklyFeedback().nextAdjustment, expected);
    const auto saved = store->weekPlanRepository()->loadWeeklyFeedbackJudgment(QStringLiteral("2026-03-02"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->nextAdjustment, expected);
    EXPECT_FALSE(store->weekPlan().pendingWeeklyFeedback());
}

} // namespace
