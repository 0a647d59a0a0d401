#include "app/online/reports/DailyHandoffReportRunner.h"

#include "app/online/OnlineClients.h"

DailyHandoffReportRunner dailyHandoffReportRunner(const std::shared_ptr<DailyHandoffReportClient>& client)
{
    if (!client || !client->transport())
        return {};
    return [client](const DailyHandoffReportRequest& request, std::function<void(DailyHandoffReportResult)> done) {
        return client->transport()->post([request] { return request.encoded(); },
            [request, done = std::move(done)](ReportClientTransport::Result result) {
                if (auto* error = std::get_if<ReportClientError>(&result)) {
                    done(*error);
                    return;
                }
                auto decoded = decodedDailyHandoffReport(std::get<QByteArray>(result), request);
                if (auto* error = std::get_if<ReportClientError>(&decoded))
                    done(*error);
                else
                    done(std::get<DailyHandoffReport>(std::move(decoded)));
            });
    };
}
