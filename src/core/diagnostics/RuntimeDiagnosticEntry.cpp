#include "core/diagnostics/RuntimeDiagnosticEntry.h"

#include <cmath>

namespace {

// 2001-01-01T00:00:00Z in milliseconds since 1970.
constexpr qint64 referenceDateMSecs = 978307200000;

} // namespace

QJsonObject RuntimeDiagnosticEntry::toJson() const
{
    const double seconds = static_cast<double>(at.toMSecsSinceEpoch() - referenceDateMSecs) / 1000.0;
    return Json::Writer()
        .set("at", seconds)
        .set("session", session)
        .set("event", event)
        .set("sqliteCode", sqliteCode);
}

RuntimeDiagnosticEntry RuntimeDiagnosticEntry::fromJson(const Json::Reader& reader)
{
    const double seconds = reader.required<double>("at");
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1e12)
        throw Json::DecodingError(Json::DecodingErrorKind::dataCorrupted, reader.pathOf("at"),
            QStringLiteral("Date out of range."));
    RuntimeDiagnosticEntry entry;
    entry.at = QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000.0) + referenceDateMSecs, Qt::UTC);
    entry.session = reader.required<QUuid>("session");
    entry.event = reader.required<RuntimeDiagnosticEvent>("event");
    entry.sqliteCode = reader.optional<std::int32_t>("sqliteCode");
    return entry;
}
