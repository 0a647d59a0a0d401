#include "core/HistoricalZedeRiviDayBoundary.h"

#include <gtest/gtest.h>

namespace {

// A past day ending 6 March 2025 03:00 (UTC moments; the rule needs no zone).
QDateTime at(int d, int h, int mi) { return QDateTime(QDate(2025, 3, d), QTime(h, mi), Qt::UTC); }
const QDateTime dayEnd = at(6, 3, 0);

CapturedActivityEvent event(CapturedActivityEventType type, const QDateTime& start, const QDateTime& end)
{
    CapturedActivityEvent e;
    e.id = QUuid::createUuid();
    e.eventType = type;
    e.startedAt = start;
    e.endedAt = end;
    return e;
}

TimeBlock block(const QDateTime& start, std::optional<QDateTime> end, TimeBlockState state, bool edited = false)
{
    TimeBlock b;
    b.id = QUuid::createUuid();
    b.startAt = start;
    b.endAt = end;
    b.state = state;
    b.isUserEdited = edited;
    b.confidence = ConfidenceLevel::high;
    b.title = QStringLiteral("写代码");
    b.statusText = QStringLiteral("记录中");
    b.confirmationOptions = { QStringLiteral("是") };
    b.confirmationResult = QStringLiteral("是");
    return b;
}

using HistoricalZedeRiviDayBoundary::resolvingOpenBlocks;

TEST(HistoricalZedeRiviDayBoundary, OpenRecordingsCloseAtTheFirstIdleGapOrTheDayEnd)
{
    // Activity until 18:20, then a ten-minute idle event.
    const std::vector<CapturedActivityEvent> day = {
        event(CapturedActivityEventType::appActive, at(5, 17, 0), at(5, 18, 20)),
        event(CapturedActivityEventType::idle, at(5, 18, 20), at(5, 18, 30)),
        event(CapturedActivityEventType::appActive, at(5, 18, 30), dayEnd),
    };
    const TimeBlock open = block(at(5, 17, 0), std::nullopt, TimeBlockState::recording);
    const auto closed = resolvingOpenBlocks({ open }, day, dayEnd);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].endAt, at(5, 18, 20));
    EXPECT_EQ(closed[0].state, TimeBlockState::needsConfirmation);
    EXPECT_EQ(closed[0].statusText, QStringLiteral("待确认"));
    EXPECT_EQ(closed[0].confidence, ConfidenceLevel::medium);
    EXPECT_TRUE(closed[0].confirmationOptions.empty());
    EXPECT_FALSE(closed[0].confirmationResult);
    EXPECT_EQ(closed[0].note, QStringLiteral("该记录已在所选日期结束时收口。"));
    // Everything else stays.
    EXPECT_EQ(closed[0].id, open.id);
    EXPECT_EQ(closed[0].title, open.title);
    EXPECT_EQ(closed[0].startAt, open.startAt);

    // Active right up to the day's end: closes at the end.
    const std::vector<CapturedActivityEvent> busy
        = { event(CapturedActivityEventType::appActive, at(5, 17, 0), dayEnd) };
    EXPECT_EQ(resolvingOpenBlocks({ open }, busy, dayEnd)[0].endAt, dayEnd);
    // No events at all: the stretch up to the day's end has no activity to end, so no gap.
    EXPECT_EQ(resolvingOpenBlocks({ open }, {}, dayEnd)[0].endAt, dayEnd);

    // Started after the day's end: never before its own start.
    const TimeBlock afterEnd = block(at(6, 4, 0), std::nullopt, TimeBlockState::recording);
    EXPECT_EQ(resolvingOpenBlocks({ afterEnd }, busy, dayEnd)[0].endAt, afterEnd.startAt);
}

TEST(HistoricalZedeRiviDayBoundary, UserEditedBlocksCloseConfirmedAndKeepTheirNote)
{
    TimeBlock edited = block(at(5, 17, 0), std::nullopt, TimeBlockState::recording, true);
    edited.confidence = ConfidenceLevel::low;
    edited.note = QStringLiteral("自己的备注");
    const auto closed = resolvingOpenBlocks({ edited }, {}, dayEnd)[0];
    EXPECT_EQ(closed.state, TimeBlockState::confirmed);
    EXPECT_EQ(closed.confidence, ConfidenceLevel::high);
    EXPECT_EQ(closed.statusText, QStringLiteral("已确认"));
    EXPECT_EQ(closed.note, QStringLiteral("自己的备注"));
}

TEST(HistoricalZedeRiviDayBoundary, DraftsHeldOpenToTheDayEndAreCutBackOnlyToAnEarlierGap)
{
    const std::vector<CapturedActivityEvent> day = {
        event(CapturedActivityEventType::appActive, at(5, 20, 0), at(5, 21, 0)),
    };
    const TimeBlock heldOpen = block(at(5, 20, 0), dayEnd, TimeBlockState::needsConfirmation);
    EXPECT_EQ(resolvingOpenBlocks({ heldOpen }, day, dayEnd)[0].endAt, at(5, 21, 0));

    // One second short of the day end, user-edited, or without a gap: unchanged.
    const TimeBlock early = block(at(5, 20, 0), dayEnd.addSecs(-1), TimeBlockState::needsConfirmation);
    TimeBlock edited = heldOpen;
    edited.isUserEdited = true;
    const std::vector<CapturedActivityEvent> busy
        = { event(CapturedActivityEventType::appActive, at(5, 20, 0), dayEnd) };
    const TimeBlock recordingWithEnd = block(at(5, 20, 0), at(5, 20, 30), TimeBlockState::recording);
    const std::vector<TimeBlock> unchanged = { early, edited, recordingWithEnd };
    EXPECT_EQ(resolvingOpenBlocks(unchanged, day, dayEnd), unchanged);
    EXPECT_EQ(resolvingOpenBlocks({ heldOpen }, busy, dayEnd)[0], heldOpen);
}

// The night, or a day away, is not asked about: an away block the day left open goes; one
// the user came back from, or answered, stays as it is.
TEST(HistoricalZedeRiviDayBoundary, OpenAwayBlocksOfAPastDayGo)
{
    const TimeBlock work = block(at(5, 17, 0), at(5, 18, 5), TimeBlockState::confirmed);
    const TimeBlock night = block(at(5, 18, 5), std::nullopt, TimeBlockState::idle);
    const TimeBlock lunch = block(at(5, 12, 0), at(5, 13, 0), TimeBlockState::idle);
    TimeBlock answered = block(at(5, 19, 0), std::nullopt, TimeBlockState::idle, true);
    const auto result = resolvingOpenBlocks({ lunch, work, night, answered }, {}, dayEnd);
    ASSERT_EQ(result.size(), 3u);
    EXPECT_EQ(result[0], lunch);
    EXPECT_EQ(result[1], work);
    EXPECT_EQ(result[2].id, answered.id);
}

TEST(HistoricalZedeRiviDayBoundary, KeepsOrderAndCount)
{
    const std::vector<TimeBlock> blocks = {
        block(at(5, 9, 0), at(5, 10, 0), TimeBlockState::confirmed),
        block(at(5, 17, 0), std::nullopt, TimeBlockState::recording),
        block(at(5, 8, 0), at(5, 8, 30), TimeBlockState::skipped),
    };
    const auto result = resolvingOpenBlocks(blocks, {}, dayEnd);
    ASSERT_EQ(result.size(), 3u);
    for (size_t i = 0; i < blocks.size(); ++i)
        EXPECT_EQ(result[i].id, blocks[i].id);
    EXPECT_EQ(result[0], blocks[0]);
    EXPECT_EQ(result[2], blocks[2]);
    EXPECT_TRUE(result[1].endAt);
}

} // namespace
