#pragma once

#include "app/online/ReportStates.h"
#include "app/online/reports/DailyHandoffReportRequest.h"
#include "app/online/reports/ReportClientError.h"
#include "app/online/reports/ThreePartReport.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <optional>
#include <variant>
#include <vector>

struct DailyHandoffReportSection {
    QString headline;
    QString body;
    std::vector<QUuid> sourceBlockIDs;
    std::vector<QUuid> sourceTodoIDs;
    friend bool operator==(const DailyHandoffReportSection&, const DailyHandoffReportSection&) = default;
};

struct DailyHandoffContinuation {
    QString text;
    QString rationale;
    std::vector<QUuid> sourceBlockIDs;
    std::vector<QUuid> sourceTodoIDs;
    std::optional<QUuid> tentativeTodoID; // an open todo of the request it proposes for tomorrow
    friend bool operator==(const DailyHandoffContinuation&, const DailyHandoffContinuation&) = default;
};

// The validated report of a day, its cited sources mapped back to local blocks and todos.
// Each component owns one part: mainAdvance the judgment, reflections the reflections,
// tomorrowEntry the continuations.
struct DailyHandoffReport : ReportProvenance {
    std::vector<DailyHandoffReportSection> reflections;
    std::optional<DailyHandoffReportSection> candidateJudgment;
    std::vector<DailyHandoffContinuation> continuations;

    static DailyHandoffReport empty() { return {}; }
    // The receiver with `component`'s part taken from `report`; versions fill only when empty.
    DailyHandoffReport replacing(DailyHandoffReportComponent component, const DailyHandoffReport& report) const;
    // Every cited block, first occurrence kept: reflections, judgment, continuations.
    std::vector<QUuid> evidenceBlockIDs() const;
    friend bool operator==(const DailyHandoffReport&, const DailyHandoffReport&) = default;
};

// The service's answer, read tolerantly: a missing or mistyped field takes its fallback and
// a bad list element is dropped; only a body that is not a JSON object fails.
struct DailyHandoffReportResponse : ReportIdentity<DailyHandoffReportComponent>, ReportProvenance {
    struct Section {
        QString headline;
        QString body;
        std::vector<QString> sourceIds;
        std::vector<QString> todoSourceIds;
    };
    struct Continuation {
        QString text;
        QString rationale;
        std::vector<QString> sourceIds;
        std::vector<QString> todoSourceIds;
        std::optional<QString> tentativeTodoSourceId;
    };
    QString source;
    std::vector<Section> reflections;
    std::optional<Section> candidateJudgment;
    std::vector<Continuation> continuations;

    static inline const QString expectedRouteVersion = QStringLiteral("daily-handoff-reports-v5");

    // Throws std::runtime_error when the body is not a JSON object.
    static DailyHandoffReportResponse decode(const QByteArray& body);
    // Throws ReportContractViolation with "request_id_mismatch", "component_identity_mismatch"
    // or "invalid_report_provenance".
    DailyHandoffReport validatedReport(const DailyHandoffReportRequest& request) const;
};

// The body of a 2xx answer to `request`, decoded and checked.
std::variant<DailyHandoffReport, ReportClientError> decodedDailyHandoffReport(
    const QByteArray& body, const DailyHandoffReportRequest& request);

template <>
struct ReportPartMembers<DailyHandoffReport> {
    static constexpr auto members = std::make_tuple(
        &DailyHandoffReport::candidateJudgment, &DailyHandoffReport::reflections, &DailyHandoffReport::continuations);
};
