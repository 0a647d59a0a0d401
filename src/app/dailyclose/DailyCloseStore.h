#pragma once

#include "app/online/ReportStates.h"
#include "app/online/reports/DailyHandoffReportRunner.h"
#include "app/dailyclose/DailyHandoffSourceLocatorProjection.h"
#include "app/store/DailyHandoffReturnSessionState.h"
#include "app/store/DailyHandoffSourceState.h"
#include "app/store/PersistenceState.h"
#include "core/Calendar.h"
#include "core/Direction.h"
#include "core/IdentifierSource.h"
#include "core/ShellSection.h"
#include "core/TodayZedeRiviViewState.h"
#include "core/planning/ActionTodo.h"
#include "core/planning/ActionTodoProjection.h"
#include "core/planning/DailyCloseDraft.h"
#include "core/planning/DailyHandoffReturnProjection.h"
#include "core/planning/DailyHandoffRoute.h"
#include "core/planning/DailyReview.h"
#include "core/planning/DayPlanDestination.h"
#include "core/planning/DayPlanSelection.h"
#include "core/planning/ProjectWeeklyContext.h"
#include "app/store/StorePublish.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class PreferenceStore;
class StoreContext;

// The daily close ("收好今天"): its draft and route, the saved reviews it reads, the source
// locator, the next morning's return card and the online report of the close. Main thread only.
class DailyCloseStore : public QObject {
    Q_OBJECT

public:
    // What the close needs from the rest of the store, wired by `AppStore`.
    struct Links {
        std::function<const TodayZedeRiviViewState&()> todayFlow;
        std::function<void(TodayZedeRiviViewState)> setTodayFlow;
        std::function<const std::vector<ActionTodo>&()> actionTodos;
        std::function<void(std::vector<ActionTodo>)> setActionTodos;
        // Applies the change to a copy, writes and publishes it when it differs.
        std::function<bool(const QUuid&, const std::function<void(ActionTodo&)>&)> mutateActionTodo;
        std::function<ActionTodoProjection(const QDateTime&, const Calendar&)> actionTodoProjection;
        std::function<void(const QDateTime&, const Calendar&)> reconcileDayPlanSelection;
        std::function<const DayPlanSelection&()> dayPlanSelection;
        std::function<const std::vector<ProjectWeeklyContext>&()> weekPlanContexts;
        std::function<const std::vector<Direction>&()> directions;
        // Whether the settings allow the online report.
        std::function<bool()> insightReportsEnabled;
        std::function<const ShellSection&()> selectedSection;
        std::function<void(ShellSection)> setSelectedSection;
        std::function<void(const std::optional<QUuid>&)> setPrimaryTimeBlockSelection;
        // Asks the time flow to bring its selected block into view once more.
        std::function<void()> advanceTimelineSelectionFocus;
        // Shows the evidence day of `now` and follows the current day again.
        std::function<void(const QDateTime&, const Calendar&)> showCurrentEvidenceDay;
        std::function<void(PersistenceState)> setPersistenceState;
    };

    DailyCloseStore(StoreContext& context, Links links, QObject* parent = nullptr);
    ~DailyCloseStore() override;

    // --- published state ---
    const std::optional<DailyReview>& currentDailyReview() const { return m_currentDailyReview; }
    const DailyHandoffRoute& dailyHandoffRoute() const { return m_dailyHandoffRoute; }
    const std::optional<DailyCloseDraft>& dailyHandoffDraft() const { return m_dailyHandoffDraft; }
    const std::optional<DailyReview>& previousDailyReview() const { return m_previousDailyReview; }
    const std::optional<DailyReview>& selectedDateDailyReview() const { return m_selectedDateDailyReview; }
    const std::optional<DailyHandoffReturnSessionState>& dailyHandoffReturnSessionState() const { return m_dailyHandoffReturnSessionState; }
    const ReportPhase& dailyHandoffReportPhase() const { return m_dailyHandoffReportPhase; }
    const std::optional<ReportErrorCategory>& dailyHandoffReportErrorCategory() const { return m_dailyHandoffReportErrorCategory; }
    const DailyHandoffReportComponentStates& dailyHandoffReportComponentStates() const { return m_dailyHandoffReportComponentStates; }
    const std::optional<DailyHandoffSourceState>& dailyHandoffSource() const { return m_dailyHandoffSource; }
    const std::optional<DailyHandoffReport>& dailyHandoffReport() const { return m_dailyHandoffReport; }

    void setCurrentDailyReview(std::optional<DailyReview> value) { storePublish(*this, m_currentDailyReview, std::move(value), &DailyCloseStore::currentDailyReviewChanged); }
    void setDailyHandoffRoute(DailyHandoffRoute value) { storePublish(*this, m_dailyHandoffRoute, std::move(value), &DailyCloseStore::dailyHandoffRouteChanged); }
    // Runs its observer after storing the value: a draft being composed is saved.
    void setDailyHandoffDraft(std::optional<DailyCloseDraft> value);
    void setPreviousDailyReview(std::optional<DailyReview> value) { storePublish(*this, m_previousDailyReview, std::move(value), &DailyCloseStore::previousDailyReviewChanged); }
    void setSelectedDateDailyReview(std::optional<DailyReview> value) { storePublish(*this, m_selectedDateDailyReview, std::move(value), &DailyCloseStore::selectedDateDailyReviewChanged); }
    void setDailyHandoffReturnSessionState(std::optional<DailyHandoffReturnSessionState> value) { storePublish(*this, m_dailyHandoffReturnSessionState, std::move(value), &DailyCloseStore::dailyHandoffReturnSessionStateChanged); }
    void setDailyHandoffReportPhase(ReportPhase value) { storePublish(*this, m_dailyHandoffReportPhase, std::move(value), &DailyCloseStore::dailyHandoffReportPhaseChanged); }
    void setDailyHandoffReportErrorCategory(std::optional<ReportErrorCategory> value) { storePublish(*this, m_dailyHandoffReportErrorCategory, std::move(value), &DailyCloseStore::dailyHandoffReportErrorCategoryChanged); }
    void setDailyHandoffReportComponentStates(DailyHandoffReportComponentStates value) { storePublish(*this, m_dailyHandoffReportComponentStates, std::move(value), &DailyCloseStore::dailyHandoffReportComponentStatesChanged); }
    void setDailyHandoffSource(std::optional<DailyHandoffSourceState> value) { storePublish(*this, m_dailyHandoffSource, std::move(value), &DailyCloseStore::dailyHandoffSourceChanged); }

    // --- fixed parts, installed once by the store's construction ---
    void setDailyHandoffReportClient(std::shared_ptr<DailyHandoffReportClient> client) { m_dailyHandoffReportClient = std::move(client); }
    const std::shared_ptr<DailyHandoffReportClient>& dailyHandoffReportClient() const { return m_dailyHandoffReportClient; }
    // Whether asking for the online report could reach a service: insights allowed and a runner.
    bool canRequestDailyHandoffReport();
    // Where the acknowledgments of next-morning return cards are kept: the suite
    // "PallamoDailyHandoffReturn", or the standard one when that cannot be opened.
    void setHandoffReturnAcknowledgmentDefaults(PreferenceStore* store) { m_handoffReturnAcknowledgments = store; }
    PreferenceStore& handoffReturnAcknowledgmentDefaults() const { return *m_handoffReturnAcknowledgments; }

    // --- loading ---
    // Yesterday's close, for the next morning's return card.
    void reloadDailyHandoffReturnContext(const QDateTime& now, const Calendar& calendar);

    // --- the draft ---
    // The start of the day a close would review: the shown day when it is today or
    // yesterday (calendar days), else none.
    std::optional<QDateTime> dailyHandoffReviewDate(const QDateTime& now, const Calendar& calendar) const;
    // A saved close exists for the day a close would review.
    bool hasDailyHandoffReviewForDisplayedDay(const QDateTime& now, const Calendar& calendar) const;
    // The saved close of the review day: the current review, else the shown day's one.
    std::optional<DailyReview> savedReviewForReviewDate(const QDateTime& now, const Calendar& calendar) const;
    // A new draft of the review day (absent: the day of `now`) from its autosaved draft,
    // else its saved review, else afresh. Reloads `currentDailyReview` for another day.
    DailyCloseDraft beginDailyClose(const QDateTime& now, const std::optional<QDateTime>& reviewDate,
        const Calendar& calendar, const IdentifierSource& makeIdentifier = randomIdentifier);
    // Saves a ready draft of the review day in one transaction and applies it; true when saved.
    bool completeDailyClose(const DailyCloseDraft& draft, const QDateTime& now, const std::optional<QDateTime>& reviewDate,
        const Calendar& calendar, const IdentifierSource& makeIdentifier = randomIdentifier);
    void persistDailyReviewDraft(const QDateTime& now);

    // Routing of the "收好今天" destination.
    void beginDailyHandoff(const QDateTime& now, const Calendar& calendar);
    void openDailyHandoffDestination(const QDateTime& now, const Calendar& calendar);
    void reopenDailyHandoff(const QDateTime& now, const Calendar& calendar);
    void showDailyHandoffReceipt(const QDateTime& now, const Calendar& calendar);
    bool completeDailyHandoff(const QDateTime& now, const Calendar& calendar);
    void cancelDailyHandoff();
    void closeDailyHandoffReceipt();
    void returnToDailyHandoffFromSource();
    void focusSavedReviewSources(const DailyReview& review);
    bool hasNewActivityAfterCurrentReview(const QDateTime& now, const Calendar& calendar) const;
    // Hides the close: no report, draft or source, the route hidden.
    void discardDailyHandoffPresentation();
    // Drops a close whose day is no longer the shown day.
    void cancelDailyHandoffIfReviewedDayChanged(const Calendar& calendar);
    // Drops the online report of the close; late results of the dropped round are ignored.
    void resetDailyHandoffReport();
    int dailyHandoffReportGeneration() const { return m_dailyHandoffReportGeneration; }

    // The next morning's return card of yesterday's close.
    enum class DailyHandoffReturnPresentation { hidden, expanded, collapsed };
    DailyHandoffReturnPresentation dailyHandoffReturnPresentation(const QDateTime& now, const Calendar& calendar) const;
    std::optional<DailyHandoffReturnProjection> dailyHandoffReturnProjection(const QDateTime& now, const Calendar& calendar) const;
    void reopenDailyHandoffReturn(const QDateTime& now, const Calendar& calendar);
    // "collapsedReturnKeys" of the acknowledgment suite holds "<REVIEW UUID>|<day key>".
    bool isDailyHandoffReturnAcknowledged(const QUuid& reviewID, const QString& targetDateKey) const;

    // The online report of the close: three components asked from one snapshot.
    ReportComponentState dailyHandoffReportComponentState(DailyHandoffReportComponent component) const;
    // Asks for the whole report of the close being composed, when it is the shown day's.
    void retryDailyHandoffReport(const QDateTime& now, const Calendar& calendar);
    void requestDailyHandoffReport(const QDateTime& reviewDate, const QDateTime& now, const Calendar& calendar);
    void retryDailyHandoffReportComponent(DailyHandoffReportComponent component, const QDateTime& now, const Calendar& calendar);
    // Takes the report's judgment as the draft's progress.
    void adoptDailyHandoffProgress(const QString& text);
    // Replaces the client's own runner and the request identifiers (tests).
    void setDailyHandoffReportRunner(DailyHandoffReportRunner runner, IdentifierSource identifiers = randomIdentifier);

    // Tomorrow's queue inside the draft (the saved review when there is none). Task indices
    // are clamped to the list; `dailyReviewQueueEnd` is its end.
    static constexpr std::int64_t dailyReviewQueueEnd = std::numeric_limits<std::int64_t>::max();
    std::vector<ActionTodo> dailyReviewTodoCandidates() const;
    std::optional<ActionTodo> dailyReviewCoreTodo() const;
    std::vector<ActionTodo> dailyReviewTaskTodos() const;
    bool isDailyReviewTodoSelected(const QUuid& todoID) const;
    bool addDailyReviewTodo(const QUuid& todoID, DayPlanDestination destination, std::int64_t index);
    std::optional<QUuid> createDailyReviewTodo(const QString& title, const std::optional<QUuid>& projectID,
        DayPlanDestination destination, std::int64_t index, const IdentifierSource& makeIdentifier = randomIdentifier);
    bool moveDailyReviewItem(const QUuid& id, DayPlanDestination destination, std::int64_t index);
    void removeDailyReviewTodo(const QUuid& todoID);
    bool dropDailyReviewTodo(const QUuid& todoID, const QDateTime& now);
    bool toggleDailyReviewTodoCompletion(const QUuid& todoID, const QDateTime& now);
    bool adoptDailyHandoffTomorrowTodo(const QUuid& todoID);

    // The source locator: the shown day's blocks with the given sources marked; closing the
    // locator; leaving for the full time flow and bringing it to the source.
    DailyHandoffSourceLocatorProjection dailyHandoffSourceProjection(
        const std::vector<QUuid>& sourceBlockIDs, const Calendar& calendar) const;
    // Lays the locator over the close being composed for `source` (its day is the draft's);
    // nothing without a composed close or without source blocks.
    void openDailyHandoffSource(DailyHandoffSourceState source);
    void closeDailyHandoffSourceLocator();
    void openDailyHandoffFullZedeRivi();
    // Once per visit of the full time flow: asks it to bring the selected source into view.
    void focusDailyHandoffSourceIfNeeded();

Q_SIGNALS:
    void currentDailyReviewChanged();
    void dailyHandoffRouteChanged();
    void dailyHandoffDraftChanged();
    void previousDailyReviewChanged();
    void selectedDateDailyReviewChanged();
    void dailyHandoffReturnSessionStateChanged();
    void dailyHandoffReportPhaseChanged();
    void dailyHandoffReportErrorCategoryChanged();
    void dailyHandoffReportComponentStatesChanged();
    void dailyHandoffSourceChanged();
    void dailyHandoffReportChanged();

private:
    struct DailyHandoffReportTask {
        std::shared_ptr<ReportClientTransport::Call> call;
        std::shared_ptr<bool> cancelled;
    };
    void startDailyHandoffReportComponent(DailyHandoffReportComponent component, const DailyHandoffReportRequest& snapshot,
        const QUuid& batchID, int generation);
    void setDailyHandoffComponent(DailyHandoffReportComponent component, ReportComponentPhase phase,
        std::optional<ReportErrorCategory> category = std::nullopt);
    void setAllDailyHandoffComponents(ReportComponentPhase phase, std::optional<ReportErrorCategory> category = std::nullopt);
    void refreshDailyHandoffReportPhase();
    void cancelDailyHandoffReportTasks();
    const DailyHandoffReportRunner& dailyHandoffReportRunner();
    void ensureDailyReviewDraftForMutation();
    std::optional<ActionTodo> openTodo(const QUuid& todoID) const;

    StoreContext& m_context;
    Links m_links;
    std::shared_ptr<DailyHandoffReportClient> m_dailyHandoffReportClient;
    PreferenceStore* m_handoffReturnAcknowledgments = nullptr;

    std::optional<DailyReview> m_currentDailyReview {};
    DailyHandoffRoute m_dailyHandoffRoute {};
    std::optional<DailyCloseDraft> m_dailyHandoffDraft {};
    std::optional<DailyReview> m_previousDailyReview {};
    std::optional<DailyReview> m_selectedDateDailyReview {};
    std::optional<DailyHandoffReturnSessionState> m_dailyHandoffReturnSessionState {};
    ReportPhase m_dailyHandoffReportPhase {};
    std::optional<ReportErrorCategory> m_dailyHandoffReportErrorCategory {};
    DailyHandoffReportComponentStates m_dailyHandoffReportComponentStates;
    std::optional<DailyHandoffSourceState> m_dailyHandoffSource;

    int m_dailyHandoffReportGeneration = 0;
    std::optional<DailyHandoffReport> m_dailyHandoffReport;
    std::map<DailyHandoffReportComponent, DailyHandoffReportTask> m_dailyHandoffReportTasks;
    std::optional<QUuid> m_dailyHandoffReportBatchID;
    std::optional<DailyHandoffReportRequest> m_dailyHandoffReportRequestSnapshot;
    std::map<DailyHandoffReportComponent, QString> m_dailyHandoffReportRequestIDs;
    std::optional<DailyHandoffReportRunner> m_dailyHandoffReportRunner;
    IdentifierSource m_dailyHandoffReportIdentifiers = randomIdentifier;
};
