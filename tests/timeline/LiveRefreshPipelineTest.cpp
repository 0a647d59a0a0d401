#include "LiveDraftFixtures.h"

#include "core/DefaultThemes.h"
#include "core/Json.h"
#include "core/StableID.h"
#include "core/ZedeRiviDayBoundary.h"
#include "core/recognition/EventLabelRecognitionRuleCatalog.h"
#include "timeline/FinalTimelineActivityProjection.h"
#include "timeline/LiveDraftBlockMerger.h"
#include "timeline/LiveDraftBlockReconciler.h"
#include "timeline/LocalRuleEventLabelRecognizer.h"
#include "timeline/TimeBlockDraftGenerator.h"

#include <functional>

namespace {

using namespace LiveDraft;
using Fixture::Event;
using S = TimeBlockState;

// One full refresh of today, as the store runs it: draft the 03:00 day, reconcile with the
// blocks on screen, merge within the day's range, project the lane.
struct Refresh {
    std::vector<TimeBlock> blocks;
    std::vector<ActivityEvent> lane;
    ClosedDateRange timeRange;
};

QDateTime utc(int d, int h, int mi) { return QDateTime(QDate(2025, 3, d), QTime(h, mi), Qt::UTC); }

class LiveRefresh : public ::testing::Test {
protected:
    // 30 March 2025: the clocks jump from 03:00 to 04:00, so the day starts at 04:00 EEST
    // (01:00 UTC) and lasts 23 hours.
    Calendar helsinki { QStringLiteral("Europe/Helsinki") };
    LocalRuleEventLabelRecognizer recognizer { EventLabelRecognitionRuleCatalog::rules(),
        Fixture::CountingIdentifiers {} };

    Refresh run(const std::vector<CapturedActivityEvent>& events, const std::vector<TimeBlock>& previous,
        const QDateTime& now)
    {
        const ClosedDateRange today = ZedeRiviDayBoundary::rangeContaining(now, helsinki).closed();
        Fixture::CountingIdentifiers counter;
        const auto draft = TimeBlockDraftGenerator::make(events, DefaultTodayData::themes(), {}, {},
            TimeBlockGranularityProfile::moreContinuous, 300, recognizer, today, now, helsinki, std::ref(counter));
        EXPECT_TRUE(draft);
        if (!draft)
            return {};
        const auto reconciled = LiveDraftBlockReconciler::make(draft->blocks, previous, events, 300, draft->now);
        Refresh result;
        result.timeRange = draft->timeRange;
        result.blocks = LiveDraftBlockMerger::merge(
            reconciled.draftBlocks, reconciled.protectedBlocks, draft->timeRange, draft->now);
        result.lane = FinalTimelineActivityProjection::make(result.blocks, events, draft->now);
        return result;
    }
};

std::vector<CapturedActivityEvent> dayEvents()
{
    return {
        Event("code1", utc(30, 6, 0), utc(30, 7, 0)).app("Visual Studio Code").bundle("code").title("merge.cpp"),
        Event("chat", utc(30, 7, 0), utc(30, 8, 0)).app("Slack").bundle("slack").title("#general"),
        Event("code2", utc(30, 8, 0), std::nullopt).app("Visual Studio Code").bundle("code").title("merge.cpp"),
    };
}

void expectADayOfDisjointSortedBlocks(const Refresh& refresh, const QDateTime& now)
{
    for (size_t i = 0; i < refresh.blocks.size(); ++i) {
        const TimeBlock& block = refresh.blocks[i];
        EXPECT_TRUE(block.startAt < refresh.timeRange.upperBound) << i;
        EXPECT_TRUE(block.endAt.value_or(now) > refresh.timeRange.lowerBound) << i;
        if (i > 0) {
            EXPECT_LE(refresh.blocks[i - 1].startAt, block.startAt) << i;
            EXPECT_FALSE(LiveDraftBlockMerger::overlaps(refresh.blocks[i - 1], block, now))
                << "blocks " << i - 1 << " and " << i << " overlap";
        }
    }
}

TEST_F(LiveRefresh, ProtectedBlocksSurviveAndTheOpenSliceKeepsItsIdentifier)
{
    const TimeBlock meeting = Block("meeting", utc(30, 7, 20), utc(30, 7, 40), S::confirmed).edited().title("会议");
    // A stretch the user took out of the recording that goes on after it.
    const TimeBlock review = Block("review", utc(30, 8, 0), utc(30, 8, 10), S::confirmed).edited().title("评审");
    // 02:30 EET to 04:30 EEST: across the skipped 03:00, so it begins before the day.
    const TimeBlock night = Block("night", utc(30, 0, 30), utc(30, 1, 30), S::confirmed).edited();
    // 01:00 to 02:00 EET: the day before.
    const TimeBlock yesterday = Block("yesterday", utc(29, 23, 0), utc(30, 0, 0), S::confirmed).edited();

    const QDateTime firstNow = utc(30, 8, 30);
    const Refresh first = run(dayEvents(), { yesterday, night, meeting, review }, firstNow);
    EXPECT_EQ(first.timeRange.lowerBound, utc(30, 1, 0));
    EXPECT_EQ(first.timeRange.upperBound, utc(31, 0, 0));
    expectADayOfDisjointSortedBlocks(first, firstNow);

    const auto find = [](const Refresh& refresh, const QUuid& id) {
        return std::find_if(refresh.blocks.begin(), refresh.blocks.end(),
            [&](const TimeBlock& block) { return block.id == id; });
    };
    ASSERT_NE(find(first, meeting.id), first.blocks.end());
    EXPECT_EQ(*find(first, meeting.id), meeting);
    EXPECT_NE(find(first, night.id), first.blocks.end());
    EXPECT_EQ(find(first, yesterday.id), first.blocks.end());

    // The recording goes on after the user's block as an open slice.
    std::vector<TimeBlock> open;
    std::copy_if(first.blocks.begin(), first.blocks.end(), std::back_inserter(open),
        [](const TimeBlock& block) { return !block.endAt; });
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].startAt, utc(30, 8, 10));

    // Every lane entry follows one shown block and carries its identifier.
    for (const ActivityEvent& entry : first.lane) {
        const auto block = std::find_if(first.blocks.begin(), first.blocks.end(), [&](const TimeBlock& b) {
            return StableID::uuid(QStringLiteral("final-timeline-activity"), { Json::uuidText(b.id) }) == entry.id;
        });
        ASSERT_NE(block, first.blocks.end());
        EXPECT_EQ(entry.startAt, block->startAt);
        EXPECT_FALSE(entry.apps.empty());
    }

    // Five minutes later, against what the first refresh published: the open slice is the
    // same block, so a selection on it survives.
    const QDateTime secondNow = utc(30, 8, 35);
    const Refresh second = run(dayEvents(), first.blocks, secondNow);
    expectADayOfDisjointSortedBlocks(second, secondNow);
    ASSERT_NE(find(second, open[0].id), second.blocks.end());
    EXPECT_FALSE(find(second, open[0].id)->endAt);
    EXPECT_EQ(*find(second, meeting.id), meeting);
}

} // namespace
