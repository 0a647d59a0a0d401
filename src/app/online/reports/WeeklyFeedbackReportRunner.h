#pragma once

#include "app/online/reports/ReportClientTransport.h"
#include "app/online/reports/WeeklyFeedbackReport.h"

#include <functional>
#include <memory>
#include <variant>

class WeeklyFeedbackReportClient;

// Asks the weekly report service for one component request; answers once, on the main thread.
using WeeklyFeedbackReportResult = std::variant<WeeklyFeedbackReport, ReportClientError>;
using WeeklyFeedbackReportRunner = std::function<std::shared_ptr<ReportClientTransport::Call>(
    const WeeklyFeedbackReportRequest&, std::function<void(WeeklyFeedbackReportResult)>)>;

// The client's own runner over its transport; none for a client that cannot send.
WeeklyFeedbackReportRunner weeklyFeedbackReportRunner(const std::shared_ptr<WeeklyFeedbackReportClient>& client);
