#include "core/insights/InsightAnalysis.h"
#include "core/insights/InsightFixtures.h"
#include "core/insights/InsightTime.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace InsightFixtures;

// The analysis report: totals without double counting, one summary per day, metrics,
// facts and the four findings.

namespace {

const Theme alpha = project(1, QStringLiteral("Alpha"));

const InsightAnalysisFact* fact(const InsightAnalysisReport& report, const QString& id)
{
    for (const auto& f : report.facts) {
        if (f.id == id)
            return &f;
    }
    return nullptr;
}

std::vector<QString> findingIDs(const InsightAnalysisReport& report)
{
    std::vector<QString> ids;
    for (const auto& f : report.findings)
        ids.push_back(f.id);
    return ids;
}

} // namespace

TEST(InsightAnalysis, OverlapIsCountedOnceAndReported)
{
    const auto p = project(day(today(0), today(23)), { block(1, today(9), today(10)), block(2, today(9, 30), today(10, 30)) });
    EXPECT_EQ(p.analysis.totalRecordedSeconds, 5400);
    EXPECT_EQ(p.analysis.overlappingSeconds, 1800);
    const auto overlap = std::find_if(p.analysis.metrics.begin(), p.analysis.metrics.end(),
        [](const auto& m) { return m.id == QStringLiteral("overlap"); });
    ASSERT_NE(overlap, p.analysis.metrics.end());
    EXPECT_EQ(overlap->value, QStringLiteral("30m"));
    EXPECT_EQ(overlap->detail, QStringLiteral("已去重"));
    EXPECT_EQ(p.analysis.findings.front().id, QStringLiteral("uncertainty-overlap"));
}

// The analysis writes no time as "0m"; the projection's rows never go below "1m".
TEST(InsightAnalysis, DurationTextsKeepNoTimeApartFromTheProjections)
{
    const std::tuple<int, const char*, const char*> cases[] = { { 0, "0m", "1m" }, { 1, "1m", "1m" },
        { 59, "1m", "1m" }, { 60, "1m", "1m" }, { 3599, "59m", "59m" }, { 3600, "1h", "1h" },
        { 3660, "1h 1m", "1h 1m" }, { 5400, "1h 30m", "1h 30m" }, { 7200, "2h", "2h" } };
    for (const auto& [seconds, analysis, projection] : cases) {
        EXPECT_EQ(InsightAnalysisBuilder::durationText(seconds), QString::fromUtf8(analysis)) << seconds;
        EXPECT_EQ(InsightTime::durationText(seconds), QString::fromUtf8(projection)) << seconds;
    }
}

TEST(InsightAnalysis, AnEmptyDayHasOnlyItsCoverageFact)
{
    const auto p = project(day(today(0), today(10)), {});
    ASSERT_EQ(p.analysis.facts.size(), 1u);
    EXPECT_EQ(p.analysis.facts[0].text, QStringLiteral("今天记录 0m，共 0 段 Time Block"));
    EXPECT_TRUE(p.analysis.findings.empty());
    ASSERT_EQ(p.analysis.dailySummaries.size(), 1u);
    EXPECT_EQ(p.analysis.dailySummaries[0].durationText, QStringLiteral("无记录"));
    EXPECT_EQ(p.analysis.dailySummaries[0].sourceLabel, QStringLiteral("今天 · 无记录"));
    EXPECT_EQ(p.analysis.metrics.back().value, QStringLiteral("0 段"));
    EXPECT_FALSE(p.analysis.metrics.back().detail);
    EXPECT_EQ(project(day(at(2026, 3, 4), today(10)), {}).analysis.facts[0].text,
        QStringLiteral("这一天记录 0m，共 0 段 Time Block"));
}

TEST(InsightAnalysis, APastWeekNamesItsEmptyDays)
{
    const auto p = project(week(at(2026, 2, 23), today(10)),
        { block(1, at(2026, 2, 23, 9), at(2026, 2, 23, 10), alpha), block(2, at(2026, 2, 25, 9), at(2026, 2, 25, 12), alpha),
            block(3, at(2026, 2, 27, 9), at(2026, 2, 27, 11), alpha) });
    const auto& report = p.analysis;
    ASSERT_EQ(report.dailySummaries.size(), 7u);
    EXPECT_EQ(fact(report, QStringLiteral("coverage-days"))->text, QStringLiteral("这一周 7 天中有 3 天包含 Time Block"));
    EXPECT_EQ(fact(report, QStringLiteral("coverage-days"))->value, 3);
    const auto* emptyDay = fact(report, QStringLiteral("rhythm-day-2026-02-24"));
    ASSERT_TRUE(emptyDay);
    EXPECT_TRUE(emptyDay->text.contains(QStringLiteral("无 Time Block 记录")));
    EXPECT_EQ(emptyDay->comparisonBasis, InsightComparisonBasis::sourceCoverage);
    const auto ids = findingIDs(report);
    ASSERT_GE(ids.size(), 3u);
    EXPECT_EQ(ids[1], QStringLiteral("rhythm-largest-day"));
    EXPECT_EQ(ids[2], QStringLiteral("coverage-empty-days"));
    EXPECT_EQ(report.findings[1].title, QStringLiteral("2月25日 · 周三的记录最多"));
    EXPECT_EQ(report.findings[2].title, QStringLiteral("4 天没有可用 Time Block"));
    EXPECT_EQ(report.findings[2].sourceTarget, InsightSourceTarget::ofDay(at(2026, 2, 24)));
}

TEST(InsightAnalysis, TheCurrentWeekSummarisesTheDaysBegun)
{
    const auto p = project(week(at(2026, 3, 4), at(2026, 3, 4, 10)), {});
    EXPECT_EQ(p.analysis.dailySummaries.size(), 3u);
    EXPECT_EQ(p.analysis.dailySummaries[0].dateLabel, QStringLiteral("3月2日 · 周一"));
    EXPECT_EQ(p.analysis.includedDayCount, 3);
}

TEST(InsightAnalysis, ThePrimaryShareIsRoundedAndCapped)
{
    const Theme beta = project(2, QStringLiteral("Beta"));
    // 2,999 of 6,000 s: 49.98 % reads 50 %.
    const auto p = project(day(today(0), today(23)),
        { block(1, today(9), today(9, 49, 59), alpha), block(2, today(10), today(10, 30), beta),
            block(3, today(11), today(11, 20, 1), beta) });
    ASSERT_EQ(p.analysis.totalRecordedSeconds, 6000);
    const auto allocation = std::find_if(p.analysis.findings.begin(), p.analysis.findings.end(),
        [](const auto& f) { return f.id == QStringLiteral("allocation-primary"); });
    ASSERT_NE(allocation, p.analysis.findings.end());
    EXPECT_TRUE(allocation->detail.endsWith(QStringLiteral("约占已记录时间的 50%")));
}

TEST(InsightAnalysis, DaySummaryLongestIntervalFallsBackToSettledBlocks)
{
    ProjectedFocusSession tiny { FocusTimelineSession::manual(manualSession(9, today(12), today(12, 0, 0))), 1, 0, {}, {}, {} };
    auto settled = block(1, today(9), today(10), alpha);
    auto pending = block(2, today(10), today(13), alpha, TimeBlockLabel::coding, TimeBlockState::needsConfirmation);
    const auto p = project(day(today(0), today(23)), { settled, pending }, {}, { tiny });
    EXPECT_EQ(p.analysis.dailySummaries[0].longestInterval, QStringLiteral("Time Block 1h"));
    EXPECT_EQ(p.analysis.dailySummaries[0].evidenceSpan, QStringLiteral("09:00 - 13:00"));
    EXPECT_EQ(p.analysis.dailySummaries[0].pendingCount, 1);
}

TEST(InsightAnalysis, IntentionNeedsReadyData)
{
    const DirectionExpectation hour { ExpectationKind::invest, ExpectationPeriod::daily, 1, ExpectationUnit::hour };
    const std::vector<TimeBlock> ready { block(1, today(9), today(10), alpha), block(2, today(10), today(11), alpha),
        block(3, today(11), today(12), alpha) };
    const auto p = project(day(today(0), today(23)), ready, { direction(alpha, hour) });
    ASSERT_EQ(p.dataState, InsightDataState::ready);
    EXPECT_TRUE(fact(p.analysis, QStringLiteral("intention-primary")));
    auto unsure = ready;
    for (auto& b : unsure)
        b.state = TimeBlockState::needsConfirmation;
    EXPECT_FALSE(fact(project(day(today(0), today(23)), unsure, { direction(alpha, hour) }).analysis,
        QStringLiteral("intention-primary")));
}
