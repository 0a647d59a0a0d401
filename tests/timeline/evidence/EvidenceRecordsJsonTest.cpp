#include "EvidenceFixtures.h"

#include "core/suggestion/TimeBlockSuggestionPayload.h"
#include "core/visual/VisualContextMetadata.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using Line = TimeBlockSuggestionPayload::EvidenceSummary;

TEST(TimeBlockSuggestionPayloadJson, RoundTripsAndLeavesAbsentFieldsOut)
{
    TimeBlockSuggestionPayload payload;
    payload.blockId = Fixture::id("block");
    payload.startAt = Fixture::at(9, 0);
    payload.localTitle = QStringLiteral(" 开发 ");
    payload.localLabel = TimeBlockLabel::coding;
    payload.duration = 600;
    payload.evidence = { { EvidenceKind::app, "Code", {}, 600.0, QString("code"), {}, 3 } };
    payload.semanticContext.blockBelief = { { { TimeBlockLabel::coding, 0.7 } }, 0.3, 600, { "localRule" }, { "app" } };
    payload.semanticContext.activities = { { "Code", std::nullopt, 600, payload.semanticContext.blockBelief } };
    payload.outboundPrivacyRules = { { "Bank", TimeBlockSuggestionPayload::OutboundPrivacyRule::Action::noTitle } };

    const QJsonObject json = payload.toJson();
    EXPECT_FALSE(json.contains("endAt"));
    EXPECT_FALSE(json.contains("localThemeName"));
    EXPECT_EQ(json["availableLabels"].toArray().size(), 11);
    EXPECT_EQ(json["evidence"].toArray()[0].toObject().keys(),
        (QStringList { "appBundleId", "duration", "kind", "sampleCount", "title" }));
    EXPECT_EQ(json["semanticContext"].toObject()["activities"].toArray()[0].toObject().contains("appBundleId"), false);
    EXPECT_EQ(json["outboundPrivacyRules"].toArray()[0].toObject()["action"].toString(), QStringLiteral("noTitle"));
    EXPECT_EQ(TimeBlockSuggestionPayload::fromJson(Json::Reader(json)), payload);

    QJsonObject broken = json;
    broken["outboundPrivacyRules"] = QJsonArray { QJsonObject { { "target", "x" }, { "action", "hide" } } };
    EXPECT_THROW(TimeBlockSuggestionPayload::fromJson(Json::Reader(broken)), Json::DecodingError);
    QJsonObject context = json["semanticContext"].toObject();
    context.remove("activities");
    EXPECT_THROW(TimeBlockSemanticContext::fromJson(Json::Reader(context)), Json::DecodingError);
}

QString list(const QJsonArray& entries)
{
    return QString::fromUtf8(QJsonDocument(entries).toJson(QJsonDocument::Compact));
}

QJsonObject entry(const QString& name, const QString& role, double at, bool geometry = false)
{
    QJsonObject evidence { { "name", name }, { "role", role } };
    if (geometry)
        evidence["provenance"] = "validated_geometry";
    return { { "evidence", evidence }, { "observedAt", at } };
}

TEST(VisualContextMetadata, ReadsTheObservationList)
{
    const QString key = QStringLiteral("visual_context_observations_v1");
    QJsonArray entries { entry("Figma", "product_identity", 20), entry("Figma", "product_identity", 10),
        entry("Figma", "product_identity", 10), entry("Plan", "work_topic", 5), entry("Plan", "work_topic", 6, true) };
    const auto read = VisualContextMetadata::observations({ { key, list(entries) } });
    ASSERT_EQ(read.size(), 3u); // the duplicate and the topic without provenance are dropped
    EXPECT_EQ(read[0].evidence.name, QStringLiteral("Plan"));
    EXPECT_EQ(read[1].observedAt, QDateTime(QDate(2001, 1, 1), QTime(0, 0, 10), Qt::UTC));
    EXPECT_EQ(read[2].observedAt, QDateTime(QDate(2001, 1, 1), QTime(0, 0, 20), Qt::UTC));

    QJsonArray many;
    for (int i = 0; i < 70; ++i)
        many.append(entry(QStringLiteral("P%1").arg(i), "product_identity", i));
    const auto last = VisualContextMetadata::observations({ { key, list(many) } });
    ASSERT_EQ(last.size(), 64u);
    EXPECT_EQ(last.front().evidence.name, QStringLiteral("P6"));

    entries.append(entry("X", "screen", 1)); // one unreadable entry loses the list
    EXPECT_TRUE(VisualContextMetadata::observations({ { key, list(entries) } }).empty());
    EXPECT_TRUE(VisualContextMetadata::observations({ { key, QString(64'001, QLatin1Char(' ')) } }).empty());
    // With a list stored, the single-identity keys are not read.
    EXPECT_FALSE(VisualContextMetadata::validatedEvidence({ { key, "[]" }, { "visual_context_status", "identified" },
        { "visual_context_source", "on_device_ocr" }, { "visual_context_confidence", "high" },
        { "visual_context_identity", "Figma" } }));
}

TEST(VisualContextMetadata, ReadsTheSingleIdentity)
{
    std::map<QString, QString> metadata { { "visual_context_status", "identified" },
        { "visual_context_source", "on_device_ocr" }, { "visual_context_confidence", "high" },
        { "visual_context_role", "product_identity" }, { "visual_context_identity", "  Figma  " } };
    EXPECT_EQ(VisualContextMetadata::validatedEvidence(metadata),
        (VisualIdentityEvidence { "Figma", VisualContextEvidenceRole::productIdentity, false }));
    metadata["visual_context_confidence"] = "medium";
    EXPECT_FALSE(VisualContextMetadata::validatedEvidence(metadata));
    metadata["visual_context_confidence"] = "high";
    metadata["visual_context_role"] = "work_topic";
    EXPECT_FALSE(VisualContextMetadata::validatedEvidence(metadata)); // a topic needs validated geometry
    metadata["visual_context_provenance"] = "validated_geometry";
    EXPECT_EQ(VisualContextMetadata::validatedEvidence(metadata)->role, VisualContextEvidenceRole::workTopic);
}

} // namespace
