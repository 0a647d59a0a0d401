#include "app/store/AppStore.h"
#include "core/IdentifierSource.h"

#include "app/online/suggestions/DescriptionGenerationTraces.h"
#include "app/store/AppStoreErrors.h"
#include "app/store/AppStoreLogging.h"
#include "app/timeline/TimeBlockEvidenceProjectionClock.h"
#include "core/DefaultTodayData.h"
#include "core/Json.h"
#include "core/ZedeRiviDayBoundary.h"
#include "core/suggestion/LocalTimeBlockSuggestionService.h"
#include "core/suggestion/TimeBlockSuggestionPayloadHash.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "timeline/TimeBlockOnlineSuggestionPolicy.h"
#include "timeline/TimeBlockSuggestionApplicator.h"
#include "timeline/evidence/TimeBlockEvidenceProjector.h"

#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <climits>
#include <cmath>
#include <typeinfo>

// Online block descriptions: the automatic requests of the current day's finished blocks
// (one out at a time, each after its payload stayed the same through the stability window),
// the user's own requests and batches, and accepting a suggestion.

namespace Policy = TimeBlockOnlineSuggestionPolicy;
namespace Applicator = TimeBlockSuggestionApplicator;

namespace {

const QString answeredNote = QStringLiteral("已生成整理摘要，可使用或忽略。");

std::optional<std::size_t> indexOfBlock(const std::vector<TimeBlock>& blocks, const QUuid& id)
{
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i].id == id)
            return i;
    }
    return std::nullopt;
}

bool hasPendingSuggestion(const TimeBlock& block)
{
    return block.suggestion && block.suggestion->status == TimeBlockSuggestionStatus::pending;
}

TimeBlockSuggestionPayload::OutboundPrivacyRule::Action actionOf(IgnoreKind kind)
{
    using Action = TimeBlockSuggestionPayload::OutboundPrivacyRule::Action;
    switch (kind) {
    case IgnoreKind::noTitle:
        return Action::noTitle;
    case IgnoreKind::domainOnly:
        return Action::domainOnly;
    case IgnoreKind::doNotRecord:
        break;
    }
    return Action::doNotRecord;
}

int milliseconds(double seconds)
{
    if (!(seconds > 0))
        return 0;
    return static_cast<int>(std::min(std::ceil(seconds * 1000.0), static_cast<double>(INT_MAX)));
}

TimeBlockSuggestionRequestState requestState(TimeBlockSuggestionRequestState::Phase phase, const QString& hash,
    bool isRegeneration, bool isUserInitiated, std::optional<TimeBlockSuggestionFailureCategory> category = std::nullopt)
{
    TimeBlockSuggestionRequestState state;
    state.phase = phase;
    state.payloadHash = hash;
    state.isRegeneration = isRegeneration;
    state.isUserInitiated = isUserInitiated;
    state.failureCategory = category;
    return state;
}

std::optional<Theme> unarchivedTheme(const std::vector<Theme>& themes, const QString& name)
{
    for (const Theme& t : themes) {
        if (!t.isArchived && t.name == name)
            return t;
    }
    return std::nullopt;
}

// One block of the current day with the day's events and projects, still eligible at a fresh now.
struct Subject {
    AppStore::AutomaticSuggestionSnapshot snapshot;
    TimeBlock block;
    QDateTime at;
};

std::optional<Subject> eligibleSubject(AppStore& store, const QUuid& blockID)
{
    auto snapshot = store.automaticSuggestionSnapshot(store.now());
    if (!snapshot)
        return std::nullopt;
    const auto index = indexOfBlock(snapshot->blocks, blockID);
    if (!index)
        return std::nullopt;
    TimeBlock block = snapshot->blocks[*index];
    const QDateTime at = store.now();
    if (!Policy::isAutomaticEligible(block, at))
        return std::nullopt;
    return Subject { std::move(*snapshot), std::move(block), at };
}

} // namespace

// Attaching a pending answer moves a confirmed block to waiting, which changes its payload;
// the answer still describes that block, so it is stamped with the payload it now answers
// instead of counting as stale and being asked for again at once.
void AppStore::attachAnswer(const TimeBlockSuggestion& suggestion, TimeBlock& block, const QString& note,
    const std::vector<CapturedActivityEvent>& events, const std::vector<Theme>& themes, const QDateTime& now) const
{
    const TimeBlockState before = block.state;
    Applicator::attach(suggestion, block, note);
    if (block.state != before && block.suggestion && block.suggestion->payloadHash)
        block.suggestion->payloadHash = TimeBlockSuggestionPayloadHash::make(suggestionPayload(block, events, themes, now));
}

// --- payload and gates ---

TimeBlockSuggestionPayload AppStore::suggestionPayload(const TimeBlock& block,
    const std::vector<CapturedActivityEvent>& events, const std::vector<Theme>& themes, const QDateTime& now) const
{
    TimeBlockSuggestionPayload payload = LocalTimeBlockSuggestionService::payload(block, now, themes);
    const auto projection = TimeBlockEvidenceProjector::project(
        block.startAt, block.endAt, events, themes, *m_eventLabelRecognizer, now);
    payload = TimeBlockEvidenceProjector::enrich(payload, projection, m_settingsStore->settings().ai.includeWindowTitleClues);
    payload.outboundPrivacyRules.clear();
    for (const IgnoreItem& item : m_settingsStore->settings().ignoreItems)
        payload.outboundPrivacyRules.push_back({ item.target, actionOf(item.kind) });
    return payload;
}

TimeBlockSuggestionPayload AppStore::suggestionPayload(const TimeBlock& block, const QDateTime& now) const
{
    return suggestionPayload(block, m_capturedActivityEvents, m_todayFlow.themes, now);
}

std::pair<TimeBlockSuggestionPayload, QString> AppStore::payloadAndHash(const TimeBlock& block,
    const std::vector<CapturedActivityEvent>& events, const std::vector<Theme>& themes, const QDateTime& now) const
{
    if (&events != &m_capturedActivityEvents) {
        auto payload = suggestionPayload(block, events, themes, now);
        QString hash = TimeBlockSuggestionPayloadHash::make(payload);
        return { std::move(payload), std::move(hash) };
    }
    PayloadMemo key;
    key.evidenceRevision = m_evidenceClock->revision();
    key.eventCount = events.size();
    if (!events.empty())
        key.lastEvent = events.back();
    key.includeWindowTitleClues = m_settingsStore->settings().ai.includeWindowTitleClues;
    if (!block.endAt)
        key.openAt = now;
    const auto found = m_payloadMemo.find(block.id);
    if (found != m_payloadMemo.end()) {
        const PayloadMemo& m = found->second;
        if (m.evidenceRevision == key.evidenceRevision && m.eventCount == key.eventCount && m.lastEvent == key.lastEvent
            && m.includeWindowTitleClues == key.includeWindowTitleClues && m.openAt == key.openAt
            && m.ignoreItems == m_settingsStore->settings().ignoreItems && m.themes == themes && m.block == block)
            return { m.payload, m.hash };
    }
    key.block = block;
    key.themes = themes;
    key.ignoreItems = m_settingsStore->settings().ignoreItems;
    key.payload = suggestionPayload(block, events, themes, now);
    key.hash = TimeBlockSuggestionPayloadHash::make(key.payload);
    if (m_payloadMemo.size() > 512)
        m_payloadMemo.clear();
    auto result = std::pair { key.payload, key.hash };
    m_payloadMemo[block.id] = std::move(key);
    return result;
}

bool AppStore::onlineSuggestionsEnabled() const
{
    return onlineManualSuggestionsEnabled() && !m_settingsStore->settings().ai.confirmBeforeSend;
}

bool AppStore::onlineManualSuggestionsEnabled() const
{
    const AISettings& ai = m_settingsStore->settings().ai;
    return m_onlineSuggestionClient && (ai.naming || ai.classify || ai.insight);
}

// --- automatic requests ---

void AppStore::cancelOnlineSuggestionTasks()
{
    for (auto& [id, timer] : m_onlineSuggestionTasks) {
        timer->stop();
        timer.release()->deleteLater();
    }
    m_onlineSuggestionTasks.clear();
}

std::map<QUuid, int> AppStore::scheduledOnlineSuggestionDelays() const
{
    std::map<QUuid, int> delays;
    for (const auto& [id, timer] : m_onlineSuggestionTasks)
        delays[id] = timer->interval();
    return delays;
}

std::optional<AppStore::AutomaticSuggestionSnapshot> AppStore::automaticSuggestionSnapshot(const QDateTime& now)
{
    const Calendar cal = calendar();
    if (isCurrentEvidenceDay(now, cal))
        return AutomaticSuggestionSnapshot { m_todayFlow.blocks,
            std::shared_ptr<const std::vector<CapturedActivityEvent>>(std::shared_ptr<void>(), &m_capturedActivityEvents),
            m_todayFlow.themes };
    if (!m_repository)
        return std::nullopt;
    const ZedeRiviDayRange day = ZedeRiviDayBoundary::rangeContaining(now, cal);
    try {
        AutomaticSuggestionSnapshot snapshot { m_repository->loadTimeBlocks(day.start, day.end),
            std::make_shared<const std::vector<CapturedActivityEvent>>(
                m_repository->loadActivityEventsOverlapping(day.start, day.end)),
            m_todayFlow.themes };
        reportStorageSuccess(QStringLiteral("suggestions.load"));
        return snapshot;
    } catch (...) {
        publishSaveFailure(QStringLiteral("suggestions.load"), AppStoreErrors::describeCurrent());
        return std::nullopt;
    }
}

void AppStore::scheduleOnlineSuggestionsForCurrentBlocks()
{
    if (!onlineSuggestionsEnabled()) {
        qCInfo(lcOnlineSuggestion, "automatic scheduling disabled");
        cancelOnlineSuggestionTasks();
        return;
    }
    const QDateTime at = now();
    const auto snapshot = automaticSuggestionSnapshot(at);
    if (!snapshot)
        return;
    qCInfo(lcOnlineSuggestion, "scanning %ld current-day blocks for online suggestions",
        static_cast<long>(snapshot->blocks.size()));
    std::vector<const TimeBlock*> blocks;
    for (const TimeBlock& b : snapshot->blocks) {
        if (b.state != TimeBlockState::skipped)
            blocks.push_back(&b);
    }
    std::stable_sort(blocks.begin(), blocks.end(), [](const TimeBlock* a, const TimeBlock* b) { return a->startAt < b->startAt; });
    for (const TimeBlock* b : blocks)
        scheduleOnlineSuggestionIfNeeded(*b, *snapshot->events, snapshot->themes, at, false);
}

void AppStore::scheduleOnlineSuggestionIfNeeded(const TimeBlock& block, const std::vector<CapturedActivityEvent>& events,
    const std::vector<Theme>& themes, const QDateTime& now, bool restartStabilityWindow)
{
    if (!Policy::isAutomaticEligible(block, now) || m_onlineSuggestionTasks.contains(block.id))
        return;
    const QString hash = payloadAndHash(block, events, themes, now).second;
    if (Policy::hasUsableSuggestion(block.suggestion, hash, now))
        return;
    if (const auto state = m_suggestionRequestStates.find(block.id); state != m_suggestionRequestStates.end()
        && state->second.phase == TimeBlockSuggestionRequestState::Phase::failed && state->second.payloadHash == hash)
        return;
    const double delay
        = OnlineSuggestionRules::automaticDelay(block, now, restartStabilityWindow, onlineSuggestionStabilityWindow);
    qCInfo(lcOnlineSuggestion, "scheduled block %s in %f seconds", qUtf8Printable(Json::uuidText(block.id)), delay);
    scheduleOnlineSuggestionTask(block.id, hash, delay);
}

void AppStore::scheduleOnlineSuggestionTask(const QUuid& blockID, const QString& expectedPayloadHash, double delay)
{
    if (auto existing = m_onlineSuggestionTasks.find(blockID); existing != m_onlineSuggestionTasks.end()) {
        existing->second->stop();
        existing->second.release()->deleteLater();
        m_onlineSuggestionTasks.erase(existing);
    }
    std::unique_ptr<QTimer> timer
        = m_environment.suggestionTimerFactory ? m_environment.suggestionTimerFactory() : std::make_unique<QTimer>();
    timer->setSingleShot(true);
    timer->setInterval(milliseconds(delay));
    QTimer* raw = timer.get();
    connect(raw, &QTimer::timeout, this, [this, raw, blockID, expectedPayloadHash] {
        const auto task = m_onlineSuggestionTasks.find(blockID);
        if (task == m_onlineSuggestionTasks.end() || task->second.get() != raw)
            return; // cancelled or replaced
        completeScheduledOnlineSuggestion(blockID, expectedPayloadHash);
    });
    raw->start();
    m_onlineSuggestionTasks[blockID] = std::move(timer);
}

void AppStore::completeScheduledOnlineSuggestion(const QUuid& blockID, const QString& expectedPayloadHash)
{
    if (auto task = m_onlineSuggestionTasks.find(blockID); task != m_onlineSuggestionTasks.end()) {
        task->second.release()->deleteLater(); // this runs inside its timeout
        m_onlineSuggestionTasks.erase(task);
    }
    if (!onlineSuggestionsEnabled())
        return;
    const auto subject = eligibleSubject(*this, blockID);
    if (!subject)
        return;
    const auto& [snapshot, block, at] = *subject;
    const auto built = payloadAndHash(block, *snapshot.events, snapshot.themes, at);
    const TimeBlockSuggestionPayload payload = built.first;
    const QString hash = built.second;
    if (hash != expectedPayloadHash) {
        scheduleOnlineSuggestionIfNeeded(block, *snapshot.events, snapshot.themes, at, true);
        return;
    }
    if (Policy::hasUsableSuggestion(block.suggestion, hash, at))
        return;
    if (m_onlineSuggestionInFlight) {
        scheduleOnlineSuggestionTask(blockID, hash, onlineSuggestionQueueRetryDelay);
        return;
    }
    // A request the user started keeps its own state; the automatic one runs beside it.
    const auto current = m_suggestionRequestStates.find(blockID);
    if (current == m_suggestionRequestStates.end() || !current->second.isUserInitiated)
        setSuggestionRequestState(blockID,
            requestState(TimeBlockSuggestionRequestState::Phase::loading, hash, hasPendingSuggestion(block), false));
    m_onlineSuggestionInFlight = true;
    const QUuid requestID = randomIdentifier();
    qCInfo(lcOnlineSuggestion, "requesting block %s as %s", qUtf8Printable(Json::uuidText(blockID)),
        qUtf8Printable(Json::uuidText(requestID)));
    sendDescriptionRequest(payload, hash, requestID, false,
        [this, blockID, payload, hash, requestID](OnlineSuggestionRequestResult result) {
            finishOnlineSuggestionRequest(blockID, payload, hash, requestID, result);
        });
}

void AppStore::sendDescriptionRequest(const TimeBlockSuggestionPayload& payload, const QString& payloadHash,
    const QUuid& requestID, bool forceRegenerate, std::function<void(OnlineSuggestionRequestResult)> done)
{
    QPointer<AppStore> self(this);
    auto deliver = [self, requestID, done](OnlineSuggestionRequestResult result) {
        if (!self)
            return;
        // Always later on the main thread, so a call that ends at once does not re-enter.
        QMetaObject::invokeMethod(
            self.data(),
            [self, requestID, done, result] {
                if (!self)
                    return;
                self->m_descriptionCalls.erase(requestID);
                done(result);
            },
            Qt::QueuedConnection);
    };
    try {
        auto call = m_onlineSuggestionClient->suggestion(payload, payloadHash, requestID, forceRegenerate,
            [deliver](OnlineTimeBlockDescriptionClient::Result result) {
                if (const auto* suggestion = std::get_if<TimeBlockSuggestion>(&result))
                    deliver(*suggestion);
                else
                    deliver(OnlineSuggestionRules::failure(std::get<OnlineTimeBlockSuggestionError>(result)));
            });
        m_descriptionCalls[requestID] = std::move(call);
    } catch (const std::exception& e) {
        deliver(OnlineSuggestionRules::foreignFailure(QString::fromLatin1(typeid(e).name())));
    } catch (...) {
        deliver(OnlineSuggestionRules::foreignFailure(QStringLiteral("unknown")));
    }
}

void AppStore::finishOnlineSuggestionRequest(const QUuid& blockID, const TimeBlockSuggestionPayload&,
    const QString& payloadHash, const QUuid&, const OnlineSuggestionRequestResult& result)
{
    m_onlineSuggestionInFlight = false;
    // The automatic path never removes a state the user's own request owns.
    if (const auto current = m_suggestionRequestStates.find(blockID);
        current != m_suggestionRequestStates.end() && !current->second.isUserInitiated)
        setSuggestionRequestState(blockID, std::nullopt);
    const auto handle = [&] {
        if (!onlineSuggestionsEnabled())
            return;
        const auto subject = eligibleSubject(*this, blockID);
        if (!subject)
            return;
        const auto& [snapshot, block, at] = *subject;
        const QString hash = payloadAndHash(block, *snapshot.events, snapshot.themes, at).second;
        if (hash != payloadHash) {
            scheduleOnlineSuggestionIfNeeded(block, *snapshot.events, snapshot.themes, at, true);
            return;
        }
        if (Policy::hasUsableSuggestion(block.suggestion, payloadHash, at))
            return;
        const QByteArray id = Json::uuidText(blockID).toUtf8();
        if (const auto* failure = std::get_if<OnlineSuggestionRequestFailure>(&result)) {
            qCCritical(lcOnlineSuggestion, "online suggestion failed for block %s: %s", id.constData(),
                qUtf8Printable(failure->reason));
            const auto current = m_suggestionRequestStates.find(blockID);
            if (current == m_suggestionRequestStates.end() || !current->second.isUserInitiated)
                setSuggestionRequestState(blockID, requestState(TimeBlockSuggestionRequestState::Phase::failed,
                                                       payloadHash, hasPendingSuggestion(block), false, failure->category));
            if (failure->shouldRetryAutomatically) {
                qCInfo(lcOnlineSuggestion, "retrying block %s automatically in %f seconds", id.constData(),
                    automaticSuggestionRetryDelay);
                scheduleOnlineSuggestionTask(blockID, payloadHash, automaticSuggestionRetryDelay);
            } else {
                qCInfo(lcOnlineSuggestion, "automatic retry stopped for block %s after terminal failure", id.constData());
            }
            return;
        }
        qCInfo(lcOnlineSuggestion, "online suggestion completed for block %s", id.constData());
        const auto suggestion
            = OnlineSuggestionRules::applyingProjectAffinity(std::get<TimeBlockSuggestion>(result), block);
        persistAutomaticSuggestion(suggestion, blockID, answeredNote, at);
    };
    handle();
    scheduleOnlineSuggestionsForCurrentBlocks();
}

void AppStore::persistAutomaticSuggestion(
    const TimeBlockSuggestion& suggestion, const QUuid& blockID, const QString& note, const QDateTime& now)
{
    const Calendar cal = calendar();
    if (isCurrentEvidenceDay(now, cal)) {
        if (const auto index = indexOfBlock(m_todayFlow.blocks, blockID)) {
            auto flow = m_todayFlow;
            attachAnswer(suggestion, flow.blocks[*index], note, m_capturedActivityEvents, flow.themes, now);
            setTodayFlow(std::move(flow));
            refreshSummary();
            persistTodayFlow();
            return;
        }
    }
    if (!m_repository)
        return;
    try {
        const QDateTime dayStart = ZedeRiviDayBoundary::identifier(now, cal);
        const ZedeRiviDayRange range = ZedeRiviDayBoundary::range(dayStart, cal);
        TodayZedeRiviViewState day = DefaultTodayData::emptyToday(now, cal, {});
        day.date = dayStart;
        day.timeRange = { range.start, range.end };
        day.summary.dateTitle = DefaultTodayData::dateTitle(dayStart, cal, now);
        day.themes = m_todayFlow.themes;
        day.blocks = m_repository->loadTimeBlocks(range.start, range.end);
        const auto index = indexOfBlock(day.blocks, blockID);
        if (!index)
            return;
        attachAnswer(suggestion, day.blocks[*index], note,
            m_repository->loadActivityEventsOverlapping(range.start, range.end), day.themes, now);
        m_repository->saveGeneratedDraft(day);
        reportStorageSuccess(QStringLiteral("suggestions.save"));
    } catch (...) {
        publishSaveFailure(QStringLiteral("suggestions.save"), AppStoreErrors::describeCurrent());
    }
}

void AppStore::onlineAccountAccessDidBecomeAvailable()
{
    auto states = m_suggestionRequestStates;
    std::erase_if(states, [](const auto& entry) {
        return entry.second.phase == TimeBlockSuggestionRequestState::Phase::failed
            && entry.second.failureCategory == TimeBlockSuggestionFailureCategory::unavailable;
    });
    setSuggestionRequestStates(std::move(states));
    scheduleOnlineSuggestionsForCurrentBlocks();
}

int AppStore::autoAcceptExpiredSuggestions(const QDateTime& at)
{
    auto flow = m_todayFlow;
    int changed = 0;
    for (TimeBlock& block : flow.blocks) {
        if (Applicator::apply(block, flow.themes, at, TimeBlockSuggestionApplicationMode::automaticAcceptance))
            ++changed;
    }
    if (changed == 0)
        return 0;
    setTodayFlow(std::move(flow));
    refreshSummary();
    persistTodayFlow();
    return changed;
}

// --- request states ---

void AppStore::setSuggestionRequestState(const QUuid& blockID, std::optional<TimeBlockSuggestionRequestState> state)
{
    auto states = m_suggestionRequestStates;
    if (state)
        states[blockID] = *state;
    else
        states.erase(blockID);
    setSuggestionRequestStates(std::move(states));
}

std::optional<TimeBlockSuggestionRequestState> AppStore::suggestionRequestState(const QUuid& blockID)
{
    const auto found = m_suggestionRequestStates.find(blockID);
    if (found == m_suggestionRequestStates.end())
        return std::nullopt;
    const TimeBlockSuggestionRequestState& state = found->second;
    if (state.phase == TimeBlockSuggestionRequestState::Phase::loading || state.isUserInitiated)
        return state;
    const auto index = indexOfBlock(m_todayFlow.blocks, blockID);
    if (!index || !Policy::hasUsableSuggestion(m_todayFlow.blocks[*index].suggestion, state.payloadHash, now()))
        return state;
    // Obsolete: dropped after this read, so a view reading it while it draws is not re-entered.
    QMetaObject::invokeMethod(
        this,
        [this, blockID, stale = state] {
            const auto again = m_suggestionRequestStates.find(blockID);
            if (again != m_suggestionRequestStates.end() && again->second == stale)
                setSuggestionRequestState(blockID, std::nullopt);
        },
        Qt::QueuedConnection);
    return std::nullopt;
}

// --- manual requests ---

void AppStore::recordDescriptionBatchCompletion(const std::optional<QUuid>& batchID, const QUuid& blockID, bool succeeded)
{
    setDescriptionRegenerationBatchState(
        OnlineSuggestionRules::completing(m_descriptionRegenerationBatchState, batchID, blockID, succeeded));
}

void AppStore::setBlockNote(const QUuid& blockID, const std::optional<QString>& note)
{
    const auto index = indexOfBlock(m_todayFlow.blocks, blockID);
    if (!index)
        return;
    auto flow = m_todayFlow;
    flow.blocks[*index].note = note;
    setTodayFlow(std::move(flow));
}

void AppStore::requestManualSuggestion(const QUuid& requestedID, bool forceRegenerate, const std::optional<QUuid>& batchID)
{
    // A copy: the caller's identifier may live in the day's blocks, which this replaces.
    const QUuid blockID = requestedID;
    const auto index = indexOfBlock(m_todayFlow.blocks, blockID);
    if (!index) {
        recordDescriptionBatchCompletion(batchID, blockID, false);
        return;
    }
    const TimeBlock block = m_todayFlow.blocks[*index];
    const QDateTime at = now();
    const auto payload = suggestionPayload(block, at);
    const QString hash = TimeBlockSuggestionPayloadHash::make(payload);
    if ((!forceRegenerate && Policy::hasUsableSuggestion(block.suggestion, hash, at))
        || m_manualOnlineSuggestionInFlightBlockIds.contains(blockID)) {
        recordDescriptionBatchCompletion(batchID, blockID, false);
        return;
    }
    const bool isRegeneration = hasPendingSuggestion(block);
    if (!onlineManualSuggestionsEnabled()) {
        qCInfo(lcOnlineSuggestion, "manual suggestion unavailable for block %s", qUtf8Printable(Json::uuidText(blockID)));
        setSuggestionRequestState(blockID,
            requestState(TimeBlockSuggestionRequestState::Phase::failed, hash, isRegeneration, true,
                TimeBlockSuggestionFailureCategory::unavailable));
        setBlockNote(blockID, std::nullopt);
        recordDescriptionBatchCompletion(batchID, blockID, false);
        return;
    }
    m_manualOnlineSuggestionInFlightBlockIds.insert(blockID);
    setSuggestionRequestState(
        blockID, requestState(TimeBlockSuggestionRequestState::Phase::loading, hash, isRegeneration, true));
    setBlockNote(blockID, forceRegenerate ? QStringLiteral("正在重新生成整理摘要。") : QStringLiteral("正在生成整理摘要。"));
    persistManualSuggestionTransientState();
    const QUuid requestID = randomIdentifier();
    sendDescriptionRequest(payload, hash, requestID, forceRegenerate,
        [this, blockID, payload, hash, isRegeneration, batchID](OnlineSuggestionRequestResult result) {
            finishManualOnlineSuggestion(blockID, payload, hash, isRegeneration, batchID, result);
        });
}

void AppStore::finishManualOnlineSuggestion(const QUuid& blockID, const TimeBlockSuggestionPayload& payload,
    const QString& payloadHash, bool isRegeneration, const std::optional<QUuid>& batchID,
    const OnlineSuggestionRequestResult& result)
{
    m_manualOnlineSuggestionInFlightBlockIds.erase(blockID);
    setSuggestionRequestState(blockID, std::nullopt);
    const auto index = indexOfBlock(m_todayFlow.blocks, blockID);
    if (!index) {
        recordDescriptionBatchCompletion(batchID, blockID, false);
        return;
    }
    const TimeBlock block = m_todayFlow.blocks[*index];
    const QDateTime at = now();
    const auto current = suggestionPayload(block, at);
    if (!OnlineSuggestionRules::subjectMatches(current, TimeBlockSuggestionPayloadHash::make(current), payload, payloadHash)) {
        setBlockNote(blockID, QStringLiteral("这段内容已变化，可重新生成整理摘要。"));
        persistManualSuggestionTransientState();
        recordDescriptionBatchCompletion(batchID, blockID, false);
        return;
    }
    if (const auto* failure = std::get_if<OnlineSuggestionRequestFailure>(&result)) {
        qCCritical(lcOnlineSuggestion, "manual suggestion failed for block %s: %s",
            qUtf8Printable(Json::uuidText(blockID)), qUtf8Printable(failure->reason));
        setSuggestionRequestState(blockID, requestState(TimeBlockSuggestionRequestState::Phase::failed, payloadHash,
                                               isRegeneration, true, failure->category));
        setBlockNote(blockID, std::nullopt);
        persistManualSuggestionTransientState();
        recordDescriptionBatchCompletion(batchID, blockID, false);
        return;
    }
    const auto suggestion = OnlineSuggestionRules::applyingProjectAffinity(std::get<TimeBlockSuggestion>(result), block);
    applyManualRecordingSuggestion(suggestion, blockID, answeredNote, !batchID);
    recordDescriptionBatchCompletion(batchID, blockID, true);
}

void AppStore::applyManualRecordingSuggestion(
    const TimeBlockSuggestion& suggestion, const QUuid& blockID, const QString& note, bool updateSelection)
{
    const auto index = indexOfBlock(m_todayFlow.blocks, blockID);
    if (!index)
        return;
    auto flow = m_todayFlow;
    attachAnswer(suggestion, flow.blocks[*index], note, m_capturedActivityEvents, flow.themes, now());
    setTodayFlow(std::move(flow));
    refreshSummary();
    if (updateSelection)
        setPrimaryTimeBlockSelection(blockID);
    persistManualSuggestionResult(blockID);
}

void AppStore::persistManualSuggestionTransientState()
{
    if (isCurrentEvidenceDay(now(), calendar()))
        persistTodayFlow();
}

void AppStore::persistManualSuggestionResult(const QUuid& blockID)
{
    if (isCurrentEvidenceDay(now(), calendar())) {
        persistTodayFlow();
        return;
    }
    const auto index = indexOfBlock(m_todayFlow.blocks, blockID);
    if (!index || !m_repository)
        return;
    try {
        m_repository->updateTimeBlock(m_todayFlow.blocks[*index]);
        reportStorageSuccess(QStringLiteral("suggestions.block"));
    } catch (...) {
        publishSaveFailure(QStringLiteral("suggestions.block"), AppStoreErrors::describeCurrent());
    }
}

std::optional<QUuid> AppStore::descriptionV2RequestId(const QUuid& blockID) const
{
    const auto index = indexOfBlock(m_todayFlow.blocks, blockID);
    if (!index)
        return std::nullopt;
    const auto& suggestion = m_todayFlow.blocks[*index].suggestion;
    if (!suggestion || suggestion->routeVersion != QLatin1String(Applicator::descriptionRoute) || !suggestion->requestId)
        return std::nullopt;
    return Json::parseUuidText(*suggestion->requestId);
}

void AppStore::updateDescriptionTrace(
    std::function<void(const DescriptionGenerationTraceStore&, const QDateTime& at)> update)
{
    QMetaObject::invokeMethod(
        this,
        [this, update] {
            if (!m_descriptionTraces)
                return;
            try {
                update(*m_descriptionTraces, now());
            } catch (...) {
                // A trace never changes what the user sees.
            }
        },
        Qt::QueuedConnection);
}

void AppStore::regenerateSuggestion(const QUuid& blockID)
{
    if (const auto requestID = descriptionV2RequestId(blockID))
        updateDescriptionTrace([id = *requestID](const DescriptionGenerationTraceStore& traces, const QDateTime& at) {
            traces.recordOutcome(id, DescriptionGenerationTrace::Outcome::regenerated, at);
        });
    requestManualSuggestion(blockID, true, std::nullopt);
}

void AppStore::regenerateSelectedTimeBlockDescriptions(const IdentifierSource& newIdentifier)
{
    TimeBlockDescriptionBatchState batch;
    std::vector<QUuid> order;
    for (const TimeBlock& b : selectedTimeBlocks()) {
        if (Policy::isDescribableBlock(b)) {
            batch.blockIDs.insert(b.id);
            order.push_back(b.id);
        }
    }
    if (order.empty())
        return;
    batch.id = newIdentifier ? newIdentifier() : randomIdentifier();
    const QUuid batchID = batch.id;
    setDescriptionRegenerationBatchState(std::move(batch));
    for (const QUuid& id : order) {
        if (const auto requestID = descriptionV2RequestId(id))
            updateDescriptionTrace([trace = *requestID](const DescriptionGenerationTraceStore& traces, const QDateTime& at) {
                traces.recordOutcome(trace, DescriptionGenerationTrace::Outcome::regenerated, at);
            });
        requestManualSuggestion(id, true, batchID);
    }
}

// --- acceptance ---

bool AppStore::acceptSuggestion(const QUuid& blockID, const QString& correctedDescription,
    const std::optional<QString>& themeName, TimeBlockLabel label, bool projectWasExplicitlySelected,
    const std::optional<QUuid>& rejectedRecommendedProjectID, const std::optional<QString>& secondaryThemeName,
    double primaryFraction, const QDateTime& now)
{
    const auto index = indexOfBlock(m_todayFlow.blocks, blockID);
    if (!index || !m_todayFlow.blocks[*index].suggestion)
        return false;
    TimeBlockSuggestion suggestion = *m_todayFlow.blocks[*index].suggestion;
    const bool descriptionRoute = suggestion.routeVersion == QLatin1String(Applicator::descriptionRoute);
    if (!descriptionRoute
        && std::find(selectableTimeBlockLabels.begin(), selectableTimeBlockLabels.end(), label)
            == selectableTimeBlockLabels.end())
        return false;

    const QString description = correctedDescription.trimmed();
    if (!description.isEmpty())
        suggestion.proposedDescription = description;
    const QString projectName = themeName.value_or(QString()).trimmed();
    suggestion.proposedThemeName = projectName.isEmpty() ? std::nullopt : std::optional<QString>(projectName);
    suggestion.proposedLabel = label;
    {
        auto flow = m_todayFlow;
        flow.blocks[*index].suggestion = suggestion;
        setTodayFlow(std::move(flow));
    }

    std::optional<Theme> selected;
    if (projectWasExplicitlySelected && suggestion.proposedThemeName)
        selected = unarchivedTheme(m_todayFlow.themes, *suggestion.proposedThemeName);
    std::optional<Theme> secondary;
    if (secondaryThemeName)
        secondary = unarchivedTheme(m_todayFlow.themes, secondaryThemeName->trimmed());

    if (!applyAcceptedSuggestion(blockID, now))
        return false;

    if (secondary) {
        if (const auto at = indexOfBlock(m_todayFlow.blocks, blockID)) {
            const TimeBlock& block = m_todayFlow.blocks[*at];
            if (!block.theme || block.theme->id != secondary->id) {
                const double p = std::isnan(primaryFraction) ? 0.01 : std::clamp(primaryFraction, 0.01, 0.99);
                auto flow = m_todayFlow;
                flow.blocks[*at].secondaryProjectAllocation = TimeBlockProjectAllocation { *secondary, 1.0 - p };
                setTodayFlow(std::move(flow));
                refreshSummary();
                if (!persistTodayFlow())
                    return false;
            }
        }
    }

    const auto current = [&]() -> const TimeBlock* {
        const auto at = indexOfBlock(m_todayFlow.blocks, blockID);
        return at ? &m_todayFlow.blocks[*at] : nullptr;
    };
    if (!projectWasExplicitlySelected)
        return true;
    const auto& observers = m_reviewObservers;
    if (const TimeBlock* block = current(); block && selected && observers.projectSelected)
        observers.projectSelected(selected->id, *block);
    // A blank name is a clearing; a typed name that matches no project is neither a choice
    // nor a clearing.
    if (const TimeBlock* block = current(); block && !suggestion.proposedThemeName && observers.projectCleared)
        observers.projectCleared(*block);
    if (const TimeBlock* block = current(); block && rejectedRecommendedProjectID && observers.projectRejected) {
        const bool keptDeclined = block->theme && block->theme->id == *rejectedRecommendedProjectID;
        if (!keptDeclined)
            observers.projectRejected(*rejectedRecommendedProjectID, *block);
    }
    return true;
}

bool AppStore::applyAcceptedSuggestion(const QUuid& blockID, const QDateTime& now)
{
    const auto index = indexOfBlock(m_todayFlow.blocks, blockID);
    if (!index)
        return false;
    const TimeBlockState previousState = m_todayFlow.blocks[*index].state;
    const auto traceRequest = descriptionV2RequestId(blockID);
    const QString finalDescription
        = m_todayFlow.blocks[*index].suggestion ? m_todayFlow.blocks[*index].suggestion->proposedDescription : QString();
    auto flow = m_todayFlow;
    const bool applied = Applicator::apply(
        flow.blocks[*index], flow.themes, now, TimeBlockSuggestionApplicationMode::userAcceptance);
    setTodayFlow(std::move(flow));
    if (!applied)
        return false;
    closeRecordingAfterExplicitDescription(*index, now);
    if (traceRequest)
        updateDescriptionTrace([id = *traceRequest, finalDescription](
                                   const DescriptionGenerationTraceStore& traces, const QDateTime& at) {
            traces.recordAccepted(id, finalDescription, at);
        });
    setSuggestionRequestState(blockID, std::nullopt);
    refreshSummary();
    if (previousState == TimeBlockState::needsConfirmation || previousState == TimeBlockState::idle
        || previousState == TimeBlockState::mergeSuggested)
        selectNextPending(blockID);
    else
        setPrimaryTimeBlockSelection(blockID);
    return persistTodayFlow();
}
