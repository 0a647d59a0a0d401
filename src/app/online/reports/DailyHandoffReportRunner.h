#pragma once

#include "app/online/reports/DailyHandoffReport.h"
#include "app/online/reports/ReportClientTransport.h"

#include <functional>
#include <memory>
#include <variant>

class DailyHandoffReportClient;

// Asks the daily report service for one request; answers once, on the main thread.
using DailyHandoffReportResult = std::variant<DailyHandoffReport, ReportClientError>;
using DailyHandoffReportRunner = std::function<std::shared_ptr<ReportClientTransport::Call>(
    const DailyHandoffReportRequest&, std::function<void(DailyHandoffReportResult)>)>;

// The client's own runner over its transport; none for a client that cannot send.
DailyHandoffReportRunner dailyHandoffReportRunner(const std::shared_ptr<DailyHandoffReportClient>& client);
