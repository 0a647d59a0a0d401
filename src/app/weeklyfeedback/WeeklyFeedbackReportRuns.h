#pragma once

#include "app/online/ReportStates.h"
#include "app/online/reports/WeeklyFeedbackReport.h"
#include "app/online/reports/WeeklyFeedbackReportRunner.h"
#include "core/Calendar.h"
#include "core/IdentifierSource.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class WeeklyFeedbackReportClient;

// The online report of the week on the week page: a run builds one request snapshot and asks
// for each component (changes, understanding, nextWeek) in a call of its own; an answer counts
// only while its run's generation, batch, the component's request id and the run's week still
// match. One component can be asked again within the run. Main thread only; the store holds
// one and publishes what it hands out through `Publisher`.
class WeeklyFeedbackReportRuns : public QObject {
public:
    struct Publisher {
        std::function<void(ReportPhase)> phase;
        std::function<void(std::optional<ReportErrorCategory>)> category;
        std::function<void(const WeeklyFeedbackComponentStates&)> states;
        std::function<void()> reportChanged;
        // The week of the current run, none without one.
        std::function<void(std::optional<QString>)> weekKey;
        // Whether the week page still shows the feedback (answers are dropped otherwise).
        std::function<bool()> acceptsAnswers;
    };

    // What a run reads of the store when it starts. The pointers stay valid for the call.
    struct Week {
        bool isFeedbackMode = false;
        bool insightAllowed = false;
        QString weekKey;
        const WeekActualAllocation* allocation = nullptr;
        const std::vector<ProjectWeeklyContext>* contexts = nullptr;
        std::optional<QString> previousAdjustment;
        const std::vector<Direction>* directions = nullptr;
        const std::vector<ActionTodo>* todos = nullptr;
        // Absent without that storage; each throws (any type) when its read fails.
        std::function<std::vector<TimeBlock>(const QDateTime& from, const QDateTime& to)> loadBlocks;
        std::function<std::optional<DailyReview>(const QString& dayKey)> loadReview;
        ReportClientInfo client;
    };

    WeeklyFeedbackReportRuns(std::shared_ptr<WeeklyFeedbackReportClient> client, Publisher publisher);
    ~WeeklyFeedbackReportRuns() override;

    // A client that can send: present, with a transport and an endpoint.
    static bool canSend(const std::shared_ptr<WeeklyFeedbackReportClient>& client);
    bool isConfigured() const;

    // A new run for the week (the first one too), or the published reason why none starts.
    void run(const Week& week, const QDateTime& now, const Calendar& calendar);
    // The component asked again within the run of the page's week; refused for configuration
    // without the insight switch or a client.
    void retry(WeeklyFeedbackReportComponent component, bool isFeedbackMode, const QString& pageWeekKey,
        bool insightAllowed);
    // Cancels every call and forgets the run; later answers are dropped.
    void reset();

    const std::optional<WeeklyFeedbackReport>& report() const { return m_report; }
    const std::optional<QString>& weekKey() const { return m_weekKey; }
    int generation() const { return m_generation; }
    const WeeklyFeedbackComponentStates& states() const { return m_states; }
    // Idle without an entry.
    ReportComponentState state(WeeklyFeedbackReportComponent component) const;
    // Requests of the run not yet answered (benchmarks and tests).
    std::size_t runningCount() const { return m_tasks.size(); }

    // Replaces the client's runner and the identifiers of requests and batches (tests, benches).
    void setRunner(WeeklyFeedbackReportRunner runner, IdentifierSource identifiers = randomIdentifier);

private:
    struct Task {
        std::shared_ptr<ReportClientTransport::Call> call;
        std::shared_ptr<bool> cancelled;
    };
    void cancelTasks();
    void cancelTask(WeeklyFeedbackReportComponent component);
    void start(WeeklyFeedbackReportComponent component, const WeeklyFeedbackReportRequest& snapshot,
        const QUuid& batchID, int generation);
    void finish(WeeklyFeedbackReportComponent component, const WeeklyFeedbackReportRequest& request,
        const QUuid& batchID, int generation, WeeklyFeedbackReportResult result);
    void setState(WeeklyFeedbackReportComponent component, ReportComponentState state);
    void publishStates();
    void refreshPhase();
    void setReport(std::optional<WeeklyFeedbackReport> report);

    std::shared_ptr<WeeklyFeedbackReportClient> m_client;
    Publisher m_publisher;
    std::optional<WeeklyFeedbackReportRunner> m_runner;
    IdentifierSource m_identifiers = randomIdentifier;

    int m_generation = 0;
    std::map<WeeklyFeedbackReportComponent, Task> m_tasks;
    std::map<WeeklyFeedbackReportComponent, QString> m_requestIDs;
    std::optional<WeeklyFeedbackReportRequest> m_snapshot;
    std::optional<QUuid> m_batchID;
    std::optional<QString> m_weekKey;
    void setWeekKey(std::optional<QString> key);
    std::optional<WeeklyFeedbackReport> m_report;
    WeeklyFeedbackComponentStates m_states;
};
