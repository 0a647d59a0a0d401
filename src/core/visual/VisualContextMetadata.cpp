#include "core/visual/VisualContextMetadata.h"

#include "core/visual/VisualIdentityResolver.h"

#include <QJsonArray>
#include <QTimeZone>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace VisualContextMetadata {
namespace {

const QString statusKey = QStringLiteral("visual_context_status");
const QString identityKey = QStringLiteral("visual_context_identity");
const QString roleKey = QStringLiteral("visual_context_role");
const QString sourceKey = QStringLiteral("visual_context_source");
const QString confidenceKey = QStringLiteral("visual_context_confidence");
const QString provenanceKey = QStringLiteral("visual_context_provenance");
const QString visualPrefix = QStringLiteral("visual_context_");

const QDateTime& referenceDate()
{
    static const QDateTime date(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}

std::optional<QString> value(const Map& map, const QString& key)
{
    const auto it = map.find(key);
    if (it == map.end())
        return std::nullopt;
    return it->second;
}

Map withoutVisualKeys(const Map& map)
{
    Map result;
    for (const auto& [key, text] : map) {
        if (!key.startsWith(visualPrefix))
            result.emplace(key, text);
    }
    return result;
}

std::optional<VisualIdentityEvidence> revalidated(const VisualIdentityEvidence& evidence)
{
    return validatedEvidence(persistedEvidence(evidence));
}

// Every entry must decode, or the whole list is unreadable.
std::optional<std::vector<Observation>> decodeList(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    std::vector<Observation> decoded;
    for (const QJsonValue& entry : document.array()) {
        if (!entry.isObject())
            return std::nullopt;
        const QJsonObject object = entry.toObject();
        const auto evidence = VisualIdentityEvidence::fromJson(object.value(QStringLiteral("evidence")));
        const QJsonValue observedAt = object.value(QStringLiteral("observedAt"));
        if (!evidence || !observedAt.isDouble())
            return std::nullopt;
        decoded.push_back({*evidence, fromReferenceSeconds(observedAt.toDouble())});
    }
    return decoded;
}

std::optional<QString> encodeList(const std::vector<Observation>& list)
{
    QJsonArray array;
    for (const Observation& observation : list) {
        const double seconds = referenceSeconds(observation.observedAt);
        if (!std::isfinite(seconds))
            return std::nullopt;
        array.append(QJsonObject{{QStringLiteral("evidence"), observation.evidence.toJson()},
            {QStringLiteral("observedAt"), seconds}});
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

void sortStable(std::vector<Observation>& list)
{
    std::stable_sort(list.begin(), list.end(),
        [](const Observation& a, const Observation& b) { return a.observedAt < b.observedAt; });
}

} // namespace

double referenceSeconds(const QDateTime& moment)
{
    if (!moment.isValid())
        return std::nan("");
    return static_cast<double>(referenceDate().msecsTo(moment)) / 1000.0;
}

QDateTime fromReferenceSeconds(double seconds)
{
    if (!std::isfinite(seconds) || std::abs(seconds) > 1e13)
        return {};
    return referenceDate().addMSecs(static_cast<qint64>(std::llround(seconds * 1000.0)));
}

Map persistedEvidence(const VisualIdentityEvidence& evidence)
{
    Map map{{statusKey, QStringLiteral("identified")}, {identityKey, evidence.normalizingWhitespace().name},
        {roleKey, visualRoleRawValue(evidence.role)}, {sourceKey, QStringLiteral("on_device_ocr")},
        {confidenceKey, QStringLiteral("high")}};
    if (evidence.provenance)
        map.emplace(provenanceKey, visualProvenanceRawValue(*evidence.provenance));
    return map;
}

std::optional<VisualIdentityEvidence> validatedEvidence(const Map& metadata)
{
    if (metadata.empty() || metadata.contains(observationsKey))
        return std::nullopt;
    if (value(metadata, statusKey) != QStringLiteral("identified") || value(metadata, sourceKey) != QStringLiteral("on_device_ocr")
        || value(metadata, confidenceKey) != QStringLiteral("high"))
        return std::nullopt;
    const auto roleText = value(metadata, roleKey);
    const std::optional<VisualContextEvidenceRole> declaredRole
        = roleText ? visualRoleFromRawValue(*roleText) : std::nullopt;
    const std::optional<VisualContextEvidenceProvenance> provenance
        = value(metadata, provenanceKey) == QStringLiteral("validated_geometry")
        ? std::optional(VisualContextEvidenceProvenance::validatedGeometry)
        : std::nullopt;
    const auto identity = value(metadata, identityKey);
    if (declaredRole == VisualContextEvidenceRole::workTopic) {
        if (!provenance || !identity)
            return std::nullopt;
        const auto gated = VisualIdentityResolver::boundedCandidate(*identity);
        if (!gated)
            return std::nullopt;
        return VisualIdentityEvidence{*gated, VisualContextEvidenceRole::workTopic, provenance};
    }
    auto evidence = VisualIdentityResolver::validatedEvidence(identity, declaredRole);
    if (!evidence)
        return std::nullopt;
    evidence->provenance = provenance;
    return evidence;
}

std::vector<Observation> observations(const Map& metadata)
{
    const auto text = value(metadata, observationsKey);
    if (!text || text->toUtf8().size() > maximumListBytes)
        return {};
    const auto decoded = decodeList(*text);
    if (!decoded)
        return {};
    const auto first = decoded->size() > maximumObservations ? decoded->end() - maximumObservations : decoded->begin();
    std::vector<Observation> result;
    for (auto it = first; it != decoded->end(); ++it) {
        if (!it->observedAt.isValid())
            continue;
        const auto evidence = revalidated(it->evidence);
        if (!evidence)
            continue;
        Observation entry{*evidence, it->observedAt};
        if (std::find(result.begin(), result.end(), entry) == result.end())
            result.push_back(entry);
    }
    sortStable(result);
    return result;
}

Map appending(const VisualIdentityEvidence& evidence, const QDateTime& at, const Map& metadata)
{
    if (!at.isValid())
        return metadata;
    const auto checked = revalidated(evidence);
    if (!checked)
        return metadata;
    std::vector<Observation> list = observations(metadata);
    const Observation entry{*checked, at};
    if (std::find(list.begin(), list.end(), entry) == list.end())
        list.push_back(entry);
    sortStable(list);
    if (list.size() > maximumObservations)
        list.erase(list.begin(), list.end() - maximumObservations);
    const auto text = encodeList(list);
    if (!text)
        return metadata;
    Map result = withoutVisualKeys(metadata);
    result[observationsKey] = *text;
    return result;
}

Map carryValidatedIdentity(const Map& previous, const Map& current, bool withinSameDraft,
    std::optional<quint32> previousWindowID, std::optional<quint32> currentWindowID)
{
    if (!withinSameDraft || !previousWindowID || !currentWindowID || *previousWindowID != *currentWindowID)
        return current;
    Map base = withoutVisualKeys(current);
    if (previous.contains(observationsKey)) {
        const auto text = encodeList(observations(previous));
        if (!text)
            return base;
        base[observationsKey] = *text;
        return base;
    }
    if (const auto evidence = validatedEvidence(previous)) {
        for (const auto& [key, text] : persistedEvidence(*evidence))
            base[key] = text;
        return base;
    }
    return current;
}

} // namespace VisualContextMetadata
