#include "app/online/suggestions/DescriptionGenerationTraces.h"

#include "core/Json.h"
#include "core/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

using Trace = DescriptionGenerationTrace;

QString dateText(const QDateTime& at) { return at.toUTC().toString(Qt::ISODate); }

void setOptional(QJsonObject& o, const char* key, const std::optional<QString>& value)
{
    if (value)
        o.insert(QLatin1String(key), *value);
}

QJsonValue required(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        throw std::runtime_error(std::string("trace lacks ") + key);
    return v;
}

QString requiredText(const QJsonObject& o, const char* key)
{
    const QJsonValue v = required(o, key);
    if (!v.isString())
        throw std::runtime_error(std::string("trace key is not text: ") + key);
    return v.toString();
}

QUuid requiredUuid(const QJsonObject& o, const char* key)
{
    const auto id = Json::parseUuidText(requiredText(o, key));
    if (!id)
        throw std::runtime_error(std::string("trace key is not an identifier: ") + key);
    return *id;
}

QDateTime date(const QString& text)
{
    const QDateTime at = QDateTime::fromString(text, Qt::ISODate);
    if (!at.isValid())
        throw std::runtime_error("trace date is not ISO-8601");
    return at.toUTC();
}

std::optional<QString> optionalText(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
}

std::optional<QString> trimmedOrNone(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace

Trace Trace::of(const OnlineTimeBlockDescriptionResponse& response, const OnlineTimeBlockDescriptionRequest& request,
    const QUuid& blockId, const QString& payloadHash, const QUuid& requestId)
{
    Trace t;
    t.traceId = requestId;
    t.requestId = requestId;
    t.blockId = blockId;
    t.payloadHash = payloadHash;
    t.generatedAt = response.createdAt;
    t.request = request.toJson();
    t.routeVersion = response.provenance.routeVersion;
    t.promptVersion = response.provenance.promptVersion;
    t.provider = response.provenance.provider;
    t.modelVersion = response.provenance.modelVersion;
    if (response.founderDiagnostics && response.founderDiagnostics->attempts) {
        t.providerAttempts = *response.founderDiagnostics->attempts;
    }
    t.parsedDescription = trimmedOrNone(response.description);
    t.presentedDescription = t.parsedDescription;
    t.outcome = t.presentedDescription ? Outcome::pending : Outcome::noSuggestion;
    t.failureReason = response.provenance.failureReason;
    return t;
}

QJsonObject Trace::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("traceId"), Json::uuidText(traceId));
    o.insert(QStringLiteral("requestId"), Json::uuidText(requestId));
    o.insert(QStringLiteral("blockId"), Json::uuidText(blockId));
    o.insert(QStringLiteral("payloadHash"), payloadHash);
    o.insert(QStringLiteral("generatedAt"), dateText(generatedAt));
    o.insert(QStringLiteral("request"), request);
    setOptional(o, "routeVersion", routeVersion);
    setOptional(o, "promptVersion", promptVersion);
    setOptional(o, "provider", provider);
    setOptional(o, "modelVersion", modelVersion);
    QJsonArray attempts;
    for (const ProviderAttempt& a : providerAttempts) {
        QJsonObject attempt { { QStringLiteral("provider"), a.provider }, { QStringLiteral("model"), a.model },
            { QStringLiteral("latencyMs"), static_cast<qint64>(a.latencyMs) }, { QStringLiteral("outcome"), a.outcome } };
        setOptional(attempt, "rawResponse", a.rawResponse);
        attempts.append(attempt);
    }
    o.insert(QStringLiteral("providerAttempts"), attempts);
    setOptional(o, "parsedDescription", parsedDescription);
    setOptional(o, "presentedDescription", presentedDescription);
    o.insert(QStringLiteral("outcome"), Json::enumName(outcome));
    setOptional(o, "finalDescription", finalDescription);
    if (actionAt)
        o.insert(QStringLiteral("actionAt"), dateText(*actionAt));
    setOptional(o, "failureReason", failureReason);
    return o;
}

Trace Trace::fromJson(const QJsonObject& o)
{
    Trace t;
    t.traceId = requiredUuid(o, "traceId");
    t.requestId = requiredUuid(o, "requestId");
    t.blockId = requiredUuid(o, "blockId");
    t.payloadHash = requiredText(o, "payloadHash");
    t.generatedAt = date(requiredText(o, "generatedAt"));
    const QJsonValue request = required(o, "request");
    if (!request.isObject())
        throw std::runtime_error("trace request is not an object");
    t.request = request.toObject();
    t.routeVersion = optionalText(o, "routeVersion");
    t.promptVersion = optionalText(o, "promptVersion");
    t.provider = optionalText(o, "provider");
    t.modelVersion = optionalText(o, "modelVersion");
    const QJsonValue attempts = required(o, "providerAttempts");
    if (!attempts.isArray())
        throw std::runtime_error("trace attempts are not a list");
    for (const QJsonValue& v : attempts.toArray()) {
        const QJsonObject a = v.toObject();
        t.providerAttempts.push_back({ requiredText(a, "provider"), requiredText(a, "model"),
            static_cast<std::int64_t>(required(a, "latencyMs").toDouble()), requiredText(a, "outcome"),
            optionalText(a, "rawResponse") });
    }
    t.parsedDescription = optionalText(o, "parsedDescription");
    t.presentedDescription = optionalText(o, "presentedDescription");
    const auto outcome = Json::enumFromName<Outcome>(requiredText(o, "outcome"));
    if (!outcome)
        throw std::runtime_error("trace outcome is unknown");
    t.outcome = *outcome;
    t.finalDescription = optionalText(o, "finalDescription");
    if (const auto at = optionalText(o, "actionAt"))
        t.actionAt = date(*at);
    t.failureReason = optionalText(o, "failureReason");
    return t;
}

DescriptionGenerationTraceStore::DescriptionGenerationTraceStore(QString directory)
    : m_directory(directory.isEmpty()
              ? QDir(PrivateFiles::applicationDataDirectory()).filePath(QStringLiteral("DescriptionGenerationTraces"))
              : std::move(directory))
{
}

QString DescriptionGenerationTraceStore::fileOf(const QUuid& requestId) const
{
    return QDir(m_directory).filePath(Json::uuidText(requestId) + QStringLiteral(".json"));
}

void DescriptionGenerationTraceStore::record(const DescriptionGenerationTrace& trace) const
{
    if (!PrivateFiles::ensureDirectory(m_directory))
        throw std::runtime_error("trace folder cannot be made");
    const PrivateFiles::Written written
        = PrivateFiles::writeFile(fileOf(trace.requestId), QJsonDocument(trace.toJson()).toJson(QJsonDocument::Indented));
    if (written.outcome == PrivateFiles::WriteOutcome::linked)
        throw std::runtime_error(PrivateFiles::linkedText(fileOf(trace.requestId)).toStdString());
    if (!written)
        throw std::runtime_error("trace file cannot be written");
}

std::optional<DescriptionGenerationTrace> DescriptionGenerationTraceStore::read(const QUuid& requestId) const
{
    QFile file(fileOf(requestId));
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("trace file cannot be read");
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw std::runtime_error("trace file is not a JSON object");
    return DescriptionGenerationTrace::fromJson(document.object());
}

void DescriptionGenerationTraceStore::recordAccepted(
    const QUuid& requestId, const QString& finalDescription, const QDateTime& at) const
{
    auto trace = read(requestId);
    if (!trace)
        return;
    trace->finalDescription = finalDescription;
    trace->actionAt = at;
    trace->outcome = trace->presentedDescription && *trace->presentedDescription == finalDescription
        ? DescriptionGenerationTrace::Outcome::acceptedUnchanged
        : DescriptionGenerationTrace::Outcome::acceptedAfterEdit;
    record(*trace);
}

void DescriptionGenerationTraceStore::recordOutcome(
    const QUuid& requestId, DescriptionGenerationTrace::Outcome outcome, const QDateTime& at) const
{
    auto trace = read(requestId);
    if (!trace)
        return;
    trace->outcome = outcome;
    trace->actionAt = at;
    record(*trace);
}
