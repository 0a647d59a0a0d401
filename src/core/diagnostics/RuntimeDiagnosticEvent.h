#pragma once

#include "core/Json.h"

// Kinds of content-free operational events in the runtime event log. Only the two
// SQLite kinds carry a result code.
enum class RuntimeDiagnosticEvent {
    appStarted,
    appTerminated,
    previousSessionUnclosed,
    systemSleep,
    systemWake,
    captureStarted,
    captureStopped,
    captureWriteFailed,
    captureWriteRecovered,
    captureAccessLimited,
    captureAccessAvailable,
    sqliteOpenFailed,
    sqliteStatementFailed,
    exportStarted,
    exportCompleted,
    exportFailed,
};

template <>
struct Json::EnumNames<RuntimeDiagnosticEvent> {
    static constexpr std::array entries {
        std::pair { RuntimeDiagnosticEvent::appStarted, "appStarted" },
        std::pair { RuntimeDiagnosticEvent::appTerminated, "appTerminated" },
        std::pair { RuntimeDiagnosticEvent::previousSessionUnclosed, "previousSessionUnclosed" },
        std::pair { RuntimeDiagnosticEvent::systemSleep, "systemSleep" },
        std::pair { RuntimeDiagnosticEvent::systemWake, "systemWake" },
        std::pair { RuntimeDiagnosticEvent::captureStarted, "captureStarted" },
        std::pair { RuntimeDiagnosticEvent::captureStopped, "captureStopped" },
        std::pair { RuntimeDiagnosticEvent::captureWriteFailed, "captureWriteFailed" },
        std::pair { RuntimeDiagnosticEvent::captureWriteRecovered, "captureWriteRecovered" },
        std::pair { RuntimeDiagnosticEvent::captureAccessLimited, "captureAccessLimited" },
        std::pair { RuntimeDiagnosticEvent::captureAccessAvailable, "captureAccessAvailable" },
        std::pair { RuntimeDiagnosticEvent::sqliteOpenFailed, "sqliteOpenFailed" },
        std::pair { RuntimeDiagnosticEvent::sqliteStatementFailed, "sqliteStatementFailed" },
        std::pair { RuntimeDiagnosticEvent::exportStarted, "exportStarted" },
        std::pair { RuntimeDiagnosticEvent::exportCompleted, "exportCompleted" },
        std::pair { RuntimeDiagnosticEvent::exportFailed, "exportFailed" },
    };
};
