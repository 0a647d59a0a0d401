#include "core/ivra/IvraTransportChecks.h"

#include "IvraResponseCheckTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace IvraResponseCheckFixture;

const std::string ids = R"("requestId":"00000000-0000-4000-8000-000000000001","turnId":"00000000-0000-4000-8000-000000000002")";
const std::string segment = R"({"kind":"fact","text":"a","sourceIds":[]})";
const std::string provenance = R"("provenance":{"routeVersion":"ivra-turns-v1","modelVersion":"m"})";

std::string segments(int n)
{
    std::string list;
    for (int i = 0; i < n; ++i)
        list += (i ? "," : "") + segment;
    return "[" + list + "]";
}

std::string turn(const std::string& segmentList, const std::string& navigation, const std::string& tail = provenance)
{
    return "{" + ids + R"(,"source":"onlineAI","segments":)" + segmentList + R"(,"navigation":)" + navigation + "," + tail
        + "}";
}

TEST(IvraTransportChecksTest, TurnBodiesMustHaveExactlyTheirKeysAndListBounds)
{
    const std::string nav = R"({"label":"l","sourceIds":[]})";
    const std::vector<std::tuple<const char*, std::string, bool>> cases {
        { "valid", turn(segments(1), "[]"), true },
        { "extra root key", turn(segments(1), "[]", provenance + R"(,"extra":1)"), false },
        { "navigation missing", "{" + ids + R"(,"source":"onlineAI","segments":)" + segments(1) + "," + provenance + "}",
            false },
        { "no segment", turn("[]", "[]"), false },
        { "six segments", turn(segments(6), "[]"), true },
        { "seven segments", turn(segments(7), "[]"), false },
        { "two navigation entries", turn(segments(1), "[" + nav + "," + nav + "]"), true },
        { "three navigation entries", turn(segments(1), "[" + nav + "," + nav + "," + nav + "]"), false },
        { "segment with an extra key", turn(R"([{"kind":"fact","text":"a","sourceIds":[],"x":1}])", "[]"), false },
        { "fallback null", turn(segments(1), "[]",
                               R"("provenance":{"routeVersion":"r","modelVersion":"m","fallbackReason":null})"),
            true },
        { "provenance with an extra key", turn(segments(1), "[]",
                                              R"("provenance":{"routeVersion":"r","modelVersion":"m","cost":1})"),
            false },
        { "top-level list", "[" + turn(segments(1), "[]") + "]", false },
        { "not JSON", "{", false },
    };
    for (const auto& [name, body, passes] : cases)
        EXPECT_EQ(IvraTransportChecks::turnShape(QByteArray::fromStdString(body)), passes) << name;
}

TEST(IvraTransportChecksTest, PlanBodiesMustHaveTheirKeysAndWellFormedQueries)
{
    const auto plan = [](const std::string& rest) {
        return QByteArray::fromStdString("{" + ids + R"(,"outcome":"evidence",)" + rest + "," + provenance + "}");
    };
    const std::vector<std::tuple<const char*, QByteArray, bool>> cases {
        { "without answer", plan(R"("intent":"i","queries":[])"), true },
        { "without intent", plan(R"("queries":[])"), false },
        { "time null", plan(R"("intent":"i","queries":[{"id":"q1","capability":"todos","time":null}])"), true },
        { "time as text", plan(R"("intent":"i","queries":[{"id":"q1","capability":"todos","time":"today"}])"), false },
        { "time without kind", plan(R"("intent":"i","queries":[{"id":"q1","capability":"todos","time":{"offset":1}}])"),
            false },
        { "query with an extra key", plan(R"("intent":"i","queries":[{"id":"q1","capability":"todos","why":"x"}])"),
            false },
    };
    for (const auto& [name, body, passes] : cases)
        EXPECT_EQ(IvraTransportChecks::planShape(body), passes) << name;
    std::string seven;
    for (int i = 0; i < 7; ++i)
        seven += std::string(i ? "," : "") + R"({"id":"q1","capability":"todos"})";
    EXPECT_FALSE(IvraTransportChecks::planShape(plan(R"("intent":"i","queries":[)" + seven + "]")));
}

TEST(IvraTransportChecksTest, DecodedTurnAnswersAreCheckedForProvenanceIdentityAndLengths)
{
    const auto metadata = [](QString model, std::optional<std::int64_t> tokens = {}) {
        IvraResponseProvenance p { QStringLiteral("ivra-turns-v1"), std::move(model), std::nullopt, tokens, std::nullopt };
        return IvraTransportChecks::transportMetadata(p);
    };
    EXPECT_TRUE(metadata(QStringLiteral("model-a")));
    EXPECT_FALSE(metadata(QStringLiteral("model a")));
    EXPECT_FALSE(metadata(QString(121, QLatin1Char('m'))));
    EXPECT_TRUE(metadata(QStringLiteral("m"), 10'000'000));
    EXPECT_FALSE(metadata(QStringLiteral("m"), 10'000'001));
    EXPECT_FALSE(metadata(QStringLiteral("m"), -1));

    EXPECT_TRUE(IvraTransportChecks::turnContract(response(), request()));
    auto other = response();
    other.turnId = blockID;
    EXPECT_FALSE(IvraTransportChecks::turnContract(other, request()));
    auto longText = response();
    longText.segments[0].text = QString(321, QLatin1Char('s'));
    EXPECT_FALSE(IvraTransportChecks::turnContract(longText, request()));
    auto longLabel = response();
    longLabel.navigation = { { QString(81, QLatin1Char('l')), {} } };
    EXPECT_FALSE(IvraTransportChecks::turnContract(longLabel, request()));
}

TEST(IvraTransportChecksTest, TheDiagnosticCountsTheTurnWithoutItsText)
{
    auto req = request();
    req.history.push_back({ QStringLiteral("assistant"), QStringLiteral("答") });
    const auto answer = response();
    const auto diagnostic = IvraClientTurnDiagnostic::make(req, &answer, 200, std::nullopt, std::chrono::microseconds(2999));
    EXPECT_EQ(diagnostic.sourceCount, 2);
    EXPECT_EQ(diagnostic.userTextCount, 1);
    EXPECT_EQ(diagnostic.historyCount, 2);
    EXPECT_EQ(diagnostic.historyCharacters, 7);
    EXPECT_EQ(diagnostic.segmentCount, 1);
    EXPECT_EQ(diagnostic.latencyMilliseconds, 2);
    EXPECT_EQ(diagnostic.modelVersion, QStringLiteral("model-a"));

    const auto failed = IvraClientTurnDiagnostic::make(
        req, nullptr, std::nullopt, OnlineIvraAIClientError::timeout, std::chrono::microseconds(400));
    EXPECT_EQ(failed.latencyMilliseconds, 0);
    EXPECT_EQ(failed.segmentCount, 0);
    EXPECT_EQ(failed.routeVersion, std::nullopt);
    EXPECT_EQ(failed.error, OnlineIvraAIClientError::timeout);
}

} // namespace
