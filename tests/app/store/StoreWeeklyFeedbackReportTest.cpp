#include "StoreTestSupport.h"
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
            TodayZedeRiviViewState day = store->todayFlow();
            TimeBlock block;
            block.id = QUuid::createUuid();
            block.startAt = clock.addSecs(-3600);
            block.endAt = clock.addSecs(-1800);
            block.title = QStringLiteral("写周报");
            day.blocks = { block };
            store->repository()->save(day);
        }
        store->setWeekPlanMode(WeekPlanMode::feedback);
        return store;
    }
    ReportComponentState state(const AppStore& store, Component component) const
    {
        return store.weeklyFeedbackComponentState(component);
    }
    // Waits until no component is loading any more.
    static bool settled(const AppStore& store)
    {
        return QTest::qWaitFor([&] { return store.weeklyFeedbackReportPhase() != ReportPhase::loading; }, 20000);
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
    store->retryWeeklyFeedbackReport(clock, utc);
    EXPECT_EQ(store->weeklyFeedbackReportPhase(), ReportPhase::loading);
    EXPECT_EQ(store->weeklyFeedbackReport(), WeeklyFeedbackReport::empty());
    for (const auto component : { Component::changes, Component::understanding, Component::nextWeek })
        EXPECT_EQ(state(*store, component).phase, Phase::loading);
    EXPECT_EQ(store->weeklyFeedbackReportWeekKey(), QStringLiteral("2026-03-02"));

    ASSERT_TRUE(settled(*store));
    EXPECT_EQ(state(*store, Component::understanding), (ReportComponentState { Phase::ready, std::nullopt }));
    EXPECT_EQ(state(*store, Component::changes), (ReportComponentState { Phase::empty, std::nullopt }));
    EXPECT_EQ(state(*store, Component::nextWeek), (ReportComponentState { Phase::failed, ReportErrorCategory::server }));
    EXPECT_EQ(store->weeklyFeedbackReportPhase(), ReportPhase::ready);
    EXPECT_EQ(store->weeklyFeedbackReportErrorCategory(), ReportErrorCategory::server);
    ASSERT_TRUE(store->weeklyFeedbackReport());
    ASSERT_EQ(store->weeklyFeedbackReport()->insights.size(), 1U);
    EXPECT_EQ(store->weeklyFeedbackReport()->insights.front().section.body, QStringLiteral("上午更专注"));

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
    store->retryWeeklyFeedbackReport(clock, utc);
    ASSERT_TRUE(settled(*store));
    EXPECT_EQ(store->weeklyFeedbackReportPhase(), ReportPhase::failed);
    EXPECT_EQ(store->weeklyFeedbackReportErrorCategory(), ReportErrorCategory::server);
    EXPECT_EQ(store->weeklyFeedbackReport(), WeeklyFeedbackReport::empty());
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
        store->setWeekPlanMode(c.mode);
        auto settings = store->settings().settings();
        settings.ai.insight = c.insight;
        store->settings().setSettings(settings);
        store->retryWeeklyFeedbackReport(clock, utc);
        EXPECT_EQ(store->weeklyFeedbackReportPhase(), c.phase);
        EXPECT_EQ(store->weeklyFeedbackReportErrorCategory(), c.category);
        EXPECT_FALSE(store->weeklyFeedbackReport());
        EXPECT_TRUE(store->weeklyFeedbackComponentStates().empty());
        EXPECT_FALSE(store->weeklyFeedbackReportWeekKey());
        EXPECT_EQ(store->isWeeklyFeedbackReportConfigured(), c.withClient);
    }
    QTest::qWait(50);
    EXPECT_TRUE(service.sent().empty());
}

TEST_F(StoreWeeklyFeedbackReportTest, AnUnreadableWeekFailsAsTransport)
{
    auto store = open();
    store->setWeekPlanWeekKey(QStringLiteral("next week"));
    store->retryWeeklyFeedbackReport(clock, utc);
    EXPECT_EQ(store->weeklyFeedbackReportPhase(), ReportPhase::failed);
    EXPECT_EQ(store->weeklyFeedbackReportErrorCategory(), ReportErrorCategory::transport);
}

TEST_F(StoreWeeklyFeedbackReportTest, AnAnswerAfterTheWeekChangedIsDropped)
{
    service.replies[QStringLiteral("changes")] = { 200, WeeklyReportService::overall("这周", "更稳"), 200 };
    auto store = open();
    store->retryWeeklyFeedbackReport(clock, utc);
    ASSERT_TRUE(service.server.waitForRequests(3));
    store->resetWeeklyFeedbackReport(); // what a move to another week does
    store->setWeekPlanWeekKey(QStringLiteral("2026-02-23"));
    QTest::qWait(400);
    EXPECT_EQ(store->weeklyFeedbackReportPhase(), ReportPhase::idle);
    EXPECT_FALSE(store->weeklyFeedbackReport());
    EXPECT_TRUE(store->weeklyFeedbackComponentStates().empty());
    EXPECT_FALSE(store->weeklyFeedbackReportWeekKey());
}

TEST_F(StoreWeeklyFeedbackReportTest, AnswersOutsideFeedbackModeAreDroppedButTheRunKeepsItsWeek)
{
    service.replies[QStringLiteral("changes")] = { 200, WeeklyReportService::overall("这周", "更稳"), 150 };
    auto store = open();
    store->retryWeeklyFeedbackReport(clock, utc);
    store->setWeekPlanMode(WeekPlanMode::plan); // without the shell, nothing resets the run
    QTest::qWait(400);
    EXPECT_EQ(state(*store, Component::changes).phase, Phase::loading);
    EXPECT_FALSE(store->weeklyFeedbackReport()->overallView);
}

TEST_F(StoreWeeklyFeedbackReportTest, RetryingOneComponentKeepsTheBatchAndDropsTheOldAnswer)
{
    service.replies[QStringLiteral("understanding")] = { 200, WeeklyReportService::insights({ { "节奏", "上午" } }), 0 };
    service.replies[QStringLiteral("changes")] = { 200, WeeklyReportService::overall("变化", "更稳"), 0 };
    service.replies[QStringLiteral("nextWeek")] = { 200, WeeklyReportService::suggestions({ { "旧建议", "" } }), 600 };
    auto store = open();
    store->retryWeeklyFeedbackReport(clock, utc);
    ASSERT_TRUE(QTest::qWaitFor([&] { return state(*store, Component::changes).phase == Phase::ready
                                             && state(*store, Component::understanding).phase == Phase::ready; },
        20000));
    // The old nextWeek request is still out; its answer must not land after the retry.
    service.replies[QStringLiteral("nextWeek")] = { 200, WeeklyReportService::suggestions({ { "新建议", "理由" } }), 0 };
    store->retryWeeklyFeedbackComponent(Component::nextWeek);
    EXPECT_EQ(state(*store, Component::nextWeek).phase, Phase::loading);
    ASSERT_TRUE(settled(*store));
    QTest::qWait(800);
    const auto sent = service.sent();
    ASSERT_EQ(sent.size(), 4U);
    EXPECT_EQ(sent[3].value("component").toString(), QStringLiteral("nextWeek"));
    EXPECT_EQ(sent[3].value("generationBatchId"), sent[0].value("generationBatchId"));
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NE(sent[3].value("requestId"), sent[i].value("requestId"));
    const auto& report = *store->weeklyFeedbackReport();
    ASSERT_EQ(report.suggestions.size(), 1U);
    EXPECT_EQ(report.suggestions.front().text, QStringLiteral("新建议"));
    EXPECT_TRUE(report.overallView);
    EXPECT_EQ(report.insights.size(), 1U);

    // A failure after a success keeps the earlier part while the component shows failed.
    service.replies[QStringLiteral("understanding")] = { 502, {}, 0 };
    store->retryWeeklyFeedbackComponent(Component::understanding);
    ASSERT_TRUE(settled(*store));
    EXPECT_EQ(state(*store, Component::understanding).phase, Phase::failed);
    EXPECT_EQ(store->weeklyFeedbackReport()->insights.size(), 1U);
}

TEST_F(StoreWeeklyFeedbackReportTest, ARetryForAnotherWeekOrWithoutAClientDoesWhatItMay)
{
    auto store = open();
    store->retryWeeklyFeedbackComponent(Component::changes); // no run yet
    EXPECT_TRUE(store->weeklyFeedbackComponentStates().empty());

    service.replies[QStringLiteral("changes")] = { 200, {}, 0 };
    store->retryWeeklyFeedbackReport(clock, utc);
    ASSERT_TRUE(settled(*store));
    const auto states = store->weeklyFeedbackComponentStates();
    store->setWeekPlanWeekKey(QStringLiteral("2026-02-23"));
    store->retryWeeklyFeedbackComponent(Component::changes);
    EXPECT_EQ(store->weeklyFeedbackComponentStates(), states);

    store->setWeekPlanWeekKey(QStringLiteral("2026-03-02"));
    auto settings = store->settings().settings();
    settings.ai.insight = false;
    store->settings().setSettings(settings);
    store->retryWeeklyFeedbackComponent(Component::changes);
    EXPECT_EQ(state(*store, Component::changes), (ReportComponentState { Phase::unavailable, ReportErrorCategory::configuration }));
    EXPECT_EQ(service.sent().size(), 3U);
}

TEST_F(StoreWeeklyFeedbackReportTest, ResetCancelsTheCallsAndForgetsTheRun)
{
    for (const char* name : { "changes", "understanding", "nextWeek" })
        service.replies[QString::fromLatin1(name)] = { 200, {}, 0, true };
    auto store = open();
    store->retryWeeklyFeedbackReport(clock, utc);
    ASSERT_TRUE(service.server.waitForRequests(3));
    const int generation = store->weeklyFeedbackReportGeneration();
    store->resetWeeklyFeedbackReport();
    EXPECT_EQ(store->weeklyFeedbackReportGeneration(), generation + 1);
    EXPECT_EQ(store->weeklyFeedbackReportPhase(), ReportPhase::idle);
    EXPECT_FALSE(store->weeklyFeedbackReport());
    EXPECT_FALSE(store->weeklyFeedbackReportWeekKey());
    EXPECT_TRUE(store->weeklyFeedbackComponentStates().empty());
    // Nothing to retry once the run is forgotten.
    store->retryWeeklyFeedbackComponent(Component::changes);
    EXPECT_TRUE(store->weeklyFeedbackComponentStates().empty());
}

TEST_F(StoreWeeklyFeedbackReportTest, AdoptingASuggestionAppendsItToTheJudgmentAndSavesIt)
{
    auto store = open();
    using Field = WeeklyFeedbackField;
    EXPECT_FALSE(store->adoptWeeklyFeedbackReportCandidate(QStringLiteral("上午先写作"), Field::nextAdjustment, clock));
    EXPECT_FALSE(store->weeklyFeedback().nextAdjustment);

    service.replies[QStringLiteral("nextWeek")] = { 200, WeeklyReportService::suggestions({ { "上午先写作", "" } }), 0 };
    store->retryWeeklyFeedbackReport(clock, utc);
    ASSERT_TRUE(settled(*store));
    EXPECT_FALSE(store->adoptWeeklyFeedbackReportCandidate(QStringLiteral(" \n\t"), Field::nextAdjustment, clock));
    EXPECT_TRUE(store->adoptWeeklyFeedbackReportCandidate(QStringLiteral("  上午先写作\n"), Field::nextAdjustment, clock));
    EXPECT_EQ(store->weeklyFeedback().nextAdjustment, QStringLiteral("上午先写作"));
    EXPECT_TRUE(store->adoptWeeklyFeedbackReportCandidate(QStringLiteral("下午开会"), Field::nextAdjustment, clock));
    EXPECT_TRUE(store->adoptWeeklyFeedbackReportCandidate(QStringLiteral("下午开会"), Field::nextAdjustment, clock));
    EXPECT_EQ(store->weeklyFeedback().nextAdjustment, QStringLiteral("上午先写作\n\n下午开会\n\n下午开会"));
    EXPECT_FALSE(store->weeklyFeedback().keptJudgment);
    const auto saved = store->weekPlanRepository()->loadWeeklyFeedbackJudgment(QStringLiteral("2026-03-02"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->nextAdjustment, store->weeklyFeedback().nextAdjustment);
}

} // namespace
