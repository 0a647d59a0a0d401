#include "core/AutomaticBreakDetectionConfiguration.h"
#include "core/BreakSession.h"
#include "core/BreakSessionClock.h"

#include "RecordTestSupport.h"

namespace {

using namespace RecordTest;
using K = Json::DecodingErrorKind;

const QUuid breakID = QUuid::fromString(QStringLiteral("0E4C3B2A-1D0F-4E9D-8C7B-6A5F4E3D2C1B"));
const QUuid labelID = QUuid::fromString(QStringLiteral("DA000000-0000-0000-0000-000000000001"));
const QUuid eventID = QUuid::fromString(QStringLiteral("7D6C5B4A-3F2E-4D1C-9B0A-8F7E6D5C4B3A"));

BreakSession manualBreak(const QDateTime& start, int seconds = 300)
{
    return { breakID, start, start.addSecs(seconds), BreakSessionSource::manual, std::nullopt, std::nullopt };
}

TEST(BreakSessionClock, RemainingTimeRoundsUpToTheSecond)
{
    const QDateTime start = utc(2025, 3, 5, 10, 0, 0);
    const BreakSession fiveMinutes = manualBreak(start);
    const QDateTime end = fiveMinutes.endedAt;
    struct Case {
        const char* name;
        BreakSession session;
        QDateTime now;
        const char* text;
    };
    const std::vector<Case> cases {
        { "just started", fiveMinutes, start, "5:00" },
        { "0.2 s in", fiveMinutes, start.addMSecs(200), "5:00" },
        { "1 s in", fiveMinutes, start.addSecs(1), "4:59" },
        { "59.01 s left", fiveMinutes, end.addMSecs(-59010), "1:00" },
        { "0.3 s left", fiveMinutes, end.addMSecs(-300), "0:01" },
        { "at the end", fiveMinutes, end, "0:00" },
        { "after the end", fiveMinutes, end.addSecs(3600), "0:00" },
        { "an hour left", manualBreak(start, 3600), start, "60:00" },
        { "over ten minutes", manualBreak(start, 754), start, "12:34" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(BreakSessionClock::compactText(c.session, c.now), QString::fromUtf8(c.text)) << c.name;
}

TEST(BreakSession, JsonRoundTripsAndOmitsAbsentIdentifiers)
{
    const BreakSession manual = manualBreak(utc(2025, 3, 5, 10, 0, 0));
    const QJsonObject json = manual.toJson();
    EXPECT_FALSE(json.contains("governingLabelID"));
    EXPECT_FALSE(json.contains("idleEventID"));
    EXPECT_EQ(json.value("source").toString(), QStringLiteral("manual"));
    EXPECT_EQ(throughText(manual), manual);

    const BreakSession automatic { breakID, utc(2025, 3, 5, 10, 0, 0), utc(2025, 3, 5, 10, 5, 0),
        BreakSessionSource::automatic, labelID, eventID };
    EXPECT_EQ(automatic.toJson().value("governingLabelID").toString(),
        QStringLiteral("DA000000-0000-0000-0000-000000000001"));
    EXPECT_EQ(throughText(automatic), automatic);

    BreakSession otherEvent = automatic;
    otherEvent.idleEventID = breakID;
    EXPECT_NE(otherEvent, automatic);
}

TEST(BreakSession, DecodingFailures)
{
    expectFailures<BreakSession>(manualBreak(utc(2025, 3, 5, 10, 0, 0)).toJson(),
        {
            { "endedAt", missing, K::keyNotFound },
            { "startedAt", QJsonValue::Null, K::keyNotFound },
            { "id", missing, K::keyNotFound },
            { "source", missing, K::keyNotFound },
            { "source", "Manual", K::unknownValue },
            { "source", true, K::typeMismatch },
            { "governingLabelID", 1, K::typeMismatch },
            { "endedAt", "2025-03-05T10:05:00.000Z", K::dataCorrupted },
        });
}

TEST(AutomaticBreakDetectionConfiguration, DefaultsOnButTheKeyIsRequiredInJson)
{
    EXPECT_TRUE(AutomaticBreakDetectionConfiguration {}.isEnabled);
    EXPECT_FALSE(Json::decodeText<AutomaticBreakDetectionConfiguration>(QStringLiteral(R"({"isEnabled":false})"))
                     .isEnabled);
    const AutomaticBreakDetectionConfiguration disabled { false };
    EXPECT_EQ(throughText(disabled), disabled);
    expectFailures<AutomaticBreakDetectionConfiguration>(
        disabled.toJson(), { { "isEnabled", missing, K::keyNotFound }, { "isEnabled", 1, K::typeMismatch } });
}

} // namespace
