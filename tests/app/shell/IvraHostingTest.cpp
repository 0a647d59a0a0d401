#include "app/shell/IvraHosting.h"

#include <gtest/gtest.h>

namespace {

using Kind = IvraSurfaceContext::Kind;

TEST(IvraHostingTest, EachSectionHasItsSurface)
{
    IvraHosting::Situation s;
    s.displayedDayKey = QStringLiteral("2025-03-05");
    s.weekPlanWeekKey = QStringLiteral("2025-03-03");
    struct Case {
        ShellSection section;
        IvraSurfaceContext expected;
    };
    s.weekPlanIsFeedback = true;
    const std::vector<Case> cases {
        { ShellSection::zedeRivi, { Kind::zedeRivi, QStringLiteral("2025-03-05"), false } },
        { ShellSection::dayPlan, { Kind::dayPlan, {}, false } },
        { ShellSection::weeklyFeedback, { Kind::weekPlan, QStringLiteral("2025-03-03"), true } },
        { ShellSection::weekPlan, { Kind::weekPlan, QStringLiteral("2025-03-03"), true } },
        { ShellSection::project, { Kind::project, {}, false } },
        { ShellSection::insights, { Kind::unsupported, {}, false } },
        { ShellSection::direction, { Kind::unsupported, {}, false } },
        { ShellSection::focus, { Kind::focus, {}, false } },
        { ShellSection::dailyShutdown, { Kind::dayPlan, {}, false } },
        { ShellSection::records, { Kind::records, {}, false } },
        { ShellSection::settings, { Kind::settings, {}, false } },
    };
    for (const Case& c : cases) {
        s.section = c.section;
        EXPECT_EQ(IvraHosting::surfaceContext(s), c.expected) << ShellSections::title(c.section).toStdString();
    }
    s.section = ShellSection::dailyShutdown;
    s.dailyHandoffComposing = true;
    EXPECT_EQ(IvraHosting::surfaceContext(s).kind, Kind::dayPlan); // no draft
    s.dailyHandoffDraftDayKey = QStringLiteral("2025-03-04");
    EXPECT_EQ(IvraHosting::surfaceContext(s), (IvraSurfaceContext { Kind::dailyReview, QStringLiteral("2025-03-04"), false }));
}

TEST(IvraHostingTest, SynchronizationSendsFourEventsInOrderAndSkipsAvailabilityWithoutADraft)
{
    IvraHosting::Situation s;
    s.displayedDayKey = QStringLiteral("2025-03-05");
    s.pendingReviewCount = 3;
    s.weekPlanWeekKey = QStringLiteral("2025-03-03");
    auto events = IvraHosting::synchronization(s);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<IvraRuntimeEvent::SurfaceChanged>(events[0].value));
    EXPECT_EQ(events[1], (IvraRuntimeEvent { IvraRuntimeEvent::PendingReviewSnapshot { QStringLiteral("2025-03-05"), 3 } }));
    EXPECT_EQ(events[2],
        (IvraRuntimeEvent { IvraRuntimeEvent::WeeklyFeedbackAvailability { QStringLiteral("2025-03-03"), false } }));

    s.dailyHandoffDraftDayKey = QStringLiteral("2025-03-05");
    s.dailyHandoffComposing = true;
    s.weekPlanIsFeedback = true;
    events = IvraHosting::synchronization(s);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[2],
        (IvraRuntimeEvent { IvraRuntimeEvent::DailyReviewAvailability { QStringLiteral("2025-03-05"), true } }));
    EXPECT_EQ(events[3],
        (IvraRuntimeEvent { IvraRuntimeEvent::WeeklyFeedbackAvailability { QStringLiteral("2025-03-03"), true } }));
    s.dailyHandoffReportReady = true;
    s.weeklyFeedbackReportReady = true;
    events = IvraHosting::synchronization(s);
    EXPECT_EQ(events[2],
        (IvraRuntimeEvent { IvraRuntimeEvent::DailyReviewAvailability { QStringLiteral("2025-03-05"), false } }));
    EXPECT_EQ(events[3],
        (IvraRuntimeEvent { IvraRuntimeEvent::WeeklyFeedbackAvailability { QStringLiteral("2025-03-03"), false } }));
}

TEST(IvraHostingTest, LateHoursRunFromSixInTheEveningToThreeInTheMorning)
{
    EXPECT_FALSE(IvraHosting::isLateHours(17));
    EXPECT_TRUE(IvraHosting::isLateHours(18));
    EXPECT_TRUE(IvraHosting::isLateHours(2));
    EXPECT_FALSE(IvraHosting::isLateHours(3));
    EXPECT_TRUE(IvraHosting::announcesReportReady(true, true, true, false, true));
    EXPECT_FALSE(IvraHosting::announcesReportReady(false, true, true, false, true));
    EXPECT_FALSE(IvraHosting::announcesReportReady(true, true, true, true, true));
    EXPECT_FALSE(IvraHosting::announcesReportReady(true, true, false, false, true));
}

} // namespace
