#include "core/insights/InsightFixtures.h"

#include <gtest/gtest.h>

using namespace InsightFixtures;

// The projection of a range: data state, distributions, intent rows, the stable stretch
// and the sources behind figures.

namespace {

const Theme alpha = project(1, QStringLiteral("Alpha"));
const Theme beta = project(2, QStringLiteral("Beta"), ThemeColorToken::plum);

std::vector<TimeBlock> threeBlocks(int lastMinutes, TimeBlockState state = TimeBlockState::confirmed)
{
    return { block(1, today(9), today(9, 10), alpha, TimeBlockLabel::coding, state),
        block(2, today(10), today(10, 10), alpha), block(3, today(11), today(11, lastMinutes), beta) };
}

} // namespace

TEST(InsightProjection, AnEmptyRangeIsInsufficientWithItsFallbackTexts)
{
    const auto p = project(day(today(0), today(10)), {});
    EXPECT_EQ(p.dataState, InsightDataState::insufficient);
    EXPECT_EQ(p.pendingRatio, 0);
    EXPECT_FALSE(p.hasSemanticUncertainty);
    EXPECT_TRUE(p.directionItems.empty());
    EXPECT_EQ(p.summaryFacts, std::vector<QString> { QStringLiteral("今天没有待确认时间块。") });
    EXPECT_EQ(p.pendingFacts, std::vector<QString> { QStringLiteral("没有待确认时间块。") });
    EXPECT_EQ(p.todayCaveat(), QStringLiteral("这个判断基于今天可见的 Time Blocks、方向预期和独立 Focus Sessions。"));
}

TEST(InsightProjection, DataStateThresholds)
{
    const auto s = day(today(0), today(23));
    std::vector<TimeBlock> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back(block(i + 1, today(8 + i), today(8 + i, 30), alpha, TimeBlockLabel::coding,
            i < 3 ? TimeBlockState::needsConfirmation : TimeBlockState::confirmed));
    std::vector<TimeBlock> fourPending = ten;
    fourPending[3].state = TimeBlockState::idle;
    std::vector<TimeBlock> halfComplete { block(1, today(8), today(9), alpha), block(2, today(9), today(10), alpha),
        block(3, today(10), today(11)), block(4, today(11), today(12)) };
    std::vector<TimeBlock> quarterComplete = halfComplete;
    quarterComplete[1].label = TimeBlockLabel::unclear;
    struct Case {
        const char* name;
        std::vector<TimeBlock> blocks;
        InsightDataState state;
        bool semanticUncertainty;
    } cases[] = {
        { "two long blocks", { block(1, today(8), today(11), alpha), block(2, today(12), today(15), alpha) },
            InsightDataState::insufficient, false },
        { "1,740 s", threeBlocks(9), InsightDataState::insufficient, false },
        { "1,800 s", threeBlocks(10), InsightDataState::ready, false },
        { "3 of 10 pending", ten, InsightDataState::ready, false },
        { "4 of 10 pending", fourPending, InsightDataState::materialUncertainty, false },
        { "2 of 4 complete", halfComplete, InsightDataState::ready, false },
        { "1 of 4 complete", quarterComplete, InsightDataState::materialUncertainty, true },
    };
    auto almost = threeBlocks(10);
    almost[2].endAt = today(11, 9, 59);
    EXPECT_EQ(project(s, almost).dataState, InsightDataState::insufficient);
    for (const auto& c : cases) {
        const auto p = project(s, c.blocks);
        EXPECT_EQ(p.dataState, c.state) << c.name;
        EXPECT_EQ(p.hasSemanticUncertainty, c.semanticUncertainty) << c.name;
    }
}

TEST(InsightProjection, SkippedBlocksAndBlocksOutsideTheRangeAreLeftOut)
{
    auto skipped = block(4, today(12), today(13), alpha, TimeBlockLabel::coding, TimeBlockState::skipped);
    const auto p = project(day(today(0), today(23)),
        { skipped, block(5, at(2026, 3, 4, 22), today(0)), block(6, at(2026, 3, 6), at(2026, 3, 6, 1)),
            block(7, at(2026, 3, 4, 23), today(1), beta) });
    EXPECT_EQ(p.blockCount, 1);
    ASSERT_EQ(p.directionItems.size(), 1u);
    EXPECT_EQ(p.directionItems[0].detail, QStringLiteral("1h"));
}

TEST(InsightProjection, DirectionItemsKeepSixByTimeThenName)
{
    std::vector<TimeBlock> blocks;
    for (int i = 0; i < 7; ++i)
        blocks.push_back(block(i + 1, today(8 + i), today(8 + i, 10 + i), project(10 + i, QStringLiteral("P%1").arg(i))));
    blocks.push_back(block(20, today(16), today(16, 5)));
    const auto many = project(day(today(0), today(23)), blocks);
    ASSERT_EQ(many.directionItems.size(), 6u);
    EXPECT_EQ(many.directionItems[0].title, QStringLiteral("P6"));
    EXPECT_EQ(many.directionItems[0].progress, 1);

    const auto tie = project(day(today(0), today(23)),
        { block(1, today(9), today(10), beta), block(2, today(10), today(11), alpha), block(3, today(11), today(11, 20)) });
    ASSERT_EQ(tie.directionItems.size(), 3u);
    EXPECT_EQ(tie.directionItems[0].title, QStringLiteral("Alpha"));
    EXPECT_EQ(tie.directionItems[2].title, QStringLiteral("未归类"));
    EXPECT_EQ(tie.directionItems[2].id, QStringLiteral("direction-unassigned"));
    EXPECT_EQ(tie.directionItems[0].sourceLabel, QStringLiteral("Alpha · 1 段 · 10:00 - 11:00"));
}

TEST(InsightProjection, LabelGroupsTrimCustomNamesAndNameTheUnclear)
{
    auto custom = block(1, today(9), today(10));
    custom.customLabel = TimeBlockCustomLabel { id(50), QStringLiteral("  深度工作 ") };
    const auto p = project(day(today(0), today(23)),
        { custom, block(2, today(10), today(10, 30), std::nullopt, TimeBlockLabel::unclear) });
    ASSERT_EQ(p.labelItems.size(), 2u);
    EXPECT_EQ(p.labelItems[0].id, QStringLiteral("label-深度工作"));
    EXPECT_EQ(p.labelItems[1].title, QStringLiteral("未标注"));
    EXPECT_EQ(p.labelItems[1].colorToken, ThemeColorToken::unconfirmed);
}

TEST(InsightProjection, ZeroLengthBlocksGiveEmptyBarsOrderedByTitle)
{
    const auto p = project(day(today(0), today(23)),
        { block(1, today(9), today(9), beta), block(2, today(10), today(10), alpha) });
    ASSERT_EQ(p.directionItems.size(), 2u);
    EXPECT_EQ(p.directionItems[0].title, QStringLiteral("Alpha"));
    for (const auto& item : p.directionItems) {
        EXPECT_EQ(item.progress, 0);
        EXPECT_EQ(item.durationSeconds, 1);
    }
}

TEST(InsightProjection, IntentRowsSetActualTimeAgainstExpectations)
{
    const DirectionExpectation twoHours { ExpectationKind::invest, ExpectationPeriod::daily, 2, ExpectationUnit::hour };
    const auto invest = project(day(today(0), today(23)), { block(1, today(9), today(10, 30), alpha) },
        { direction(alpha, twoHours) });
    ASSERT_EQ(invest.intentRows.size(), 1u);
    const auto& row = invest.intentRows[0];
    EXPECT_EQ(row.meta, QStringLiteral("希望 2h · 实际 1h 30m"));
    EXPECT_EQ(row.delta, QStringLiteral("比预期少 30m"));
    EXPECT_EQ(row.deltaTone, InsightDeltaTone::secondary);
    EXPECT_DOUBLE_EQ(row.progress, 0.75);
    const auto otherDay = project(day(at(2026, 3, 4), today(10)), { block(1, at(2026, 3, 4, 9), at(2026, 3, 4, 10, 30), alpha) },
        { direction(alpha, twoHours) });
    EXPECT_EQ(otherDay.intentRows[0].meta, QStringLiteral("希望 2h · 这一天实际 1h 30m"));

    const DirectionExpectation cap { ExpectationKind::boundary, ExpectationPeriod::daily, 90, ExpectationUnit::minute };
    const auto capped = project(week(at(2026, 3, 4), at(2026, 3, 4, 20)),
        { block(1, at(2026, 3, 2, 9), at(2026, 3, 2, 14), alpha) }, { direction(alpha, cap) });
    EXPECT_EQ(capped.intentRows[0].meta, QStringLiteral("每天上限 1h 30m × 3天 · 本周实际 5h"));
    EXPECT_EQ(capped.intentRows[0].delta, QStringLiteral("比预期多 30m"));
    EXPECT_EQ(capped.intentRows[0].deltaTone, InsightDeltaTone::warning);

    const DirectionExpectation weekly { ExpectationKind::invest, ExpectationPeriod::weekly, 10, ExpectationUnit::hour };
    const auto notCompared = project(day(today(0), today(10)), {}, { direction(alpha, weekly) });
    ASSERT_EQ(notCompared.intentRows.size(), 1u);
    EXPECT_EQ(notCompared.intentRows[0].delta, QStringLiteral("今日不比较"));
    EXPECT_EQ(notCompared.intentRows[0].meta, QStringLiteral("本周预期 · 今日实际 1m"));
    EXPECT_EQ(notCompared.intentRows[0].sourceRangeText, QStringLiteral("无来源"));
}

TEST(InsightProjection, IntentRowsSkipPendingDirectionsAndMatchAUniqueName)
{
    const Theme sameName { id(77), QStringLiteral("Alpha"), ThemeColorToken::lime, false };
    auto pendingDirection = direction(beta, std::nullopt, DirectionKind::pending);
    const auto p = project(day(today(0), today(23)),
        { block(1, today(9), today(10), sameName), block(2, today(10), today(11), beta) },
        { direction(alpha, std::nullopt), pendingDirection });
    ASSERT_EQ(p.intentRows.size(), 2u);
    // The project row's full bar (1) comes before the direction's 1h of the 2h scale (0.5).
    EXPECT_EQ(p.intentRows[0].id, QStringLiteral("actual-") + Json::uuidText(beta.id));
    EXPECT_EQ(p.intentRows[1].id, Json::uuidText(alpha.id)); // counted through the name
    EXPECT_DOUBLE_EQ(p.intentRows[1].progress, 0.5);
}

TEST(InsightProjection, WeakenedRowsKeepOnlyVerdictsBack)
{
    InsightIntentRow row;
    row.title = QStringLiteral("Alpha");
    row.sourceTarget = InsightSourceTarget::ofDirection(id(1), { id(2), id(3) });
    for (const char* delta : { "比预期多 1h", "接近预期", "未超过上限" }) {
        row.delta = QString::fromUtf8(delta);
        const auto weakened = InsightProjection::weakenedIntentRow(row);
        EXPECT_EQ(weakened.delta, QStringLiteral("结论先保留"));
        EXPECT_EQ(weakened.sourceLabel, QStringLiteral("Alpha · 2 段 · 结论先保留"));
    }
    row.delta = QStringLiteral("无预期");
    EXPECT_EQ(InsightProjection::weakenedIntentRow(row), row);
}

TEST(InsightProjection, TheStableStretchPrefersFocusAndSkipsUnsettledBlocks)
{
    auto busy = block(1, today(8), today(11));
    busy.title = QStringLiteral("切换较多");
    auto skippedOption = block(2, today(12), today(16));
    skippedOption.confirmationOptions = { QStringLiteral("跳过") };
    const auto blocksOnly = project(day(today(0), today(23)), { busy, skippedOption });
    ASSERT_TRUE(blocksOnly.stableObservation);
    EXPECT_EQ(blocksOnly.stableObservation->sourceLabel, QStringLiteral("待确认 · 08:00"));
    EXPECT_EQ(blocksOnly.stableObservation->evidenceItems, std::vector<QString> { QStringLiteral("已整理 Time Block") });

    ProjectedFocusSession focus { FocusTimelineSession::manual(manualSession(9, today(13), today(13, 10))), 0.8, 2, {}, {}, {} };
    const auto withFocus = project(day(today(0), today(23)), { busy }, {}, { focus });
    ASSERT_TRUE(withFocus.stableObservation);
    EXPECT_EQ(withFocus.stableObservation->kind, InsightStableObservation::Kind::focusSession);
    EXPECT_EQ(withFocus.stableObservation->evidence, QStringLiteral("Focus Share 80% · 2 次切换"));
}

TEST(InsightProjection, DayEndIsEnhancedFromNineInTheEvening)
{
    const auto blocks = threeBlocks(30);
    EXPECT_FALSE(project(day(today(0), today(20, 59)), blocks).isDayEndEnhanced);
    EXPECT_TRUE(project(day(today(0), today(21)), blocks).isDayEndEnhanced);
    EXPECT_FALSE(project(day(at(2026, 3, 4), today(21)), blocks).isDayEndEnhanced);
}

TEST(InsightProjection, OnlineFactIdentifiersResolveToSources)
{
    auto pendingBlock = block(4, today(14), today(14, 30), alpha, TimeBlockLabel::coding, TimeBlockState::needsConfirmation);
    auto blocks = threeBlocks(30);
    blocks.push_back(pendingBlock);
    const auto p = project(day(today(0), today(23)), blocks);
    const auto first = InsightSource { p.directionItems[0].sourceTarget, p.directionItems[0].sourceLabel };
    for (const char* f : { "direction:0", "direction:+0", ":direction:0" })
        EXPECT_EQ(p.source(QString::fromUtf8(f)), first) << f;
    for (const char* f : { "direction:-1", "direction:x", "direction:", "direction::0", "direction:1:2", "direction:9",
             "nothing:0", "direction" })
        EXPECT_FALSE(p.source(QString::fromUtf8(f))) << f;
    EXPECT_EQ(p.source(QStringLiteral("pending"))->label, QStringLiteral("未确认 · 1 段"));
    EXPECT_EQ(p.source(QStringLiteral("analysis:0"))->target, p.analysis.facts[0].sourceTarget);
    const auto empty = project(day(today(0), today(23)), {});
    EXPECT_FALSE(empty.source(QStringLiteral("stable")));
    EXPECT_FALSE(empty.source(QStringLiteral("pending")));
}

TEST(InsightProjection, SourceDatesAreTheEarliestKnownStart)
{
    const auto p = project(day(today(0), today(23)), { block(1, today(9), today(10)), block(2, today(7), today(8)) });
    EXPECT_EQ(p.sourceDate(InsightSourceTarget::ofBlocks({ id(99), id(1), id(2) })), today(7));
    EXPECT_FALSE(p.sourceDate(InsightSourceTarget::ofBlocks({ id(99) })));
    EXPECT_EQ(p.sourceDate(InsightSourceTarget::ofDay(at(2026, 3, 1))), at(2026, 3, 1));
}
