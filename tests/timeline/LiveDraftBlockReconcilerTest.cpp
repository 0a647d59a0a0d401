#include "LiveDraftFixtures.h"

#include "timeline/LiveDraftBlockProtection.h"
#include "timeline/LiveDraftBlockReconciler.h"
#include "timeline/TimeBlockSuggestionApplicator.h"

namespace {

using namespace LiveDraft;
using Fixture::Event;
using S = TimeBlockState;
using Source = TimeBlockSuggestionSource;
using Status = TimeBlockSuggestionStatus;
namespace Reconciler = LiveDraftBlockReconciler;

const QDateTime now = at(12, 0);

Reconciler::Reconciliation reconcile(const std::vector<TimeBlock>& drafts, const std::vector<TimeBlock>& previous,
    const std::vector<CapturedActivityEvent>& events = {})
{
    return Reconciler::make(drafts, previous, events, 300, now);
}

TEST(LiveDraftBlockReconciler, WithoutPreviousBlocksOnlyLocalFallbacksGo)
{
    const TimeBlock online = Block("a", at(9, 0), at(10, 0)).suggestion(suggestion(Source::onlineAI));
    const TimeBlock local = Block("b", at(10, 0), at(11, 0)).suggestion(suggestion(Source::localRule));
    const TimeBlock acceptedLocal
        = Block("c", at(11, 0), std::nullopt, S::recording).suggestion(suggestion(Source::localRule, Status::accepted));
    const auto result = reconcile({ online, local, acceptedLocal }, {});
    ASSERT_EQ(result.draftBlocks.size(), 3u);
    EXPECT_EQ(result.draftBlocks[0], online);
    TimeBlock withoutFallback = local;
    withoutFallback.suggestion.reset();
    EXPECT_EQ(result.draftBlocks[1], withoutFallback);
    EXPECT_EQ(result.draftBlocks[2], acceptedLocal);
    EXPECT_TRUE(result.protectedBlocks.empty());
}

TEST(LiveDraftBlockReconciler, ADraftContinuesTheLastPreviousBlockWithItsIdentifier)
{
    const TimeBlock draft = Block("a", at(9, 0), at(10, 0)).userNote("草稿自带");
    const TimeBlock earlier = Block("a", at(9, 0), at(9, 30)).userNote("旧的");
    const TimeBlock later = Block("a", at(9, 0), at(9, 40)).userNote("新的");
    EXPECT_EQ(reconcile({ draft }, { earlier, later }).draftBlocks[0].userNote, QStringLiteral("新的"));
    // The previous block's note is taken even when it has none.
    const TimeBlock bare = Block("a", at(9, 0), at(9, 40));
    EXPECT_FALSE(reconcile({ draft }, { bare }).draftBlocks[0].userNote);
    // Anything else of the previous block stays behind.
    EXPECT_EQ(reconcile({ draft }, { Block("a", at(9, 0), at(9, 40)).title("旧标题") }).draftBlocks[0].title,
        QStringLiteral("a"));
}

TEST(LiveDraftBlockReconciler, PendingOnlineSuggestionsMoveOntoTheDraft)
{
    const TimeBlock draft = Block("a", at(9, 0), at(10, 0)).confidence(ConfidenceLevel::high);
    const TimeBlockSuggestion online = suggestion(Source::onlineAI);
    const TimeBlock previous = Block("a", at(9, 0), at(9, 50)).suggestion(online);

    const auto result = reconcile({ draft }, { previous });
    const TimeBlock& carried = result.draftBlocks[0];
    EXPECT_EQ(carried.suggestion, online);
    EXPECT_EQ(carried.note, QStringLiteral("已生成整理摘要，可使用或跳过。"));
    EXPECT_EQ(carried.state, S::needsConfirmation);
    EXPECT_EQ(carried.statusText, QStringLiteral("待确认"));
    EXPECT_EQ(carried.confidence, ConfidenceLevel::medium);
    EXPECT_EQ(carried.endAt, at(10, 0));
    EXPECT_TRUE(result.protectedBlocks.empty()) << "the previous block is consumed, not kept";

    const TimeBlock withNote = Block("a", at(9, 0), at(9, 50)).suggestion(online).note("自己的说明");
    EXPECT_EQ(reconcile({ draft }, { withNote }).draftBlocks[0].note, QStringLiteral("自己的说明"));
}

TEST(LiveDraftBlockReconciler, RecordingSuggestionsMoveOnlyWhenRequested)
{
    const TimeBlock draft = Block("a", at(9, 0), std::nullopt, S::recording);
    const TimeBlock requested
        = Block("a", at(9, 0), std::nullopt, S::recording).suggestion(suggestion(Source::onlineAI));
    const auto carried = reconcile({ draft }, { requested });
    EXPECT_TRUE(carried.draftBlocks[0].suggestion);
    EXPECT_EQ(carried.draftBlocks[0].state, S::recording) << "a recording draft keeps recording";
    EXPECT_TRUE(carried.protectedBlocks.empty());

    // A blank request id counts as none: not carried, and a recording is never kept either.
    const TimeBlock blankRequest = Block("a", at(9, 0), std::nullopt, S::recording)
                                       .suggestion(suggestion(Source::onlineAI, Status::pending, QStringLiteral(" \n")));
    const auto dropped = reconcile({ draft }, { blankRequest });
    EXPECT_FALSE(dropped.draftBlocks[0].suggestion);
    EXPECT_TRUE(dropped.protectedBlocks.empty());

    // A requested suggestion of a recording that no draft continues is dropped with it.
    EXPECT_TRUE(reconcile({ Block("x", at(9, 0), std::nullopt, S::recording) }, { requested }).protectedBlocks.empty());
}

TEST(LiveDraftBlockReconciler, AnEditedRecordingFollowsItsDraftSuccessor)
{
    const TimeBlock previous = Block("a", at(9, 0), std::nullopt, S::recording)
                                   .edited()
                                   .title("用户写的标题")
                                   .note("已采用建议，继续记录中。")
                                   .userNote("备注");
    // The draft has ended: the user's content with the draft's times, confirmed.
    const auto ended = reconcile({ Block("a", at(9, 2), at(10, 0)) }, { previous });
    const TimeBlock& block = ended.draftBlocks[0];
    EXPECT_EQ(block.title, QStringLiteral("用户写的标题"));
    EXPECT_EQ(block.startAt, at(9, 2));
    EXPECT_EQ(block.endAt, at(10, 0));
    EXPECT_EQ(block.state, S::confirmed);
    EXPECT_EQ(block.confidence, ConfidenceLevel::high);
    EXPECT_EQ(block.statusText, QStringLiteral("已确认"));
    EXPECT_FALSE(block.note);
    EXPECT_EQ(block.userNote, QStringLiteral("备注"));
    EXPECT_TRUE(block.isUserEdited);
    EXPECT_TRUE(ended.protectedBlocks.empty());

    // Still open: only the times change.
    const auto open = reconcile({ Block("a", at(9, 2), std::nullopt, S::recording) }, { previous });
    TimeBlock expected = previous;
    expected.startAt = at(9, 2);
    EXPECT_EQ(open.draftBlocks[0], expected);

    // Another note is the user's and stays.
    TimeBlock otherNote = previous;
    otherNote.note = QStringLiteral("别的备注");
    EXPECT_EQ(reconcile({ Block("a", at(9, 2), at(10, 0)) }, { otherNote }).draftBlocks[0].note,
        QStringLiteral("别的备注"));
}

TEST(LiveDraftBlockReconciler, AnUnmatchedEditedRecordingTakesOverTheLatestDraftHoldingItsStart)
{
    const TimeBlock previous = Block("mine", at(9, 45), std::nullopt, S::recording).edited().title("我的");
    const std::vector<TimeBlock> drafts = {
        Block("first", at(9, 0), at(10, 0)),
        Block("second", at(9, 30), std::nullopt, S::recording),
    };
    const auto result = reconcile(drafts, { previous });
    ASSERT_EQ(result.draftBlocks.size(), 2u);
    EXPECT_EQ(result.draftBlocks[0], drafts[0]);
    EXPECT_EQ(result.draftBlocks[1].id, previous.id) << "the slot carries the recording's identifier";
    EXPECT_EQ(result.draftBlocks[1].title, QStringLiteral("我的"));
    EXPECT_EQ(result.draftBlocks[1].startAt, at(9, 30));
    EXPECT_EQ(result.draftBlocks[1].state, S::recording);
    EXPECT_TRUE(result.protectedBlocks.empty());
}

struct BestDraftCase {
    const char* name;
    QDateTime moment;
    std::optional<size_t> expected;
};

TEST(LiveDraftBlockReconciler, BestDraftIndex)
{
    const std::vector<TimeBlock> drafts = {
        Block("a", at(9, 0), at(10, 0)),
        Block("b", at(9, 30), at(9, 50)),
        Block("c", at(9, 30), at(9, 55)),
        Block("d", at(11, 0), std::nullopt),
    };
    const BestDraftCase cases[] = {
        { "only one holds it", at(9, 10), 0 },
        { "equal latest starts: first met", at(9, 40), 1 },
        { "end excluded", at(9, 50), 2 },
        { "start included", at(9, 30), 1 },
        { "an open draft holds everything after its start", at(23, 0), 3 },
        { "nothing holds it", at(10, 30), std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Reconciler::bestDraftIndex(c.moment, drafts), c.expected) << c.name;
}

TEST(LiveDraftBlockReconciler, AnEditedRecordingNoDraftHoldsClosesAtTheFirstIdleGap)
{
    const TimeBlock previous = Block("mine", at(8, 0), std::nullopt, S::recording).edited().title("我的");
    const std::vector<TimeBlock> drafts = { Block("later", at(10, 0), at(11, 0)) };
    const std::vector<CapturedActivityEvent> events = {
        Event("e1", at(8, 0), at(8, 40)).app("Code"),
        Event("idle", at(8, 40), at(8, 50)).type(CapturedActivityEventType::idle),
        Event("e2", at(10, 0), at(11, 0)).app("Code"),
    };
    const auto result = reconcile(drafts, { previous }, events);
    ASSERT_EQ(result.protectedBlocks.size(), 1u);
    const TimeBlock& closed = result.protectedBlocks[0];
    EXPECT_EQ(closed.id, previous.id);
    EXPECT_EQ(closed.endAt, at(8, 40));
    EXPECT_EQ(closed.state, S::confirmed);
    EXPECT_EQ(closed.confidence, ConfidenceLevel::high);
    EXPECT_EQ(closed.statusText, QStringLiteral("已确认"));
    EXPECT_EQ(closed.title, QStringLiteral("我的"));
    EXPECT_EQ(result.draftBlocks[0], drafts[0]);

    // No gap after its start, or a gap that begins at its very start: in neither list.
    const std::vector<CapturedActivityEvent> busy = { Event("e", at(8, 0), std::nullopt).app("Code") };
    EXPECT_TRUE(reconcile(drafts, { previous }, busy).protectedBlocks.empty());
    const std::vector<CapturedActivityEvent> awayAtStart
        = { Event("idle", at(8, 0), at(8, 30)).type(CapturedActivityEventType::idle) };
    EXPECT_TRUE(reconcile(drafts, { previous }, awayAtStart).protectedBlocks.empty());
}

TEST(LiveDraftBlockReconciler, KeepsWhatTheUserShapedAndWaitingOnlineReviews)
{
    const TimeBlock confirmed = Block("confirmed", at(8, 0), at(8, 30), S::confirmed).edited();
    const TimeBlock review = Block("review", at(8, 30), at(9, 0)).suggestion(suggestion(Source::onlineAI));
    const TimeBlock noHash = Block("nohash", at(9, 0), at(9, 30))
                                 .suggestion(suggestion(Source::onlineAI, Status::pending, QStringLiteral("r"),
                                     QStringLiteral("  ")));
    const TimeBlock plain = Block("plain", at(9, 30), at(10, 0));
    const TimeBlock accepted
        = Block("accepted", at(10, 0), at(10, 30)).suggestion(suggestion(Source::onlineAI, Status::accepted));
    const TimeBlock skippedByUser = Block("skipped", at(10, 30), at(10, 32), S::skipped).edited();

    // The confirmed block's draft successor is continued as well; both go on to merging.
    const std::vector<TimeBlock> drafts = { Block("confirmed", at(8, 0), at(8, 35)) };
    const auto result = reconcile(drafts, { confirmed, review, noHash, plain, accepted, skippedByUser });
    EXPECT_EQ(ids(result.protectedBlocks), ids({ confirmed, review, skippedByUser }));
    EXPECT_EQ(result.protectedBlocks[1], review);
    EXPECT_EQ(result.draftBlocks[0].endAt, at(8, 35));
}

TEST(LiveDraftBlockReconciler, ClosedRecordingsComeBeforeKeptBlocks)
{
    const TimeBlock kept = Block("kept", at(7, 0), at(7, 30), S::confirmed).edited();
    const TimeBlock recording = Block("rec", at(8, 0), std::nullopt, S::recording).edited();
    const std::vector<CapturedActivityEvent> events = { Event("e", at(8, 0), at(8, 10)).app("Code") };
    const auto result = reconcile({}, { kept, recording }, events);
    EXPECT_EQ(ids(result.protectedBlocks), ids({ recording, kept }));
}

struct ProtectionCase {
    const char* name;
    TimeBlock block;
    bool requestBacked, reviewArtifact, carries;
};

TEST(LiveDraftBlockProtection, SuggestionRules)
{
    const auto online = suggestion(Source::onlineAI);
    const ProtectionCase cases[] = {
        { "recording with a request", Block("a", at(9, 0), std::nullopt, S::recording).suggestion(online), true,
            false, true },
        { "edited recording", Block("a", at(9, 0), std::nullopt, S::recording).edited().suggestion(online), false,
            false, false },
        { "open but awaiting confirmation", Block("a", at(9, 0), std::nullopt).suggestion(online), false, false,
            false },
        { "finished with request and hash", Block("a", at(9, 0), at(10, 0)).suggestion(online), false, true, true },
        { "finished without hash",
            Block("a", at(9, 0), at(10, 0))
                .suggestion(suggestion(Source::onlineAI, Status::pending, QStringLiteral("r"), std::nullopt)),
            false, false, true },
        { "finished, edited", Block("a", at(9, 0), at(10, 0)).edited().suggestion(online), false, false, false },
        { "finished, accepted",
            Block("a", at(9, 0), at(10, 0)).suggestion(suggestion(Source::onlineAI, Status::accepted)), false, false,
            false },
        { "finished, local fallback", Block("a", at(9, 0), at(10, 0)).suggestion(suggestion(Source::localRule)),
            false, false, false },
        { "no suggestion", Block("a", at(9, 0), at(10, 0)), false, false, false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LiveDraftBlockProtection::shouldCarryRequestBackedSuggestion(c.block), c.requestBacked) << c.name;
        EXPECT_EQ(LiveDraftBlockProtection::isFinitePendingOnlineReviewArtifact(c.block), c.reviewArtifact)
            << c.name;
        EXPECT_EQ(Reconciler::shouldCarrySuggestion(c.block), c.carries) << c.name;
    }
}

TEST(LiveDraftBlockProtection, SkippedBlocksExcludeDraftsWhenLongOrSettledByTheUser)
{
    using LiveDraftBlockProtection::shouldExcludeGeneratedDraft;
    EXPECT_TRUE(shouldExcludeGeneratedDraft(Block("a", at(9, 0), at(9, 1), S::confirmed), now));
    EXPECT_FALSE(shouldExcludeGeneratedDraft(Block("a", at(9, 0), at(9, 4, 59), S::skipped), now));
    EXPECT_TRUE(shouldExcludeGeneratedDraft(Block("a", at(9, 0), at(9, 5), S::skipped), now));
    EXPECT_TRUE(shouldExcludeGeneratedDraft(Block("a", at(9, 0), at(9, 1), S::skipped).edited(), now));
    EXPECT_FALSE(shouldExcludeGeneratedDraft(Block("a", at(11, 58), std::nullopt, S::skipped).edited(), now));
    EXPECT_TRUE(shouldExcludeGeneratedDraft(Block("a", at(11, 55), std::nullopt, S::skipped), now));
}

struct AttachCase {
    const char* name;
    TimeBlock block;
    TimeBlockSuggestion suggestion;
    S state;
    const char* statusText;
    ConfidenceLevel confidence;
};

TEST(TimeBlockSuggestionApplicator, AttachingAPendingSuggestionPutsTheBlockUpForReview)
{
    TimeBlock finished = Block("a", at(9, 0), at(10, 0), S::confirmed).confidence(ConfidenceLevel::high);
    finished.statusText = QStringLiteral("已确认");
    finished.confirmationResult = QStringLiteral("是");
    TimeBlock recording = finished;
    recording.state = S::recording;
    recording.endAt.reset();
    TimeBlock recordingWithEnd = finished;
    recordingWithEnd.state = S::recording;
    const AttachCase cases[] = {
        { "finished block", finished, suggestion(Source::onlineAI), S::needsConfirmation, "待确认",
            ConfidenceLevel::medium },
        { "open recording", recording, suggestion(Source::onlineAI), S::recording, "已确认", ConfidenceLevel::high },
        { "a recording with an end is no open recording", recordingWithEnd, suggestion(Source::onlineAI),
            S::needsConfirmation, "待确认", ConfidenceLevel::medium },
        { "accepted suggestion", finished, suggestion(Source::onlineAI, Status::accepted), S::confirmed, "已确认",
            ConfidenceLevel::high },
    };
    for (const auto& c : cases) {
        TimeBlock block = c.block;
        TimeBlockSuggestionApplicator::attach(c.suggestion, block, QStringLiteral("说明"));
        EXPECT_EQ(block.suggestion, c.suggestion) << c.name;
        EXPECT_EQ(block.note, QStringLiteral("说明")) << c.name;
        EXPECT_FALSE(block.confirmationResult) << c.name;
        EXPECT_EQ(block.state, c.state) << c.name;
        EXPECT_EQ(block.statusText, QString::fromUtf8(c.statusText)) << c.name;
        EXPECT_EQ(block.confidence, c.confidence) << c.name;
    }
    // Low and medium confidence stay as they are.
    TimeBlock low = finished;
    low.confidence = ConfidenceLevel::low;
    TimeBlockSuggestionApplicator::attach(suggestion(Source::onlineAI), low, QStringLiteral("说明"));
    EXPECT_EQ(low.confidence, ConfidenceLevel::low);
}

} // namespace
