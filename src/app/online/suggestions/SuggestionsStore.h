#pragma once

#include "app/online/TimeBlockSuggestionRequestState.h"
#include "app/online/suggestions/OnlineSuggestionRules.h"
#include "app/online/suggestions/OnlineTimeBlockDescriptionClient.h"
#include "app/store/StorePublish.h"
#include "core/CapturedActivityEvent.h"
#include "core/IdentifierSource.h"
#include "core/TodayZedeRiviViewState.h"
#include "core/settings/SettingsViewState.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

class Calendar;
class DescriptionGenerationTraceStore;
class EventLabelRecognizing;
class StoreContext;

// Online block descriptions: the automatic requests of the current day's finished blocks
// (one out at a time, each after its payload stayed the same through the stability window),
// the user's own requests and batches, their states and traces, and accepting a suggestion.
// Main thread only; `AppStore` owns the one instance and hands it out.
class SuggestionsStore : public QObject {
    Q_OBJECT

public:
    // What descriptions need of the shown day and the review, wired by `AppStore`.
    struct Links {
        std::function<const TodayZedeRiviViewState&()> todayFlow;
        std::function<void(TodayZedeRiviViewState)> setTodayFlow;
        // The shown day's own events, and the revision raised whenever they change.
        std::function<const std::vector<CapturedActivityEvent>&()> events;
        std::function<quint64()> evidenceRevision;
        std::function<const EventLabelRecognizing&()> recognizer;
        std::function<const SettingsViewState&()> settings;
        // Whether the shown day is the current one at `now`.
        std::function<bool(const QDateTime& now, const Calendar&)> isCurrentDay;
        std::function<void()> refreshSummary;
        // Saves the shown day; false when it failed or there is no repository.
        std::function<bool()> persistTodayFlow;
        // A failed save or read, unless storage is unavailable altogether.
        std::function<void(const QString& operation, const QString& message)> publishSaveFailure;
        std::function<void(const std::optional<QUuid>&)> setPrimarySelection;
        std::function<void(const QUuid& after)> selectNextPending;
        std::function<void(std::size_t index, const QDateTime& now)> closeRecordingAfterExplicitDescription;
        std::function<std::vector<TimeBlock>()> selectedTimeBlocks;
        // The review's report of a project choice saved with an accepted suggestion.
        std::function<void(const QUuid& projectID, const TimeBlock& block)> projectSelected;
        std::function<void(const TimeBlock& block)> projectCleared;
        std::function<void(const QUuid& projectID, const TimeBlock& block)> projectRejected;
    };

    // `client` null: none is configured. `traces` null: none are kept. `timerFactory` makes the
    // single-shot timers that wait for a block (absent: plain QTimers).
    SuggestionsStore(StoreContext& context, Links links, std::shared_ptr<OnlineTimeBlockDescriptionClient> client,
        std::shared_ptr<DescriptionGenerationTraceStore> traces, std::function<std::unique_ptr<QTimer>()> timerFactory,
        QObject* parent = nullptr);
    ~SuggestionsStore() override;

    // The shared clock, calendar and storage.
    StoreContext& context() const { return m_context; }

    // --- published state ---
    const std::map<QUuid, TimeBlockSuggestionRequestState>& suggestionRequestStates() const { return m_suggestionRequestStates; }
    const std::optional<TimeBlockDescriptionBatchState>& descriptionRegenerationBatchState() const { return m_descriptionRegenerationBatchState; }
    void setSuggestionRequestStates(std::map<QUuid, TimeBlockSuggestionRequestState> value) { storePublish(*this, m_suggestionRequestStates, std::move(value), &SuggestionsStore::suggestionRequestStatesChanged); }
    void setDescriptionRegenerationBatchState(std::optional<TimeBlockDescriptionBatchState> value) { storePublish(*this, m_descriptionRegenerationBatchState, std::move(value), &SuggestionsStore::descriptionRegenerationBatchStateChanged); }

    struct AutomaticSuggestionSnapshot {
        std::vector<TimeBlock> blocks;
        // The store's own events for the day on screen, else those read for the current day.
        std::shared_ptr<const std::vector<CapturedActivityEvent>> events;
        std::vector<Theme> themes;
    };
    // Seconds: the stability window after a block's end, the re-poll while another automatic
    // request is out, and the wait before a retryable failure is asked again.
    static constexpr double onlineSuggestionStabilityWindow = 75;
    static constexpr double onlineSuggestionQueueRetryDelay = 2;
    static constexpr double automaticSuggestionRetryDelay = 300;

    const std::shared_ptr<OnlineTimeBlockDescriptionClient>& onlineSuggestionClient() const { return m_onlineSuggestionClient; }
    // The completed outbound payload: local layer, the events' evidence and the privacy rules.
    TimeBlockSuggestionPayload suggestionPayload(const TimeBlock& block, const std::vector<CapturedActivityEvent>& events,
        const std::vector<Theme>& themes, const QDateTime& now) const;
    // The same over the day on screen.
    TimeBlockSuggestionPayload suggestionPayload(const TimeBlock& block, const QDateTime& now) const;
    bool onlineSuggestionsEnabled() const;
    bool onlineManualSuggestionsEnabled() const;

    // --- automatic requests ---
    void cancelOnlineSuggestionTasks();
    std::optional<AutomaticSuggestionSnapshot> automaticSuggestionSnapshot(const QDateTime& now);
    void scheduleOnlineSuggestionsForCurrentBlocks();
    void scheduleOnlineSuggestionIfNeeded(const TimeBlock& block, const std::vector<CapturedActivityEvent>& events,
        const std::vector<Theme>& themes, const QDateTime& now, bool restartStabilityWindow);
    // The blocks waiting for their automatic request, and the waits they were given (ms).
    std::map<QUuid, int> scheduledOnlineSuggestionDelays() const;
    bool onlineSuggestionInFlight() const { return m_onlineSuggestionInFlight; }
    // The account can hand out tokens now: failures for lack of access are forgotten and the
    // current day is scanned again.
    void onlineAccountAccessDidBecomeAvailable();
    // Accepts every pending suggestion of the shown day whose time ran out; how many changed.
    int autoAcceptExpiredSuggestions(const QDateTime& now);

    // --- manual requests: generate (`forceRegenerate` false), regenerate, and a batch over the selection ---
    void requestManualSuggestion(const QUuid& blockID, bool forceRegenerate, const std::optional<QUuid>& batchID);
    void regenerateSuggestion(const QUuid& blockID);
    void regenerateSelectedTimeBlockDescriptions(const IdentifierSource& newIdentifier = randomIdentifier);
    std::optional<QUuid> descriptionV2RequestId(const QUuid& blockID) const;
    // Also drops an automatic failure that a later answer made obsolete.
    std::optional<TimeBlockSuggestionRequestState> suggestionRequestState(const QUuid& blockID);
    const std::set<QUuid>& manualOnlineSuggestionInFlightBlockIds() const { return m_manualOnlineSuggestionInFlightBlockIds; }

    // The user's acceptance of a block's suggestion with the drawer's edits; true when applied
    // and written.
    bool acceptSuggestion(const QUuid& blockID, const QString& correctedDescription, const std::optional<QString>& themeName,
        TimeBlockLabel label, bool projectWasExplicitlySelected, const std::optional<QUuid>& rejectedRecommendedProjectID,
        const std::optional<QString>& secondaryThemeName, double primaryFraction, const QDateTime& now);

    // Runs a trace update after the current operation; its failures are ignored.
    void updateDescriptionTrace(std::function<void(const DescriptionGenerationTraceStore&, const QDateTime& at)> update);

Q_SIGNALS:
    void suggestionRequestStatesChanged();
    void descriptionRegenerationBatchStateChanged();

private:
    void scheduleOnlineSuggestionTask(const QUuid& blockID, const QString& expectedPayloadHash, double delay);
    void completeScheduledOnlineSuggestion(const QUuid& blockID, const QString& expectedPayloadHash);
    void finishOnlineSuggestionRequest(const QUuid& blockID, const TimeBlockSuggestionPayload& payload,
        const QString& payloadHash, const QUuid& requestID, const OnlineSuggestionRequestResult& result);
    void persistAutomaticSuggestion(const TimeBlockSuggestion& suggestion, const QUuid& blockID, const QString& note,
        const QDateTime& now);
    void finishManualOnlineSuggestion(const QUuid& blockID, const TimeBlockSuggestionPayload& payload,
        const QString& payloadHash, bool isRegeneration, const std::optional<QUuid>& batchID,
        const OnlineSuggestionRequestResult& result);
    void applyManualRecordingSuggestion(
        const TimeBlockSuggestion& suggestion, const QUuid& blockID, const QString& note, bool updateSelection);
    void persistManualSuggestionTransientState();
    void persistManualSuggestionResult(const QUuid& blockID);
    void recordDescriptionBatchCompletion(const std::optional<QUuid>& batchID, const QUuid& blockID, bool succeeded);
    void setBlockNote(const QUuid& blockID, const std::optional<QString>& note);
    void setSuggestionRequestState(const QUuid& blockID, std::optional<TimeBlockSuggestionRequestState> state);
    bool applyAcceptedSuggestion(const QUuid& blockID, const QDateTime& now);
    void attachAnswer(const TimeBlockSuggestion& suggestion, TimeBlock& block, const QString& note,
        const std::vector<CapturedActivityEvent>& events, const std::vector<Theme>& themes, const QDateTime& now) const;
    // Sends one request and hands its result to `done` on the main thread while the store lives.
    void sendDescriptionRequest(const TimeBlockSuggestionPayload& payload, const QString& payloadHash,
        const QUuid& requestID, bool forceRegenerate, std::function<void(OnlineSuggestionRequestResult)> done);
    const TodayZedeRiviViewState& todayFlow() const { return m_links.todayFlow(); }

    // The payload and hash last built per block over the store's own events, reused while
    // the block, the projects, the events, the AI settings and (for an open block) `now` stay.
    struct PayloadMemo {
        TimeBlock block;
        std::vector<Theme> themes;
        quint64 evidenceRevision = 0;
        std::size_t eventCount = 0;
        std::optional<CapturedActivityEvent> lastEvent;
        bool includeWindowTitleClues = true;
        std::vector<IgnoreItem> ignoreItems;
        std::optional<QDateTime> openAt;
        TimeBlockSuggestionPayload payload;
        QString hash;
    };
    std::pair<TimeBlockSuggestionPayload, QString> payloadAndHash(const TimeBlock& block,
        const std::vector<CapturedActivityEvent>& events, const std::vector<Theme>& themes, const QDateTime& now) const;

    StoreContext& m_context;
    Links m_links;
    std::shared_ptr<OnlineTimeBlockDescriptionClient> m_onlineSuggestionClient;
    std::shared_ptr<DescriptionGenerationTraceStore> m_descriptionTraces;
    std::function<std::unique_ptr<QTimer>()> m_timerFactory;
    std::map<QUuid, TimeBlockSuggestionRequestState> m_suggestionRequestStates {};
    std::optional<TimeBlockDescriptionBatchState> m_descriptionRegenerationBatchState {};
    mutable std::map<QUuid, PayloadMemo> m_payloadMemo;
    std::map<QUuid, std::unique_ptr<QTimer>> m_onlineSuggestionTasks;
    bool m_onlineSuggestionInFlight = false;
    std::set<QUuid> m_manualOnlineSuggestionInFlightBlockIds;
    std::map<QUuid, std::shared_ptr<OnlineTimeBlockDescriptionClient::Call>> m_descriptionCalls;
};
