#include "core/ivra/IvraPlanRecords.h"
#include "core/ivra/IvraProjectionEncoder.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace {

const QUuid someID(QStringLiteral("{6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8}"));

template <typename T>
std::optional<T> read(const char* json)
{
    try {
        return T::fromJson(Json::Reader(QJsonDocument::fromJson(QByteArray(json)).object()));
    } catch (const Json::DecodingError&) {
        return std::nullopt;
    }
}

template <typename T>
T roundTrip(const T& value)
{
    return T::fromJson(Json::Reader(QJsonDocument::fromJson(IvraCanonicalProjectionEncoder::canonicalBytes(value.toJson())).object()));
}

const char* provenance = R"("provenance":{"routeVersion":"ivra-turns-v1","modelVersion":"m"})";

std::string response(const std::string& requestId, const std::string& rest)
{
    return R"({"requestId":")" + requestId + R"(","turnId":"6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8","source":"onlineAI",)"
        + rest + "," + provenance + "}";
}

TEST(IvraWireRecordsTest, SnapshotsWriteEveryListAndNoAbsentAnchorAndReadBackEqual)
{
    IvraContextSnapshot snapshot { QStringLiteral("free"), std::nullopt, QStringLiteral("r"), {}, {}, {}, {} };
    EXPECT_EQ(IvraCanonicalProjectionEncoder::canonicalBytes(snapshot.toJson()),
        R"({"facts":[],"lensKind":"free","revision":"r","sources":[],"uncertainty":[],"userTexts":[]})");
    EXPECT_EQ(roundTrip(snapshot), snapshot);

    snapshot.anchor = QStringLiteral("2025-03-04");
    snapshot.sources.push_back({ QStringLiteral("b1"), IvraContextSourceKind::timeBlock, IvraContextSourceState::recording,
        { { IvraContextFieldKey::title, QStringLiteral("写作"), true } } });
    snapshot.facts.push_back({ QStringLiteral("事实"), { QStringLiteral("b1") } });
    snapshot.userTexts.push_back({ QStringLiteral("u1"), QStringLiteral("说"), {} });
    snapshot.uncertainty.push_back({ QStringLiteral("不明"), { QStringLiteral("b1") } });
    EXPECT_EQ(roundTrip(snapshot), snapshot);

    const auto nullAnchor = read<IvraContextSnapshot>(
        R"({"lensKind":"free","anchor":null,"revision":"","sources":[],"facts":[],"userTexts":[],"uncertainty":[]})");
    ASSERT_TRUE(nullAnchor);
    EXPECT_EQ(nullAnchor->anchor, std::nullopt);
}

TEST(IvraWireRecordsTest, ContextRecordsReadStrictlyButIgnoreUndeclaredKeys)
{
    const std::vector<std::pair<const char*, bool>> snapshots {
        { R"({"lensKind":"free","revision":"","sources":[],"userTexts":[],"uncertainty":[]})", false },
        { R"({"lensKind":"free","revision":"","sources":[],"facts":[{"text":"a","sourceIds":[],"extra":1}],"userTexts":[],"uncertainty":[]})",
            true },
        { R"({"lensKind":"free","revision":null,"sources":[],"facts":[],"userTexts":[],"uncertainty":[]})", false },
        { R"({"lensKind":"free","revision":"","sources":[{"id":"b1","kind":"timeblock","state":"settled","fields":[]}],"facts":[],"userTexts":[],"uncertainty":[]})",
            false },
        { R"({"lensKind":"free","revision":"","sources":[{"id":"b1","kind":"timeBlock","state":"settled","fields":[{"key":"title","value":"x","isUserAuthored":"true"}]}],"facts":[],"userTexts":[],"uncertainty":[]})",
            false },
        { R"({"lensKind":"free","revision":"","sources":[{"id":"b1","kind":"timeBlock","state":"settled","fields":[{"key":"title","value":1,"isUserAuthored":true}]}],"facts":[],"userTexts":[],"uncertainty":[]})",
            false },
    };
    for (const auto& [json, reads] : snapshots)
        EXPECT_EQ(read<IvraContextSnapshot>(json).has_value(), reads) << json;
}

TEST(IvraWireRecordsTest, ReferencesCompareAndHashByCaseAndPayload)
{
    const IvraLocalSourceReferenceHash hash;
    EXPECT_NE(IvraLocalSourceReference::todo(someID), IvraLocalSourceReference::project(someID));
    EXPECT_EQ(IvraLocalSourceReference::surface(IvraSurfaceAnchor::records),
        IvraLocalSourceReference::surface(IvraSurfaceAnchor::records));
    EXPECT_EQ(hash(IvraLocalSourceReference::surface(IvraSurfaceAnchor::records)),
        hash(IvraLocalSourceReference::surface(IvraSurfaceAnchor::records)));
    EXPECT_EQ(hash(IvraLocalSourceReference::dailyReview(QStringLiteral("2025-03-04"))),
        hash(IvraLocalSourceReference::dailyReview(QStringLiteral("2025-03-04"))));
}

TEST(IvraWireRecordsTest, ARequestLeavesOutWhatIsAbsentAndRoundTrips)
{
    IvraContractRequest request;
    request.requestId = someID;
    request.turnId = someID;
    request.conversation = { QStringLiteral("free"), std::nullopt };
    request.client = { QStringLiteral("0.2.1"), QStringLiteral("zh-Hans"), QStringLiteral("Asia/Shanghai") };
    request.history = { { QStringLiteral("user"), QStringLiteral("问") } };
    request.message = QStringLiteral("问");
    request.context = { QStringLiteral("free"), std::nullopt, QStringLiteral("r"), {}, {}, {}, {} };
    const QJsonObject json = request.toJson();
    EXPECT_FALSE(json.contains(QStringLiteral("queryPlan")));
    EXPECT_FALSE(json.value(QStringLiteral("conversation")).toObject().contains(QStringLiteral("anchor")));
    EXPECT_EQ(json.value(QStringLiteral("requestId")).toString(), QStringLiteral("6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8"));
    EXPECT_EQ(roundTrip(request), request);

    request.queryPlan = IvraResolvedPlanContract { QStringLiteral("ivra-query-plan-v1"), QStringLiteral("回顾"),
        { { QStringLiteral("q1"), IvraEvidenceCapability::project, IvraResolvedScopeKind::projectWeek,
            QStringLiteral("p1@2025-03-03"), QStringLiteral("found") } } };
    EXPECT_EQ(roundTrip(request), request);
}

TEST(IvraWireRecordsTest, ResponsesReadIdentifiersAndIntegersStrictly)
{
    const std::string good = R"("segments":[{"kind":"fact","text":"a","sourceIds":[]}],"navigation":[])";
    struct Case {
        const char* name;
        std::string json;
        bool reads;
    };
    const std::vector<Case> cases {
        { "upper-case id", response("6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8", good), true },
        { "lower-case id", response("6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8", good), true },
        { "id in braces", response("{6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8}", good), false },
        { "id that is no UUID", response("request-1", good), false },
        { "navigation missing", response("6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8",
                                    R"("segments":[{"kind":"fact","text":"a","sourceIds":[]}])"),
            false },
        { "unknown segment kind", response("6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8",
                                      R"("segments":[{"kind":"claim","text":"a","sourceIds":[]}],"navigation":[])"),
            false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoded = read<IvraContractResponse>(c.json.c_str());
        EXPECT_EQ(decoded.has_value(), c.reads);
        if (decoded)
            EXPECT_EQ(decoded->requestId, someID);
    }

    const std::vector<std::pair<const char*, std::optional<std::optional<std::int64_t>>>> tokens {
        { R"({"routeVersion":"r","modelVersion":"m","promptTokens":null})", std::optional<std::int64_t>() },
        { R"({"routeVersion":"r","modelVersion":"m","promptTokens":12})", std::optional<std::int64_t>(12) },
        { R"({"routeVersion":"r","modelVersion":"m","promptTokens":9223372036854775807})",
            std::optional<std::int64_t>(INT64_MAX) },
        { R"({"routeVersion":"r","modelVersion":"m","promptTokens":"12"})", std::nullopt },
        { R"({"routeVersion":"r","modelVersion":"m","promptTokens":1.5})", std::nullopt },
        { R"({"routeVersion":"r","modelVersion":"m","promptTokens":9223372036854775808})", std::nullopt },
        { R"({"routeVersion":"r","modelVersion":"m","promptTokens":true})", std::nullopt },
    };
    for (const auto& [json, expected] : tokens) {
        const auto decoded = read<IvraResponseProvenance>(json);
        ASSERT_EQ(decoded.has_value(), expected.has_value()) << json;
        if (decoded)
            EXPECT_EQ(decoded->promptTokens, *expected) << json;
    }
}

TEST(IvraWireRecordsTest, PlanRecordsCarryTheirSurfaceKeysAndReadTheirQueries)
{
    IvraPlanRequest request { someID, someID, {}, QStringLiteral("本周"),
        { QStringLiteral("2025-03-04T09:15:30.123+08:00"), QStringLiteral("Asia/Shanghai"), QStringLiteral("zh-Hans"),
            { QStringLiteral("weekPlan"), std::nullopt, QStringLiteral("2025-03-03") } } };
    const QJsonObject surface
        = request.toJson().value(QStringLiteral("environment")).toObject().value(QStringLiteral("surface")).toObject();
    EXPECT_TRUE(surface.contains(QStringLiteral("weekKey")));
    EXPECT_FALSE(surface.contains(QStringLiteral("dayKey")));
    EXPECT_EQ(roundTrip(request), request);

    const std::string head = R"({"requestId":"6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8","turnId":"6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8",)";
    const std::string prov = R"("provenance":{"routeVersion":"ivra-query-plan-v1","modelVersion":"m"}})";
    struct Case {
        const char* name;
        std::string body;
        bool reads;
    };
    const std::vector<Case> cases {
        { "direct without queries", R"("outcome":"direct","intent":"i","answer":"a",)", false },
        { "direct with an empty list", R"("outcome":"direct","intent":"i","queries":[],"answer":"a",)", true },
        { "evidence with null answer", R"("outcome":"evidence","intent":"i","queries":[],"answer":null,)", true },
        { "unknown capability", R"("outcome":"evidence","intent":"i","queries":[{"id":"q1","capability":"mail"}],)",
            false },
        { "calendar date without year", R"("outcome":"evidence","intent":"i","queries":[{"id":"q1","capability":"todos","time":{"kind":"calendarDate","month":3,"day":4}}],)",
            true },
        { "fractional offset", R"("outcome":"evidence","intent":"i","queries":[{"id":"q1","capability":"todos","time":{"kind":"relativeDay","offset":1.5}}],)",
            false },
        { "offset as text", R"("outcome":"evidence","intent":"i","queries":[{"id":"q1","capability":"todos","time":{"kind":"relativeDay","offset":"1"}}],)",
            false },
        { "query without time", R"("outcome":"evidence","intent":"i","queries":[{"id":"q1","capability":"todos"}],)", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read<IvraPlanResponse>((head + c.body + prov).c_str()).has_value(), c.reads);
    }
}

} // namespace
