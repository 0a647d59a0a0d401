#include "core/AutomaticBreakDetectionConfiguration.h"
#include "core/BreakSession.h"
#include "core/BreakSessionClock.h"

#include "core/JsonTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace JsonTestSupport;

const QUuid breakID = QUuid::fromString(QStringLiteral("0E4C3B2A-1D0F-4E9D-8C7B-6A5F4E3D2C1B"));
const QUuid labelID = QUuid::fromString(QStringLiteral("DA000000-0000-0000-0000-000000000001"));
const QUuid eventID = QUuid::fromString(QStringLiteral("7D6C5B4A-3F2E-4D1C-9B0A-8F7E6D5C4B3A"));

BreakSession manualBreak(const QDateTime& start, int seconds = 300)
{
    return { breakID, start, start.addSecs(seconds), BreakSessionSource::manual, std::nullopt, std::nullopt };
}

TEST(BreakSessionClock, RemainingTimeRoundsUpToTheSecond)
{
    const QDateTime start = utc(2025, 3, 5, 10, 0);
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
    const BreakSession manual = manualBreak(utc(2025, 3, 5, 10, 0));
    const QJsonObject json = manual.toJson();
    EXPECT_FALSE(json.contains("governingLabelID"));
    EXPECT_FALSE(json.contains("idleEventID"));
    EXPECT_EQ(json.value("source").toString(), QStringLiteral("manual"));
    expectRoundTrip(manual);

    const BreakSession automatic { breakID, utc(2025, 3, 5, 10, 0), utc(2025, 3, 5, 10, 5),
        BreakSessionSource::automatic, labelID, eventID };
    EXPECT_EQ(automatic.toJson().value("governingLabelID").toString(),
        QStringLiteral("DA000000-0000-0000-0000-000000000001"));
    expectRoundTrip(automatic);

    BreakSession otherEvent = automatic;
    otherEvent.idleEventID = breakID;
    EXPECT_NE(otherEvent, automatic);
}

TEST(BreakSession, DecodingFailures)
{
    const QJsonObject base = manualBreak(utc(2025, 3, 5, 10, 0)).toJson();
    const std::vector<DecodingFailure> failures {
        { "missing end", withKey(base, "endedAt", {}), Json::DecodingErrorKind::keyNotFound, "endedAt" },
        { "null start", withKey(base, "startedAt", QJsonValue::Null), Json::DecodingErrorKind::keyNotFound,
            "startedAt" },
        { "unknown source", withKey(base, "source", "Manual"), Json::DecodingErrorKind::unknownValue, "source" },
        { "source as bool", withKey(base, "source", true), Json::DecodingErrorKind::typeMismatch, "source" },
        { "label as number", withKey(base, "governingLabelID", 1), Json::DecodingErrorKind::typeMismatch,
            "governingLabelID" },
        { "fractional date", withKey(base, "endedAt", "2025-03-05T10:05:00.000Z"),
            Json::DecodingErrorKind::dataCorrupted, "endedAt" },
    };
    for (const auto& failure : failures)
        expectDecodingFailure<BreakSession>(failure);
}

TEST(AutomaticBreakDetectionConfiguration, DefaultsOnButTheKeyIsRequiredInJson)
{
    EXPECT_TRUE(AutomaticBreakDetectionConfiguration {}.isEnabled);
    EXPECT_FALSE(Json::decodeText<AutomaticBreakDetectionConfiguration>(QStringLiteral(R"({"isEnabled":false})"))
                     .isEnabled);
    expectRoundTrip(AutomaticBreakDetectionConfiguration { false });
    expectDecodingFailure<AutomaticBreakDetectionConfiguration>(
        { "empty object", QStringLiteral("{}"), Json::DecodingErrorKind::keyNotFound, "isEnabled" });
    expectDecodingFailure<AutomaticBreakDetectionConfiguration>(
        { "number", QStringLiteral(R"({"isEnabled":1})"), Json::DecodingErrorKind::typeMismatch, "isEnabled" });
}

} // namespace
