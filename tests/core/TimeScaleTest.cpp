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

TEST(TimeScale, ForDayKeepsRangeAndPads)
{
    const QDateTime start = QDateTime::fromString(QStringLiteral("2025-03-01T19:00:00Z"), Qt::ISODate);
    const QDateTime end = start.addSecs(24 * 3600);
    const TimeScale scale = TimeScale::forDay(start, end, 300);
    EXPECT_EQ(scale, (TimeScale { start, end, 240, 36 }));
}

} // namespace
