#include "core/visual/VisualContextMetadata.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace {

const QString observationsKey = QStringLiteral("visual_context_observations_v1");
constexpr qsizetype maximumListBytes = 64'000;
constexpr size_t maximumObservations = 64;
// Stored observation times count seconds from 2001-01-01 00:00:00 UTC.
constexpr qint64 referenceDateMs = 978'307'200'000;

std::optional<VisualContextEvidenceRole> roleFromText(const QString& text)
{
    if (text == QLatin1String("product_identity"))
        return VisualContextEvidenceRole::productIdentity;
    if (text == QLatin1String("work_topic"))
        return VisualContextEvidenceRole::workTopic;
    return std::nullopt;
}

QString collapsedWhiteSpace(const QString& text)
{
    return text.simplified();
}

const QString* find(const std::map<QString, QString>& metadata, const QString& key)
{
    const auto it = metadata.find(key);
    return it == metadata.end() ? nullptr : &it->second;
}

// An identity is usable when something is left of its name; a work topic also needs
// validated geometry.
std::optional<VisualIdentityEvidence> validated(const VisualIdentityEvidence& evidence)
{
    VisualIdentityEvidence result = evidence;
    result.name = collapsedWhiteSpace(evidence.name);
    if (result.name.isEmpty())
        return std::nullopt;
    if (result.role == VisualContextEvidenceRole::workTopic && !result.hasValidatedGeometry)
        return std::nullopt;
    return result;
}

} // namespace

QString visualContextRoleText(VisualContextEvidenceRole role)
{
    return role == VisualContextEvidenceRole::workTopic ? QStringLiteral("work_topic")
                                                        : QStringLiteral("product_identity");
}

namespace VisualContextMetadata {

std::vector<Observation> observations(const std::map<QString, QString>& metadata)
{
    const QString* value = find(metadata, observationsKey);
    if (!value)
        return {};
    const QByteArray utf8 = value->toUtf8();
    if (utf8.size() > maximumListBytes)
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(utf8, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return {};

    // The whole list is refused when any entry cannot be decoded.
    std::vector<Observation> decoded;
    for (const QJsonValue& entry : document.array()) {
        if (!entry.isObject())
            return {};
        const QJsonObject object = entry.toObject();
        const QJsonValue evidenceValue = object.value(QStringLiteral("evidence"));
        const QJsonValue timeValue = object.value(QStringLiteral("observedAt"));
        if (!evidenceValue.isObject() || !timeValue.isDouble())
            return {};
        const QJsonObject evidenceObject = evidenceValue.toObject();
        const QJsonValue name = evidenceObject.value(QStringLiteral("name"));
        const QJsonValue role = evidenceObject.value(QStringLiteral("role"));
        const QJsonValue provenance = evidenceObject.value(QStringLiteral("provenance"));
        if (!name.isString() || !role.isString())
            return {};
        const auto parsedRole = roleFromText(role.toString());
        if (!parsedRole)
            return {};
        bool geometry = false;
        if (!provenance.isUndefined() && !provenance.isNull()) {
            if (provenance.toString() != QLatin1String("validated_geometry"))
                return {};
            geometry = true;
        }
        const double seconds = timeValue.toDouble();
        QDateTime observedAt;
        if (std::isfinite(seconds) && std::abs(seconds) < 1e11)
            observedAt = QDateTime::fromMSecsSinceEpoch(
                referenceDateMs + std::llround(seconds * 1000.0), Qt::UTC);
        decoded.push_back({ { name.toString(), *parsedRole, geometry }, observedAt });
    }
    if (decoded.size() > maximumObservations)
        decoded.erase(decoded.begin(), decoded.end() - static_cast<std::ptrdiff_t>(maximumObservations));

    std::vector<Observation> result;
    for (const Observation& entry : decoded) {
        if (!entry.observedAt.isValid())
            continue;
        const auto evidence = validated(entry.evidence);
        if (!evidence)
            continue;
        Observation kept { *evidence, entry.observedAt };
        if (std::find(result.begin(), result.end(), kept) == result.end())
            result.push_back(std::move(kept));
    }
    std::stable_sort(result.begin(), result.end(),
        [](const Observation& a, const Observation& b) { return a.observedAt < b.observedAt; });
    return result;
}

std::optional<VisualIdentityEvidence> validatedEvidence(const std::map<QString, QString>& metadata)
{
    if (metadata.empty() || find(metadata, observationsKey))
        return std::nullopt;
    const auto equals = [&](const char* key, const char* expected) {
        const QString* value = find(metadata, QString::fromLatin1(key));
        return value && *value == QLatin1String(expected);
    };
    if (!equals("visual_context_status", "identified") || !equals("visual_context_source", "on_device_ocr")
        || !equals("visual_context_confidence", "high"))
        return std::nullopt;
    const QString* roleText = find(metadata, QStringLiteral("visual_context_role"));
    const auto declaredRole = roleText ? roleFromText(*roleText) : std::nullopt;
    const bool geometry = equals("visual_context_provenance", "validated_geometry");
    const QString* identity = find(metadata, QStringLiteral("visual_context_identity"));
    if (!identity)
        return std::nullopt;
    return validated({ *identity, declaredRole.value_or(VisualContextEvidenceRole::productIdentity), geometry });
}

} // namespace VisualContextMetadata
