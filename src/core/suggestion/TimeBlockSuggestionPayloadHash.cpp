#include "core/suggestion/TimeBlockSuggestionPayloadHash.h"

#include "core/text/CanonicalJSON.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <vector>

namespace TimeBlockSuggestionPayloadHash {

namespace {

using Payload = TimeBlockSuggestionPayload;

bool textsLess(const std::vector<QString>& a, const std::vector<QString>& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), CanonicalJSON::textLess);
}

struct CanonicalEvidence {
    QJsonObject json;
    std::vector<QString> sortKey;
};

std::optional<CanonicalEvidence> canonicalEvidence(const Payload::EvidenceSummary& item)
{
    QJsonObject json;
    json.insert(QStringLiteral("kind"), Json::enumName(item.kind));
    json.insert(QStringLiteral("title"), item.title);
    QString durationText;
    if (item.detail)
        json.insert(QStringLiteral("detail"), *item.detail);
    if (item.duration) {
        const auto seconds = wholeSeconds(*item.duration, 1);
        if (!seconds)
            return std::nullopt;
        json.insert(QStringLiteral("durationSeconds"), qint64(*seconds));
        durationText = QString::number(*seconds);
    }
    if (item.appBundleId)
        json.insert(QStringLiteral("appBundleId"), *item.appBundleId);
    if (item.urlDomain)
        json.insert(QStringLiteral("urlDomain"), *item.urlDomain);
    QString sampleText;
    if (item.sampleCount) {
        json.insert(QStringLiteral("sampleCount"), qint64(*item.sampleCount));
        sampleText = QString::number(*item.sampleCount);
    }
    return CanonicalEvidence { json,
        { Json::enumName(item.kind), item.title, item.detail.value_or(QString()), durationText,
            item.appBundleId.value_or(QString()), item.urlDomain.value_or(QString()), sampleText } };
}

} // namespace

std::optional<std::int64_t> wholeSeconds(double seconds, std::int64_t minimum)
{
    if (!std::isfinite(seconds))
        return std::nullopt;
    const double rounded = std::round(seconds); // halves away from zero
    if (rounded >= 9.2e18 || rounded <= -9.2e18)
        return std::nullopt;
    return std::max(static_cast<std::int64_t>(rounded), minimum);
}

std::optional<QByteArray> canonicalText(const TimeBlockSuggestionPayload& payload)
{
    const auto durationSeconds = wholeSeconds(payload.duration, 1);
    if (!durationSeconds)
        return std::nullopt;

    std::vector<QString> labels;
    for (const TimeBlockLabel label : payload.availableLabels) {
        if (std::ranges::find(selectableTimeBlockLabels, label) != selectableTimeBlockLabels.end())
            labels.push_back(transportKey(label));
    }
    std::stable_sort(labels.begin(), labels.end(), CanonicalJSON::textLess);

    std::vector<QString> themeNames;
    for (const QString& name : payload.availableThemeNames) {
        const QString trimmed = name.trimmed();
        if (!trimmed.isEmpty())
            themeNames.push_back(trimmed);
    }
    std::stable_sort(themeNames.begin(), themeNames.end(), CanonicalJSON::textLess);

    std::vector<CanonicalEvidence> evidence;
    for (const auto& item : payload.evidence) {
        auto canonical = canonicalEvidence(item);
        if (!canonical)
            return std::nullopt;
        evidence.push_back(std::move(*canonical));
    }
    std::stable_sort(
        evidence.begin(), evidence.end(), [](const CanonicalEvidence& a, const CanonicalEvidence& b) {
            return textsLess(a.sortKey, b.sortKey);
        });

    std::vector<Payload::OutboundPrivacyRule> rules = payload.outboundPrivacyRules;
    std::stable_sort(rules.begin(), rules.end(), [](const auto& a, const auto& b) {
        // QString::toLower is the locale-free Unicode mapping.
        return textsLess({ a.target.toLower(), Json::enumName(a.action) },
            { b.target.toLower(), Json::enumName(b.action) });
    });

    QJsonObject root;
    root.insert(QStringLiteral("blockId"), Json::uuidText(payload.blockId));
    root.insert(QStringLiteral("startAt"), CanonicalJSON::wholeSecondDate(payload.startAt));
    if (payload.endAt)
        root.insert(QStringLiteral("endAt"), CanonicalJSON::wholeSecondDate(*payload.endAt));
    root.insert(QStringLiteral("durationSeconds"), qint64(*durationSeconds));
    root.insert(QStringLiteral("state"), Json::enumName(payload.state));
    root.insert(QStringLiteral("localTitle"), payload.localTitle);
    root.insert(QStringLiteral("localLabel"), transportKey(payload.localLabel));
    if (payload.localThemeName)
        root.insert(QStringLiteral("localThemeName"), *payload.localThemeName);
    QJsonArray labelArray;
    for (const QString& label : labels)
        labelArray.append(label);
    root.insert(QStringLiteral("availableLabels"), labelArray);
    QJsonArray themeArray;
    for (const QString& name : themeNames)
        themeArray.append(name);
    root.insert(QStringLiteral("availableThemeNames"), themeArray);
    QJsonArray evidenceArray;
    for (const CanonicalEvidence& item : evidence)
        evidenceArray.append(item.json);
    root.insert(QStringLiteral("evidence"), evidenceArray);
    try {
        // The record writer refuses numbers that are not finite.
        root.insert(QStringLiteral("semanticContext"), payload.semanticContext.toJson());
    } catch (...) {
        return std::nullopt;
    }
    QJsonArray ruleArray;
    for (const auto& rule : rules)
        ruleArray.append(rule.toJson());
    root.insert(QStringLiteral("outboundPrivacyRules"), ruleArray);
    return CanonicalJSON::encode(root);
}

QString make(const TimeBlockSuggestionPayload& payload)
{
    // A payload without a canonical form hashes as empty input.
    return QStringLiteral("sha256:")
        + CanonicalJSON::sha256Hex(canonicalText(payload).value_or(QByteArray()));
}

} // namespace TimeBlockSuggestionPayloadHash
