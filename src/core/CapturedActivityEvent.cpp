#include "core/CapturedActivityEvent.h"

namespace {

std::optional<QUrl> readUrl(const Json::Reader& r, const QString& key)
{
    const auto text = r.optional<QString>(key);
    if (!text)
        return std::nullopt;
    const QUrl url(*text, QUrl::StrictMode);
    if (text->isEmpty() || !url.isValid())
        throw Json::DecodingError(Json::DecodingErrorKind::dataCorrupted, r.pathOf(key),
            QStringLiteral("Invalid URL string."));
    return url;
}

} // namespace

QJsonObject CapturedActivityEvent::toJson() const
{
    Json::Writer writer;
    writer.set("id", id)
        .set("eventType", eventType)
        .set("startedAt", startedAt)
        .set("endedAt", endedAt)
        .set("appName", appName)
        .set("bundleId", bundleId)
        .set("windowTitle", windowTitle)
        .set("browserTitle", browserTitle)
        .set("idleSeconds", idleSeconds)
        .set("metadata", metadata);
    if (url)
        writer.set("url", url->toString(QUrl::FullyEncoded));
    return writer;
}

CapturedActivityEvent CapturedActivityEvent::fromJson(const Json::Reader& r)
{
    return {
        r.required<QUuid>("id"),
        r.required<CapturedActivityEventType>("eventType"),
        r.required<QDateTime>("startedAt"),
        r.optional<QDateTime>("endedAt"),
        r.optional<QString>("appName"),
        r.optional<QString>("bundleId"),
        r.optional<QString>("windowTitle"),
        readUrl(r, QStringLiteral("url")),
        r.optional<QString>("browserTitle"),
        r.optional<double>("idleSeconds"),
        r.required<std::map<QString, QString>>("metadata"),
    };
}
