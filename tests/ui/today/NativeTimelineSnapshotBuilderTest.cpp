#include "TimelineFixtures.h"

#include "core/FocusSession.h"
#include "ui/today/NativeTimelineSnapshotBuilder.h"

#include <gtest/gtest.h>

using namespace TimelineFixtures;

namespace {

TimeBlock timeBlock(
    int id, QDateTime start, std::optional<QDateTime> end, TimeBlockState state = TimeBlockState::confirmed)
{
    TimeBlock b;
    b.id = uuid(id);
    b.startAt = start;
    b.endAt = end;
    b.state = state;
    b.title = QStringLiteral("写周报");
    b.statusText = QStringLiteral("已确认");
    return b;
}

struct BuilderFixture : testing::Test {
    TodayZedeRiviViewState flow;
    bool isToday = true;
    QDateTime now = at(14, 0);

    BuilderFixture() { flow.date = at(12, 0); }

    NativeTimelineSnapshot build()
    {
        return NativeTimelineSnapshotBuilder::make({ &flow, now, isToday, {}, 0 }, shanghai());
    }
};

const Theme alpha { uuid(101), QStringLiteral("Alpha"), ThemeColorToken::research, false };
const Theme beta { uuid(102), QStringLiteral("Beta"), ThemeColorToken::orange, false };

} // namespace

TEST_F(BuilderFixture, SkippedBlocksAreLeftOutButTheSelectionPassesThrough)
{
    flow.blocks
        = { timeBlock(1, at(9, 0), at(10, 0), TimeBlockState::skipped), timeBlock(2, at(10, 0), at(11, 0)) };
    flow.selectedBlockId = uuid(1);
    const auto snapshot = build();
    ASSERT_EQ(snapshot.blocks.size(), 1u);
    EXPECT_EQ(snapshot.blocks[0].id, uuid(2));
    EXPECT_EQ(snapshot.selectedBlockID, uuid(1));
    EXPECT_EQ(snapshot.dayStart, at(3, 0));
    EXPECT_EQ(snapshot.dayEnd, at(3, 0, 0, 6));
}

TEST_F(BuilderFixture, ItemsAreClippedToTheDay)
{
    flow.blocks = { timeBlock(1, at(2, 30), at(3, 30)),
        timeBlock(2, at(13, 0), std::nullopt, TimeBlockState::recording),
        timeBlock(3, at(23, 0), std::nullopt) };
    ActivityEvent crossing { uuid(10), QStringLiteral("Xcode"), {}, at(2, 50), at(3, 10),
        QStringLiteral("20m"), false };
    ActivityEvent idle { uuid(11), QStringLiteral("Idle"), {}, at(9, 0), at(9, 10), QStringLiteral("10m"),
        true };
    ActivityEvent empty { uuid(12), QStringLiteral("Zero"), {}, at(9, 0), at(9, 0), QStringLiteral("0m"),
        false };
    flow.activityEvents = { crossing, idle, empty };
    flow.breakSessions = { BreakSession { uuid(20), at(12, 0), at(12, 20) },
        BreakSession { uuid(21), at(2, 40), at(3, 20) } };
    const auto snapshot = build();
    ASSERT_EQ(snapshot.blocks.size(), 3u);
    EXPECT_EQ(snapshot.blocks[0].startAt, at(3, 0));
    EXPECT_EQ(snapshot.blocks[0].timeRangeText, QStringLiteral("03:00 – 03:30 · 始于前日"));
    EXPECT_EQ(snapshot.blocks[1].endAt, now); // recording on today grows with now
    EXPECT_EQ(snapshot.blocks[2].endAt,
        at(3, 0, 0, 6)); // an open block that is not recording runs to the day's end
    ASSERT_EQ(snapshot.activities.size(), 1u);
    EXPECT_EQ(snapshot.activities[0].startAt, at(3, 0));
    EXPECT_EQ(snapshot.activities[0].durationText, QStringLiteral("20m"));
    ASSERT_EQ(snapshot.breaks.size(), 2u);
    EXPECT_EQ(snapshot.breaks[0].helpText, QStringLiteral("休息 · 12:00 - 12:20 · 20m"));
    EXPECT_EQ(snapshot.breaks[1].helpText, QStringLiteral("休息 · 03:00 - 03:20 · 20m"));
}

TEST_F(BuilderFixture, ProjectSplitColoursAndMetaLine)
{
    struct Case {
        const char* name;
        std::optional<Theme> primary;
        std::optional<TimeBlockProjectAllocation> secondary;
        double fraction;
        std::optional<ThemeColorToken> secondaryToken;
        std::optional<QString> meta;
    };
    const Case cases[] = {
        { "no project", std::nullopt, std::nullopt, 1.0, std::nullopt, std::nullopt },
        { "7:1 split rounds half up", alpha, TimeBlockProjectAllocation { beta, 0.875 }, 0.125,
            ThemeColorToken::orange, QStringLiteral("Alpha 13% · Beta 87%") },
        { "even split", alpha, TimeBlockProjectAllocation { beta, 0.5 }, 0.5, ThemeColorToken::orange,
            QStringLiteral("Alpha 50% · Beta 50%") },
        { "secondary is the primary", alpha, TimeBlockProjectAllocation { alpha, 0.3 }, 1.0,
            ThemeColorToken::research, std::nullopt },
    };
    for (const Case& c : cases) {
        TimeBlock b = timeBlock(1, at(9, 0), at(10, 0));
        b.theme = c.primary;
        b.secondaryProjectAllocation = c.secondary;
        flow.blocks = { b };
        const auto item = build().blocks.at(0);
        EXPECT_EQ(item.colorToken, c.primary ? ThemeColorToken::research : ThemeColorToken::unconfirmed)
            << c.name;
        EXPECT_DOUBLE_EQ(item.primaryProjectFraction, c.fraction) << c.name;
        EXPECT_EQ(item.secondaryColorToken, c.secondaryToken) << c.name;
        EXPECT_EQ(item.metaText, c.meta) << c.name;
    }
}

TEST_F(BuilderFixture, TextsOfStatesAndHandDrawnBlocks)
{
    TimeBlock merge = timeBlock(1, at(9, 0), at(10, 0), TimeBlockState::mergeSuggested);
    merge.statusText = QStringLiteral("写周报");
    TimeBlock mergeOther = merge;
    mergeOther.id = uuid(2);
    mergeOther.statusText = QStringLiteral("可与上一段合并");
    TimeBlock idle = timeBlock(3, at(14, 0), at(14, 25), TimeBlockState::idle);
    idle.confirmationOptions = { QStringLiteral("跳过"), QStringLiteral("补录") };
    TimeBlock idleOpen = timeBlock(4, at(13, 30), std::nullopt, TimeBlockState::idle);
    TimeBlock describing = timeBlock(5, at(13, 0), std::nullopt, TimeBlockState::recording);
    describing.note = QStringLiteral("正在生成整理摘要。");
    TimeBlock confirmedNote = timeBlock(6, at(8, 0), at(8, 30));
    confirmedNote.note = QStringLiteral("正在生成整理摘要。");
    TimeBlock drawn = timeBlock(7, at(7, 0), at(7, 30), TimeBlockState::needsConfirmation);
    drawn.title.clear();
    drawn.isUserEdited = true;
    TimeBlock drawnWithEvidence = drawn;
    drawnWithEvidence.id = uuid(8);
    drawnWithEvidence.evidence = { Evidence {} };
    TimeBlock confirmedWithOptions = timeBlock(9, at(6, 0), at(6, 30));
    confirmedWithOptions.confirmationOptions = { QStringLiteral("跳过") };
    flow.blocks = { merge, mergeOther, idle, idleOpen, describing, confirmedNote, drawn, drawnWithEvidence,
        confirmedWithOptions };
    now = at(14, 0);
    const auto s = build();
    ASSERT_EQ(s.blocks.size(), 9u);
    EXPECT_EQ(s.blocks[0].metaText, std::nullopt);
    EXPECT_EQ(s.blocks[1].metaText, QStringLiteral("可与上一段合并"));
    EXPECT_EQ(s.blocks[2].detailText, QStringLiteral("刚刚离开了 25m。这段时间是？"));
    EXPECT_EQ(s.blocks[2].confirmationOptions.size(), 2u);
    EXPECT_EQ(s.blocks[3].detailText, QStringLiteral("刚刚离开了 30m。这段时间是？"));
    EXPECT_EQ(s.blocks[4].detailText, QStringLiteral("正在生成描述…"));
    EXPECT_EQ(s.blocks[5].detailText, std::nullopt);
    EXPECT_EQ(s.blocks[6].primaryText, QStringLiteral("手动添加"));
    EXPECT_EQ(s.blocks[7].primaryText, std::nullopt); // "待确认" is not drawn on the timeline
    EXPECT_TRUE(s.blocks[8].confirmationOptions.empty());
    EXPECT_TRUE(s.blocks[2].usesDashedRail);
    EXPECT_FALSE(s.blocks[8].usesDashedRail);
}

TEST_F(BuilderFixture, FocusItemsAreClippedAndRetold)
{
    FocusSession running(
        uuid(30), at(13, 0), std::nullopt, {}, {}, {}, std::nullopt, 0, false, std::nullopt, std::nullopt);
    const InferredFocusSession crossing { uuid(31), at(2, 0, 0, 6), at(4, 0, 0, 6), std::nullopt };
    flow.focusSessions = { FocusTimelineSession(running), FocusTimelineSession(crossing) };
    const auto s = build();
    ASSERT_EQ(s.focuses.size(), 2u);
    EXPECT_EQ(s.focuses[0].helpText, QStringLiteral("手动开始 · 1h"));
    EXPECT_EQ(s.focuses[1].endAt, at(3, 0, 0, 6));
    EXPECT_EQ(s.focuses[1].helpText, QStringLiteral("自动识别 · 1h"));
}

TEST_F(BuilderFixture, ActivityBundleIdentifiersKeepTheAppsOrder)
{
    ActivityEvent event { uuid(40), QStringLiteral("Code · Firefox"),
        { ActivityEventApp { QStringLiteral("Code"), QStringLiteral("code"), {}, 600 },
            ActivityEventApp { QStringLiteral("example.org"), std::nullopt, {}, 120 },
            ActivityEventApp { QStringLiteral("Firefox"), QStringLiteral("firefox"), {}, 60 } },
        at(9, 0), at(9, 20), QStringLiteral("20m"), false };
    flow.activityEvents = { event };
    EXPECT_EQ(build().activities.at(0).bundleIDs,
        (std::vector<QString> { QStringLiteral("code"), QStringLiteral("firefox") }));
}
