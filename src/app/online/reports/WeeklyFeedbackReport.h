#pragma once

#include "app/online/ReportStates.h"
#include "app/online/reports/ReportClientError.h"
#include "app/online/reports/ThreePartReport.h"
#include "app/online/reports/WeeklyFeedbackReportRequest.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <optional>
#include <variant>
#include <vector>

enum class WeeklyFeedbackInsightKind { progress, friction, observation, question };

struct WeeklyFeedbackReportSection {
    QString headline;
    QString body;
    std::vector<QUuid> sourceBlockIDs;
    std::vector<QUuid> sourceTodoIDs;
    std::vector<QUuid> sourceReviewIDs;
    friend bool operator==(const WeeklyFeedbackReportSection&, const WeeklyFeedbackReportSection&) = default;
};

struct WeeklyFeedbackReportInsight {
    WeeklyFeedbackInsightKind kind = WeeklyFeedbackInsightKind::observation;
    WeeklyFeedbackReportSection section;
    friend bool operator==(const WeeklyFeedbackReportInsight&, const WeeklyFeedbackReportInsight&) = default;
};

struct WeeklyFeedbackReportSuggestion {
    QString text;
    QString rationale;
    std::vector<QUuid> sourceBlockIDs;
    std::vector<QUuid> sourceTodoIDs;
    std::vector<QUuid> sourceReviewIDs;
    friend bool operator==(const WeeklyFeedbackReportSuggestion&, const WeeklyFeedbackReportSuggestion&) = default;
};

// The validated report of a week, its cited sources mapped back to local blocks, todos and
// daily reviews. Each component owns one section: changes the overall view, understanding
// the insights, nextWeek the suggestions.
struct WeeklyFeedbackReport : ReportProvenance {
    std::vector<WeeklyFeedbackReportInsight> insights;
    std::optional<WeeklyFeedbackReportSection> overallView;
    std::vector<WeeklyFeedbackReportSuggestion> suggestions;

    static WeeklyFeedbackReport empty() { return {}; }
    // The receiver with `component`'s section and all versions taken from `report`.
    WeeklyFeedbackReport replacing(WeeklyFeedbackReportComponent component, const WeeklyFeedbackReport& report) const;
    friend bool operator==(const WeeklyFeedbackReport&, const WeeklyFeedbackReport&) = default;
};

// The service's answer, read tolerantly: a missing or mistyped field takes its fallback and
// a bad list element is dropped. Only a body that is not a JSON object, or echo fields of
// the wrong type (a batch that is not text, a component that is not a component's name),
// fail the decoding.
struct WeeklyFeedbackReportResponse : ReportIdentity<WeeklyFeedbackReportComponent>, ReportProvenance {
    struct Sources {
        std::vector<QString> blockSourceIds;
        std::vector<QString> todoSourceIds;
        std::vector<QString> reviewSourceIds;
    };
    struct Insight {
        WeeklyFeedbackInsightKind kind = WeeklyFeedbackInsightKind::observation;
        QString headline;
        QString body;
        Sources sources;
    };
    struct Section {
        QString headline;
        QString body;
        Sources sources;
    };
    struct Suggestion {
        QString text;
        QString rationale;
        Sources sources;
    };
    QString source;
    std::vector<Insight> insights;
    std::optional<Section> overallView;
    std::vector<Suggestion> suggestions;

    static inline const QString expectedRouteVersion = QStringLiteral("weekly-feedback-reports-v4");
    static constexpr std::size_t insightLimit = 6;
    static constexpr std::size_t suggestionLimit = 2;

    // Throws std::runtime_error when the body cannot be read as above.
    static WeeklyFeedbackReportResponse decode(const QByteArray& body);
    // Throws ReportContractViolation with "component_identity_mismatch",
    // "request_id_mismatch", "invalid_source" or "invalid_route_version", checked in this order.
    WeeklyFeedbackReport validatedReport(const WeeklyFeedbackReportRequest& request) const;
};

// The body of a 2xx answer to `request`, decoded and checked.
std::variant<WeeklyFeedbackReport, ReportClientError> decodedWeeklyFeedbackReport(
    const QByteArray& body, const WeeklyFeedbackReportRequest& request);

template <>
struct ReportPartMembers<WeeklyFeedbackReport> {
    static constexpr auto members = std::make_tuple(
        &WeeklyFeedbackReport::overallView, &WeeklyFeedbackReport::insights, &WeeklyFeedbackReport::suggestions);
};
