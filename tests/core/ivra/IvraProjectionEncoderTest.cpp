#include "core/ivra/IvraPrivacyBoundary.h"
#include "core/ivra/IvraProjectionEncoder.h"

#include <gtest/gtest.h>

namespace {

using Ref = IvraLocalSourceReference;

QUuid idOf(uint n)
{
    return QUuid(n, 0x1111, 0x2222, 1, 2, 3, 4, 5, 6, 7, 8);
}

IvraCanonicalContextSource block(uint n, std::vector<IvraContextField> fields = {})
{
    return { Ref::timeBlock(idOf(n)), IvraContextSourceKind::timeBlock, IvraContextSourceState::settled,
        std::move(fields) };
}

IvraCanonicalContextSource todo(uint n)
{
    return { Ref::todo(idOf(n)), IvraContextSourceKind::todo, IvraContextSourceState::unresolved, {} };
}

IvraCanonicalContextProjection today(std::vector<IvraCanonicalContextSource> sources = {})
{
    IvraCanonicalContextProjection projection;
    projection.resolvedLens = IvraLens::today(QStringLiteral("2024-05-01"));
    projection.sources = std::move(sources);
    return projection;
}

std::optional<IvraContractError> failure(const IvraCanonicalContextProjection& projection)
{
    try {
        IvraCanonicalProjectionEncoder::encode(projection);
        return std::nullopt;
    } catch (const IvraContractFailure& failure) {
        return failure.error;
    }
}

std::vector<QString> ids(const IvraContextSnapshot& snapshot)
{
    std::vector<QString> result;
    for (const auto& source : snapshot.sources)
        result.push_back(source.id);
    return result;
}

TEST(IvraProjectionEncoderTest, TheEmptyTodaySnapshotHasItsCanonicalRevision)
{
    const auto context = IvraCanonicalProjectionEncoder::encode(today());
    EXPECT_EQ(context.snapshot.lensKind, QStringLiteral("today"));
    EXPECT_EQ(context.snapshot.anchor, QStringLiteral("2024-05-01"));
    EXPECT_EQ(context.snapshot.revision,
        QStringLiteral("fb03c2a7797b8e5af9f6d95a7d0237cfcf62827158e225b5276de00af408ec38"));
    EXPECT_TRUE(context.sourceMap.referencesByID.empty());
}

TEST(IvraProjectionEncoderTest, SourcesGetWireIdsPerKindWithinTheirCaps)
{
    auto mixed = today({ block(1), todo(2), block(3) });
    const auto context = IvraCanonicalProjectionEncoder::encode(mixed);
    EXPECT_EQ(ids(context.snapshot), (std::vector<QString> { "b1", "t1", "b2" }));
    EXPECT_EQ(context.sourceMap.referencesByID.at(QStringLiteral("t1")), Ref::todo(idOf(2)));

    std::vector<IvraCanonicalContextSource> many;
    for (uint i = 1; i <= 41; ++i)
        many.push_back(block(i));
    const auto busy = IvraCanonicalProjectionEncoder::encode(today(many));
    ASSERT_EQ(busy.snapshot.sources.size(), 40u);
    EXPECT_EQ(busy.snapshot.sources.back().id, QStringLiteral("b40"));

    auto surfaces = today({ { Ref::surface(IvraSurfaceAnchor::focus), IvraContextSourceKind::surface, {}, {} },
        { Ref::surface(IvraSurfaceAnchor::records), IvraContextSourceKind::surface, {}, {} } });
    EXPECT_EQ(ids(IvraCanonicalProjectionEncoder::encode(surfaces).snapshot), (std::vector<QString> { "s1" }));
}

TEST(IvraProjectionEncoderTest, ReferencesToSourcesTheCapsDroppedAreLeftOutAndEmptiedItemsDropped)
{
    std::vector<IvraCanonicalContextSource> many;
    for (uint i = 1; i <= 45; ++i)
        many.push_back(block(i));
    auto projection = today(many);
    projection.facts = { { QStringLiteral("只引用第 41 段"), { Ref::timeBlock(idOf(41)) } },
        { QStringLiteral("混合"), { Ref::timeBlock(idOf(42)), Ref::timeBlock(idOf(1)) } } };
    projection.userTexts = { { QStringLiteral("用户"), { Ref::timeBlock(idOf(43)) } } };
    projection.uncertainty = { { QStringLiteral("不确定"), { Ref::timeBlock(idOf(44)) } },
        { QStringLiteral("无来源"), {} } };
    for (int i = 0; i < 80; ++i)
        projection.facts.push_back({ QStringLiteral("事实 %1").arg(i), { Ref::timeBlock(idOf(2)) } });
    const auto snapshot = IvraCanonicalProjectionEncoder::encode(projection).snapshot;
    ASSERT_EQ(snapshot.facts.size(), 80u); // the dropped fact does not count against the cap
    EXPECT_EQ(snapshot.facts[0].text, QStringLiteral("混合"));
    EXPECT_EQ(snapshot.facts[0].sourceIds, (std::vector<QString> { "b1" }));
    EXPECT_EQ(snapshot.facts.back().text, QStringLiteral("事实 78"));
    ASSERT_EQ(snapshot.userTexts.size(), 1u);
    EXPECT_TRUE(snapshot.userTexts[0].sourceIds.empty());
    ASSERT_EQ(snapshot.uncertainty.size(), 1u);
    EXPECT_EQ(snapshot.uncertainty[0].text, QStringLiteral("无来源"));
}

TEST(IvraProjectionEncoderTest, MalformedProjectionsAreRefused)
{
    auto mismatch = today({ block(1), { Ref::project(idOf(2)), IvraContextSourceKind::todo, {}, {} } });
    auto twice = today({ block(1), block(1) });
    auto factWithout = today({ block(1) });
    factWithout.facts = { { QStringLiteral("f"), {} } };
    auto unknown = today({ block(1) });
    unknown.uncertainty = { { QStringLiteral("u"), { Ref::todo(idOf(9)) } } };
    auto repeated = today({ block(1) });
    repeated.facts = { { QStringLiteral("f"), { Ref::timeBlock(idOf(1)), Ref::timeBlock(idOf(1)) } } };
    std::vector<IvraCanonicalContextSource> nine;
    std::vector<Ref> nineRefs;
    for (uint i = 1; i <= 9; ++i) {
        nine.push_back(block(i));
        nineRefs.push_back(Ref::timeBlock(idOf(i)));
    }
    auto tooMany = today(nine);
    tooMany.facts = { { QStringLiteral("f"), nineRefs } };
    auto eight = today(nine);
    eight.facts = { { QStringLiteral("f"), std::vector<Ref>(nineRefs.begin(), nineRefs.begin() + 8) } };
    auto projectMissing = today({ block(1) });
    projectMissing.resolvedLens = IvraLens::project(idOf(5));
    auto badKey = today();
    badKey.resolvedLens = IvraLens::today(QStringLiteral("2024-5-1"));

    const std::vector<std::pair<const char*, const IvraCanonicalContextProjection*>> refused {
        { "kind that is not its reference's", &mismatch }, { "one reference twice", &twice },
        { "fact without references", &factWithout }, { "reference to no source", &unknown },
        { "repeated reference", &repeated }, { "nine references", &tooMany }, { "project not kept", &projectMissing },
        { "day key without leading zeros", &badKey } };
    for (const auto& [name, projection] : refused)
        EXPECT_EQ(failure(*projection), IvraContractError::invalidProjection) << name;
    EXPECT_EQ(failure(eight), std::nullopt);
}

TEST(IvraProjectionEncoderTest, AnchorsFollowTheResolvedLens)
{
    auto spaced = today();
    spaced.resolvedLens = IvraLens::today(QStringLiteral(" 2024-05-01 "));
    EXPECT_EQ(IvraCanonicalProjectionEncoder::encode(spaced).snapshot.anchor, QStringLiteral("2024-05-01"));
    auto object = today({ todo(1), todo(2), todo(3) });
    object.resolvedLens = IvraLens::object({ IvraObjectKind::todo, idOf(3) });
    EXPECT_EQ(IvraCanonicalProjectionEncoder::encode(object).snapshot.anchor, QStringLiteral("t3"));
    auto free = today({ block(1) });
    free.resolvedLens = IvraLens::free();
    EXPECT_EQ(IvraCanonicalProjectionEncoder::encode(free).snapshot.anchor, std::nullopt);
    auto surface = today();
    surface.resolvedLens = IvraLens::surface(IvraSurfaceAnchor::weekPlan);
    EXPECT_EQ(IvraCanonicalProjectionEncoder::encode(surface).snapshot.anchor, QStringLiteral("weekPlan"));
}

TEST(IvraProjectionEncoderTest, FieldsAreBoundedNormalisedAndRedacted)
{
    std::vector<IvraContextField> fields;
    fields.push_back({ IvraContextFieldKey::title, QStringLiteral("  a \n\t b  "), true });
    fields.push_back({ IvraContextFieldKey::description, QString(400, QLatin1Char('x')), false });
    fields.push_back({ IvraContextFieldKey::userNote, QString(400, QLatin1Char('y')), true });
    fields.push_back({ IvraContextFieldKey::project, QStringLiteral("Node.js 项目"), false });
    while (fields.size() < 16)
        fields.push_back({ IvraContextFieldKey::label, QStringLiteral("coding"), false });
    fields.push_back({ IvraContextFieldKey::note, QStringLiteral("https://example.com"), true });
    const auto source = IvraCanonicalProjectionEncoder::encode(today({ block(1, fields) })).snapshot.sources.at(0);
    ASSERT_EQ(source.fields.size(), 16u);
    EXPECT_EQ(source.fields[0].value, QStringLiteral("a b"));
    EXPECT_EQ(source.fields[1].value.size(), 320);
    EXPECT_EQ(source.fields[2].value.size(), 400);
    EXPECT_EQ(source.fields[3].value, QStringLiteral("[已隐藏] 项目"));
}

TEST(IvraProjectionEncoderTest, TheRevisionFollowsTheContentOnly)
{
    auto projection = today({ block(1) });
    projection.facts = { { QStringLiteral("写了 2 小时"), { Ref::timeBlock(idOf(1)) } } };
    const auto first = IvraCanonicalProjectionEncoder::encode(projection).snapshot;
    EXPECT_EQ(IvraCanonicalProjectionEncoder::encode(projection).snapshot.revision, first.revision);
    EXPECT_EQ(IvraCanonicalProjectionEncoder::assigningRevision(first), first);
    projection.facts[0].text = QStringLiteral("写了 3 小时");
    EXPECT_NE(IvraCanonicalProjectionEncoder::encode(projection).snapshot.revision, first.revision);
}

TEST(IvraProjectionEncoderTest, TheRevisionBytesAreTheSnapshotsCanonicalJson)
{
    IvraContextSnapshot snapshot { QStringLiteral("today"), QStringLiteral("2024-05-01"), QStringLiteral("old"),
        { { QStringLiteral("b1"), IvraContextSourceKind::timeBlock, IvraContextSourceState::recording,
              { { IvraContextFieldKey::title, QStringLiteral("写作 \"a/b\" \\ 👍🏽\t"), true },
                  { IvraContextFieldKey::durationSeconds, QStringLiteral("3600"), false } } },
            { QStringLiteral("s1"), IvraContextSourceKind::surface, IvraContextSourceState::settled, {} } },
        { { QStringLiteral("事实\n"), { QStringLiteral("b1"), QStringLiteral("s1") } } },
        { { QStringLiteral("u1"), QStringLiteral("问\u0001"), {} } }, { { QStringLiteral("不明"), {} } } };
    EXPECT_EQ(IvraCanonicalProjectionEncoder::canonicalSnapshotBytes(snapshot),
        IvraCanonicalProjectionEncoder::canonicalBytes(snapshot.toJson()));
    snapshot.anchor.reset();
    snapshot.sources.clear();
    EXPECT_EQ(IvraCanonicalProjectionEncoder::canonicalSnapshotBytes(snapshot),
        IvraCanonicalProjectionEncoder::canonicalBytes(snapshot.toJson()));
}

TEST(IvraProjectionEncoderTest, ThePrivacyBoundaryRefusesAddressesNamesAndCredentials)
{
    const std::vector<std::pair<QString, bool>> texts {
        { QStringLiteral("Authorization: BeArEr abc"), false },
        { QStringLiteral("请用 BEARER abc 登录"), false },
        { QStringLiteral("url?token=abc"), false },
        { QStringLiteral("打开 report.pdf 看看"), false },
        { QStringLiteral("6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8"), false },
        { QStringLiteral("见 www.example"), false },
        { QStringLiteral("the token expired"), true },
        { QStringLiteral("e.g. this"), true },
        { QStringLiteral("今天写了两个小时的报告"), true },
    };
    for (const auto& [text, passes] : texts)
        EXPECT_EQ(IvraPrivacyBoundary::passes(text), passes) << text.toStdString();
}

TEST(IvraProjectionEncoderTest, RedactionHidesOnlyTheWordsThatFail)
{
    const std::vector<std::pair<QString, QString>> texts {
        { QStringLiteral("看 github.com 上的 PR"), QStringLiteral("看 [已隐藏] 上的 PR") },
        { QStringLiteral("Node.js\t项目"), QStringLiteral("[已隐藏]\t项目") },
        { QStringLiteral("header Bearer abc123 end"), QStringLiteral("header [已隐藏] [已隐藏] end") },
        { QStringLiteral("普通文字"), QStringLiteral("普通文字") },
    };
    for (const auto& [text, expected] : texts) {
        EXPECT_EQ(IvraPrivacyBoundary::redacted(text), expected) << text.toStdString();
        EXPECT_TRUE(IvraPrivacyBoundary::passes(IvraPrivacyBoundary::redacted(text)));
    }
}

} // namespace
