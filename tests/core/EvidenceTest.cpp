#include "core/Evidence.h"

#include "RecordTestSupport.h"

using namespace RecordTest;

namespace {

const Evidence fullLine { uuid("7F0A4C2E-1B3D-5E6F-8A9B-0C1D2E3F4A5B"), EvidenceKind::windowTitle,
    QStringLiteral("Pallamo — README.md"), QStringLiteral("Xcode"), 312.5 };

TEST(Evidence, RoundTripsWithAndWithoutOptionalFields)
{
    Evidence bare = fullLine;
    bare.detail.reset();
    bare.duration.reset();
    for (const Evidence& line : { fullLine, bare })
        EXPECT_EQ(throughText(line), line);
    EXPECT_EQ(sortedKeys(fullLine.toJson()), sorted({ "id", "kind", "title", "detail", "duration" }));
    EXPECT_EQ(sortedKeys(bare.toJson()), sorted({ "id", "kind", "title" }));
    EXPECT_EQ(fullLine.toJson().value("kind"), QJsonValue(QStringLiteral("windowTitle")));
}

TEST(Evidence, NullOptionalsReadAsAbsent)
{
    QJsonObject json = fullLine.toJson();
    json.insert("detail", QJsonValue::Null);
    json.insert("duration", QJsonValue::Null);
    const Evidence line = Evidence::fromJson(Json::Reader(json));
    EXPECT_FALSE(line.detail.has_value());
    EXPECT_FALSE(line.duration.has_value());
}

TEST(Evidence, BrokenObjectsFailNamingTheKey)
{
    using K = Json::DecodingErrorKind;
    expectFailures<Evidence>(fullLine.toJson(),
        {
            { "title", missing, K::keyNotFound },
            { "id", missing, K::keyNotFound },
            { "kind", QStringLiteral("App"), K::unknownValue },
            { "kind", QStringLiteral("userCorrections"), K::unknownValue },
            { "duration", QStringLiteral("12"), K::typeMismatch },
            { "title", 3, K::typeMismatch },
        });
}

TEST(Evidence, DurationTakesPartInEquality)
{
    Evidence absent = fullLine;
    absent.duration.reset();
    Evidence zero = fullLine;
    zero.duration = 0.0;
    EXPECT_NE(absent, zero);
}

TEST(EvidenceKind, ElevenKindsStoredByCaseName)
{
    EXPECT_EQ(RecordTest::storedNames<EvidenceKind>(),
        (QStringList { "app", "visualIdentity", "visualTopic", "windowTitle", "url", "browserTitle", "idle",
            "switchFrequency", "userCorrection", "declaredFocusContext", "systemSuggestion" }));
}

} // namespace
