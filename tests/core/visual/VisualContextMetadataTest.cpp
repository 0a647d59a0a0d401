#include "core/visual/VisualContextMetadata.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <ostream>

namespace {

using Map = VisualContextMetadata::Map;
using R = VisualContextEvidenceRole;

const VisualIdentityEvidence figma{QStringLiteral("Figma"), R::productIdentity, VisualContextEvidenceProvenance::validatedGeometry};

QDateTime ref(double seconds)
{
    return VisualContextMetadata::fromReferenceSeconds(seconds);
}

TEST(VisualContextMetadata, TheObservationListIsStoredInTheDocumentedForm)
{
    const Map map = VisualContextMetadata::appending(figma, ref(0.5), {{QStringLiteral("pid"), QStringLiteral("7")}});
    EXPECT_EQ(map.at(VisualContextMetadata::observationsKey),
        QStringLiteral(R"([{"evidence":{"name":"Figma","provenance":"validated_geometry","role":"product_identity"},"observedAt":0.5}])"));
    EXPECT_EQ(map.at(QStringLiteral("pid")), QStringLiteral("7"));
    EXPECT_EQ(ref(0.5).toString(Qt::ISODateWithMs), QStringLiteral("2001-01-01T00:00:00.500Z"));
}

TEST(VisualContextMetadata, AppendingKeepsDistinctEntriesInTimeOrderUpToSixtyFour)
{
    Map map;
    map = VisualContextMetadata::appending(figma, ref(10), map);
    map = VisualContextMetadata::appending(figma, ref(10), map);
    EXPECT_EQ(VisualContextMetadata::observations(map).size(), 1u);
    map = VisualContextMetadata::appending(figma, ref(5), map);
    auto list = VisualContextMetadata::observations(map);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].observedAt, ref(5));

    for (int i = 0; i < 70; ++i)
        map = VisualContextMetadata::appending(figma, ref(100 + i), map);
    list = VisualContextMetadata::observations(map);
    ASSERT_EQ(list.size(), 64u);
    EXPECT_EQ(list.front().observedAt, ref(106));
    EXPECT_EQ(list.back().observedAt, ref(169));
}

TEST(VisualContextMetadata, AppendingReplacesTheSingleIdentityKeysAndRefusesWhatTheGateRefuses)
{
    Map single = VisualContextMetadata::persistedEvidence(figma);
    single[QStringLiteral("pid")] = QStringLiteral("3");
    const Map appended = VisualContextMetadata::appending(figma, ref(1), single);
    EXPECT_EQ(appended.size(), 2u);
    EXPECT_TRUE(appended.contains(VisualContextMetadata::observationsKey));

    const VisualIdentityEvidence settings{QStringLiteral("Settings"), R::productIdentity, std::nullopt};
    EXPECT_EQ(VisualContextMetadata::appending(settings, ref(1), single), single);
}

TEST(VisualContextMetadata, ReadingRevalidatesEachEntry)
{
    const QString list = QStringLiteral(
        R"([{"evidence":{"name":"季度规划","role":"work_topic"},"observedAt":3},)"
        R"({"evidence":{"name":"lark","role":"product_identity"},"observedAt":2},)"
        R"({"evidence":{"name":"Figma","role":"product_identity"},"observedAt":1}])");
    const auto read = VisualContextMetadata::observations({{VisualContextMetadata::observationsKey, list}});
    ASSERT_EQ(read.size(), 2u); // the work topic without provenance is dropped
    EXPECT_EQ(read[0].evidence.name, QStringLiteral("Figma"));
    EXPECT_EQ(read[1].evidence.name, QStringLiteral("飞书"));

    const QString unknownRole = QStringLiteral(R"([{"evidence":{"name":"Figma","role":"other"},"observedAt":1}])");
    EXPECT_TRUE(VisualContextMetadata::observations({{VisualContextMetadata::observationsKey, unknownRole}}).empty());
    const QString oversized = QStringLiteral("[") + QString(64000, QLatin1Char(' ')) + QStringLiteral("]");
    EXPECT_TRUE(VisualContextMetadata::observations({{VisualContextMetadata::observationsKey, oversized}}).empty());
}

struct SingleCase {
    const char* name;
    Map map;
    std::optional<VisualIdentityEvidence> expected;
    friend void PrintTo(const SingleCase& c, std::ostream* os) { *os << c.name; }
};

Map singleForm(const QString& identity, const QString& role, const QString& confidence, bool provenance)
{
    Map map{{QStringLiteral("visual_context_status"), QStringLiteral("identified")},
        {QStringLiteral("visual_context_identity"), identity}, {QStringLiteral("visual_context_role"), role},
        {QStringLiteral("visual_context_source"), QStringLiteral("on_device_ocr")},
        {QStringLiteral("visual_context_confidence"), confidence}};
    if (provenance)
        map[QStringLiteral("visual_context_provenance")] = QStringLiteral("validated_geometry");
    return map;
}

class SingleIdentityForm : public testing::TestWithParam<SingleCase> {};

TEST_P(SingleIdentityForm, ReadsOnlyWhatTheResolverWouldProduce)
{
    EXPECT_EQ(VisualContextMetadata::validatedEvidence(GetParam().map), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, SingleIdentityForm,
    testing::Values(
        SingleCase{"product", singleForm(QStringLiteral("Figma"), QStringLiteral("product_identity"), QStringLiteral("high"), false),
            VisualIdentityEvidence{QStringLiteral("Figma"), R::productIdentity, std::nullopt}},
        SingleCase{"mediumConfidence",
            singleForm(QStringLiteral("Figma"), QStringLiteral("product_identity"), QStringLiteral("medium"), false), std::nullopt},
        SingleCase{"workTopic", singleForm(QStringLiteral("季度规划!"), QStringLiteral("work_topic"), QStringLiteral("high"), true),
            VisualIdentityEvidence{QStringLiteral("季度规划"), R::workTopic, VisualContextEvidenceProvenance::validatedGeometry}},
        SingleCase{"workTopicSentence",
            singleForm(QStringLiteral("季度 规划!"), QStringLiteral("work_topic"), QStringLiteral("high"), true), std::nullopt},
        SingleCase{"workTopicWithoutProvenance",
            singleForm(QStringLiteral("季度规划"), QStringLiteral("work_topic"), QStringLiteral("high"), false), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VisualContextMetadata, CarryingNeedsOneDraftAndOneWindow)
{
    const Map previous = VisualContextMetadata::appending(figma, ref(1), {});
    const Map current{{QStringLiteral("pid"), QStringLiteral("9")}};
    EXPECT_EQ(VisualContextMetadata::carryValidatedIdentity(previous, current, true, 1, 2), current);
    EXPECT_EQ(VisualContextMetadata::carryValidatedIdentity(previous, current, true, std::nullopt, 2), current);
    const Map carried = VisualContextMetadata::carryValidatedIdentity(previous, current, true, 1, 1);
    EXPECT_EQ(carried.at(VisualContextMetadata::observationsKey), previous.at(VisualContextMetadata::observationsKey));
    EXPECT_EQ(carried.at(QStringLiteral("pid")), QStringLiteral("9"));

    const Map broken{{VisualContextMetadata::observationsKey, QStringLiteral("{not json")}};
    EXPECT_EQ(VisualContextMetadata::carryValidatedIdentity(broken, current, true, 1, 1).at(VisualContextMetadata::observationsKey),
        QStringLiteral("[]"));

    const Map single = VisualContextMetadata::persistedEvidence(figma);
    EXPECT_EQ(VisualContextMetadata::carryValidatedIdentity(single, current, true, 4, 4).at(QStringLiteral("visual_context_identity")),
        QStringLiteral("Figma"));
}

} // namespace
