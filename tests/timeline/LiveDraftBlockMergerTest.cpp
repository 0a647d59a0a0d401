#include "LiveDraftFixtures.h"

#include "core/Json.h"
#include "core/StableID.h"
#include "timeline/LiveDraftBlockMerger.h"

namespace {

using namespace LiveDraft;
using S = TimeBlockState;
namespace Merger = LiveDraftBlockMerger;

const ClosedDateRange day { at(3, 0), at(3, 0).addDays(1) };

std::vector<TimeBlock> merge(const std::vector<TimeBlock>& drafts, const std::vector<TimeBlock>& protectedBlocks,
    const QDateTime& now = at(12, 0))
{
    return Merger::merge(drafts, protectedBlocks, day, now);
}

struct Span {
    QDateTime start;
    std::optional<QDateTime> end;
    friend bool operator==(const Span&, const Span&) = default;
};

void PrintTo(const Span& span, std::ostream* os)
{
    *os << span.start.toString(Qt::ISODate).toStdString() << " - "
        << (span.end ? span.end->toString(Qt::ISODate).toStdString() : std::string("open"));
}

std::vector<Span> spans(const std::vector<TimeBlock>& blocks)
{
    std::vector<Span> result;
    for (const auto& block : blocks)
        result.push_back({ block.startAt, block.endAt });
    return result;
}

QUuid derived(const TimeBlock& draft, const QDateTime& start, const QDateTime& end)
{
    return StableID::uuid(QStringLiteral("time-block-draft-slice"),
        { Json::uuidText(draft.id), StableID::secondsText(start), StableID::secondsText(end) });
}

TEST(LiveDraftBlockMerger, WithoutProtectedBlocksTheDraftComesBackSorted)
{
    const TimeBlock late = Block("late", at(10, 0), std::nullopt, S::recording);
    const TimeBlock early = Block("early", at(9, 0), at(9, 2)); // short, but nothing cuts it
    EXPECT_EQ(merge({ late, early }, {}), (std::vector<TimeBlock> { early, late }));
}

TEST(LiveDraftBlockMerger, CutsDraftsAroundProtectedBlocks)
{
    const TimeBlock draft = Block("draft", at(9, 0), at(10, 0)).userNote("草稿");
    const TimeBlock user = Block("user", at(9, 20), at(9, 30), S::confirmed).edited();
    const auto result = merge({ draft }, { user });
    ASSERT_EQ(result.size(), 3u);
    EXPECT_EQ(spans(result), (std::vector<Span> { { at(9, 0), at(9, 20) }, { at(9, 20), at(9, 30) },
                                 { at(9, 30), at(10, 0) } }));
    EXPECT_EQ(result[1], user);
    EXPECT_EQ(result[0].id, derived(draft, at(9, 0), at(9, 20)));
    EXPECT_EQ(result[2].id, derived(draft, at(9, 30), at(10, 0)));
    EXPECT_NE(result[0].id, result[2].id);
    // A slice keeps the draft's content but none of what belongs to one block alone.
    EXPECT_EQ(result[0].title, draft.title);
    EXPECT_FALSE(result[0].userNote);

    // Redrafting with the same times gives the same identifiers.
    EXPECT_EQ(merge({ draft }, { user }), result);
}

struct CutCase {
    const char* name;
    TimeBlock draft;
    std::vector<TimeBlock> protectedBlocks;
    std::vector<Span> draftSlices; // what is left of the draft, in order
};

TEST(LiveDraftBlockMerger, SliceTable)
{
    const TimeBlock draft = Block("draft", at(9, 0), at(10, 0));
    const CutCase cases[] = {
        { "a head under 300 seconds is dropped", draft, { Block("p", at(9, 3), at(9, 30), S::confirmed) },
            { { at(9, 30), at(10, 0) } } },
        { "exactly 300 seconds stays", draft, { Block("p", at(9, 5), at(9, 30), S::confirmed) },
            { { at(9, 0), at(9, 5) }, { at(9, 30), at(10, 0) } } },
        { "fully covered", draft, { Block("p", at(8, 0), at(11, 0), S::confirmed) }, {} },
        { "touching is no overlap", draft,
            { Block("p", at(8, 0), at(9, 0), S::confirmed), Block("q", at(10, 0), at(11, 0), S::confirmed) },
            { { at(9, 0), at(10, 0) } } },
        { "two blockers, overlapping each other", draft,
            { Block("q", at(9, 25), at(9, 40), S::confirmed), Block("p", at(9, 10), at(9, 30), S::confirmed) },
            { { at(9, 0), at(9, 10) }, { at(9, 40), at(10, 0) } } },
        { "a short skipped block does not cut", draft, { Block("p", at(9, 20), at(9, 22), S::skipped) },
            { { at(9, 0), at(10, 0) } } },
        { "a short skipped block the user ended cuts", draft,
            { Block("p", at(9, 20), at(9, 22), S::skipped).edited() },
            { { at(9, 0), at(9, 20) }, { at(9, 22), at(10, 0) } } },
        { "a long skipped block cuts", draft, { Block("p", at(9, 20), at(9, 25), S::skipped) },
            { { at(9, 0), at(9, 20) }, { at(9, 25), at(10, 0) } } },
        { "a protected block of the day before is no part of the day", draft,
            { Block("p", at(1, 0), at(2, 0), S::confirmed).edited() }, { { at(9, 0), at(10, 0) } } },
    };
    for (const auto& c : cases) {
        const auto result = merge({ c.draft }, c.protectedBlocks);
        std::vector<TimeBlock> draftPieces;
        size_t protectedInResult = 0;
        for (const auto& block : result) {
            if (block.title == c.draft.title)
                draftPieces.push_back(block);
            else
                ++protectedInResult;
        }
        EXPECT_EQ(spans(draftPieces), c.draftSlices) << c.name;
        const bool inWindow = c.protectedBlocks.front().startAt >= day.lowerBound;
        EXPECT_EQ(protectedInResult, inWindow ? c.protectedBlocks.size() : 0u) << c.name;
        // A draft nothing cut keeps its identifier.
        if (c.draftSlices == std::vector<Span> { { c.draft.startAt, c.draft.endAt } }) {
            EXPECT_EQ(draftPieces.front().id, c.draft.id) << c.name;
        }
    }
}

TEST(LiveDraftBlockMerger, TheOpenSliceAfterAProtectedBlockKeepsItsIdentifierAcrossRefreshes)
{
    const TimeBlock draft = Block("recording", at(9, 0), std::nullopt, S::recording);
    const TimeBlock user = Block("user", at(9, 0), at(9, 40), S::confirmed).edited();

    const auto first = merge({ draft }, { user }, at(10, 0));
    const auto second = merge({ draft }, { user }, at(10, 5));
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(spans(first), (std::vector<Span> { { at(9, 0), at(9, 40) }, { at(9, 40), std::nullopt } }));
    EXPECT_NE(first[1].id, draft.id);
    EXPECT_EQ(first[1].id, second[1].id);
    EXPECT_EQ(first[1].state, S::recording);

    // Once the draft has ended, the slice has an end and is named by it.
    TimeBlock ended = draft;
    ended.endAt = at(10, 30);
    const auto closed = merge({ ended }, { user }, at(10, 40));
    EXPECT_EQ(closed[1].endAt, at(10, 30));
    EXPECT_EQ(closed[1].id, derived(ended, at(9, 40), at(10, 30)));
}

TEST(LiveDraftBlockMerger, ARecordingGoesOnShortAfterABlockTheUserEndedByHand)
{
    const TimeBlock draft = Block("recording", at(9, 50), std::nullopt, S::recording);
    const TimeBlock handEnded = Block("ended", at(9, 0), at(9, 58), S::confirmed)
                                    .edited()
                                    .evidence(EvidenceKind::userCorrection, QStringLiteral("主动结块"));
    const auto result = merge({ draft }, { handEnded }, at(10, 0));
    EXPECT_EQ(spans(result), (std::vector<Span> { { at(9, 0), at(9, 58) }, { at(9, 58), std::nullopt } }));

    // Without that evidence line, or on a draft that has ended, the two minutes are dropped.
    const TimeBlock plainEnd = Block("ended", at(9, 0), at(9, 58), S::confirmed).edited();
    EXPECT_EQ(merge({ draft }, { plainEnd }, at(10, 0)).size(), 1u);
    const TimeBlock otherTitle = Block("ended", at(9, 0), at(9, 58), S::confirmed)
                                     .edited()
                                     .evidence(EvidenceKind::systemSuggestion, QStringLiteral("主动结块"));
    EXPECT_EQ(merge({ draft }, { otherTitle }, at(10, 0)).size(), 1u);
    TimeBlock endedDraft = draft;
    endedDraft.endAt = at(10, 0);
    EXPECT_EQ(merge({ endedDraft }, { handEnded }, at(10, 5)).size(), 1u);
}

TEST(LiveDraftBlockMerger, EqualStartsPutProtectedBlocksFirstThenDraftOrder)
{
    // A short skipped block cuts nothing, so the draft starting with it stays whole.
    const TimeBlock skipped = Block("skipped", at(9, 0), at(9, 2), S::skipped);
    const TimeBlock draft = Block("draft", at(9, 0), at(10, 0));
    const TimeBlock second = Block("second", at(9, 0), at(9, 30));
    for (const auto& drafts : { std::vector<TimeBlock> { draft, second }, std::vector<TimeBlock> { second, draft } }) {
        const auto result = merge(drafts, { skipped });
        ASSERT_EQ(result.size(), 3u);
        EXPECT_EQ(result[0].id, skipped.id);
        EXPECT_EQ(result[1].id, drafts[0].id);
        EXPECT_EQ(result[2].id, drafts[1].id);
    }
}

TEST(LiveDraftBlockMerger, Overlaps)
{
    const QDateTime now = at(12, 0);
    const TimeBlock closed = Block("a", at(9, 0), at(10, 0));
    EXPECT_TRUE(Merger::overlaps(closed, Block("b", at(9, 59), at(11, 0)), now));
    EXPECT_FALSE(Merger::overlaps(closed, Block("b", at(10, 0), at(11, 0)), now));
    // An open block runs until now.
    EXPECT_TRUE(Merger::overlaps(Block("o", at(9, 30), std::nullopt), closed, now));
    EXPECT_FALSE(Merger::overlaps(Block("o", at(9, 30), std::nullopt), Block("late", at(12, 0), at(13, 0)), now));
}

} // namespace
