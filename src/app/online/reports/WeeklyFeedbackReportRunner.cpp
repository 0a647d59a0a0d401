#include "app/online/reports/WeeklyFeedbackReportRunner.h"

#include "app/online/OnlineClients.h"

WeeklyFeedbackReportRunner weeklyFeedbackReportRunner(const std::shared_ptr<WeeklyFeedbackReportClient>& client)
{
    if (!client || !client->transport())
        return {};
    return [client](const WeeklyFeedbackReportRequest& request, std::function<void(WeeklyFeedbackReportResult)> done) {
        return ReportClientDecoding::post<WeeklyFeedbackReport>(
            *client->transport(), request, decodedWeeklyFeedbackReport, std::move(done));
    };
}
