#include "app/preferences/PreferenceStore.h"
#include "app/shell/GlobalRightContextPolicy.h"
#include "app/shell/GlobalRightContextRailPreference.h"

#include <gtest/gtest.h>

namespace {

QStringList sources(const std::vector<GlobalRightContextItem>& items)
{
    QStringList names;
    for (const auto& item : items)
        names.append(item.source);
    return names;
}

TEST(GlobalRightContextPolicyTest, TheFilteredListsKeepOrderAndTheHabitsDivider)
{
    EXPECT_EQ(sources(GlobalRightContextPolicy::items()),
        (QStringList { "overview", "thoughts", "handoff", "calendar", "todos", "weeklyContext", "habits", "backlog" }));
    EXPECT_EQ(sources(GlobalRightContextPolicy::dayPlanItems()),
        (QStringList { "thoughts", "handoff", "calendar", "weeklyContext", "habits", "backlog" }));
    EXPECT_EQ(sources(GlobalRightContextPolicy::zedeRiviItems()),
        (QStringList { "overview", "thoughts", "todos", "weeklyContext", "habits", "backlog" }));
    for (const auto& list : { GlobalRightContextPolicy::items(), GlobalRightContextPolicy::dayPlanItems(),
             GlobalRightContextPolicy::zedeRiviItems() }) {
        for (const auto& item : list)
            EXPECT_EQ(item.startsNewGroup, item.source == QStringLiteral("habits")) << item.source.toStdString();
    }
}

TEST(GlobalRightContextPolicyTest, TitlesComeFromTheFullListAndOtherDaysAllowTwoSources)
{
    EXPECT_EQ(GlobalRightContextPolicy::title(DayPlanContextSource::overview), QStringLiteral("日概览"));
    EXPECT_EQ(GlobalRightContextPolicy::title(DayPlanContextSource::todos), QStringLiteral("当日 Todo"));
    EXPECT_EQ(GlobalRightContextPolicy::title(DayPlanContextSource::handoff), QStringLiteral("昨晚留下"));
    EXPECT_EQ(GlobalRightContextPolicy::title(DayPlanContextSource::backlog), QStringLiteral("Backlog"));
    EXPECT_EQ(GlobalRightContextPolicy::availableSources(false), (QSet<QString> { "overview", "thoughts" }));
    EXPECT_EQ(GlobalRightContextPolicy::availableSources(true).size(), 8);
    EXPECT_TRUE(GlobalRightContextPolicy::availableSources(true).contains(QStringLiteral("calendar")));
}

TEST(GlobalRightContextRailPreferenceTest, EachProcessCountsOnceUntilTheUserChooses)
{
    PreferenceStore defaults;
    EXPECT_FALSE(GlobalRightContextRailPreference::initialCollapsed(defaults));
    GlobalRightContextRailPreference::registerLaunch(defaults, QStringLiteral("A"));
    GlobalRightContextRailPreference::registerLaunch(defaults, QStringLiteral("A"));
    EXPECT_EQ(defaults.integerValue(QStringLiteral("globalRightContextRailDiscoveryLaunchCount")), 1);
    GlobalRightContextRailPreference::registerLaunch(defaults, QStringLiteral("B"));
    EXPECT_FALSE(GlobalRightContextRailPreference::initialCollapsed(defaults));
    GlobalRightContextRailPreference::registerLaunch(defaults, QStringLiteral("C"));
    EXPECT_EQ(defaults.integerValue(QStringLiteral("globalRightContextRailDiscoveryLaunchCount")), 3);
    EXPECT_TRUE(GlobalRightContextRailPreference::initialCollapsed(defaults));

    GlobalRightContextRailPreference::recordManualChoice(defaults, false);
    EXPECT_FALSE(GlobalRightContextRailPreference::initialCollapsed(defaults));
    GlobalRightContextRailPreference::registerLaunch(defaults, QStringLiteral("D"));
    EXPECT_EQ(defaults.integerValue(QStringLiteral("globalRightContextRailDiscoveryLaunchCount")), 3);
    EXPECT_EQ(defaults.stringValue(QStringLiteral("globalRightContextRailDiscoveryProcessID")), QStringLiteral("C"));
}

TEST(GlobalRightContextRailPreferenceTest, ANegativeStoredCountRestartsAtOne)
{
    PreferenceStore defaults;
    defaults.setValue(QStringLiteral("globalRightContextRailDiscoveryLaunchCount"), PreferenceValue(std::int64_t(-5)));
    GlobalRightContextRailPreference::registerLaunch(defaults, GlobalRightContextRailPreference::currentProcessID());
    EXPECT_EQ(defaults.integerValue(QStringLiteral("globalRightContextRailDiscoveryLaunchCount")), 1);
    EXPECT_EQ(GlobalRightContextRailPreference::currentProcessID(), GlobalRightContextRailPreference::currentProcessID());
    EXPECT_FALSE(QUuid::fromString(GlobalRightContextRailPreference::currentProcessID()).isNull());
}

} // namespace
