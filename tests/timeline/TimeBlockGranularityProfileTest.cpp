#include "timeline/TimeBlockGranularityPreferenceStore.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(TimeBlockGranularityProfile, RawValuesAreExact)
{
    EXPECT_EQ(Json::enumFromName<TimeBlockGranularityProfile>("finer"), TimeBlockGranularityProfile::finer);
    EXPECT_EQ(
        Json::enumFromName<TimeBlockGranularityProfile>("balanced"), TimeBlockGranularityProfile::balanced);
    EXPECT_EQ(Json::enumFromName<TimeBlockGranularityProfile>("more-continuous"),
        TimeBlockGranularityProfile::moreContinuous);
    for (const char* text : { "Balanced", "moreContinuous", "more_continuous", "finr", "" })
        EXPECT_FALSE(Json::enumFromName<TimeBlockGranularityProfile>(QString::fromUtf8(text))) << text;
}

TEST(TimeBlockGranularityProfile, PoliciesCarryTheProfileConstants)
{
    const auto finer = TimeBlockSegmentationPolicy::of(TimeBlockGranularityProfile::finer);
    const auto balanced = TimeBlockSegmentationPolicy::of(TimeBlockGranularityProfile::balanced);
    const auto continuous = TimeBlockSegmentationPolicy::of(TimeBlockGranularityProfile::moreContinuous);
    EXPECT_EQ(finer.beforeWindow, 300);
    EXPECT_EQ(finer.objectiveActivityScoreThreshold, 0.75);
    EXPECT_FALSE(finer.maximumBridgeableIdleGap);
    EXPECT_EQ(balanced.objectiveActivityDominantShare, 0.8);
    EXPECT_FALSE(balanced.maximumBridgeableIdleGap);
    EXPECT_EQ(continuous.boundaryScoreThreshold, 0.55);
    EXPECT_EQ(continuous.minimumObjectiveActivityCoverage, 0.6);
    EXPECT_EQ(continuous.maximumBridgeableIdleGap, 720.0);
    EXPECT_EQ(finer.minimumVisibleDuration(), 300);
    EXPECT_EQ(balanced.minimumVisibleDuration(), 360);
    EXPECT_EQ(continuous.minimumVisibleDuration(), 360);
}

class GranularityPreference : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QSettings settings { dir.filePath("defaults.ini"), QSettings::IniFormat };
};

TEST_F(GranularityPreference, UnknownOrMissingTextReadsAsMoreContinuous)
{
    TimeBlockGranularityPreferenceStore store(settings);
    EXPECT_EQ(store.read(), TimeBlockGranularityProfile::moreContinuous);
    for (const char* text : { "", "Finer", "balance", "BALANCED" }) {
        settings.setValue(TimeBlockGranularityPreferenceStore::key, QString::fromUtf8(text));
        EXPECT_EQ(store.read(), TimeBlockGranularityProfile::moreContinuous) << text;
        EXPECT_EQ(
            settings.value(TimeBlockGranularityPreferenceStore::key).toString(), QString::fromUtf8(text));
    }
}

TEST_F(GranularityPreference, WritesTheRawValue)
{
    TimeBlockGranularityPreferenceStore store(settings);
    store.write(TimeBlockGranularityProfile::balanced);
    EXPECT_EQ(settings.value(TimeBlockGranularityPreferenceStore::key).toString(), "balanced");
    EXPECT_EQ(store.read(), TimeBlockGranularityProfile::balanced);
}

} // namespace
