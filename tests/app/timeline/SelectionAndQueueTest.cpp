#include "ReviewFixtures.h"

#include "app/timeline/PendingReviewQueue.h"
#include "app/timeline/TimeBlockMultiSelectionFacts.h"
#include "app/timeline/TimeBlockSelectionModel.h"
#include "core/Json.h"

#include <gtest/gtest.h>

namespace {

using namespace Review;
using S = TimeBlockState;

std::vector<TimeBlock> abc()
{
    return { Block("A", at(9, 0), at(10, 0)), Block("B", at(10, 0), at(11, 0)),
        Block("C", at(11, 0), at(12, 0)) };
}

TEST(TimeBlockSelection, TogglingHandsThePrimaryToTheLatestRemainingBlock)
{
    const auto blocks = abc();
    TimeBlockSelection s;
    for (const char* name : { "B", "A", "C" })
        ASSERT_TRUE(TimeBlockSelectionModel::toggle(blocks, s, id(name)));
    EXPECT_EQ(s.primary, id("B"));
    TimeBlockSelectionModel::toggle(blocks, s, id("B"));
    EXPECT_EQ(s.primary, id("C"));
    TimeBlockSelectionModel::toggle(blocks, s, id("C"));
    EXPECT_EQ(s.primary, id("A"));
    TimeBlockSelectionModel::toggle(blocks, s, id("A"));
    EXPECT_FALSE(s.primary);
    EXPECT_TRUE(s.ticked.empty());
}

TEST(TimeBlockSelection, EqualStartsHandThePrimaryToTheLastIdentifierText)
{
    std::vector<TimeBlock> blocks { Block("P", at(9, 0), at(10, 0)), Block("X", at(10, 0), at(11, 0)),
        Block("Y", at(10, 0), at(11, 0)) };
    TimeBlockSelection s;
    for (const char* name : { "P", "X", "Y" })
        TimeBlockSelectionModel::toggle(blocks, s, id(name));
    TimeBlockSelectionModel::toggle(blocks, s, id("P"));
    const bool xLast = Json::uuidText(id("X")) > Json::uuidText(id("Y"));
    EXPECT_EQ(s.primary, xLast ? id("X") : id("Y"));
}

TEST(TimeBlockSelection, SkippedAndUnknownBlocksAreNotToggled)
{
    auto blocks = abc();
    blocks[1].state = S::skipped;
    TimeBlockSelection s { id("A"), {} };
    EXPECT_FALSE(TimeBlockSelectionModel::toggle(blocks, s, id("B")));
    EXPECT_FALSE(TimeBlockSelectionModel::toggle(blocks, s, id("nobody")));
    EXPECT_EQ(s, (TimeBlockSelection { id("A"), {} }));
    // A single selection gains only the toggled block and keeps its primary.
    TimeBlockSelectionModel::toggle(blocks, s, id("C"));
    EXPECT_EQ(s, (TimeBlockSelection { id("A"), { id("C") } }));
}

TEST(TimeBlockSelection, NormalizingAfterAMergeDropsGoneAndSkippedBlocks)
{
    auto blocks = abc();
    TimeBlockSelection s { id("B"), { id("A"), id("B"), id("C") } };
    blocks.erase(blocks.begin() + 1); // B merged away
    blocks[1].state = S::skipped; // C rejected
    TimeBlockSelectionModel::normalize(blocks, s);
    EXPECT_EQ(s, (TimeBlockSelection { id("A"), { id("A") } }));
    blocks.clear();
    TimeBlockSelectionModel::normalize(blocks, s);
    EXPECT_EQ(s, TimeBlockSelection {});
}

TEST(PendingReviewQueue, KeepsWaitingBlocksOverlappingTheDay)
{
    const auto day = ZedeRiviDayBoundary::range(shanghai().startOfDay(at(12, 0)), shanghai());
    struct Case {
        const char* name;
        TimeBlock block;
        bool waits;
    } cases[] = {
        { "runs past 03:00 from the evening before", Block("y", at(1, 0), at(4, 0)), true },
        { "ended exactly at the day's start", Block("e", at(1, 0), at(3, 0)), false },
        { "open, started before the day's end", Block("o", at(26, 0), std::nullopt, S::idle), true },
        { "starts at the day's end", Block("n", at(27, 0), at(28, 0)), false },
        { "merge suggested", Block("m", at(9, 0), at(10, 0), S::mergeSuggested), true },
        { "recording", Block("r", at(9, 0), std::nullopt, S::recording), false },
        { "skipped", Block("s", at(9, 0), at(10, 0), S::skipped), false },
        { "deviated", Block("d", at(9, 0), at(10, 0), S::deviated), false },
        { "confirmed", Block("c", at(9, 0), at(10, 0), S::confirmed), false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(PendingReviewQueue::waitsForReview(c.block, day), c.waits) << c.name;
}

TEST(PendingReviewQueue, NextWaitingBlockWrapsAndReachesTiesOnlyByWrapping)
{
    const auto day = ZedeRiviDayBoundary::range(shanghai().startOfDay(at(12, 0)), shanghai());
    std::vector<TimeBlock> blocks { Block("T1", at(9, 0), at(10, 0)), Block("T2", at(9, 0), at(10, 0)),
        Block("L", at(11, 0), at(12, 0)), Block("done", at(12, 0), at(13, 0), S::confirmed) };
    const auto queue = PendingReviewQueue::blocks(blocks, day);
    ASSERT_EQ(queue.size(), 3u);
    const QUuid first = queue[0].id;
    EXPECT_EQ(Json::uuidText(queue[0].id) < Json::uuidText(queue[1].id), true);
    EXPECT_EQ(PendingReviewQueue::nextAfter(blocks, queue, first), id("L"));
    EXPECT_EQ(PendingReviewQueue::nextAfter(blocks, queue, id("L")), first);
    EXPECT_EQ(PendingReviewQueue::nextAfter(blocks, queue, id("gone")), first);
    EXPECT_FALSE(PendingReviewQueue::nextAfter(blocks, {}, first));
}

TEST(MultiSelectionFacts, CountsOnlyFinishedBlocksWithEvidenceTheUserDidNotDescribe)
{
    const auto seen = [](TimeBlock b) {
        b.evidence.push_back({ id("app"), EvidenceKind::app, QStringLiteral("Editor"), {}, 60.0 });
        return b;
    };
    TimeBlock renamed = Block("r", at(11, 0), at(12, 0), S::confirmed);
    renamed.evidence.push_back({ id("e"), EvidenceKind::userCorrection, QStringLiteral("改名"), {}, {} });
    TimeBlock titledOnly = Block("t", at(12, 0), at(13, 0), S::deviated);
    titledOnly.evidence.push_back({ id("f"), EvidenceKind::app, QStringLiteral("改名"), {}, {} });
    const std::vector<TimeBlock> selected { seen(Block("a", at(9, 0), at(10, 0))),
        seen(Block("m", at(10, 0), at(11, 0), S::mergeSuggested)), renamed, titledOnly,
        seen(Block("i", at(13, 0), at(14, 0), S::idle)), seen(Block("rec", at(14, 0), std::nullopt, S::recording)),
        Block("bare", at(15, 0), at(16, 0), S::confirmed) };
    const int count = TimeBlockMultiSelectionFacts::regenerationCount(selected);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(TimeBlockMultiSelectionFacts::regenerationActionText(std::nullopt, count),
        QStringLiteral("重新生成描述 3"));
}

TEST(MultiSelectionFacts, BatchTexts)
{
    using P = TimeBlockMultiSelectionFacts::BatchProgress;
    EXPECT_EQ(TimeBlockMultiSelectionFacts::regenerationActionText(P { 5, 2, 2, 0 }, 3),
        QStringLiteral("正在重新生成 2/5"));
    EXPECT_FALSE(TimeBlockMultiSelectionFacts::regenerationResultText(P { 5, 2, 2, 0 }));
    EXPECT_EQ(TimeBlockMultiSelectionFacts::regenerationActionText(P { 5, 5, 4, 1 }, 3),
        QStringLiteral("重新生成描述 3"));
    EXPECT_EQ(TimeBlockMultiSelectionFacts::regenerationResultText(P { 5, 5, 4, 1 }),
        QStringLiteral("已生成 4 条，1 条失败。"));
    EXPECT_EQ(TimeBlockMultiSelectionFacts::regenerationResultText(P { 5, 5, 5, 0 }),
        QStringLiteral("已重新生成 5 条描述。"));
    EXPECT_FALSE(TimeBlockMultiSelectionFacts::regenerationResultText(std::nullopt));
}

} // namespace
