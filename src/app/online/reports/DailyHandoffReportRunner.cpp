#include "app/online/reports/DailyHandoffReportRunner.h"

#include "app/online/OnlineClients.h"

DailyHandoffReportRunner dailyHandoffReportRunner(const std::shared_ptr<DailyHandoffReportClient>& client)
{
    if (!client || !client->transport())
        return {};
    return [client](const DailyHandoffReportRequest& request, std::function<void(DailyHandoffReportResult)> done) {
        return ReportClientDecoding::post<DailyHandoffReport>(
            *client->transport(), request, decodedDailyHandoffReport, std::move(done));
    };
}
