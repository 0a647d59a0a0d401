#include "core/ivra/IvraTransportChecks.h"

#include "core/ivra/IvraPrivacyBoundary.h"
#include "core/ivra/IvraResponseValidator.h"
#include "core/ivra/IvraText.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace IvraTransportChecks {

namespace {

std::optional<QJsonObject> rootObject(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// A list of objects with `minimum` to `maximum` elements, each with exactly `keys`.
bool objectList(const QJsonValue& value, qsizetype minimum, qsizetype maximum, std::initializer_list<const char*> keys)
{
    if (!value.isArray())
        return false;
    const QJsonArray list = value.toArray();
    if (list.size() < minimum || list.size() > maximum)
        return false;
    for (const QJsonValue& element : list) {
        if (!element.isObject() || !exactKeys(element.toObject(), keys))
            return false;
    }
    return true;
}

bool provenanceShape(const QJsonValue& value)
{
    return value.isObject()
        && exactKeys(value.toObject(), { "routeVersion", "modelVersion", "fallbackReason", "promptTokens", "outputTokens" },
            { "fallbackReason", "promptTokens", "outputTokens" });
}

bool tokenCountFits(const std::optional<std::int64_t>& count)
{
    return !count || (*count >= 0 && *count <= 10'000'000);
}

} // namespace

bool exactKeys(const QJsonObject& object, std::initializer_list<const char*> allowed,
    std::initializer_list<const char*> optional)
{
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (std::none_of(allowed.begin(), allowed.end(), [&](const char* key) { return it.key() == QLatin1String(key); }))
            return false;
    }
    for (const char* key : allowed) {
        const bool isOptional
            = std::any_of(optional.begin(), optional.end(), [&](const char* o) { return qstrcmp(o, key) == 0; });
        if (!isOptional && !object.contains(QLatin1String(key)))
            return false;
    }
    return true;
}

bool turnShape(const QByteArray& body)
{
    const auto root = rootObject(body);
    return root && exactKeys(*root, { "requestId", "turnId", "source", "segments", "navigation", "provenance" })
        && objectList(root->value(QLatin1String("segments")), 1, 6, { "kind", "text", "sourceIds" })
        && objectList(root->value(QLatin1String("navigation")), 0, 2, { "label", "sourceIds" })
        && provenanceShape(root->value(QLatin1String("provenance")));
}

bool validQuery(const QJsonObject& query)
{
    if (!exactKeys(query, { "id", "capability", "time", "entityMention" }, { "time", "entityMention" }))
        return false;
    const QJsonValue time = query.value(QLatin1String("time"));
    if (time.isUndefined() || time.isNull())
        return true;
    return time.isObject()
        && exactKeys(time.toObject(), { "kind", "offset", "year", "month", "day" }, { "offset", "year", "month", "day" });
}

bool planShape(const QByteArray& body)
{
    const auto root = rootObject(body);
    if (!root
        || !exactKeys(*root, { "requestId", "turnId", "outcome", "intent", "queries", "answer", "provenance" },
            { "answer" }))
        return false;
    const QJsonValue queries = root->value(QLatin1String("queries"));
    if (!queries.isArray() || queries.toArray().size() > 6)
        return false;
    for (const QJsonValue& query : queries.toArray()) {
        if (!query.isObject() || !validQuery(query.toObject()))
            return false;
    }
    return provenanceShape(root->value(QLatin1String("provenance")));
}

bool transportMetadata(const IvraResponseProvenance& provenance)
{
    if (!IvraPrivacyBoundary::passes(provenance.modelVersion)
        || (provenance.fallbackReason && !IvraPrivacyBoundary::passes(*provenance.fallbackReason)))
        return false;
    if (provenance.routeVersion != QLatin1String("ivra-turns-v1"))
        return false;
    if (IvraText::length(provenance.modelVersion) > 120
        || (provenance.fallbackReason && IvraText::length(*provenance.fallbackReason) > 240))
        return false;
    const QString model = IvraText::joinedWords(provenance.modelVersion);
    if (model.isEmpty() || !IvraProvenanceValueValidator::isModelIdentifier(model))
        return false;
    if (provenance.fallbackReason
        && !IvraProvenanceValueValidator::isFallbackCode(IvraText::joinedWords(*provenance.fallbackReason)))
        return false;
    return tokenCountFits(provenance.promptTokens) && tokenCountFits(provenance.outputTokens);
}

bool turnContract(const IvraContractResponse& response, const IvraContractRequest& request)
{
    if (response.requestId != request.requestId || response.turnId != request.turnId)
        return false;
    if (response.source != QLatin1String("onlineAI"))
        return false;
    for (const IvraResponseSegment& segment : response.segments) {
        if (IvraText::joinedWords(segment.text).isEmpty() || IvraText::length(segment.text) > 320)
            return false;
    }
    for (const IvraResponseNavigation& navigation : response.navigation) {
        if (IvraText::joinedWords(navigation.label).isEmpty() || IvraText::length(navigation.label) > 80)
            return false;
    }
    return true;
}

} // namespace IvraTransportChecks

IvraClientTurnDiagnostic IvraClientTurnDiagnostic::make(const IvraContractRequest& request,
    const IvraContractResponse* response, std::optional<int> statusCode, std::optional<OnlineIvraAIClientError> error,
    std::chrono::nanoseconds elapsed)
{
    IvraClientTurnDiagnostic diagnostic;
    diagnostic.requestId = request.requestId;
    diagnostic.turnId = request.turnId;
    diagnostic.lensKind = request.context.lensKind;
    diagnostic.revision = request.context.revision;
    diagnostic.sourceCount = static_cast<qsizetype>(request.context.sources.size());
    diagnostic.factCount = static_cast<qsizetype>(request.context.facts.size());
    diagnostic.userTextCount = static_cast<qsizetype>(request.context.userTexts.size());
    diagnostic.uncertaintyCount = static_cast<qsizetype>(request.context.uncertainty.size());
    diagnostic.historyCount = static_cast<qsizetype>(request.history.size());
    for (const IvraEncodedHistoryMessage& entry : request.history)
        diagnostic.historyCharacters += IvraText::length(entry.text);
    diagnostic.latencyMilliseconds
        = std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
    if (response) {
        diagnostic.segmentCount = static_cast<qsizetype>(response->segments.size());
        diagnostic.navigationCount = static_cast<qsizetype>(response->navigation.size());
        diagnostic.routeVersion = response->provenance.routeVersion;
        diagnostic.modelVersion = response->provenance.modelVersion;
        diagnostic.fallbackReason = response->provenance.fallbackReason;
        diagnostic.promptTokens = response->provenance.promptTokens;
        diagnostic.outputTokens = response->provenance.outputTokens;
    }
    diagnostic.statusCode = statusCode;
    diagnostic.error = error;
    return diagnostic;
}
