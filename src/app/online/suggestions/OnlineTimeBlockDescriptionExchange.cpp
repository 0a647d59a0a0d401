#include "app/online/suggestions/OnlineTimeBlockDescriptionExchange.h"

#include "core/StableID.h"
#include "core/suggestion/TimeBlockSuggestionPayloadHash.h"
#include "core/text/CanonicalJSON.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUrl>

#include <algorithm>

namespace {

using Payload = TimeBlockSuggestionPayload;
using Rule = Payload::OutboundPrivacyRule;
using Request = OnlineTimeBlockDescriptionRequest;

QString normalized(const QString& text) { return text.trimmed().toLower(); }

bool ruleMatches(const Rule& rule, const std::vector<QString>& texts)
{
    const QString target = normalized(rule.target);
    if (target.isEmpty())
        return false;
    return std::ranges::any_of(texts, [&](const QString& text) { return normalized(text).contains(target); });
}

Request::Belief converted(const TimeBlockSemanticContext::BeliefSummary& belief)
{
    Request::Belief out;
    for (const auto& p : belief.probabilities)
        out.probabilities.push_back({ transportKey(p.label), p.probability });
    out.unresolvedProbability = belief.unresolvedProbability;
    return out;
}

// Durations with no whole-second form do not arise from blocks; they go out as the minimum.
std::int64_t seconds(double value, std::int64_t minimum)
{
    return TimeBlockSuggestionPayloadHash::wholeSeconds(value, minimum).value_or(minimum);
}

QJsonObject beliefJson(const Request::Belief& belief)
{
    QJsonArray probabilities;
    for (const auto& p : belief.probabilities)
        probabilities.append(QJsonObject {
            { QStringLiteral("label"), p.label }, { QStringLiteral("probability"), p.probability } });
    return { { QStringLiteral("probabilities"), probabilities },
        { QStringLiteral("unresolvedProbability"), belief.unresolvedProbability } };
}

// RFC 3339 with a zone designator; a fraction of a second is accepted too.
std::optional<QDateTime> internetDate(const QJsonValue& value)
{
    static const QRegularExpression form(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?(Z|[+-]\\d{2}:\\d{2})$"));
    if (!value.isString() || !form.match(value.toString()).hasMatch())
        return std::nullopt;
    QDateTime moment = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    if (!moment.isValid())
        return std::nullopt;
    return moment.toUTC();
}

// Absent is fine, a present key of the wrong type fails the decoding.
bool optionalString(const QJsonObject& object, const char* key, std::optional<QString>& out)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

bool requiredString(const QJsonObject& object, const char* key, QString& out)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

} // namespace

Request::Client Request::clientContext(const QStringList& preferredLanguages, const QByteArray& timeZoneId)
{
    QString locale = preferredLanguages.isEmpty() ? QString() : preferredLanguages.first();
    locale.replace(QLatin1Char('_'), QLatin1Char('-'));
    const QStringList parts = locale.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    if (parts.isEmpty() || locale == QLatin1String("C") || locale == QLatin1String("POSIX")) {
        locale = QStringLiteral("zh-Hans");
    } else if (parts.first().compare(QLatin1String("zh"), Qt::CaseInsensitive) == 0) {
        // Chinese goes by its script, not its region.
        QString script = QStringLiteral("Hans");
        for (const QString& part : parts.mid(1)) {
            const QString upper = part.toUpper();
            if (upper == QLatin1String("HANT") || upper == QLatin1String("TW") || upper == QLatin1String("HK")
                || upper == QLatin1String("MO"))
                script = QStringLiteral("Hant");
            if (upper == QLatin1String("HANS"))
                script = QStringLiteral("Hans");
        }
        locale = QStringLiteral("zh-") + script;
    }
    return { locale, QString::fromUtf8(timeZoneId) };
}

Request::Client Request::systemClientContext()
{
    return clientContext(QLocale::system().uiLanguages(), QTimeZone::systemTimeZoneId());
}

std::optional<QString> Request::sanitizedDomain(const QString& text)
{
    const QString withScheme = text.contains(QLatin1String("://")) ? text : QStringLiteral("https://") + text;
    const QUrl url(withScheme, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url.host().toLower();
}

std::vector<Request::Evidence> Request::sanitizedEvidence(
    const std::vector<Payload::EvidenceSummary>& items, const std::vector<Rule>& rules)
{
    std::vector<Evidence> out;
    for (const auto& item : items) {
        switch (item.kind) {
        case EvidenceKind::app:
        case EvidenceKind::visualIdentity:
        case EvidenceKind::visualTopic:
        case EvidenceKind::windowTitle:
        case EvidenceKind::url:
        case EvidenceKind::browserTitle:
            break;
        default:
            continue;
        }
        const std::optional<QString> sourceApp = item.kind == EvidenceKind::app ? std::nullopt : item.detail;
        const std::optional<QString> domain = item.kind == EvidenceKind::url
            ? sanitizedDomain(item.urlDomain.value_or(item.title))
            : std::nullopt;
        std::vector<QString> texts { item.title };
        if (sourceApp)
            texts.push_back(*sourceApp);
        if (domain)
            texts.push_back(*domain);
        bool withheld = false;
        for (const Rule& rule : rules) {
            if (!ruleMatches(rule, texts))
                continue;
            if (rule.action == Rule::Action::doNotRecord)
                withheld = true;
            const bool titled = item.kind == EvidenceKind::windowTitle
                || item.kind == EvidenceKind::browserTitle || item.kind == EvidenceKind::visualIdentity
                || item.kind == EvidenceKind::visualTopic;
            if (titled && (rule.action == Rule::Action::noTitle || rule.action == Rule::Action::domainOnly))
                withheld = true;
        }
        if (withheld)
            continue;
        Evidence evidence;
        evidence.kind = Json::enumName(item.kind);
        evidence.title = item.kind == EvidenceKind::url ? domain.value_or(QString()) : item.title;
        evidence.sourceApp = sourceApp;
        if (item.duration)
            evidence.durationSeconds = seconds(*item.duration, 1);
        evidence.urlDomain = domain;
        evidence.sampleCount = item.sampleCount;
        if (!evidence.title.isEmpty())
            out.push_back(std::move(evidence));
    }
    return out;
}

Request::LabelBeliefs Request::sanitizedBeliefs(
    const TimeBlockSemanticContext& context, const std::vector<Rule>& rules)
{
    LabelBeliefs out { converted(context.blockBelief), {} };
    for (const auto& activity : context.activities) {
        const bool withheld = std::ranges::any_of(rules, [&](const Rule& rule) {
            return rule.action == Rule::Action::doNotRecord && ruleMatches(rule, { activity.appName });
        });
        if (!withheld)
            out.activities.push_back(
                { activity.appName, seconds(activity.duration, 0), converted(activity.belief) });
    }
    return out;
}

Request Request::make(const Payload& payload, const QString& payloadHash, const QUuid& requestId,
    bool forceRegenerate, bool includeFounderDiagnostics, Client client)
{
    Request request;
    request.requestId = Json::uuidText(requestId);
    request.payloadHash = payloadHash;
    request.forceRegenerate = forceRegenerate;
    request.includeFounderDiagnostics = includeFounderDiagnostics;
    request.client = std::move(client);
    request.block
        = { Json::uuidText(payload.blockId), seconds(payload.duration, 1), Json::enumName(payload.state) };
    request.evidence = sanitizedEvidence(payload.evidence, payload.outboundPrivacyRules);
    request.labelBeliefs = sanitizedBeliefs(payload.semanticContext, payload.outboundPrivacyRules);
    return request;
}

QJsonObject Request::toJson() const
{
    QJsonArray evidenceArray;
    for (const auto& e : evidence) {
        QJsonObject item { { QStringLiteral("kind"), e.kind }, { QStringLiteral("title"), e.title } };
        if (e.sourceApp && !e.sourceApp->isEmpty())
            item.insert(QStringLiteral("sourceApp"), *e.sourceApp);
        if (e.durationSeconds)
            item.insert(QStringLiteral("durationSeconds"), qint64(*e.durationSeconds));
        if (e.urlDomain && !e.urlDomain->isEmpty())
            item.insert(QStringLiteral("urlDomain"), *e.urlDomain);
        if (e.sampleCount)
            item.insert(QStringLiteral("sampleCount"), qint64(*e.sampleCount));
        evidenceArray.append(item);
    }
    QJsonArray activities;
    for (const auto& a : labelBeliefs.activities)
        activities.append(QJsonObject { { QStringLiteral("appName"), a.appName },
            { QStringLiteral("durationSeconds"), qint64(a.durationSeconds) },
            { QStringLiteral("belief"), beliefJson(a.belief) } });
    return {
        { QStringLiteral("requestId"), requestId },
        { QStringLiteral("payloadHash"), payloadHash },
        { QStringLiteral("forceRegenerate"), forceRegenerate },
        { QStringLiteral("includeFounderDiagnostics"), includeFounderDiagnostics },
        { QStringLiteral("client"),
            QJsonObject { { QStringLiteral("locale"), client.locale },
                { QStringLiteral("timezone"), client.timezone } } },
        { QStringLiteral("block"),
            QJsonObject { { QStringLiteral("blockId"), block.blockId },
                { QStringLiteral("durationSeconds"), qint64(block.durationSeconds) },
                { QStringLiteral("state"), block.state } } },
        { QStringLiteral("evidence"), evidenceArray },
        { QStringLiteral("labelBeliefs"),
            QJsonObject { { QStringLiteral("block"), beliefJson(labelBeliefs.block) },
                { QStringLiteral("activities"), activities } } },
    };
}

std::optional<QByteArray> Request::encoded() const { return CanonicalJSON::encode(toJson()); }

std::optional<OnlineTimeBlockDescriptionResponse> OnlineTimeBlockDescriptionResponse::decode(
    const QByteArray& body)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    OnlineTimeBlockDescriptionResponse response;
    if (!requiredString(root, "descriptionId", response.descriptionId)
        || !optionalString(root, "requestId", response.requestId)
        || !requiredString(root, "payloadHash", response.payloadHash)
        || !requiredString(root, "source", response.source)
        || !optionalString(root, "description", response.description))
        return std::nullopt;
    const auto createdAt = internetDate(root.value(QLatin1String("createdAt")));
    const auto expiresAt = internetDate(root.value(QLatin1String("expiresAt")));
    if (!createdAt || !expiresAt)
        return std::nullopt;
    response.createdAt = *createdAt;
    response.expiresAt = *expiresAt;

    const QJsonValue provenance = root.value(QLatin1String("provenance"));
    if (!provenance.isObject())
        return std::nullopt;
    const QJsonObject p = provenance.toObject();
    if (!optionalString(p, "routeVersion", response.provenance.routeVersion)
        || !optionalString(p, "promptVersion", response.provenance.promptVersion)
        || !optionalString(p, "provider", response.provenance.provider)
        || !optionalString(p, "modelVersion", response.provenance.modelVersion)
        || !optionalString(p, "failureReason", response.provenance.failureReason))
        return std::nullopt;

    const QJsonValue diagnostics = root.value(QLatin1String("founderDiagnostics"));
    if (diagnostics.isObject()) {
        FounderDiagnostics decoded;
        const QJsonValue attempts = diagnostics.toObject().value(QLatin1String("attempts"));
        if (attempts.isArray()) {
            decoded.attempts.emplace();
            for (const QJsonValue& value : attempts.toArray()) {
                const QJsonObject a = value.toObject();
                Attempt attempt;
                const QJsonValue latency = a.value(QLatin1String("latencyMs"));
                if (!value.isObject() || !requiredString(a, "provider", attempt.provider)
                    || !requiredString(a, "model", attempt.model)
                    || !requiredString(a, "outcome", attempt.outcome)
                    || !optionalString(a, "rawResponse", attempt.rawResponse) || !latency.isDouble()
                    || latency.toDouble() != std::floor(latency.toDouble()))
                    return std::nullopt;
                attempt.latencyMs = latency.toInteger();
                decoded.attempts->push_back(std::move(attempt));
            }
        } else if (!attempts.isUndefined() && !attempts.isNull()) {
            return std::nullopt;
        }
        response.founderDiagnostics = std::move(decoded);
    } else if (!diagnostics.isUndefined() && !diagnostics.isNull()) {
        return std::nullopt;
    }
    return response;
}

OnlineTimeBlockDescriptionResponse::Mapped OnlineTimeBlockDescriptionResponse::suggestion(
    const Payload& payload, const QString& sentHash, const QUuid& requestIdentifier) const
{
    using Error = OnlineTimeBlockSuggestionError;
    if (source != QLatin1String("onlineAI"))
        return Error::withReason(Error::Kind::invalidResponse, QStringLiteral("invalid_source"));
    if (payloadHash != sentHash)
        return Error::withReason(Error::Kind::invalidResponse, QStringLiteral("payload_hash_mismatch"));
    if (provenance.routeVersion != descriptionRouteVersion)
        return Error::withReason(Error::Kind::invalidResponse, QStringLiteral("invalid_route"));
    const QString text = description.value_or(QString()).trimmed();
    if (text.isEmpty())
        return std::optional<TimeBlockSuggestion>();

    const QString requestText = Json::uuidText(requestIdentifier);
    TimeBlockSuggestion s;
    s.id = Json::parseUuidText(descriptionId)
               .value_or(StableID::uuid(
                   QStringLiteral("online-time-block-description-v2"), { sentHash, requestText }));
    s.createdAt = createdAt;
    s.expiresAt = expiresAt;
    s.status = TimeBlockSuggestionStatus::pending;
    s.source = TimeBlockSuggestionSource::onlineAI;
    s.proposedTitle = payload.localTitle;
    s.proposedDescription = text;
    s.proposedLabel = payload.localLabel;
    s.proposedThemeName = payload.localThemeName;
    for (std::size_t i = 0; i < payload.evidence.size() && i < 6; ++i)
        s.evidenceSummary.push_back(payload.evidence[i].title);
    s.payloadHash = sentHash;
    s.requestId = requestText;
    s.routeVersion = provenance.routeVersion;
    s.modelVersion = provenance.modelVersion;
    s.fallbackReason = provenance.failureReason;
    s.generatedBy = QStringLiteral("description-v2");
    return std::optional(std::move(s));
}
