#pragma once

#include <QString>
#include <QUrl>

#include <map>
#include <memory>
#include <optional>
#include <vector>

// Where an online client sends its requests.
struct OnlineClientConfiguration {
    QUrl endpointURL;
    std::optional<QString> bearerToken;
    double timeout = 0; // seconds
    bool founderDiagnosticsEnabled = false;

    friend bool operator==(const OnlineClientConfiguration&, const OnlineClientConfiguration&) = default;
};

class DescriptionGenerationTraceStore;
class OnlineTimeBlockDescriptionClient;

class ReportClientTransport;

// The report clients post through their transport (none: the client cannot send).
class DailyHandoffReportClient {
public:
    virtual ~DailyHandoffReportClient() = default;
    virtual const OnlineClientConfiguration& configuration() const = 0;
    virtual const ReportClientTransport* transport() const { return nullptr; }
};

class WeeklyFeedbackReportClient {
public:
    virtual ~WeeklyFeedbackReportClient() = default;
    virtual const OnlineClientConfiguration& configuration() const = 0;
    virtual const ReportClientTransport* transport() const { return nullptr; }
};

namespace OnlineClients {

// The built-in public endpoint of the online AI services (the build's public host); empty
// when this build has none.
QUrl publicEndpointURL();
// The endpoint without its last path component, followed by the given components.
QUrl siblingEndpoint(const QUrl& endpoint, const QStringList& components);

// The description client of the process environment's configuration, else of the public
// host; null when neither exists (online descriptions then say they are unavailable).
// `traces` is handed on only when the configuration turns provider diagnostics on.
std::shared_ptr<OnlineTimeBlockDescriptionClient> makeOnlineSuggestionClient(
    std::shared_ptr<DescriptionGenerationTraceStore> traces);
// The report clients of the resolved online configuration (else the built-in endpoint), with
// the account's token only for HTTPS on the built-in public host; null when neither gives a
// host (the reports then say they are unavailable and nothing is sent).
std::shared_ptr<DailyHandoffReportClient> makeDailyHandoffReportClient();
std::shared_ptr<WeeklyFeedbackReportClient> makeWeeklyFeedbackReportClient();
// The same over a given environment and public host.
std::shared_ptr<DailyHandoffReportClient> makeDailyHandoffReportClient(
    const std::map<QString, QString>& environment, const QString& publicHost);
std::shared_ptr<WeeklyFeedbackReportClient> makeWeeklyFeedbackReportClient(
    const std::map<QString, QString>& environment, const QString& publicHost);

} // namespace OnlineClients
