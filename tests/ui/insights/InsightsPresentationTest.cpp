#include "core/insights/InsightFixtures.h"
#include "ui/insights/InsightsPresentation.h"
#include "ui/style/AppColor.h"

#include <gtest/gtest.h>

using namespace InsightFixtures;
namespace P = InsightsPresentation;

// What the insights page shows, without a display.

TEST(InsightsPresentation, DayDetailLines)
{
    InsightDailySummary day;
    day.durationSeconds = 0;
    day.blockCount = 4;
    day.pendingCount = 2;
    day.primaryLabel = QStringLiteral("Coding");
    EXPECT_EQ(P::dayDetail(day), QStringLiteral("不推断原因"));
    day.durationSeconds = 10;
    day.primaryLabel.reset();
    day.pendingCount = 0;
    day.blockCount = 0;
    EXPECT_EQ(P::dayDetail(day), QStringLiteral("0 段"));
    day.longestInterval = QStringLiteral("Focus 25m");
    day.pendingCount = 1;
    EXPECT_EQ(P::dayDetail(day), QStringLiteral("Focus 25m · 1 待确认"));
    day.evidenceSpan = QStringLiteral("09:00 - 11:00");
    day.primaryLabel = QStringLiteral("Coding");
    EXPECT_EQ(P::dayDetail(day), QStringLiteral("09:00 - 11:00 · Coding · 1 待确认"));
    day.evidenceSpan = QString();
    day.pendingCount = 0;
    day.primaryLabel.reset();
    EXPECT_EQ(P::dayDetail(day), QString());
}

TEST(InsightsPresentation, DayBarsNeverDivideByZero)
{
    InsightDailySummary day;
    day.durationSeconds = 0;
    EXPECT_FALSE(P::dayFill(day, 0));
    day.durationSeconds = 100;
    EXPECT_EQ(P::dayFill(day, 100), 1.0);
    EXPECT_EQ(P::dayFill(day, 10'000), 0.04);
    EXPECT_EQ(P::dayFill(day, 0), 1.0);
    EXPECT_EQ(P::barFill(-0.2), 0);
    EXPECT_EQ(P::barFill(1.7), 1);
    EXPECT_EQ(P::barFill(std::nan("")), 0);
}

TEST(InsightsPresentation, AllocationRowsPairItemsWithTheirIntent)
{
    InsightDistributionItem item;
    item.id = QStringLiteral("direction-x");
    item.title = QStringLiteral("Alpha");
    item.detail = QStringLiteral("1h");
    item.progress = 0.5;
    item.durationSeconds = 3600;
    item.projectID = id(1);
    item.colorToken = ThemeColorToken::plum;
    item.sourceTarget = InsightSourceTarget::ofBlocks({ id(5) });
    InsightIntentRow byID;
    byID.id = QStringLiteral("actual-") + Json::uuidText(id(1));
    byID.title = QStringLiteral("另一个名字");
    byID.meta = QStringLiteral("无预期 · 实际 1h");
    byID.delta = QStringLiteral("无预期");
    byID.progress = 0.9;
    byID.colorToken = ThemeColorToken::lime;
    InsightIntentRow expectationOnly;
    expectationOnly.id = QStringLiteral("E");
    expectationOnly.actualSeconds = 0;
    expectationOnly.expectationText = QString();
    expectationOnly.delta = QStringLiteral("比预期少 1h");
    InsightIntentRow noExpectation = expectationOnly;
    noExpectation.expectationText.reset();
    InsightIntentRow someTime = expectationOnly;
    someTime.actualSeconds = 1;

    EXPECT_EQ(P::matchingIntent(item, { expectationOnly, byID })->id, byID.id);
    const auto row = P::rowFromItem(item, byID);
    EXPECT_EQ(row.meta, byID.meta);
    EXPECT_EQ(row.progress, 0.5); // the item's, not the row's
    EXPECT_EQ(row.colorToken, ThemeColorToken::plum);
    EXPECT_EQ(row.target, item.sourceTarget);
    const auto bare = P::rowFromItem(item, std::nullopt);
    EXPECT_EQ(bare.meta, QStringLiteral("实际 1h"));
    EXPECT_FALSE(bare.delta);

    InsightDistributionItem unassigned = item;
    unassigned.projectID.reset();
    InsightIntentRow same;
    same.title = item.title;
    same.actualSeconds = item.durationSeconds;
    same.sourceTarget = InsightSourceTarget::ofDirection(id(9), { id(5) });
    EXPECT_EQ(P::matchingIntent(unassigned, { someTime, same })->sourceTarget, same.sourceTarget);
    same.sourceTarget = InsightSourceTarget::ofDirection(id(9), { id(6) });
    EXPECT_FALSE(P::matchingIntent(unassigned, { same }));

    const auto only = P::expectationOnlyRows({ noExpectation, someTime, expectationOnly });
    ASSERT_EQ(only.size(), 1u);
    const auto rows = P::projectAllocationRows({}, { expectationOnly });
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].delta, QStringLiteral("比预期少 1h"));
}

TEST(InsightsPresentation, FlowCompositionFallsBackToTheStableFact)
{
    InsightFinding rhythm;
    rhythm.dimension = InsightAnalysisDimension::rhythm;
    InsightFinding continuity = rhythm;
    continuity.dimension = InsightAnalysisDimension::continuity;
    InsightFact pending;
    pending.id = QStringLiteral("pending");
    InsightFact stable;
    stable.id = QStringLiteral("stable-a");
    InsightFact stableToo = stable;
    stableToo.id = QStringLiteral("stable-b");
    EXPECT_EQ(P::FlowComposition::make({ rhythm }, { pending, stable, stableToo }, std::nullopt, 0).fallbackContinuityFact, stable);
    EXPECT_FALSE(P::FlowComposition::make({ rhythm, continuity }, { stable }, std::nullopt, 2).fallbackContinuityFact);
    EXPECT_FALSE(P::FlowComposition::make({}, { pending }, std::nullopt, 0).showsFocusCount);
    EXPECT_EQ(P::focusCountText(0), QStringLiteral("独立 Focus · 0 段"));
}

TEST(InsightsPresentation, DrawerResponsesByPhase)
{
    const auto projection = project(day(today(0), today(10)), {});
    using Phase = InsightAskPhase;
    P::DrawerState idle;
    EXPECT_FALSE(P::response(idle, projection));
    EXPECT_EQ(P::heading(idle), QStringLiteral("可以从这里开始"));
    EXPECT_FALSE(P::canSubmit(idle));
    idle.askText = QStringLiteral(" \n");
    EXPECT_FALSE(P::canSubmit(idle));
    idle.selectedQuestion = InsightQuestion::summary;
    EXPECT_FALSE(P::response(idle, projection));

    P::DrawerState settings;
    settings.selectedQuestion = InsightQuestion::openSettings;
    const auto local = *P::response(settings, projection);
    EXPECT_EQ(local.answerText, QStringLiteral("隐私、采集、AI 和通知控制要到设置里调整。"));
    EXPECT_EQ(local.link->title, QStringLiteral("去设置"));
    EXPECT_EQ(local.link->destination, ShellSection::settings);
    EXPECT_EQ(P::heading(settings), QStringLiteral("换个角度"));

    P::DrawerState loading;
    loading.phase = Phase::loading;
    loading.askText = QStringLiteral("总结今天");
    EXPECT_FALSE(P::canSubmit(loading));
    EXPECT_EQ(P::response(loading, projection)->answerText, QStringLiteral("正在根据今天的时间事实整理…"));

    P::DrawerState failed;
    failed.phase = Phase::error;
    failed.selectedQuestion = InsightQuestion::summary;
    const auto error = *P::response(failed, projection);
    EXPECT_EQ(error.answerText, QStringLiteral("暂时无法获得在线回答。"));
    EXPECT_TRUE(error.showsRetry);
    EXPECT_EQ(error.link->title, QStringLiteral("查看来源"));
    failed.lacksHost = true;
    const auto noHost = *P::response(failed, projection);
    EXPECT_EQ(noHost.answerText, QStringLiteral("此版本未配置在线服务，无法在线回答；本页的时间事实照常可用。"));
    EXPECT_FALSE(noHost.showsRetry);
    failed.switchedOff = true;
    const auto switchedOff = *P::response(failed, projection);
    EXPECT_EQ(switchedOff.answerText, QStringLiteral("在线洞察已关闭，不会在线回答；本页的时间事实照常可用。"));
    EXPECT_FALSE(switchedOff.showsRetry);

    P::DrawerState online;
    online.phase = Phase::online;
    EXPECT_EQ(P::response(online, projection)->status, QStringLiteral("在线 AI"));
    EXPECT_FALSE(P::response(online, projection)->link); // no question, no source
    online.onlineAnswer = OnlineInsightAnswer { QStringLiteral("答"), { QStringLiteral("事实") }, QStringLiteral("nothing:9"),
        QStringLiteral("r"), QStringLiteral("m"), std::nullopt };
    online.selectedQuestion = InsightQuestion::summary;
    const auto answered = *P::response(online, projection);
    EXPECT_EQ(answered.facts, std::vector<QString> { QStringLiteral("事实") });
    EXPECT_EQ(answered.link->target, projection.allBlocksSourceTarget); // the question's own source
}

TEST(InsightsPresentation, TopBarTextsAndTheGrid)
{
    EXPECT_EQ(P::previousTooltip(InsightRange::day), QStringLiteral("前一天"));
    EXPECT_EQ(P::nextTooltip(InsightRange::week), QStringLiteral("下一周"));
    EXPECT_EQ(P::aiToggleLook(true).fill, AppColor::controlSelected());
    EXPECT_EQ(P::aiToggleLook(false).stroke, AppColor::border());
    EXPECT_EQ(P::adaptiveColumns(100, 12), 1);
    EXPECT_EQ(P::adaptiveColumns(292, 12), 2);
    EXPECT_EQ(P::adaptiveColumns(291, 12), 1);
    EXPECT_EQ(P::supportingCount(project(week(today(0), today(10)), {})), QStringLiteral("0 段时间块"));
    EXPECT_FALSE(P::supportingCount(project(day(today(0), today(10)), {})));
    EXPECT_EQ(P::pendingLinkText(1), QStringLiteral("1 段待确认会限制当前结论"));
}

TEST(InsightsPresentation, TodaysRangeFollowsThePresentMomentByWholeMinutes)
{
    const struct {
        const char* name;
        InsightRangeSelection selection;
        QDateTime present;
        bool reloads;
    } cases[] = {
        { "59 s later", day(today(0), today(9, 20)), today(9, 20, 59), false },
        { "a minute later", day(today(0), today(9, 20)), today(9, 21), true },
        { "the week of today", week(today(0), today(9, 20)), today(9, 40), true },
        { "a past day", day(today(0).addDays(-1), today(9, 20)), today(9, 40), false },
        { "an earlier moment", day(today(0), today(9, 20)), today(9, 0), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(P::presentMomentOutgrew(c.selection, c.present), c.reloads) << c.name;
}
