#include "capture/ActivityCaptureRefreshPolicy.h"
#include "capture/ActivityCaptureUpdate.h"

#include <gtest/gtest.h>

namespace {

using Action = ActivityCaptureRefreshPolicy::Action;
using Reason = ActivityCaptureRefreshReason;

QDateTime at(int hour, int minute, int second)
{
    return QDateTime(QDate(2025, 3, 1), QTime(hour, minute, second), Qt::UTC);
}

struct Step {
    Reason reason;
    QDateTime time;
    Action expected;
    std::optional<QDateTime> lastAfter;
};

struct PolicyCase {
    const char* name;
    std::optional<QDateTime> start;
    std::vector<Step> steps;
    bool deferring = false;
};

TEST(ActivityCaptureRefreshPolicyTest, SpacesFullRefreshesBySixtySeconds)
{
    const std::vector<PolicyCase> cases {
        { "a new policy refreshes its first update", std::nullopt,
            { { Reason::sampleUpdated, at(9, 0, 0), Action::fullRefresh, at(9, 0, 0) } } },
        { "start-up counts as the last refresh", at(9, 0, 0),
            { { Reason::activityChanged, at(9, 0, 0), Action::lightweightUpdate, at(9, 0, 0) },
                { Reason::sampleUpdated, at(9, 0, 55), Action::lightweightUpdate, at(9, 0, 0) },
                { Reason::sampleUpdated, at(9, 1, 0), Action::fullRefresh, at(9, 1, 0) } } },
        { "both ordinary reasons share the spacing", std::nullopt,
            { { Reason::activityChanged, at(10, 0, 0), Action::fullRefresh, at(10, 0, 0) },
                { Reason::sampleUpdated, at(10, 0, 30), Action::lightweightUpdate, at(10, 0, 0) },
                { Reason::activityChanged, at(10, 0, 59), Action::lightweightUpdate, at(10, 0, 0) },
                { Reason::sampleUpdated, at(10, 1, 0), Action::fullRefresh, at(10, 1, 0) },
                { Reason::activityChanged, at(10, 1, 59), Action::lightweightUpdate, at(10, 1, 0) } } },
        { "an ended activity always refreshes and restarts the spacing", at(10, 0, 0),
            { { Reason::activityEnded, at(10, 0, 5), Action::fullRefresh, at(10, 0, 5) },
                { Reason::sampleUpdated, at(10, 1, 0), Action::lightweightUpdate, at(10, 0, 5) } } },
        { "a recovered write always refreshes", at(10, 0, 0),
            { { Reason::persistenceRecovered, at(10, 0, 5), Action::fullRefresh, at(10, 0, 5) } } },
        { "a clock that went back refreshes", at(10, 0, 0),
            { { Reason::sampleUpdated, at(9, 59, 59), Action::fullRefresh, at(9, 59, 59) } } },
        { "deferring never refreshes, not even an ended activity", std::nullopt,
            { { Reason::activityEnded, at(10, 0, 0), Action::lightweightUpdate, std::nullopt },
                { Reason::persistenceRecovered, at(10, 5, 0), Action::lightweightUpdate, std::nullopt },
                { Reason::activityChanged, at(10, 9, 0), Action::lightweightUpdate, std::nullopt } },
            true },
    };
    for (const PolicyCase& c : cases) {
        ActivityCaptureRefreshPolicy policy;
        policy.lastFullRefreshAt = c.start;
        for (const Step& step : c.steps) {
            EXPECT_EQ(policy.action(step.reason, step.time, c.deferring), step.expected)
                << c.name << " at " << step.time.toString(Qt::ISODate).toStdString();
            EXPECT_EQ(policy.lastFullRefreshAt, step.lastAfter) << c.name;
        }
    }
}

TEST(ActivityCaptureUpdateTest, EqualityCoversTheCaptureTime)
{
    CapturedActivityEvent event;
    event.id = QUuid::createUuid();
    event.startedAt = at(9, 0, 0);
    const ActivityCaptureUpdate first { event, Reason::sampleUpdated, at(9, 0, 5) };
    ActivityCaptureUpdate second = first;
    EXPECT_EQ(first, second);
    second.capturedAt = at(9, 0, 10);
    EXPECT_NE(first, second);
}

} // namespace
