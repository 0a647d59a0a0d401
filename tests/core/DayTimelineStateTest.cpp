#include "core/ActivityEvent.h"
#include "core/ActivitySegment.h"
#include "core/ClosedDateRange.h"

#include "RecordTestSupport.h"

using namespace RecordTest;

namespace {

using K = Json::DecodingErrorKind;

const AppActivitySummary xcode { uuid("6B1E2C3D-4F5A-4B6C-8D7E-9F0A1B2C3D4E"), QStringLiteral("Xcode"), 1260.5,
    QStringLiteral("com.apple.dt.Xcode") };

const ActivitySegment segment { uuid("1A2B3C4D-5E6F-4A7B-8C9D-0E1F2A3B4C5D"), utc(2025, 3, 5, 1, 0, 0),
    utc(2025, 3, 5, 2, 0, 0), { xcode, { uuid("2B3C4D5E-6F7A-4B8C-9D0E-1F2A3B4C5D6E"), QStringLiteral("飞书"), 300,
                                             std::nullopt } },
    14, false };

TEST(ActivitySegment, JsonRoundTripsAndIconKeyIsOptional)
{
    EXPECT_EQ(throughText(segment), segment);
    EXPECT_EQ(sortedKeys(segment.toJson()),
        sorted({ "id", "startAt", "endAt", "dominantApps", "switchCount", "isIdle" }));
    EXPECT_FALSE(segment.dominantApps[1].toJson().contains("iconKey"));
    AppActivitySummary withoutIcon = xcode;
    withoutIcon.iconKey.reset();
    EXPECT_EQ(AppActivitySummary::fromJson(Json::Reader(withValueAt(xcode.toJson(), "iconKey", missing))),
        withoutIcon);
    EXPECT_EQ(AppActivitySummary::fromJson(Json::Reader(withValueAt(xcode.toJson(), "iconKey", QJsonValue::Null))),
        withoutIcon);
}

TEST(ActivitySegment, DecodingFailuresNameTheKey)
{
    std::vector<Breakage> breakages;
    for (const char* key : { "id", "startAt", "endAt", "dominantApps", "switchCount", "isIdle" })
        breakages.push_back({ key, missing, K::keyNotFound });
    breakages.push_back({ "dominantApps[0].duration", missing, K::keyNotFound });
    breakages.push_back({ "dominantApps[1].appName", 3, K::typeMismatch });
    breakages.push_back({ "dominantApps[0].iconKey", false, K::typeMismatch });
    breakages.push_back({ "switchCount", 1.5, K::dataCorrupted });
    breakages.push_back({ "startAt", "2025-03-05 01:00:00", K::dataCorrupted });
    expectFailures<ActivitySegment>(segment.toJson(), breakages);
}

TEST(ActivityEventApp, IdentityIsBundleThenName)
{
    const ActivityEventApp a { QStringLiteral("Safari"), std::nullopt, QStringLiteral("5m"), 300 };
    const ActivityEventApp b { QStringLiteral("Safari"), std::nullopt, QStringLiteral("1h"), 3600 };
    EXPECT_EQ(a.id(), b.id());
    EXPECT_NE(a, b);
    const ActivityEventApp bundled { QStringLiteral("Safari"), QStringLiteral("com.apple.Safari"), {}, {} };
    EXPECT_EQ(bundled.id(), QStringLiteral("com.apple.Safari"));

    const ActivityEvent stretch { uuid("3C4D5E6F-7A8B-4C9D-8E0F-1A2B3C4D5E6F"), QStringLiteral("Safari"), { a },
        utc(2025, 3, 5, 1, 0, 0), utc(2025, 3, 5, 1, 5, 0), QStringLiteral("5m"), false };
    ActivityEvent otherApps = stretch;
    otherApps.apps = { b };
    EXPECT_NE(stretch, otherApps);
}

TEST(ClosedDateRange, IncludesBothEnds)
{
    const ClosedDateRange range { utc(2025, 3, 5, 1, 0, 0), utc(2025, 3, 5, 10, 0, 0) };
    EXPECT_TRUE(range.contains(range.lowerBound));
    EXPECT_TRUE(range.contains(range.upperBound));
    EXPECT_FALSE(range.contains(range.upperBound.addMSecs(1)));
    EXPECT_FALSE(range.contains(range.lowerBound.addMSecs(-1)));
}

} // namespace
