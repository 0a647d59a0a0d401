// The evidence list of the day overview, while it is empty, says whether it waits or why the
// day's events count for no time.
#include "ui/drawer/DaySummaryPresentation.h"

#include <gtest/gtest.h>

namespace {

TEST(DaySummaryEmptyWords, SaysWhyADayOfShortEventsCountsNoTime)
{
    DaySummaryProjection waiting;
    EXPECT_EQ(DaySummaryPresentation::evidenceEmptyText(waiting), QStringLiteral("等待活动证据"));
    DaySummaryProjection shortOnly;
    shortOnly.tooShortEvents = 50000;
    EXPECT_EQ(DaySummaryPresentation::evidenceEmptyText(shortOnly), QStringLiteral("这一天的 50,000 条活动都短于 5 秒，不计入时间"));
}

} // namespace
