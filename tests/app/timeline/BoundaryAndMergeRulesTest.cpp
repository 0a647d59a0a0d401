#include "ReviewFixtures.h"

#include "app/timeline/TimeBlockBoundaryResizePolicy.h"
#include "app/timeline/TimeBlockMergeRules.h"

#include <gtest/gtest.h>

namespace {

using namespace Review;
using S = TimeBlockState;
using Edge = TimeBlockResizeEdge;
using R = TimeBlockTimeRange;

ClosedDateRange dayRange() { return ZedeRiviDayBoundary::range(shanghai().startOfDay(at(12, 0)), shanghai()).closed(); }

TEST(TimeBlockBoundaryResizePolicy, ClampsRoundsAndKeepsOneMinute)
{
    struct Case {
        const char* name;
        QDateTime start, end;
        Edge edge;
        QDateTime proposed;
        std::vector<R> occupied;
        std::optional<R> expected;
    } cases[] = {
        { "end moves within free time", at(9, 0), at(10, 0), Edge::end, at(10, 15), { { at(10, 30), at(11, 0) } },
            R { at(9, 0), at(10, 15) } },
        { "end stops at the next block", at(9, 0), at(10, 0), Edge::end, at(10, 40), { { at(10, 30), at(11, 0) } },
            R { at(9, 0), at(10, 30) } },
        { "end rounds to the minute", at(9, 0), at(10, 0), Edge::end, at(10, 15, 20), {}, R { at(9, 0), at(10, 15) } },
        { "start keeps one minute", at(9, 0), at(10, 0), Edge::start, at(9, 59, 30), {}, R { at(9, 59), at(10, 0) } },
        { "an overlapping block pulls the end back", at(9, 0), at(10, 0), Edge::end, at(10, 15),
            { { at(9, 30), at(10, 30) } }, R { at(9, 0), at(9, 30) } },
        { "a block inside is no obstacle", at(9, 0), at(10, 0), Edge::end, at(10, 15), { { at(9, 20), at(9, 40) } },
            R { at(9, 0), at(10, 15) } },
        { "a block around is no obstacle", at(9, 0), at(10, 0), Edge::start, at(8, 30), { { at(8, 0), at(11, 0) } },
            R { at(8, 30), at(10, 0) } },
        { "start stops at the previous block", at(9, 0), at(10, 0), Edge::start, at(7, 0), { { at(8, 0), at(8, 40) } },
            R { at(8, 40), at(10, 0) } },
        { "end stops at the day's end", at(25, 0), at(26, 0), Edge::end, at(28, 0), {}, R { at(25, 0), at(27, 0) } },
        // One minute does not fit before a block 30 seconds on: refused rather than overlapping.
        { "next block 30 seconds after the start", at(9, 0), at(9, 0, 20), Edge::end, at(9, 10),
            { { at(9, 0, 30), at(9, 30) } }, std::nullopt },
        { "previous block ends 30 seconds before the end", at(9, 0), at(9, 1), Edge::start, at(8, 0),
            { { at(8, 30), at(9, 0, 30) } }, std::nullopt },
        { "empty current range", at(9, 0), at(9, 0), Edge::end, at(9, 30), {}, std::nullopt },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TimeBlockBoundaryResizePolicy::adjustedRange(c.start, c.end, c.edge, c.proposed, c.occupied, dayRange()),
            c.expected)
            << c.name;
    }
}

TEST(ManualTimeBlockCreationPolicy, OrdersRoundsAndStaysInTheDay)
{
    EXPECT_EQ(ManualTimeBlockCreationPolicy::selectedRange(at(10, 7, 40), at(10, 2, 10), dayRange()),
        (R { at(10, 2), at(10, 8) }));
    EXPECT_EQ(ManualTimeBlockCreationPolicy::selectedRange(at(10, 2, 10), at(10, 7, 40), dayRange()),
        (R { at(10, 2), at(10, 8) }));
    EXPECT_FALSE(ManualTimeBlockCreationPolicy::selectedRange(at(10, 2, 10), at(10, 2, 25), dayRange()));
    EXPECT_EQ(ManualTimeBlockCreationPolicy::selectedRange(at(26, 0), at(27, 0), dayRange()), (R { at(26, 0), at(27, 0) }));
    EXPECT_FALSE(ManualTimeBlockCreationPolicy::selectedRange(at(26, 0), at(27, 1), dayRange()));
}

TEST(TimeBlockMergeRules, SelectionMergesAcrossEmptyGapsOnly)
{
    const QDateTime now = at(23, 0);
    const std::vector<TimeBlock> blocks { Block("A", at(9, 0), at(10, 0)), Block("B", at(10, 0), at(11, 0)),
        Block("F", at(11, 0), at(11, 20)), Block("gap", at(11, 30), at(11, 40), S::skipped), Block("C", at(12, 0), at(13, 0)),
        Block("D", at(14, 0), at(15, 0)), Block("O", at(14, 30), at(15, 30)), Block("I", at(16, 0), at(17, 0), S::idle),
        Block("E", at(17, 0), at(18, 0)) };
    struct Case {
        const char* name;
        std::set<QUuid> ticked;
        bool mergeable;
    } cases[] = {
        { "adjacent", { id("A"), id("B") }, true },
        { "only a skipped block in the gap", { id("F"), id("C") }, false },
        { "ticking the skipped block does not help", { id("F"), id("gap"), id("C") }, false },
        { "empty gap", { id("C"), id("D") }, true },
        { "unticked block in the gap", { id("A"), id("F") }, false },
        { "ticking it too", { id("A"), id("B"), id("F") }, true },
        { "overlapping", { id("D"), id("O") }, false },
        { "an idle block", { id("I"), id("E") }, false },
        { "one block", { id("A") }, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimeBlockMergeRules::canMergeSelected(blocks, c.ticked, now), c.mergeable) << c.name;
}

TEST(TimeBlockMergeRules, NeighboursSearchOnlyTheNearestBlock)
{
    const auto day = ZedeRiviDayBoundary::range(shanghai().startOfDay(at(12, 0)), shanghai());
    const QDateTime now = at(23, 0);
    const std::vector<TimeBlock> blocks { Block("far", at(8, 0), at(8, 30)), Block("idle", at(8, 30), at(9, 0), S::idle),
        Block("A", at(9, 0), at(10, 0)), Block("B", at(11, 0), at(12, 0)), Block("R", at(12, 0), std::nullopt, S::recording) };
    EXPECT_FALSE(TimeBlockMergeRules::mergeablePrevious(blocks, id("A"), day, now, shanghai()));
    EXPECT_EQ(TimeBlockMergeRules::mergeablePrevious(blocks, id("B"), day, now, shanghai())->id, id("A"));
    EXPECT_EQ(TimeBlockMergeRules::mergeableNext(blocks, id("A"), day, now, shanghai())->id, id("B"));
    EXPECT_FALSE(TimeBlockMergeRules::mergeableNext(blocks, id("B"), day, now, shanghai()));
}

TEST(TimeBlockMergeRules, BlocksAfterMidnightHaveNeighboursInTheirDay)
{
    const auto day = ZedeRiviDayBoundary::range(shanghai().startOfDay(at(12, 0)), shanghai());
    const QDateTime now = at(27, 0);
    const std::vector<TimeBlock> blocks { Block("late", at(23, 30), at(24, 0)), Block("night", at(24, 0), at(24, 40)),
        Block("small", at(24, 40), at(25, 30)), Block("next day", at(27, 0), at(28, 0)) };
    EXPECT_EQ(TimeBlockMergeRules::mergeablePrevious(blocks, id("night"), day, now, shanghai())->id, id("late"));
    EXPECT_EQ(TimeBlockMergeRules::mergeableNext(blocks, id("night"), day, now, shanghai())->id, id("small"));
    EXPECT_FALSE(TimeBlockMergeRules::mergeableNext(blocks, id("small"), day, now, shanghai()));
    EXPECT_FALSE(TimeBlockMergeRules::mergeablePrevious(blocks, id("next day"), day, now, shanghai()));
}

TEST(TimeBlockMergeRules, MergeRecordStaysFlatAndUndoesOnlyWhenItFits)
{
    Counter counter;
    const TimeBlock a = Block("A", at(9, 0), at(9, 30));
    const TimeBlock b = Block("B", at(9, 30), at(10, 0));
    TimeBlock c = Block("C", at(10, 0), at(10, 30));
    const TimeBlock ab = TimeBlockMergeRules::merged(b, a, shanghai(), counter);
    const TimeBlock abc = TimeBlockMergeRules::merged(c, ab, shanghai(), counter);
    ASSERT_TRUE(abc.recoverableMergeBlocks);
    ASSERT_EQ(abc.recoverableMergeBlocks->size(), 3u);
    for (const TimeBlock& part : *abc.recoverableMergeBlocks)
        EXPECT_FALSE(part.recoverableMergeBlocks);
    EXPECT_EQ(abc.id, id("A"));
    EXPECT_EQ(abc.evidence.back().title, QStringLiteral("合并"));
    EXPECT_EQ(abc.evidence.back().detail, QStringLiteral("09:00–10:30"));
    EXPECT_EQ(TimeBlockMergeRules::undoPlan(abc).size(), 3u);

    TimeBlock moved = abc;
    moved.endAt = at(10, 35);
    EXPECT_TRUE(TimeBlockMergeRules::undoPlan(moved).empty());
    TimeBlock duplicated = ab;
    (*duplicated.recoverableMergeBlocks)[1].id = id("A");
    EXPECT_TRUE(TimeBlockMergeRules::undoPlan(duplicated).empty());
    TimeBlock recording = ab;
    (*recording.recoverableMergeBlocks)[1].state = S::recording;
    EXPECT_TRUE(TimeBlockMergeRules::undoPlan(recording).empty());
    TimeBlock overlapping = ab;
    (*overlapping.recoverableMergeBlocks)[1].startAt = at(9, 20);
    EXPECT_TRUE(TimeBlockMergeRules::undoPlan(overlapping).empty());
}

} // namespace
