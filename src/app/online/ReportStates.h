#pragma once

#include <map>
#include <optional>

// The phases and error categories of the two online reports (daily handoff and weekly
// feedback) as the store publishes them; the reports themselves belong to their clients.
enum class ReportPhase { idle, loading, ready, unavailable, failed };
enum class ReportErrorCategory { configuration, transport, server, validation };
enum class ReportComponentPhase { idle, loading, ready, empty, unavailable, failed };

enum class DailyHandoffReportComponent { mainAdvance, reflections, tomorrowEntry };
enum class WeeklyFeedbackReportComponent { changes, understanding, nextWeek };

struct ReportComponentState {
    ReportComponentPhase phase = ReportComponentPhase::idle;
    std::optional<ReportErrorCategory> errorCategory;

    friend bool operator==(const ReportComponentState&, const ReportComponentState&) = default;
};

using DailyHandoffReportComponentStates = std::map<DailyHandoffReportComponent, ReportComponentState>;
using WeeklyFeedbackComponentStates = std::map<WeeklyFeedbackReportComponent, ReportComponentState>;
