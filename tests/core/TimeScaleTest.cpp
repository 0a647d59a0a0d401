#include "core/Calendar.h"
#include "core/TimeScale.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(TimeScale, ClampsRequestedScale)
{
    const std::pair<double, double> table[] = {
        { 80, 96 }, { 300, 240 }, { 150, 150 }, { 96, 96 }, { 240, 240 }, { 95.999, 96 }, { 240.001, 240 },
        { 0, 96 }, { -50, 96 }, { std::numeric_limits<double>::infinity(), 240 },
        { std::numeric_limits<double>::quiet_NaN(), 96 },
    };
    for (const auto& [requested, expected] : table)
        EXPECT_DOUBLE_EQ(TimeScale::clampedPixelsPerHour(requested), expected) << requested;
}

TEST(TimeScale, ForDaySpansTheTimelineDayOfTheShownDate)
{
    const Calendar shanghai(QStringLiteral("Asia/Shanghai"));
    // 14:00 on 5 March 2025 in Shanghai: the day from 03:00 on the 5th to 03:00 on the 6th.
    const QDateTime shown = *shanghai.date(2025, 3, 5, 14, 0);
    const TimeScale scale = TimeScale::forDay(shown, shanghai, 300);
    EXPECT_EQ(scale, (TimeScale { *shanghai.date(2025, 3, 5, 3, 0), *shanghai.date(2025, 3, 6, 3, 0), 240, 36 }));
    EXPECT_EQ(TimeScale::forDay(shown, shanghai, 150).pixelsPerHour, 150);

    // The day holding the spring change in Berlin is 23 hours tall.
    const Calendar berlin(QStringLiteral("Europe/Berlin"));
    const TimeScale spring = TimeScale::forDay(*berlin.date(2025, 3, 29, 12, 0), berlin, 96);
    EXPECT_EQ(spring.rangeStart.secsTo(spring.rangeEnd), 23 * 3600);
}

} // namespace
