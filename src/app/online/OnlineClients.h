#pragma once

#include "core/Theme.h"
#include "core/recommendation/ProjectAffinityObservation.h"
#include "core/recommendation/ProjectLearningConfiguration.h"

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

// The worker that prepares project learning off the main thread. Do-nothing here.
class ProjectSemanticLearner {
public:
    virtual ~ProjectSemanticLearner() = default;
    // Throws when the configuration cannot be applied.
    virtual void configure(const ProjectLearningConfiguration& configuration) = 0;
    virtual void prepare(const std::vector<ProjectAffinityObservation>& history, const std::vector<Theme>& projects,
        const ProjectLearningConfiguration& configuration)
        = 0;
};

namespace OnlineClients {

// The built-in public endpoint of the block description service; a setting
// ("PALLAMO_PUBLIC_ENDPOINT" overrides it).
QUrl publicEndpointURL();
// The endpoint without its last path component, followed by the given components.
QUrl siblingEndpoint(const QUrl& endpoint, const QStringList& components);

std::shared_ptr<OnlineTimeBlockSuggestionClient> makeOnlineSuggestionClient();
// The report clients of the resolved online configuration (else the built-in endpoint), with
// the account's token only for HTTPS on the built-in public host.
std::shared_ptr<DailyHandoffReportClient> makeDailyHandoffReportClient();
std::shared_ptr<WeeklyFeedbackReportClient> makeWeeklyFeedbackReportClient();
std::shared_ptr<ProjectSemanticLearner> makeProjectSemanticLearner();

} // namespace OnlineClients
