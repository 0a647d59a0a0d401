#include "app/focus/FocusStoreFixture.h"

#include "app/projects/ProjectsStore.h"
#include "app/weekplan/WeekPlanStore.h"
#include "app/weeklyfeedback/WeeklyFeedbackPresentation.h"
#include "core/insights/InsightProjection.h"

// One week over a real database file, read by 周反馈 (the week's allocation) and by 洞察
// (the week's analysis): both say the same recorded time, also as the week goes on.

namespace {

class WeekTotals : public FocusStoreTest {
protected:
    // Thursday 5 March 2026 in the week of Monday 2 March, in UTC.
    static QDateTime day(int dayOfMarch, int h, int m = 0) { return QDateTime(QDate(2026, 3, dayOfMarch), QTime(h, m), Qt::UTC); }

    static Theme project(const char* name)
    {
        return { QUuid::createUuidV5(QUuid(), QString::fromUtf8(name)), QString::fromUtf8(name), ThemeColorToken::focus,
            false };
    }

    TimeBlock block(int n, const QDateTime& from, const std::optional<QDateTime>& to, TimeBlockState state,
        const std::optional<Theme>& theme = std::nullopt)
    {
        TimeBlock b;
        b.id = QUuid(QStringLiteral("50000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
        b.startAt = from;
        b.endAt = to;
        b.title = QStringLiteral("块 %1").arg(n);
        b.label = TimeBlockLabel::coding;
        b.state = state;
        b.theme = theme;
        return b;
    }

    double weeklyFeedbackTotal()
    {
        store->weekPlan().reloadWeekPlan(clock, clock, utc());
        const WeekActualAllocation& allocation = store->weekPlan().weekActualAllocation();
        double total = allocation.unassignedDuration;
        for (const auto& item : allocation.projects)
            total += item.duration;
        return total;
    }

    InsightAnalysisReport insightsWeek()
    {
        store->insights().loadInsightsRange(InsightRange::week, clock, clock, utc());
        EXPECT_FALSE(store->insights().insightRangeLoadError());
        return InsightProjection::make(store->insights().insightRangeSnapshot(), store->projects().direction(), utc())
            .analysis;
    }

    static QString recordedMetric(const InsightAnalysisReport& report)
    {
        for (const auto& metric : report.metrics) {
            if (metric.id == QStringLiteral("recorded"))
                return metric.value;
        }
        return {};
    }
};

TEST_F(WeekTotals, WeeklyFeedbackAndInsightsCountTheSameWeek)
{
    using S = TimeBlockState;
    const Theme a = project("A");
    const Theme b = project("B");
    TimeBlock shared = block(7, day(5, 8), day(5, 9), S::confirmed, a);
    shared.secondaryProjectAllocation = TimeBlockProjectAllocation { b, 0.3 };
    const std::vector<TimeBlock> week {
        block(1, day(1, 23, 30), day(2, 0, 30), S::confirmed, a), // reaches over the week's start: 30 min
        block(2, day(2, 9), day(2, 12), S::confirmed, a),
        block(3, day(2, 11), day(2, 13), S::needsConfirmation), // its first hour overlaps the one before
        block(4, day(3, 23), day(4, 1), S::confirmed, b), // across midnight
        block(5, day(4, 14), day(4, 14, 30), S::idle), // a closed away stretch counts
        block(6, day(4, 15), day(4, 16), S::skipped), // counts nowhere
        shared,
        block(8, day(5, 9), std::nullopt, S::recording), // today's live block, to now
        block(9, day(5, 9, 30), day(5, 10, 30), S::confirmed, b), // its end lies after now
        block(10, day(9, 9), day(9, 10), S::confirmed, a), // the next week
    };
    openRepository()->replaceGeneratedBlocks({}, week);
    clock = day(5, 10);
    start();

    // 0:30 + 9:00–13:00 + 2:00 + 0:30 + 8:00–10:00 = 9 hours.
    const double weekly = weeklyFeedbackTotal();
    InsightAnalysisReport insights = insightsWeek();
    EXPECT_DOUBLE_EQ(weekly, 9 * 3600);
    EXPECT_EQ(insights.totalRecordedSeconds, 9 * 3600);
    EXPECT_EQ(recordedMetric(insights), WeeklyFeedbackPresentation::durationText(weekly));
    EXPECT_EQ(recordedMetric(insights), QStringLiteral("9h"));

    // Seventeen minutes on, both pages opened again count the live block that much longer.
    clock = day(5, 10, 17);
    const double later = weeklyFeedbackTotal();
    insights = insightsWeek();
    EXPECT_DOUBLE_EQ(later, 9 * 3600 + 17 * 60);
    EXPECT_EQ(insights.totalRecordedSeconds, 9 * 3600 + 17 * 60);
    EXPECT_EQ(recordedMetric(insights), WeeklyFeedbackPresentation::durationText(later));
}

} // namespace
