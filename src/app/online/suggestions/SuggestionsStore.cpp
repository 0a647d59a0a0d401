#include "app/online/suggestions/SuggestionsStore.h"

#include "app/online/suggestions/DescriptionGenerationTraces.h"
#include "app/store/AppStoreErrors.h"
#include "app/store/AppStoreLogging.h"
#include "app/store/StoreContext.h"
#include "core/IdentifierSource.h"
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
    SuggestionsStore::AutomaticSuggestionSnapshot snapshot;
    TimeBlock block;
    QDateTime at;
};

std::optional<Subject> eligibleSubject(SuggestionsStore& store, const QUuid& blockID)
{
    auto snapshot = store.automaticSuggestionSnapshot(store.context().now());
    if (!snapshot)
        return std::nullopt;
    const auto index = indexOfBlock(snapshot->blocks, blockID);
    if (!index)
        return std::nullopt;
    TimeBlock block = snapshot->blocks[*index];
    const QDateTime at = store.context().now();
    if (!Policy::isAutomaticEligible(block, at))
        return std::nullopt;
    return Subject { std::move(*snapshot), std::move(block), at };
}

} // namespace

SuggestionsStore::SuggestionsStore(StoreContext& context, Links links,
    std::shared_ptr<OnlineTimeBlockDescriptionClient> client, std::shared_ptr<DescriptionGenerationTraceStore> traces,
    std::function<std::unique_ptr<QTimer>()> timerFactory, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_links(std::move(links))
    , m_onlineSuggestionClient(std::move(client))
    , m_descriptionTraces(std::move(traces))
    , m_timerFactory(std::move(timerFactory))
{
}

SuggestionsStore::~SuggestionsStore() = default;

// Attaching a pending answer moves a confirmed block to waiting, which changes its payload;
// the answer still describes that block, so it is stamped with the payload it now answers
// instead of counting as stale and being asked for again at once.
void SuggestionsStore::attachAnswer(const TimeBlockSuggestion& suggestion, TimeBlock& block, const QString& note,
    const std::vector<CapturedActivityEvent>& events, const std::vector<Theme>& themes, const QDateTime& now) const
{
    const TimeBlockState before = block.state;
    Applicator::attach(suggestion, block, note);
    if (block.state != before && block.suggestion && block.suggestion->payloadHash)
        block.suggestion->payloadHash = TimeBlockSuggestionPayloadHash::make(suggestionPayload(block, events, themes, now));
}

// --- payload and gates ---

TimeBlockSuggestionPayload SuggestionsStore::suggestionPayload(const TimeBlock& block,
    const std::vector<CapturedActivityEvent>& events, const std::vector<Theme>& themes, const QDateTime& now) const
{
    TimeBlockSuggestionPayload payload = LocalTimeBlockSuggestionService::payload(block, now, themes);
    const auto projection = TimeBlockEvidenceProjector::project(
        block.startAt, block.endAt, events, themes, m_links.recognizer(), now);
    payload = TimeBlockEvidenceProjector::enrich(payload, projection, m_links.settings().ai.includeWindowTitleClues);
    payload.outboundPrivacyRules.clear();
    for (const IgnoreItem& item : m_links.settings().ignoreItems)
        payload.outboundPrivacyRules.push_back({ item.target, actionOf(item.kind) });
    return payload;
}

TimeBlockSuggestionPayload SuggestionsStore::suggestionPayload(const TimeBlock& block, const QDateTime& now) const
{
    return suggestionPayload(block, m_links.events(), todayFlow().themes, now);
}

std::pair<TimeBlockSuggestionPayload, QString> SuggestionsStore::payloadAndHash(const TimeBlock& block,
    const std::vector<CapturedActivityEvent>& events, const std::vector<Theme>& themes, const QDateTime& now) const
{
    if (&events != &m_links.events()) {
        auto payload = suggestionPayload(block, events, themes, now);
        QString hash = TimeBlockSuggestionPayloadHash::make(payload);
        return { std::move(payload), std::move(hash) };
    }
    PayloadMemo key;
    key.evidenceRevision = m_links.evidenceRevision();
    key.eventCount = events.size();
    if (!events.empty())
        key.lastEvent = events.back();
    key.includeWindowTitleClues = m_links.settings().ai.includeWindowTitleClues;
    if (!block.endAt)
        key.openAt = now;
    const auto found = m_payloadMemo.find(block.id);
    if (found != m_payloadMemo.end()) {
        const PayloadMemo& m = found->second;
        if (m.evidenceRevision == key.evidenceRevision && m.eventCount == key.eventCount && m.lastEvent == key.lastEvent
            && m.includeWindowTitleClues == key.includeWindowTitleClues && m.openAt == key.openAt
            && m.ignoreItems == m_links.settings().ignoreItems && m.themes == themes && m.block == block)
            return { m.payload, m.hash };
    }
    key.block = block;
    key.themes = themes;
    key.ignoreItems = m_links.settings().ignoreItems;
    key.payload = suggestionPayload(block, events, themes, now);
    key.hash = TimeBlockSuggestionPayloadHash::make(key.payload);
    if (m_payloadMemo.size() > 512)
        m_payloadMemo.clear();
    auto result = std::pair { key.payload, key.hash };
    m_payloadMemo[block.id] = std::move(key);
    return result;
}

bool SuggestionsStore::onlineSuggestionsEnabled() const
{
    return onlineManualSuggestionsEnabled() && !m_links.settings().ai.confirmBeforeSend;
}

bool SuggestionsStore::onlineManualSuggestionsEnabled() const
{
    const AISettings& ai = m_links.settings().ai;
    return m_onlineSuggestionClient && (ai.naming || ai.classify || ai.insight);
}

// --- automatic requests ---

void SuggestionsStore::cancelOnlineSuggestionTasks()
{
    for (auto& [id, timer] : m_onlineSuggestionTasks) {
        timer->stop();
        timer.release()->deleteLater();
    }
    m_onlineSuggestionTasks.clear();
}

std::map<QUuid, int> SuggestionsStore::scheduledOnlineSuggestionDelays() const
{
    std::map<QUuid, int> delays;
    for (const auto& [id, timer] : m_onlineSuggestionTasks)
        delays[id] = timer->interval();
    return delays;
}

std::optional<SuggestionsStore::AutomaticSuggestionSnapshot> SuggestionsStore::automaticSuggestionSnapshot(const QDateTime& now)
{
    const Calendar cal = m_context.calendar();
    if (m_links.isCurrentDay(now, cal))
        return AutomaticSuggestionSnapshot { todayFlow().blocks,
            std::shared_ptr<const std::vector<CapturedActivityEvent>>(std::shared_ptr<void>(), &m_links.events()),
            todayFlow().themes };
    if (!m_context.repository())
        return std::nullopt;
    const ZedeRiviDayRange day = ZedeRiviDayBoundary::rangeContaining(now, cal);
    try {
        AutomaticSuggestionSnapshot snapshot { m_context.repository()->loadTimeBlocks(day.start, day.end),
            std::make_shared<const std::vector<CapturedActivityEvent>>(
                m_context.repository()->loadActivityEventsOverlapping(day.start, day.end)),
            todayFlow().themes };
        m_context.reportStorageSuccess(QStringLiteral("suggestions.load"));
        return snapshot;
    } catch (...) {
        m_links.publishSaveFailure(QStringLiteral("suggestions.load"), AppStoreErrors::describeCurrent());
        return std::nullopt;
    }
}

void SuggestionsStore::scheduleOnlineSuggestionsForCurrentBlocks()
{
    if (!onlineSuggestionsEnabled()) {
        qCInfo(lcOnlineSuggestion, "automatic scheduling disabled");
        cancelOnlineSuggestionTasks();
        return;
    }
    const QDateTime at = m_context.now();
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

void SuggestionsStore::scheduleOnlineSuggestionIfNeeded(const TimeBlock& block, const std::vector<CapturedActivityEvent>& events,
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

void SuggestionsStore::scheduleOnlineSuggestionTask(const QUuid& blockID, const QString& expectedPayloadHash, double delay)
{
    if (auto existing = m_onlineSuggestionTasks.find(blockID); existing != m_onlineSuggestionTasks.end()) {
        existing->second->stop();
        existing->second.release()->deleteLater();
        m_onlineSuggestionTasks.erase(existing);
    }
    std::unique_ptr<QTimer> timer
        = m_timerFactory ? m_timerFactory() : std::make_unique<QTimer>();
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

void SuggestionsStore::completeScheduledOnlineSuggestion(const QUuid& blockID, const QString& expectedPayloadHash)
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

void SuggestionsStore::sendDescriptionRequest(const TimeBlockSuggestionPayload& payload, const QString& payloadHash,
    const QUuid& requestID, bool forceRegenerate, std::function<void(OnlineSuggestionRequestResult)> done)
{
    QPointer<SuggestionsStore> self(this);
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

void SuggestionsStore::finishOnlineSuggestionRequest(const QUuid& blockID, const TimeBlockSuggestionPayload&,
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

void SuggestionsStore::persistAutomaticSuggestion(
    const TimeBlockSuggestion& suggestion, const QUuid& blockID, const QString& note, const QDateTime& now)
{
    const Calendar cal = m_context.calendar();
    if (m_links.isCurrentDay(now, cal)) {
        if (const auto index = indexOfBlock(todayFlow().blocks, blockID)) {
            auto flow = todayFlow();
            attachAnswer(suggestion, flow.blocks[*index], note, m_links.events(), flow.themes, now);
            m_links.setTodayFlow(std::move(flow));
            m_links.refreshSummary();
            m_links.persistTodayFlow();
            return;
        }
    }
    if (!m_context.repository())
        return;
    try {
        const QDateTime dayStart = ZedeRiviDayBoundary::identifier(now, cal);
        const ZedeRiviDayRange range = ZedeRiviDayBoundary::range(dayStart, cal);
        TodayZedeRiviViewState day = DefaultTodayData::emptyToday(now, cal, {});
        day.date = dayStart;
        day.timeRange = { range.start, range.end };
        day.summary.dateTitle = DefaultTodayData::dateTitle(dayStart, cal, now);
        day.themes = todayFlow().themes;
        day.blocks = m_context.repository()->loadTimeBlocks(range.start, range.end);
        const auto index = indexOfBlock(day.blocks, blockID);
        if (!index)
            return;
        attachAnswer(suggestion, day.blocks[*index], note,
            m_context.repository()->loadActivityEventsOverlapping(range.start, range.end), day.themes, now);
        m_context.repository()->saveGeneratedDraft(day);
        m_context.reportStorageSuccess(QStringLiteral("suggestions.save"));
    } catch (...) {
        m_links.publishSaveFailure(QStringLiteral("suggestions.save"), AppStoreErrors::describeCurrent());
    }
}

void SuggestionsStore::onlineAccountAccessDidBecomeAvailable()
{
    auto states = m_suggestionRequestStates;
    std::erase_if(states, [](const auto& entry) {
        return entry.second.phase == TimeBlockSuggestionRequestState::Phase::failed
            && entry.second.failureCategory == TimeBlockSuggestionFailureCategory::unavailable;
    });
    setSuggestionRequestStates(std::move(states));
    scheduleOnlineSuggestionsForCurrentBlocks();
}

int SuggestionsStore::autoAcceptExpiredSuggestions(const QDateTime& at)
{
    // A block without a suggestion is never changed here; most minutes none has one, and the
    // day is then not copied.
    const auto& shown = todayFlow().blocks;
    if (std::none_of(shown.begin(), shown.end(), [](const TimeBlock& b) { return b.suggestion.has_value(); }))
        return 0;
    auto flow = todayFlow();
    int changed = 0;
    for (TimeBlock& block : flow.blocks) {
        if (Applicator::apply(block, flow.themes, at, TimeBlockSuggestionApplicationMode::automaticAcceptance))
            ++changed;
    }
    if (changed == 0)
        return 0;
    m_links.setTodayFlow(std::move(flow));
    m_links.refreshSummary();
    m_links.persistTodayFlow();
    return changed;
}

// --- request states ---

void SuggestionsStore::setSuggestionRequestState(const QUuid& blockID, std::optional<TimeBlockSuggestionRequestState> state)
{
    auto states = m_suggestionRequestStates;
    if (state)
        states[blockID] = *state;
    else
        states.erase(blockID);
    setSuggestionRequestStates(std::move(states));
}

std::optional<TimeBlockSuggestionRequestState> SuggestionsStore::suggestionRequestState(const QUuid& blockID)
{
    const auto found = m_suggestionRequestStates.find(blockID);
    if (found == m_suggestionRequestStates.end())
        return std::nullopt;
    const TimeBlockSuggestionRequestState& state = found->second;
    if (state.phase == TimeBlockSuggestionRequestState::Phase::loading || state.isUserInitiated)
        return state;
    const auto index = indexOfBlock(todayFlow().blocks, blockID);
    if (!index || !Policy::hasUsableSuggestion(todayFlow().blocks[*index].suggestion, state.payloadHash, m_context.now()))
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

void SuggestionsStore::recordDescriptionBatchCompletion(const std::optional<QUuid>& batchID, const QUuid& blockID, bool succeeded)
{
    setDescriptionRegenerationBatchState(
        OnlineSuggestionRules::completing(m_descriptionRegenerationBatchState, batchID, blockID, succeeded));
}

void SuggestionsStore::setBlockNote(const QUuid& blockID, const std::optional<QString>& note)
{
    const auto index = indexOfBlock(todayFlow().blocks, blockID);
    if (!index)
        return;
    auto flow = todayFlow();
    flow.blocks[*index].note = note;
    m_links.setTodayFlow(std::move(flow));
}

void SuggestionsStore::requestManualSuggestion(const QUuid& requestedID, bool forceRegenerate, const std::optional<QUuid>& batchID)
{
    // A copy: the caller's identifier may live in the day's blocks, which this replaces.
    const QUuid blockID = requestedID;
    const auto index = indexOfBlock(todayFlow().blocks, blockID);
    if (!index) {
        recordDescriptionBatchCompletion(batchID, blockID, false);
        return;
    }
    const TimeBlock block = todayFlow().blocks[*index];
    const QDateTime at = m_context.now();
    const auto payload = suggestionPayload(block, at);
    const QString hash = TimeBlockSuggestionPayloadHash::make(payload);
    if ((!forceRegenerate && Policy::hasUsableSuggestion(block.suggestion, hash, at))
        || m_manualOnlineSuggestionInFlightBlockIds.contains(blockID)) {
        recordDescriptionBatchCompletion(batchID, blockID, false);
        return;
    }
    const bool isRegeneration = hasPendingSuggestion(block);
    if (!onlineManualSuggestionsEnabled()) {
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

void SuggestionsStore::finishManualOnlineSuggestion(const QUuid& blockID, const TimeBlockSuggestionPayload& payload,
    const QString& payloadHash, bool isRegeneration, const std::optional<QUuid>& batchID,
    const OnlineSuggestionRequestResult& result)
{
    m_manualOnlineSuggestionInFlightBlockIds.erase(blockID);
    setSuggestionRequestState(blockID, std::nullopt);
    const auto index = indexOfBlock(todayFlow().blocks, blockID);
    if (!index) {
        recordDescriptionBatchCompletion(batchID, blockID, false);
        return;
    }
    const TimeBlock block = todayFlow().blocks[*index];
    const QDateTime at = m_context.now();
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

void SuggestionsStore::applyManualRecordingSuggestion(
    const TimeBlockSuggestion& suggestion, const QUuid& blockID, const QString& note, bool updateSelection)
{
    const auto index = indexOfBlock(todayFlow().blocks, blockID);
    if (!index)
        return;
    auto flow = todayFlow();
    attachAnswer(suggestion, flow.blocks[*index], note, m_links.events(), flow.themes, m_context.now());
    m_links.setTodayFlow(std::move(flow));
    m_links.refreshSummary();
    if (updateSelection)
        m_links.setPrimarySelection(blockID);
    persistManualSuggestionResult(blockID);
}

void SuggestionsStore::persistManualSuggestionTransientState()
{
    if (m_links.isCurrentDay(m_context.now(), m_context.calendar()))
        m_links.persistTodayFlow();
}

void SuggestionsStore::persistManualSuggestionResult(const QUuid& blockID)
{
    if (m_links.isCurrentDay(m_context.now(), m_context.calendar())) {
        m_links.persistTodayFlow();
        return;
    }
    const auto index = indexOfBlock(todayFlow().blocks, blockID);
    if (!index || !m_context.repository())
        return;
    try {
        m_context.repository()->updateTimeBlock(todayFlow().blocks[*index]);
        m_context.reportStorageSuccess(QStringLiteral("suggestions.block"));
    } catch (...) {
        m_links.publishSaveFailure(QStringLiteral("suggestions.block"), AppStoreErrors::describeCurrent());
    }
}

std::optional<QUuid> SuggestionsStore::descriptionV2RequestId(const QUuid& blockID) const
{
    const auto index = indexOfBlock(todayFlow().blocks, blockID);
    if (!index)
        return std::nullopt;
    const auto& suggestion = todayFlow().blocks[*index].suggestion;
    if (!suggestion || suggestion->routeVersion != QLatin1String(Applicator::descriptionRoute) || !suggestion->requestId)
        return std::nullopt;
    return Json::parseUuidText(*suggestion->requestId);
}

void SuggestionsStore::updateDescriptionTrace(
    std::function<void(const DescriptionGenerationTraceStore&, const QDateTime& at)> update)
{
    QMetaObject::invokeMethod(
        this,
        [this, update] {
            if (!m_descriptionTraces)
                return;
            try {
                update(*m_descriptionTraces, m_context.now());
            } catch (...) {
                // A trace never changes what the user sees.
            }
        },
        Qt::QueuedConnection);
}

void SuggestionsStore::regenerateSuggestion(const QUuid& blockID)
{
    if (const auto requestID = descriptionV2RequestId(blockID))
        updateDescriptionTrace([id = *requestID](const DescriptionGenerationTraceStore& traces, const QDateTime& at) {
            traces.recordOutcome(id, DescriptionGenerationTrace::Outcome::regenerated, at);
        });
    requestManualSuggestion(blockID, true, std::nullopt);
}

void SuggestionsStore::regenerateSelectedTimeBlockDescriptions(const IdentifierSource& newIdentifier)
{
    TimeBlockDescriptionBatchState batch;
    std::vector<QUuid> order;
    for (const TimeBlock& b : m_links.selectedTimeBlocks()) {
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

bool SuggestionsStore::acceptSuggestion(const QUuid& blockID, const QString& correctedDescription,
    const std::optional<QString>& themeName, TimeBlockLabel label, bool projectWasExplicitlySelected,
    const std::optional<QUuid>& rejectedRecommendedProjectID, const std::optional<QString>& secondaryThemeName,
    double primaryFraction, const QDateTime& now)
{
    const auto index = indexOfBlock(todayFlow().blocks, blockID);
    if (!index || !todayFlow().blocks[*index].suggestion)
        return false;
    TimeBlockSuggestion suggestion = *todayFlow().blocks[*index].suggestion;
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
        auto flow = todayFlow();
        flow.blocks[*index].suggestion = suggestion;
        m_links.setTodayFlow(std::move(flow));
    }

    std::optional<Theme> selected;
    if (projectWasExplicitlySelected && suggestion.proposedThemeName)
        selected = unarchivedTheme(todayFlow().themes, *suggestion.proposedThemeName);
    std::optional<Theme> secondary;
    if (secondaryThemeName)
        secondary = unarchivedTheme(todayFlow().themes, secondaryThemeName->trimmed());

    if (!applyAcceptedSuggestion(blockID, now))
        return false;

    if (secondary) {
        if (const auto at = indexOfBlock(todayFlow().blocks, blockID)) {
            const TimeBlock& block = todayFlow().blocks[*at];
            if (!block.theme || block.theme->id != secondary->id) {
                const double p = std::isnan(primaryFraction) ? 0.01 : std::clamp(primaryFraction, 0.01, 0.99);
                auto flow = todayFlow();
                flow.blocks[*at].secondaryProjectAllocation = TimeBlockProjectAllocation { *secondary, 1.0 - p };
                m_links.setTodayFlow(std::move(flow));
                m_links.refreshSummary();
                if (!m_links.persistTodayFlow())
                    return false;
            }
        }
    }

    const auto current = [&]() -> const TimeBlock* {
        const auto at = indexOfBlock(todayFlow().blocks, blockID);
        return at ? &todayFlow().blocks[*at] : nullptr;
    };
    if (!projectWasExplicitlySelected)
        return true;
    const auto& observers = m_links;
    if (const TimeBlock* block = current(); block && selected && observers.projectSelected)
        observers.projectSelected(selected->id, *block);
    // No project chosen by hand, blank or a name of no project, is a clearing.
    if (const TimeBlock* block = current(); block && !selected && observers.projectCleared)
        observers.projectCleared(*block);
    if (const TimeBlock* block = current(); block && rejectedRecommendedProjectID && observers.projectRejected
        && (!selected || selected->id != *rejectedRecommendedProjectID))
        observers.projectRejected(*rejectedRecommendedProjectID, *block);
    return true;
}

bool SuggestionsStore::applyAcceptedSuggestion(const QUuid& blockID, const QDateTime& now)
{
    const auto index = indexOfBlock(todayFlow().blocks, blockID);
    if (!index)
        return false;
    const TimeBlockState previousState = todayFlow().blocks[*index].state;
    const auto traceRequest = descriptionV2RequestId(blockID);
    const QString finalDescription
        = todayFlow().blocks[*index].suggestion ? todayFlow().blocks[*index].suggestion->proposedDescription : QString();
    auto flow = todayFlow();
    const bool applied = Applicator::apply(
        flow.blocks[*index], flow.themes, now, TimeBlockSuggestionApplicationMode::userAcceptance);
    m_links.setTodayFlow(std::move(flow));
    if (!applied)
        return false;
    m_links.closeRecordingAfterExplicitDescription(*index, now);
    if (traceRequest)
        updateDescriptionTrace([id = *traceRequest, finalDescription](
                                   const DescriptionGenerationTraceStore& traces, const QDateTime& at) {
            traces.recordAccepted(id, finalDescription, at);
        });
    setSuggestionRequestState(blockID, std::nullopt);
    m_links.refreshSummary();
    if (previousState == TimeBlockState::needsConfirmation || previousState == TimeBlockState::idle
        || previousState == TimeBlockState::mergeSuggested)
        m_links.selectNextPending(blockID);
    else
        m_links.setPrimarySelection(blockID);
    return m_links.persistTodayFlow();
}
