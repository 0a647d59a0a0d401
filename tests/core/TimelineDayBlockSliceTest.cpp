#include "core/TimelineDayBlockSlice.h"
#include "core/ZedeRiviDayBoundary.h"

#include <gtest/gtest.h>

namespace {

// The day of 5 March 2025 in Shanghai: 5 March 03:00 to 6 March 03:00.
const Calendar& shanghai()
{
    static const Calendar calendar(QStringLiteral("Asia/Shanghai"));
    return calendar;
}

QDateTime local(int d, int h, int mi) { return *shanghai().date(2025, 3, d, h, mi); }

TimeBlock block(const QDateTime& start, std::optional<QDateTime> end,
    TimeBlockState state = TimeBlockState::confirmed)
{
    TimeBlock b;
    b.startAt = start;
    b.endAt = end;
    b.state = state;
    return b;
}

struct SliceCase {
    const char* name;
    TimeBlock block;
    QDateTime now;
    bool isToday;
    QDateTime start, end;
    const char* timeRange;
    const char* duration;
};

TEST(TimelineDayBlockSlice, ClipsToTheDayAndMarksCrossings)
{
    const QDateTime dayStart = local(5, 3, 0);
    const QDateTime dayEnd = local(6, 3, 0);
    const QDateTime late = local(7, 12, 0);
    const SliceCase cases[] = {
        { "inside", block(local(5, 9, 0), local(5, 10, 30)), late, false, local(5, 9, 0), local(5, 10, 30),
            "09:00 – 10:30", "1h 30m" },
        { "starts the night before", block(local(5, 2, 0), local(5, 4, 0)), late, false, dayStart,
            local(5, 4, 0), "03:00 – 04:00 · 始于前日", "1h" },
        { "runs into the next morning", block(local(5, 23, 10), local(6, 3, 40)), late, false,
            local(5, 23, 10), dayEnd, "23:10 – 03:00 · 延续至次日 03:40", "3h 50m" },
        { "both ways", block(local(5, 1, 0), local(6, 4, 5)), late, false, dayStart, dayEnd,
            "03:00 – 03:00 · 始于前日 · 延续至次日 04:05", "24h" },
        { "ends exactly at the day end", block(local(6, 2, 0), dayEnd), late, false, local(6, 2, 0), dayEnd,
            "02:00 – 03:00", "1h" },
        { "open block of a past day runs to the day end", block(local(5, 22, 0), std::nullopt), late, false,
            local(5, 22, 0), dayEnd, "22:00 – 03:00", "5h" },
        { "live recording ends now",
            block(local(5, 9, 0), std::nullopt, TimeBlockState::recording), local(5, 9, 45), true,
            local(5, 9, 0), local(5, 9, 45), "09:00 – 现在", "45m" },
        { "an open away block of today ends now too",
            block(local(5, 14, 5), std::nullopt, TimeBlockState::idle), local(5, 14, 30), true,
            local(5, 14, 5), local(5, 14, 30), "14:05 – 现在", "25m" },
        { "a closed away block keeps its end",
            block(local(5, 14, 5), local(5, 14, 20), TimeBlockState::idle), local(5, 15, 0), true,
            local(5, 14, 5), local(5, 14, 20), "14:05 – 14:20", "15m" },
        { "recording with an end after now is still live",
            block(local(5, 9, 0), local(5, 11, 0), TimeBlockState::recording), local(5, 9, 45), true,
            local(5, 9, 0), local(5, 9, 45), "09:00 – 现在", "45m" },
        { "recording ended before now",
            block(local(5, 9, 0), local(5, 9, 30), TimeBlockState::recording), local(5, 9, 45), true,
            local(5, 9, 0), local(5, 9, 30), "09:00 – 09:30", "30m" },
        { "recording on a day that is not today",
            block(local(5, 9, 0), std::nullopt, TimeBlockState::recording), local(5, 9, 45), false,
            local(5, 9, 0), dayEnd, "09:00 – 03:00", "18h" },
        { "a confirmed open block is not live",
            block(local(5, 9, 0), std::nullopt, TimeBlockState::confirmed), local(5, 9, 45), true,
            local(5, 9, 0), dayEnd, "09:00 – 03:00", "18h" },
    };
    for (const auto& c : cases) {
        const auto slice = TimelineDayBlockSlice::make(c.block, dayStart, dayEnd, c.now, c.isToday, shanghai());
        ASSERT_TRUE(slice) << c.name;
        EXPECT_EQ(slice->startAt, c.start) << c.name;
        EXPECT_EQ(slice->endAt, c.end) << c.name;
        EXPECT_EQ(slice->timeRangeText, QString::fromUtf8(c.timeRange)) << c.name;
        EXPECT_EQ(slice->durationText, QString::fromUtf8(c.duration)) << c.name;
    }
}

TEST(TimelineDayBlockSlice, NothingInsideTheDayGivesNoSlice)
{
    const QDateTime dayStart = local(5, 3, 0);
    const QDateTime dayEnd = local(6, 3, 0);
    const QDateTime now = local(7, 0, 0);
    // The night before the day's 03:00 belongs to the day before.
    EXPECT_FALSE(TimelineDayBlockSlice::make(block(local(5, 1, 0), local(5, 2, 0)), dayStart, dayEnd, now,
        false, shanghai()));
    EXPECT_FALSE(TimelineDayBlockSlice::make(block(local(5, 1, 0), dayStart), dayStart, dayEnd, now, false,
        shanghai()));
    EXPECT_FALSE(TimelineDayBlockSlice::make(block(dayEnd, local(6, 4, 0)), dayStart, dayEnd, now, false,
        shanghai()));
    EXPECT_FALSE(TimelineDayBlockSlice::make(block(local(5, 9, 0), local(5, 9, 0)), dayStart, dayEnd, now,
        false, shanghai()));
    // A live recording that starts after now.
    EXPECT_FALSE(TimelineDayBlockSlice::make(block(local(5, 10, 0), std::nullopt, TimeBlockState::recording),
        dayStart, dayEnd, local(5, 9, 0), true, shanghai()));
}

TEST(TimelineDayBlockSlice, DayEndAtLocalMidnightReadsTwentyFour)
{
    const QDateTime dayStart = local(5, 0, 0);
    const QDateTime dayEnd = local(6, 0, 0);
    const auto slice = TimelineDayBlockSlice::make(
        block(local(5, 22, 0), local(6, 1, 0)), dayStart, dayEnd, local(7, 0, 0), false, shanghai());
    ASSERT_TRUE(slice);
    EXPECT_EQ(slice->timeRangeText, QStringLiteral("22:00 – 24:00 · 延续至次日 01:00"));
}

TEST(TimelineDayBlockSlice, SkippedThreeOClockStartsTheDayAtFour)
{
    // Helsinki, 30 March 2025: the clocks jump from 03:00 to 04:00, so the day starts at 04:00
    // and lasts 23 hours.
    const Calendar helsinki(QStringLiteral("Europe/Helsinki"));
    const ZedeRiviDayRange day = ZedeRiviDayBoundary::range(*helsinki.date(2025, 3, 30, 12, 0), helsinki);
    const auto slice = TimelineDayBlockSlice::make(
        block(*helsinki.date(2025, 3, 30, 2, 30), *helsinki.date(2025, 3, 30, 5, 0)), day.start, day.end,
        *helsinki.date(2025, 4, 2, 0, 0), false, helsinki);
    ASSERT_TRUE(slice);
    EXPECT_EQ(slice->startAt, day.start);
    EXPECT_EQ(slice->timeRangeText, QStringLiteral("04:00 – 05:00 · 始于前日"));
    EXPECT_EQ(slice->durationText, QStringLiteral("1h"));
}

} // namespace
