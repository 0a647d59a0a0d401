#include "core/ivra/IvraResponseValidator.h"

#include "IvraResponseCheckTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace IvraResponseCheckFixture;

std::optional<IvraContractError> failure(const IvraContractResponse& answer)
{
    try {
        IvraResponseValidator().validate(answer, request(), sourceMap());
        return std::nullopt;
    } catch (const IvraContractFailure& failure) {
        return failure.error;
    }
}

IvraContractResponse changed(const std::function<void(IvraContractResponse&)>& change)
{
    IvraContractResponse r = response();
    change(r);
    return r;
}

QString repeated(char c, int n)
{
    return QString(n, QLatin1Char(c));
}

TEST(IvraResponseValidatorTest, AnswersThatBreakTheContractAreRefusedWithTheirError)
{
    using E = IvraContractError;
    const std::vector<std::tuple<const char*, IvraContractResponse, std::optional<E>>> cases {
        { "valid", response(), std::nullopt },
        { "other turn", changed([](auto& r) { r.turnId = blockID; }), E::identityMismatch },
        { "other request", changed([](auto& r) { r.requestId = blockID; }), E::identityMismatch },
        { "source in lower case", changed([](auto& r) { r.source = QStringLiteral("onlineai"); }), E::invalidProvenance },
        { "other route", changed([](auto& r) { r.provenance.routeVersion = QStringLiteral("ivra-query-plan-v1"); }),
            E::invalidProvenance },
        { "model with inner space", changed([](auto& r) { r.provenance.modelVersion = QStringLiteral("model a"); }),
            E::invalidProvenance },
        { "model of 120", changed([](auto& r) { r.provenance.modelVersion = repeated('m', 120); }), std::nullopt },
        { "model of 121", changed([](auto& r) { r.provenance.modelVersion = repeated('m', 121); }), E::invalidProvenance },
        { "model naming a domain", changed([](auto& r) { r.provenance.modelVersion = QStringLiteral("api.example.com"); }),
            E::invalidProjection },
        { "model/a+1", changed([](auto& r) { r.provenance.modelVersion = QStringLiteral("model/a+1"); }), std::nullopt },
        { "fallback a;b", changed([](auto& r) { r.provenance.fallbackReason = QStringLiteral("a;b"); }), std::nullopt },
        { "fallback a/b", changed([](auto& r) { r.provenance.fallbackReason = QStringLiteral("a/b"); }), E::invalidProvenance },
        { "fallback of 121", changed([](auto& r) { r.provenance.fallbackReason = repeated('f', 121); }),
            E::invalidProvenance },
        { "tokens 10,000,000", changed([](auto& r) { r.provenance.promptTokens = 10'000'000; }), std::nullopt },
        { "tokens 10,000,001", changed([](auto& r) { r.provenance.outputTokens = 10'000'001; }), E::invalidProvenance },
        { "tokens -1", changed([](auto& r) { r.provenance.promptTokens = -1; }), E::invalidProvenance },
        { "no segment", changed([](auto& r) { r.segments.clear(); }), E::invalidSegments },
        { "seven segments", changed([](auto& r) { r.segments.resize(7, r.segments[0]); }), E::invalidSegments },
        { "three navigation entries",
            changed([](auto& r) { r.navigation.resize(3, { QStringLiteral("看"), { QStringLiteral("b1") } }); }),
            E::invalidSegments },
        { "blank segment", changed([](auto& r) { r.segments[0].text = QStringLiteral(" \n "); }), E::invalidSegments },
        { "segment of 320", changed([](auto& r) { r.segments[0].text = repeated('s', 320); }), std::nullopt },
        { "segment of 321", changed([](auto& r) { r.segments[0].text = repeated('s', 321); }), E::invalidSegments },
    };
    for (const auto& [name, answer, expected] : cases)
        EXPECT_EQ(failure(answer), expected) << name;
}

TEST(IvraResponseValidatorTest, SegmentsKeepOnlyKnownDistinctIdsAndSourcesFollowFirstCitation)
{
    auto answer = response();
    answer.segments = {
        { IvraResponseSegmentKind::fact, QStringLiteral("a"),
            { QStringLiteral("t1"), QStringLiteral("x9"), QStringLiteral("t1"), QStringLiteral("u1") } },
        { IvraResponseSegmentKind::relation, QStringLiteral("  b  "), { QStringLiteral("b1"), QStringLiteral("t1") } },
        { IvraResponseSegmentKind::question, QStringLiteral("c"), { QStringLiteral("u1") } },
    };
    answer.provenance.modelVersion = QStringLiteral("  model-a  ");
    const auto validated = IvraResponseValidator().validate(answer, request(), sourceMap());
    EXPECT_EQ(validated.segments[0].sourceIds, (std::vector<QString> { "t1", "u1" }));
    EXPECT_EQ(validated.sources,
        (std::vector<IvraMessageSource> { { IvraSourceKind::todo, Json::uuidText(todoID) },
            { IvraSourceKind::timeBlock, Json::uuidText(blockID) } }));
    EXPECT_EQ(validated.body, QStringLiteral("a\n\nb\n\nc"));
    EXPECT_EQ(validated.provenance.modelVersion, QStringLiteral("model-a"));

    // Only the first eight of ten distinct known ids are kept.
    IvraContractRequest wide = request();
    IvraRequestSourceMap wideMap;
    std::vector<QString> ten;
    for (int i = 1; i <= 10; ++i) {
        const QString id = QStringLiteral("b%1").arg(i);
        wide.context.sources.push_back({ id, IvraContextSourceKind::timeBlock, {}, {} });
        wideMap.referencesByID.emplace(id, IvraLocalSourceReference::timeBlock(QUuid(uint(i), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)));
        ten.push_back(id);
    }
    auto many = response();
    many.segments[0].sourceIds = ten;
    EXPECT_EQ(IvraResponseValidator().validate(many, wide, wideMap).segments[0].sourceIds.size(), 8u);
}

TEST(IvraResponseValidatorTest, NavigationThatCannotResolveIsDroppedAndTheAnswerStands)
{
    auto answer = response();
    answer.navigation = { { QStringLiteral("打开这段"), { QStringLiteral("b1") } },
        { QString(81, QLatin1Char('n')), { QStringLiteral("b1") } } };
    EXPECT_TRUE(IvraResponseValidator().validate(answer, request(), sourceMap()).navigation.empty());

    class Everything final : public IvraNavigationAvailability {
    public:
        bool isAvailable(const IvraReadOnlyNavigationTarget&) const override { return true; }
    };
    const IvraNavigationResolver open(std::make_shared<Everything>());
    const auto resolved = open.resolve(answer.navigation[0], sourceMap());
    EXPECT_EQ(resolved.targets, (std::vector<IvraReadOnlyNavigationTarget> { { IvraLocalSourceReference::timeBlock(blockID) } }));
    const std::vector<IvraResponseNavigation> refused {
        { QStringLiteral("看"), {} },
        { QStringLiteral("看"), { QStringLiteral("b1"), QStringLiteral("b1") } },
        { QStringLiteral("  "), { QStringLiteral("b1") } },
        { QString(81, QLatin1Char('n')), { QStringLiteral("b1") } },
        { QStringLiteral("看"), { QStringLiteral("u1") } },
        { QStringLiteral("看"), std::vector<QString>(9, QStringLiteral("b1")) },
    };
    for (const auto& navigation : refused)
        EXPECT_THROW(open.resolve(navigation, sourceMap()), IvraContractFailure) << navigation.label.toStdString();
    EXPECT_NO_THROW(open.resolve({ QString(80, QLatin1Char('n')), { QStringLiteral("b1") } }, sourceMap()));
}

} // namespace
