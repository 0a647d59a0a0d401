#include "app/preferences/PreferenceStore.h"
#include "app/shell/MorningLaunchRoute.h"

#include <gtest/gtest.h>

namespace {

const Calendar berlin(QStringLiteral("Europe/Berlin"));

QDateTime local(int y, int mo, int d, int h, int mi)
{
    return *berlin.date(y, mo, d, h, mi);
}

TEST(MorningLaunchRoutePolicyTest, ANewTimeFlowDayAfterFourHoursOpensTheDayPlan)
{
    struct Case {
        const char* name;
        std::optional<QDateTime> last;
        QDateTime now;
        bool expected;
    };
    const std::vector<Case> cases {
        { "first open ever", std::nullopt, local(2025, 3, 5, 9, 0), false },
        { "23:00 then 03:30 next day", local(2025, 3, 4, 23, 0), local(2025, 3, 5, 3, 30), true },
        { "23:00 then 02:59", local(2025, 3, 4, 23, 0), local(2025, 3, 5, 2, 59), false },
        { "08:00 then 11:00", local(2025, 3, 5, 8, 0), local(2025, 3, 5, 11, 0), false },
        { "20:00 then 01:00 (same time-flow day)", local(2025, 3, 4, 20, 0), local(2025, 3, 5, 1, 0), false },
        { "01:00 then 07:00", local(2025, 3, 5, 1, 0), local(2025, 3, 5, 7, 0), true },
        { "22:30 then 02:30 next day", local(2025, 3, 4, 22, 30), local(2025, 3, 5, 2, 30), false },
        { "last open in the future", local(2025, 3, 6, 9, 0), local(2025, 3, 5, 9, 0), false },
        { "days apart", local(2025, 3, 1, 9, 0), local(2025, 3, 5, 9, 0), true },
        { "04:00 then 07:59 (under four hours)", local(2025, 3, 4, 4, 0), local(2025, 3, 4, 7, 59), false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MorningLaunchRoutePolicy::shouldOpenDayPlan(c.now, c.last, berlin), c.expected) << c.name;
}

TEST(MorningLaunchRouteStoreTest, EveryConsultationRecordsTheOpen)
{
    PreferenceStore defaults;
    MorningLaunchRouteStore store(&defaults);
    EXPECT_FALSE(store.shouldOpenDayPlanOnOpen(local(2025, 3, 4, 23, 0), berlin));
    EXPECT_EQ(defaults.dateValue(QString::fromLatin1(MorningLaunchRouteStore::lastOpenedAtKey)),
        local(2025, 3, 4, 23, 0));
    EXPECT_TRUE(store.shouldOpenDayPlanOnOpen(local(2025, 3, 5, 7, 0), berlin));
    // The second consultation of the same activation finds it recorded.
    EXPECT_FALSE(store.shouldOpenDayPlanOnOpen(local(2025, 3, 5, 7, 0), berlin));
    // A clock set back: no route, and the new moment is stored.
    EXPECT_FALSE(store.shouldOpenDayPlanOnOpen(local(2025, 3, 1, 7, 0), berlin));
    EXPECT_EQ(store.lastOpenedAt(), local(2025, 3, 1, 7, 0));
}

TEST(MorningLaunchRouteStoreTest, AStoredValueOfAnotherTypeCountsAsNoOpen)
{
    PreferenceStore defaults;
    defaults.setValue(QString::fromLatin1(MorningLaunchRouteStore::lastOpenedAtKey), PreferenceValue(QStringLiteral("yesterday")));
    MorningLaunchRouteStore store(&defaults);
    EXPECT_FALSE(store.shouldOpenDayPlanOnOpen(local(2025, 3, 5, 7, 0), berlin));
    EXPECT_EQ(store.lastOpenedAt(), local(2025, 3, 5, 7, 0));
}

TEST(MorningLaunchRouteStoreTest, WithoutPreferencesCopiesShareTheMemoryBox)
{
    auto memory = std::make_shared<MorningLaunchRouteStore::Memory>();
    MorningLaunchRouteStore a(nullptr, memory);
    MorningLaunchRouteStore b(nullptr, memory);
    EXPECT_FALSE(a.shouldOpenDayPlanOnOpen(local(2025, 3, 4, 21, 0), berlin));
    EXPECT_TRUE(b.shouldOpenDayPlanOnOpen(local(2025, 3, 5, 8, 0), berlin));
    MorningLaunchRouteStore none(nullptr);
    EXPECT_FALSE(none.shouldOpenDayPlanOnOpen(local(2025, 3, 5, 8, 0), berlin));
    EXPECT_FALSE(none.lastOpenedAt());
}

TEST(MorningMainWindowActivationPolicyTest, OnlyTheMainWindowAtTheNormalLevelCounts)
{
    EXPECT_TRUE(MorningMainWindowActivationPolicy::isMainWindowActivation(QStringLiteral("Pallamo"), true));
    EXPECT_FALSE(MorningMainWindowActivationPolicy::isMainWindowActivation(QStringLiteral("Pallamo"), false));
    EXPECT_FALSE(MorningMainWindowActivationPolicy::isMainWindowActivation(QStringLiteral("Pallamo Capture"), true));
    EXPECT_FALSE(MorningMainWindowActivationPolicy::isMainWindowActivation(QString(), true));
}

} // namespace
