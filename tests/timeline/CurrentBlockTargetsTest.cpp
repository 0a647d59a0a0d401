#include "LiveDraftFixtures.h"

#include "timeline/CurrentBlockTargets.h"

namespace {

using namespace LiveDraft;
using S = TimeBlockState;

const Calendar& shanghai()
{
    static const Calendar calendar(QStringLiteral("Asia/Shanghai"));
    return calendar;
}

QDateTime local(int d, int h, int mi) { return *shanghai().date(2025, 3, d, h, mi); }
// The day on screen: the time-flow day of 5 March, named by its midnight.
const QDateTime selectedDay = local(5, 0, 0);

std::optional<QUuid> recordingBlock(const std::vector<TimeBlock>& blocks, const QDateTime& reference,
    const QDateTime& selected = selectedDay)
{
    const auto block = CurrentRecordingBlockProjection::block(blocks, selected, reference, shanghai());
    return block ? std::optional(block->id) : std::nullopt;
}

TEST(CurrentRecordingBlockProjection, TheLatestRecordingBlockOfTheDayOnScreen)
{
    const TimeBlock early = Block("early", local(5, 9, 0), std::nullopt, S::recording);
    const TimeBlock late = Block("late", local(5, 10, 0), std::nullopt, S::recording);
    const TimeBlock lateTwin = Block("twin", local(5, 10, 0), std::nullopt, S::recording);
    const TimeBlock future = Block("future", local(5, 11, 0), std::nullopt, S::recording);
    const TimeBlock ended = Block("ended", local(5, 10, 30), local(5, 10, 40), S::recording);
    const TimeBlock skipped = Block("skipped", local(5, 10, 20), std::nullopt, S::recording).state(S::skipped);

    EXPECT_EQ(recordingBlock({ early, late, lateTwin, future, ended, skipped }, local(5, 10, 45)), late.id);
    EXPECT_EQ(recordingBlock({ lateTwin, late }, local(5, 10, 45)), lateTwin.id) << "equal starts: first met";
    EXPECT_FALSE(recordingBlock({}, local(5, 10, 45)));
    EXPECT_FALSE(recordingBlock({ skipped, ended, future }, local(5, 10, 45)));
    // The day on screen is yesterday.
    EXPECT_FALSE(recordingBlock({ early }, local(6, 10, 0)));
}

TEST(CurrentRecordingBlockProjection, BetweenMidnightAndThreeTheEveningsRecordingIsCurrent)
{
    const TimeBlock evening = Block("evening", local(5, 23, 0), std::nullopt, S::recording);
    EXPECT_EQ(recordingBlock({ evening }, local(6, 1, 30)), evening.id);
    EXPECT_EQ(recordingBlock({ evening }, local(6, 2, 59)), evening.id);
    // From 03:00 the day on screen is over.
    EXPECT_FALSE(recordingBlock({ evening }, local(6, 3, 0)));
    // A block recording since 02:00 of the day's own calendar date belongs to the day before.
    EXPECT_FALSE(recordingBlock({ Block("night", local(5, 2, 0), std::nullopt, S::recording) }, local(5, 9, 0)));
    // Any moment of the selected calendar date names the same day.
    EXPECT_EQ(recordingBlock({ evening }, local(6, 1, 30), local(5, 15, 0)), evening.id);
}

TEST(CurrentRecordingBlockProjection, SkippedThreeOClockInHelsinki)
{
    // 30 March 2025: 03:00 jumps to 04:00, so the night's day runs until 04:00 local.
    const Calendar helsinki(QStringLiteral("Europe/Helsinki"));
    TimeBlock evening = Block("evening", *helsinki.date(2025, 3, 29, 23, 0), std::nullopt, S::recording);
    const QDateTime saturday = *helsinki.date(2025, 3, 29, 0, 0);
    const QDateTime beforeJump = QDateTime(QDate(2025, 3, 30), QTime(0, 59), Qt::UTC); // 02:59 EET
    const QDateTime afterJump = QDateTime(QDate(2025, 3, 30), QTime(1, 0), Qt::UTC); // 04:00 EEST
    EXPECT_TRUE(CurrentRecordingBlockProjection::block({ evening }, saturday, beforeJump, helsinki));
    EXPECT_FALSE(CurrentRecordingBlockProjection::block({ evening }, saturday, afterJump, helsinki));
}

std::optional<QUuid> target(
    const std::vector<TimeBlock>& blocks, const QDateTime& now, std::optional<QUuid> selected = std::nullopt)
{
    const auto block = ZedeRiviLightActionTarget::currentBlock(blocks, now, selected);
    return block ? std::optional(block->id) : std::nullopt;
}

TEST(ZedeRiviLightActionTarget, PrefersRecordingThenNowThenEndedThenSelected)
{
    const TimeBlock morning = Block("morning", at(9, 0), at(10, 0), S::confirmed);
    const TimeBlock noon = Block("noon", at(11, 0), at(12, 0), S::confirmed);
    const TimeBlock rec1 = Block("rec1", at(10, 0), std::nullopt, S::recording);
    const TimeBlock rec2 = Block("rec2", at(10, 30), std::nullopt, S::recording);
    const TimeBlock future = Block("future", at(15, 0), at(16, 0), S::confirmed);
    const TimeBlock later = Block("later", at(17, 0), at(18, 0), S::confirmed);
    const TimeBlock skipped = Block("skipped", at(8, 0), std::nullopt, S::recording).state(S::skipped);

    EXPECT_FALSE(target({}, at(12, 0)));
    EXPECT_FALSE(target({ skipped }, at(12, 0)));
    EXPECT_EQ(target({ rec1, morning, rec2, skipped }, at(9, 30)), rec2.id) << "recording wins even before it";
    EXPECT_EQ(target({ morning, noon }, at(11, 30)), noon.id);
    EXPECT_EQ(target({ morning, noon }, at(10, 0)), morning.id) << "the end itself still counts";
    EXPECT_EQ(target({ morning, noon, future }, at(13, 0), future.id), noon.id) << "ended last, not selected";
    EXPECT_EQ(target({ later, future }, at(13, 0), future.id), future.id);
    EXPECT_EQ(target({ later, future }, at(13, 0), morning.id), later.id);
    EXPECT_EQ(target({ later, future }, at(13, 0)), later.id);
}

TEST(ZedeRiviLightActionTarget, Contains)
{
    using ZedeRiviLightActionTarget::contains;
    EXPECT_TRUE(contains(Block("a", at(9, 0), at(10, 0)), at(9, 0)));
    EXPECT_TRUE(contains(Block("a", at(9, 0), at(10, 0)), at(10, 0)));
    EXPECT_FALSE(contains(Block("a", at(9, 0), at(10, 0)), at(10, 0, 1)));
    EXPECT_TRUE(contains(Block("a", at(9, 0), std::nullopt), at(11, 0)));
    EXPECT_FALSE(contains(Block("a", at(9, 0), std::nullopt), at(8, 59)));
}

} // namespace
