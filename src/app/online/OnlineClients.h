#pragma once

#include <QString>
#include <QUrl>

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

// The online block description client. This build sends nothing: the service's own issue
// replaces the implementation behind this interface.
class OnlineTimeBlockSuggestionClient {
public:
    virtual ~OnlineTimeBlockSuggestionClient() = default;
    virtual const OnlineClientConfiguration& configuration() const = 0;
};

class DailyHandoffReportClient {
public:
    virtual ~DailyHandoffReportClient() = default;
    virtual const OnlineClientConfiguration& configuration() const = 0;
};

class WeeklyFeedbackReportClient {
public:
    virtual ~WeeklyFeedbackReportClient() = default;
    virtual const OnlineClientConfiguration& configuration() const = 0;
};

namespace OnlineClients {

// The built-in public endpoint of the block description service; a setting
// ("PALLAMO_PUBLIC_ENDPOINT" overrides it).
QUrl publicEndpointURL();
// The endpoint without its last path component, followed by the given components.
QUrl siblingEndpoint(const QUrl& endpoint, const QStringList& components);

std::shared_ptr<OnlineTimeBlockSuggestionClient> makeOnlineSuggestionClient();
std::shared_ptr<DailyHandoffReportClient> makeDailyHandoffReportClient();
std::shared_ptr<WeeklyFeedbackReportClient> makeWeeklyFeedbackReportClient();

} // namespace OnlineClients
