#include "core/ivra/IvraPlanningRequestBuilder.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace {

const QUuid conversationID(QStringLiteral("{00000000-0000-4000-8000-0000000000C0}"));
const QUuid turnID(QStringLiteral("{00000000-0000-4000-8000-0000000000F2}"));
const QUuid requestID(QStringLiteral("{00000000-0000-4000-8000-0000000000E1}"));
// 2025-03-04 01:15:30.123 UTC.
const QDateTime moment = QDateTime(QDate(2025, 3, 4), QTime(1, 15, 30, 123), QTimeZone::utc());

IvraMessage user(std::int64_t ordinal, QString body)
{
    IvraMessage m;
    m.id = QUuid(uint(ordinal + 1), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    m.conversationID = conversationID;
    m.turnID = turnID;
    m.ordinal = ordinal;
    m.body = std::move(body);
    return m;
}

struct Counted {
    int clock = 0;
    int ids = 0;
};

IvraPlanningRequestBuilder builder(Counted& counted, QString zone = QStringLiteral("Asia/Shanghai"))
{
    return IvraPlanningRequestBuilder(QStringLiteral("zh-Hans"), std::move(zone),
        [&counted] {
            ++counted.clock;
            return moment;
        },
        [&counted] {
            ++counted.ids;
            return requestID;
        });
}

IvraTurnRequest turn(std::vector<IvraMessage> messages, IvraSurfaceContext surface = {})
{
    IvraTurnRequest r;
    r.conversation.id = conversationID;
    r.turnID = turnID;
    r.messages = std::move(messages);
    r.surface = std::move(surface);
    return r;
}

TEST(IvraPlanningRequestBuilderTest, ThePlanRequestCarriesTheMessageHistoryAndEnvironment)
{
    Counted counted;
    const auto plan = builder(counted).prepare(turn({ user(0, QString(600, QChar(0x5b57))) },
        { IvraSurfaceContext::Kind::weekPlan, QStringLiteral("2025-03-03"), true }));
    EXPECT_EQ(plan.requestId, requestID);
    EXPECT_EQ(plan.turnId, turnID);
    EXPECT_EQ(plan.message.size(), 480);
    EXPECT_EQ(plan.history.back().text, plan.message);
    EXPECT_EQ(plan.environment.now, QStringLiteral("2025-03-04T09:15:30.123+08:00"));
    EXPECT_EQ(plan.environment.timezone, QStringLiteral("Asia/Shanghai"));
    EXPECT_EQ(plan.environment.locale, QStringLiteral("zh-Hans"));
    EXPECT_EQ(plan.environment.surface, (IvraPlanSurface { QStringLiteral("weekPlan"), std::nullopt, QStringLiteral("2025-03-03") }));
    EXPECT_EQ(counted.clock, 1);
    EXPECT_EQ(counted.ids, 1);
}

TEST(IvraPlanningRequestBuilderTest, InstantsAreWrittenInTheNamedZoneOrInUtc)
{
    const std::vector<std::pair<QString, QString>> zones {
        { QStringLiteral("Asia/Shanghai"), QStringLiteral("2025-03-04T09:15:30.123+08:00") },
        { QStringLiteral("America/New_York"), QStringLiteral("2025-03-03T20:15:30.123-05:00") },
        { QStringLiteral("Asia/Kolkata"), QStringLiteral("2025-03-04T06:45:30.123+05:30") },
        { QStringLiteral("UTC"), QStringLiteral("2025-03-04T01:15:30.123Z") },
        { QStringLiteral("Mars/Olympus"), QStringLiteral("2025-03-04T01:15:30.123Z") },
    };
    for (const auto& [zone, expected] : zones)
        EXPECT_EQ(IvraPlanningRequestBuilder::instantText(moment, zone), expected) << zone.toStdString();
}

TEST(IvraPlanningRequestBuilderTest, SurfacesCarryOnlyTheirOwnKeys)
{
    using Kind = IvraSurfaceContext::Kind;
    const std::vector<std::pair<IvraSurfaceContext, IvraPlanSurface>> cases {
        { { Kind::zedeRivi, QStringLiteral("2025-03-04"), false },
            { QStringLiteral("zedeRivi"), QStringLiteral("2025-03-04"), std::nullopt } },
        { { Kind::dailyReview, QStringLiteral("2025-3-4"), false },
            { QStringLiteral("dailyReview"), QStringLiteral("2025-3-4"), std::nullopt } },
        { { Kind::weekPlan, QStringLiteral("2025-03-03"), false },
            { QStringLiteral("weekPlan"), std::nullopt, QStringLiteral("2025-03-03") } },
        { { Kind::settings, QStringLiteral("ignored"), false }, { QStringLiteral("settings"), std::nullopt, std::nullopt } },
        { { Kind::unsupported, {}, false }, { QStringLiteral("unsupported"), std::nullopt, std::nullopt } },
    };
    for (const auto& [surface, expected] : cases)
        EXPECT_EQ(IvraPlanningRequestBuilder::surface(surface), expected) << expected.kind.toStdString();
}

TEST(IvraPlanningRequestBuilderTest, AHistoryThatDoesNotEndWithTheMessageFailsBeforeAnythingIsDrawn)
{
    Counted counted;
    const auto failure = [&](const IvraTurnRequest& request) -> std::optional<IvraContractError> {
        try {
            builder(counted).prepare(request);
            return std::nullopt;
        } catch (const IvraContractFailure& failure) {
            return failure.error;
        }
    };
    // Two user messages of the turn: the later in the list has the lower ordinal.
    EXPECT_EQ(failure(turn({ user(1, QStringLiteral("后")), user(0, QStringLiteral("先")) })),
        IvraContractError::invalidHistory);
    EXPECT_EQ(failure(turn({})), IvraContractError::invalidHistory);
    EXPECT_EQ(failure(turn({ user(0, QStringLiteral("看 www.example.com")) })), IvraContractError::invalidProjection);
    EXPECT_EQ(counted.clock, 0);
    EXPECT_EQ(counted.ids, 0);
    EXPECT_EQ(failure(turn({ user(0, QStringLiteral("  \n ")) })), std::nullopt);
}

} // namespace
