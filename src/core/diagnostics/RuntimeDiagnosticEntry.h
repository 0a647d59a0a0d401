#pragma once

#include "core/diagnostics/RuntimeDiagnosticEvent.h"

#include <QDateTime>
#include <QJsonObject>
#include <QUuid>

#include <cstdint>
#include <optional>

// One entry of the runtime event log: when, which session, what kind and, for SQLite
// failures, the result code. Nothing else: the log holds no activity content.
struct RuntimeDiagnosticEntry {
    QDateTime at;
    QUuid session;
    RuntimeDiagnosticEvent event = RuntimeDiagnosticEvent::appStarted;
    std::optional<std::int32_t> sqliteCode;

    friend bool operator==(const RuntimeDiagnosticEntry&, const RuntimeDiagnosticEntry&) = default;

    // The stored form: "at" is seconds since 2001-01-01 00:00:00 UTC with a fraction, the
    // form the log file has always used.
    QJsonObject toJson() const;
    static RuntimeDiagnosticEntry fromJson(const Json::Reader& reader);
};
