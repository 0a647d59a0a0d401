#include "../LiveDraftFixtures.h"

#include "core/Json.h"
#include "timeline/replay/HistoricalGeneratedGapRepair.h"

namespace {

using namespace LiveDraft;
using HistoricalGeneratedGapRepair::Error;
using HistoricalGeneratedGapRepair::makePlan;
using S = TimeBlockState;

TimeBlock edited(TimeBlock block)
{
    block.isUserEdited = true;
    return block;
}

std::vector<QUuid> ids(const std::vector<TimeBlock>& blocks)
{
    std::vector<QUuid> result;
    for (const auto& block : blocks)
        result.push_back(block.id);
    return result;
}

Error refusal(const std::vector<TimeBlock>& existing, const std::vector<TimeBlock>& drafts, const DateInterval& target)
{
    try {
        makePlan(existing, drafts, target);
    } catch (const Error& error) {
        return error;
    }
    ADD_FAILURE() << "no refusal";
    return Error::invalidTarget();
}

TEST(HistoricalGeneratedGapRepair, Refusals)
{
    const TimeBlock draft = Block("d", at(10, 0), at(11, 0), S::needsConfirmation);
    EXPECT_EQ(refusal({}, {}, { at(10, 0), at(10, 0) }), Error::invalidTarget());
    EXPECT_EQ(refusal({}, { draft }, { at(11, 0), at(10, 0) }), Error::invalidTarget());
    // Touching persisted blocks cover the whole target; a skipped one still covers.
    EXPECT_EQ(refusal({ Block("a", at(10, 0), at(10, 30), S::confirmed), Block("b", at(10, 30), at(11, 0), S::skipped) },
                  { draft }, { at(10, 0), at(11, 0) }),
        Error::targetAlreadyCovered());
    EXPECT_EQ(Error::targetAlreadyCovered().description(),
        QStringLiteral("The requested interval is already covered by persisted Time Blocks."));
    // Only idle, recording or skipped drafts over the gap, or a draft that only touches it.
    EXPECT_EQ(refusal({}, { Block("i", at(10, 0), at(11, 0), S::idle), Block("r", at(10, 0), std::nullopt, S::recording),
                          Block("t", at(9, 0), at(10, 0), S::confirmed) },
                  { at(10, 0), at(11, 0) }),
        Error::noDraftCoversGap());
}

TEST(HistoricalGeneratedGapRepair, UserEditedBlocksRefuseEvenOutsideTheTarget)
{
    const TimeBlock draft = Block("d", at(9, 30), at(10, 30), S::needsConfirmation);
    const TimeBlock x = edited(Block("x", at(9, 30), at(9, 45), S::confirmed));
    const TimeBlock y = edited(Block("y", at(9, 45), at(10, 0), S::confirmed));
    const Error error = refusal({ y, x }, { draft }, { at(10, 0), at(10, 30) });
    ASSERT_EQ(error.kind(), Error::Kind::userEditedOverlap);
    std::vector<QUuid> sorted = { x.id, y.id };
    std::sort(sorted.begin(), sorted.end(), [](const QUuid& a, const QUuid& b) { return Json::uuidText(a) < Json::uuidText(b); });
    EXPECT_EQ(error.blockIDs(), sorted);
    EXPECT_EQ(error.description(),
        QStringLiteral("Repair refused because generated drafts overlap user-edited blocks: ") + Json::uuidText(sorted[0])
            + QStringLiteral(", ") + Json::uuidText(sorted[1]) + QStringLiteral("."));
}

TEST(HistoricalGeneratedGapRepair, ReplacesWholeBlocksAndCountsOnlyGapTime)
{
    const TimeBlock persisted = Block("p", at(9, 50), at(10, 5), S::needsConfirmation);
    const TimeBlock untouched = Block("u", at(8, 0), at(9, 0), S::confirmed);
    const TimeBlock draft = Block("d", at(9, 55), at(10, 25), S::needsConfirmation);
    const TimeBlock away = Block("i", at(10, 25), at(10, 30), S::idle);
    const auto plan = makePlan({ persisted, untouched }, { away, draft }, { at(10, 0), at(10, 30) });
    EXPECT_EQ(ids(plan.selectedDrafts), (std::vector<QUuid> { draft.id }));
    EXPECT_EQ(ids(plan.replacedBlocks), (std::vector<QUuid> { persisted.id }));
    EXPECT_EQ(ids(plan.finalBlocks), (std::vector<QUuid> { untouched.id, draft.id }));
    EXPECT_EQ(plan.affectedCoverage, 1200.0);
    EXPECT_EQ(plan.target, (DateInterval { at(10, 0), at(10, 30) }));
}

TEST(HistoricalGeneratedGapRepair, OneUncoveredSecondIsAGap)
{
    const auto plan = makePlan({ Block("a", at(10, 0), at(10, 59, 59), S::confirmed) },
        { Block("d", at(10, 59, 59), at(11, 30), S::confirmed) }, { at(10, 0), at(11, 0) });
    EXPECT_EQ(plan.affectedCoverage, 1.0);
    EXPECT_TRUE(plan.replacedBlocks.empty()); // touching is no overlap
}

// A persisted block that carries a selected draft's identifier gives way to it, also when
// its own interval does not overlap (an open block): the write deletes it before inserting.
TEST(HistoricalGeneratedGapRepair, ABlockWithTheDraftsIdentifierIsReplaced)
{
    const TimeBlock draft = Block("same", at(10, 0), at(10, 30), S::needsConfirmation);
    TimeBlock open = draft;
    open.endAt = std::nullopt;
    open.state = S::recording;
    const auto plan = makePlan({ open }, { draft }, { at(10, 0), at(10, 30) });
    EXPECT_EQ(ids(plan.replacedBlocks), (std::vector<QUuid> { draft.id }));
    EXPECT_EQ(ids(plan.finalBlocks), (std::vector<QUuid> { draft.id }));

    // When that block is the user's, the plan cannot be applied and says so.
    const Error error = refusal({ edited(open) }, { draft }, { at(10, 0), at(10, 30) });
    EXPECT_EQ(error, Error::userEditedOverlap({ draft.id }));
}

} // namespace
