#include "app/timeline/TimelineStore.h"

#include "core/BackgroundPool.h"
#include "core/HistoricalZedeRiviDayBoundary.h"

#include "app/store/StoreContext.h"


#include "app/store/AppStoreErrors.h"
#include "app/store/AppStoreLogging.h"
#include "app/timeline/DetachedTimeBlockEvidenceProjectionRequest.h"
#include "app/timeline/PendingReviewQueue.h"
#include "app/timeline/TimeBlockMergeRules.h"
#include "app/timeline/TimeBlockMultiSelectionFacts.h"
#include "app/timeline/TimeBlockReviewOperations.h"
#include "app/timeline/TimeBlockSelectionModel.h"
#include "core/DefaultThemes.h"
#include "core/DefaultTodayData.h"
#include "core/Json.h"
#include "core/ZedeRiviDayBoundary.h"
#include "core/planning/ActionFeedbackCalendar.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "timeline/LocalRuleEventLabelRecognizer.h"
#include "timeline/TimeBlockAutomaticSplitPlanner.h"
#include "timeline/evidence/TimeBlockEvidenceProjector.h"

#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <atomic>

// The review operations of the store: each edits a copy of the shown day through
// TimeBlockReviewOperations, then publishes it, refreshes the summary, moves the
// selection and saves.

namespace Ops = TimeBlockReviewOperations;

namespace {

ZedeRiviDayRange shownDay(const TodayZedeRiviViewState& flow, const Calendar& calendar)
{
    return ZedeRiviDayBoundary::range(flow.date, calendar);
}

std::shared_ptr<const EventLabelRecognizing> copyOf(const EventLabelRecognizing& recognizer)
{
    if (const auto* rules = dynamic_cast<const LocalRuleEventLabelRecognizer*>(&recognizer))
        return std::make_shared<LocalRuleEventLabelRecognizer>(*rules);
    return nullptr;
}

} // namespace

namespace {

Ops::Context contextOf(const TimelineStore& store)
{
    Ops::Context c { store.context().calendar() };
    c.day = shownDay(store.todayFlow(), c.calendar);
    c.isCurrentDay = store.isCurrentEvidenceDay(store.context().now(), c.calendar);
    c.granularity = store.timeBlockGranularity();
    return c;
}

} // namespace

bool TimelineStore::finishReview(TodayZedeRiviViewState flow, const std::function<void()>& moveSelection)
{
    setTodayFlow(std::move(flow));
    refreshSummary();
    if (moveSelection)
        moveSelection();
    return persistTodayFlow();
}

namespace {

// The selection move an operation asked for, as a call on the store.
std::function<void()> selectionMove(TimelineStore& store, const Ops::Outcome& o)
{
    const QUuid subject = o.subject;
    switch (o.selection) {
    case Ops::SelectionMove::nextPendingAfter:
        return [&store, subject] { store.selectNextPending(subject); };
    case Ops::SelectionMove::primary:
        return [&store, subject] { store.setPrimaryTimeBlockSelection(subject); };
    case Ops::SelectionMove::clear:
        return [&store] { store.setPrimaryTimeBlockSelection(std::nullopt); };
    case Ops::SelectionMove::normalize:
        return [&store] { store.normalizeTimeBlockSelection(); };
    case Ops::SelectionMove::completeOrNormalize:
        return [&store] {
            if (store.pendingReviewBlocks().empty())
                store.recordPendingReviewCompletionIfEligible();
            else
                store.normalizeTimeBlockSelection();
        };
    case Ops::SelectionMove::none:
        break;
    }
    return {};
}

std::optional<size_t> indexOfBlock(const std::vector<TimeBlock>& blocks, const QUuid& id)
{
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i].id == id)
            return i;
    }
    return std::nullopt;
}

bool isAwayEvent(const CapturedActivityEvent& e)
{
    return e.eventType == CapturedActivityEventType::idle || e.eventType == CapturedActivityEventType::sleep
        || e.eventType == CapturedActivityEventType::lockScreen;
}

// The end of the away events from `start` on, up to the first activity after them; none
// when no away event lies there.
std::optional<QDateTime> awayStretchEnd(const std::vector<CapturedActivityEvent>& events, const QDateTime& start)
{
    std::optional<QDateTime> end;
    for (const CapturedActivityEvent& e : events) {
        if (e.endedAt <= start)
            continue;
        if (!isAwayEvent(e)) {
            if (e.startedAt >= start && end)
                break;
            continue;
        }
        if (!end || e.endedAt > *end)
            end = e.endedAt;
    }
    return end;
}

const TimeBlock* blockWithID(const TodayZedeRiviViewState& flow, const QUuid& id)
{
    for (const TimeBlock& b : flow.blocks) {
        if (b.id == id)
            return &b;
    }
    return nullptr;
}

// After a saved project change: a chosen project, a cleared one, a rejected one.
void reportLearning(const TimelineStore& store, const std::vector<Ops::ProjectLearningEntry>& entries)
{
    const auto& observers = store.reviewObservers();
    for (const Ops::ProjectLearningEntry& e : entries) {
        if (e.newProjectID != e.previousProjectID || !e.newProjectID) {
            const TimeBlock* block = blockWithID(store.todayFlow(), e.blockID);
            if (!block)
                continue;
            if (e.newProjectID && e.newProjectID != e.previousProjectID && observers.projectSelected)
                observers.projectSelected(*e.newProjectID, *block);
            else if (!e.newProjectID && observers.projectCleared)
                observers.projectCleared(*block);
            if (e.previousProjectID && e.previousProjectID != e.newProjectID && observers.projectRejected)
                observers.projectRejected(*e.previousProjectID, *block);
        }
    }
}

} // namespace

// --- one block ---

void TimelineStore::updateBlockDescription(const QUuid& blockID, const QString& text, const QDateTime& now)
{
    auto flow = m_todayFlow;
    Ops::Context c = contextOf(*this);
    c.isCurrentDay = isCurrentEvidenceDay(now, c.calendar);
    const auto o = Ops::updateBlockDescription(flow, blockID, text, now, c);
    if (o.changed)
        finishReview(std::move(flow), selectionMove(*this, o));
}

void TimelineStore::closeRecordingAfterExplicitDescription(size_t index, const QDateTime& now)
{
    if (index >= m_todayFlow.blocks.size())
        return;
    auto flow = m_todayFlow;
    Ops::Context c = contextOf(*this);
    c.isCurrentDay = isCurrentEvidenceDay(now, c.calendar);
    if (Ops::closeRecordingAfterExplicitDescription(flow, index, now, c))
        setTodayFlow(std::move(flow));
}

void TimelineStore::confirmBlockInPlace(size_t index)
{
    if (index >= m_todayFlow.blocks.size())
        return;
    auto flow = m_todayFlow;
    Ops::confirmBlockInPlace(flow, index, contextOf(*this));
    setTodayFlow(std::move(flow));
}

void TimelineStore::confirmBlock(const QUuid& blockID)
{
    auto flow = m_todayFlow;
    const auto o = Ops::confirmBlock(flow, blockID, contextOf(*this));
    if (o.changed)
        finishReview(std::move(flow), selectionMove(*this, o));
}

void TimelineStore::settleHiddenBlock(const QUuid& blockID, const QString& statusText,
    const std::optional<QString>& confirmationResult, const std::optional<QString>& note,
    const QString& correctionTitle, bool advancesPendingSelection)
{
    auto flow = m_todayFlow;
    const Ops::SettlePreset preset { statusText, confirmationResult, note, correctionTitle,
        advancesPendingSelection };
    const auto o = Ops::settleHiddenBlock(flow, blockID, preset, contextOf(*this));
    if (o.changed)
        finishReview(std::move(flow), selectionMove(*this, o));
}

void TimelineStore::rejectBlock(const QUuid& blockID)
{
    const auto p = Ops::SettlePreset::reject();
    settleHiddenBlock(
        blockID, p.statusText, p.confirmationResult, p.note, p.correctionTitle, p.advancesPendingSelection);
}

void TimelineStore::classifyIdleBlock(const QUuid& blockID, const QString& classification)
{
    // The away period goes to the personal project; a day without it stores it first, or the
    // block would name a project the database does not know and its save would fail.
    static const QString personal = DefaultTodayData::personalTheme().name;
    const bool hasPersonal = std::any_of(
        m_todayFlow.themes.begin(), m_todayFlow.themes.end(), [](const Theme& t) { return t.name == personal; });
    const bool shown = blockWithID(m_todayFlow, blockID) != nullptr;
    const std::vector<TimeBlock> today = shown ? std::vector<TimeBlock> {} : currentDayBlocks();
    if (!shown && !indexOfBlock(today, blockID))
        return;
    if (classification != QStringLiteral("跳过") && !hasPersonal)
        addProject(personal, DefaultTodayData::personalTheme().colorToken);
    if (!shown) {
        classifyIdleBlockOfHiddenToday(blockID, classification);
        return;
    }
    auto flow = m_todayFlow;
    // Answered before the redraft saw the return (the panel asks at once): the block ends
    // where the captured away stretch ends, not at the last redraft. The file may know a later
    // end than the store holds: the write that closed the away at the return announces nothing.
    if (const auto index = indexOfBlock(flow.blocks, blockID); index && !flow.blocks[*index].endAt) {
        const QDateTime start = flow.blocks[*index].startAt;
        std::optional<QDateTime> end = awayStretchEnd(m_capturedActivityEvents, start);
        if (m_context.repository()) {
            try {
                std::vector<CapturedActivityEvent> stored
                    = m_context.repository()->loadActivityEventsOverlapping(start, std::max(now(), start));
                std::sort(stored.begin(), stored.end(), [](const CapturedActivityEvent& a, const CapturedActivityEvent& b) {
                    return a.startedAt < b.startedAt;
                });
                if (const auto storedEnd = awayStretchEnd(stored, start); storedEnd && (!end || *storedEnd > *end))
                    end = storedEnd;
            } catch (...) {
                qCWarning(lcCaptureReconciliation, "away events not read for the answer; using the shown ones");
            }
        }
        if (end)
            flow.blocks[*index].endAt = std::max(*end, start);
    }
    const auto o = Ops::classifyIdleBlock(flow, blockID, classification, contextOf(*this));
    if (o.changed)
        finishReview(std::move(flow), selectionMove(*this, o));
}

bool TimelineStore::editStoredCurrentDay(const std::function<bool(TodayZedeRiviViewState&)>& edit)
{
    const Calendar cal = calendar();
    const QDateTime at = now();
    return editStoredDay(ZedeRiviDayBoundary::identifier(at, cal), at, cal, edit);
}

std::optional<std::vector<CapturedActivityEvent>> TimelineStore::loadEventsOfStoredDay(const TodayZedeRiviViewState& day)
{
    try {
        return m_context.repository()->loadActivityEventsOverlapping(day.timeRange.lowerBound, day.timeRange.upperBound);
    } catch (...) {
        publishSaveFailure(QStringLiteral("day.load"), AppStoreErrors::describeCurrent());
        return std::nullopt;
    }
}

bool TimelineStore::closeAwaysLeftOpenBefore(const QDateTime& dayID, const Calendar& cal)
{
    const auto& repository = m_context.repository();
    if (!repository)
        return true;
    std::vector<QDateTime> starts;
    try {
        starts = repository->openAwayBlockStartsBefore(ZedeRiviDayBoundary::range(dayID, cal).start);
    } catch (...) {
        publishSaveFailure(QStringLiteral("day.load"), AppStoreErrors::describeCurrent());
        return false;
    }
    bool closedAll = true;
    std::optional<QDateTime> lastDay;
    for (const QDateTime& start : starts) {
        const QDateTime day = ZedeRiviDayBoundary::identifier(start, cal);
        if (lastDay && cal.isSameDay(*lastDay, day))
            continue;
        lastDay = day;
        closedAll = closeAwayLeftOpen(day, cal) && closedAll;
    }
    return closedAll;
}

bool TimelineStore::closeAwayLeftOpen(const QDateTime& endedDay, const Calendar& cal)
{
    // The night or a day away was never answered; the day's view drops it, and so does the
    // stored day now that the day is over, so that no reader runs it on to the present.
    bool edited = false;
    bool failed = false;
    const bool saved = editStoredDay(endedDay, now(), cal, [&](TodayZedeRiviViewState& day) {
        edited = true;
        const std::optional<std::vector<CapturedActivityEvent>> read = loadEventsOfStoredDay(day);
        if (!read) {
            failed = true;
            return false;
        }
        const std::vector<CapturedActivityEvent>& events = *read;
        const std::vector<TimeBlock> closed
            = HistoricalZedeRiviDayBoundary::closingAwayLeftOpen(day.blocks, events, day.timeRange.upperBound);
        for (const TimeBlock& block : closed) {
            if (const auto index = indexOfBlock(day.blocks, block.id))
                day.blocks[*index] = block;
        }
        if (!closed.empty())
            qCInfo(lcCaptureReconciliation, "away left open closed at the end of its day blocks=%zu", closed.size());
        if (closed.empty())
            return false;
        failed = true; // until the save went through
        return true;
    });
    // Not edited: the day's blocks could not be read. Edited and not saved: the save failed.
    return edited && (saved || !failed);
}

bool TimelineStore::editStoredDay(const QDateTime& dayID, const QDateTime& at, const Calendar& cal,
    const std::function<bool(TodayZedeRiviViewState&)>& edit)
{
    if (!m_context.repository())
        return false;
    const ZedeRiviDayRange range = ZedeRiviDayBoundary::range(dayID, cal);
    TodayZedeRiviViewState day = DefaultTodayData::emptyToday(at, cal, {});
    day.date = dayID;
    day.now = at;
    day.timeRange = range.closed();
    day.themes = m_todayFlow.themes;
    try {
        day.blocks = blocksOfUnsavedDay(dayID, m_context.repository()->loadTimeBlocks(range.start, range.end));
    } catch (...) {
        publishSaveFailure(QStringLiteral("day.load"), AppStoreErrors::describeCurrent());
        return false;
    }
    if (!edit(day))
        return false;
    try {
        m_context.repository()->save(day);
    } catch (...) {
        publishSaveFailure(QStringLiteral("todayFlow.save"), AppStoreErrors::describeCurrent());
        return false;
    }
    m_context.reportStorageSuccess(QStringLiteral("todayFlow.save"));
    if (cal.isSameDay(m_todayFlow.date, dayID))
        setTodayFlow([&] {
            TodayZedeRiviViewState shown = m_todayFlow;
            shown.blocks = day.blocks;
            return shown;
        }());
    else if (cal.isSameDay(dayID, ZedeRiviDayBoundary::identifier(at, cal)))
        setCurrentDayBlocks(day.date, day.blocks);
    return true;
}

void TimelineStore::classifyIdleBlockOfHiddenToday(const QUuid& blockID, const QString& classification)
{
    // The panel asks about today while another day is shown: the answer goes into today's
    // stored day, read again so that nothing drafted since is lost.
    editStoredCurrentDay([&](TodayZedeRiviViewState& day) {
        const std::optional<std::vector<CapturedActivityEvent>> read = loadEventsOfStoredDay(day);
        if (!read)
            return false;
        const std::vector<CapturedActivityEvent>& events = *read;
        if (const auto index = indexOfBlock(day.blocks, blockID); index && !day.blocks[*index].endAt) {
            if (const auto end = awayStretchEnd(events, day.blocks[*index].startAt))
                day.blocks[*index].endAt = std::max(*end, day.blocks[*index].startAt);
        }
        return Ops::classifyIdleBlock(day, blockID, classification, contextOf(*this)).changed;
    });
}

void TimelineStore::sampleAtUserQuit()
{
    if (m_activityCaptureService)
        m_activityCaptureService->captureBeforeQuit();
}

void TimelineStore::closeRecordingAtQuit(const QDateTime& at)
{
    // The open activity was just closed at `at`: today's recording block ends with it, so the
    // stored day never holds a block recording through a time the program was not running.
    editStoredCurrentDay([&](TodayZedeRiviViewState& day) {
        bool changed = false;
        for (TimeBlock& block : day.blocks) {
            if (block.state != TimeBlockState::recording || block.endAt)
                continue;
            block = HistoricalZedeRiviDayBoundary::closedAt(std::move(block), at);
            if (!block.isUserEdited && block.title == QStringLiteral("记录中"))
                block.title = QStringLiteral("待确认");
            changed = true;
        }
        return changed;
    });
}

Theme TimelineStore::theme(const QString& named, const Theme& fallback) const
{
    for (const Theme& t : m_todayFlow.themes) {
        if (t.name == named)
            return t;
    }
    return fallback;
}

void TimelineStore::updateBlockProjectAllocation(const QUuid& blockID, std::optional<QUuid> primaryThemeID,
    std::optional<QUuid> secondaryThemeID, double primaryFraction)
{
    auto flow = m_todayFlow;
    const auto o = Ops::updateBlockProjectAllocation(
        flow, blockID, primaryThemeID, secondaryThemeID, primaryFraction, contextOf(*this));
    if (o.changed && finishReview(std::move(flow), selectionMove(*this, o)))
        reportLearning(*this, o.learning);
}

void TimelineStore::updateBlockLabel(const QUuid& blockID, TimeBlockLabel label)
{
    auto flow = m_todayFlow;
    const auto o = Ops::updateBlockLabel(flow, blockID, label, contextOf(*this));
    if (o.changed)
        finishReview(std::move(flow), selectionMove(*this, o));
}

// --- the selection ---

void TimelineStore::updateSelectedTimeBlockTheme(const std::optional<QUuid>& themeID)
{
    const auto ids = orderedSelectedTimeBlockIDs();
    auto flow = m_todayFlow;
    const auto o = Ops::updateSelectedTimeBlockTheme(
        flow, std::set<QUuid>(ids.begin(), ids.end()), themeID, contextOf(*this));
    if (o.changed && finishReview(std::move(flow), selectionMove(*this, o)))
        reportLearning(*this, o.learning);
}

namespace {

void settleRequests(const std::function<void(const std::vector<QUuid>&)>& settle, const std::vector<QUuid>& blocks)
{
    if (blocks.empty())
        return;
    settle(blocks);
}

void reportTraces(const TimelineStore& store, const std::vector<Ops::DescriptionTraceEntry>& traces, bool saved)
{
    const auto& observers = store.reviewObservers();
    for (const Ops::DescriptionTraceEntry& t : traces) {
        if (t.outcome == Ops::DescriptionTraceEntry::Outcome::accepted && observers.descriptionAccepted)
            observers.descriptionAccepted(t.requestID, t.finalDescription, saved);
        else if (t.outcome == Ops::DescriptionTraceEntry::Outcome::rejected && observers.descriptionRejected)
            observers.descriptionRejected(t.requestID, saved);
    }
}

} // namespace

namespace {

// Accepting and rejecting the selection share every step but the edit itself.
template <typename Operation>
void reviewSelection(TimelineStore& store, const std::function<void(const std::vector<QUuid>&)>& settle, Operation operation)
{
    const auto ids = store.orderedSelectedTimeBlockIDs();
    auto flow = store.todayFlow();
    const auto o = operation(flow, std::set<QUuid>(ids.begin(), ids.end()), contextOf(store));
    if (!o.changed)
        return;
    store.setTodayFlow(std::move(flow));
    settleRequests(settle, o.settledRequests);
    store.refreshSummary();
    if (auto move = selectionMove(store, o))
        move();
    const bool saved = store.persistTodayFlow();
    reportTraces(store, o.traces, saved);
}

} // namespace

void TimelineStore::acceptSelectedTimeBlocks()
{
    reviewSelection(*this, m_hooks.settleSuggestionRequests, Ops::acceptSelectedTimeBlocks);
}

void TimelineStore::rejectSelectedTimeBlocks()
{
    reviewSelection(*this, m_hooks.settleSuggestionRequests, Ops::rejectSelectedTimeBlocks);
}

std::optional<TimeBlock> TimelineStore::mergeablePreviousBlock(const QUuid& blockID) const
{
    const Calendar cal = calendar();
    return TimeBlockMergeRules::mergeablePrevious(
        m_todayFlow.blocks, blockID, shownDay(m_todayFlow, cal), m_todayFlow.now, cal);
}

std::optional<TimeBlock> TimelineStore::mergeableNextBlock(const QUuid& blockID) const
{
    const Calendar cal = calendar();
    return TimeBlockMergeRules::mergeableNext(
        m_todayFlow.blocks, blockID, shownDay(m_todayFlow, cal), m_todayFlow.now, cal);
}

void TimelineStore::mergeBlockWithPrevious(const QUuid& blockID)
{
    auto flow = m_todayFlow;
    const auto o = Ops::mergeBlockWithPrevious(flow, blockID, contextOf(*this));
    if (o.changed)
        finishReview(std::move(flow), selectionMove(*this, o));
}

void TimelineStore::mergeBlockWithNext(const QUuid& blockID)
{
    auto flow = m_todayFlow;
    const auto o = Ops::mergeBlockWithNext(flow, blockID, contextOf(*this));
    if (o.changed)
        finishReview(std::move(flow), selectionMove(*this, o));
}

void TimelineStore::mergeSelectedTimeBlocks()
{
    auto flow = m_todayFlow;
    const auto o = Ops::mergeSelectedTimeBlocks(flow, m_selectedTimeBlockIDs, contextOf(*this));
    if (o.changed)
        finishReview(std::move(flow), selectionMove(*this, o));
}

void TimelineStore::keepMergeSeparate(const QUuid& blockID)
{
    auto flow = m_todayFlow;
    const auto o = Ops::keepMergeSeparate(flow, blockID, contextOf(*this));
    if (o.changed)
        finishReview(std::move(flow), selectionMove(*this, o));
}

void TimelineStore::automaticallySplitBlock(const QUuid& blockID)
{
    const Calendar cal = calendar();
    const auto planner = [this, cal](const TimeBlock& block, TimeBlockGranularityProfile granularity) {
        return TimeBlockAutomaticSplitPlanner::plannedBlocks(
            block, m_capturedActivityEvents, m_todayFlow.themes, *m_eventLabelRecognizer, granularity, cal);
    };
    auto flow = m_todayFlow;
    const auto o = Ops::automaticallySplitBlock(flow, blockID, planner, contextOf(*this));
    if (o.changed)
        finishReview(std::move(flow), selectionMove(*this, o));
}

std::function<void()> TimelineStore::canAutomaticallySplitBlockAsync(
    const QUuid& blockID, std::function<void(bool)> answer, std::function<void(const QString&)> failed)
{
    const auto cancelled = std::make_shared<std::atomic_bool>(false);
    const auto cancel = [cancelled] { cancelled->store(true); };
    const TimeBlock* block = blockWithID(m_todayFlow, blockID);
    if (block && !TimeBlockMergeRules::undoPlan(*block).empty()) {
        if (answer)
            answer(true);
        return cancel;
    }
    const Calendar cal = calendar();
    // The same 03:00 day as the split itself.
    if (!block || !block->endAt || !shownDay(m_todayFlow, cal).contains(block->startAt)) {
        if (answer)
            answer(false);
        return cancel;
    }
    DetachedAutomaticSplitAvailabilityRequest request { .calendar = cal };
    request.blockID = block->id;
    request.blockStartAt = block->startAt;
    request.blockEndAt = *block->endAt;
    request.blockStateRawValue = Json::enumName(block->state);
    for (const CapturedActivityEvent& e : m_capturedActivityEvents) {
        if (e.startedAt < *block->endAt && e.endedAt.value_or(*block->endAt) > block->startAt)
            request.events.push_back(e);
    }
    request.themes = m_todayFlow.themes;
    request.recognizer = copyOf(*m_eventLabelRecognizer);
    request.granularityRawValue = Json::enumName(m_timeBlockGranularity);
    if (!request.recognizer) {
        if (answer)
            answer(false);
        return cancel;
    }
    QPointer<TimelineStore> self(this);
    auto run = m_hooks.runSplitCheck;
    backgroundPool()->start([request = std::move(request), cancelled, answer, failed, run, self] {
        bool result = false;
        std::optional<QString> failure;
        const auto isCancelled = [cancelled] { return cancelled->load(); };
        try {
            result = run ? run(request, isCancelled) : request.run(isCancelled);
        } catch (const SplitAvailabilityCancelled&) {
            return; // a newer request took over
        } catch (...) {
            // A failed check must still settle, or the inspector keeps saying it checks.
            failure = AppStoreErrors::describeCurrent();
        }
        if (!self)
            return;
        QMetaObject::invokeMethod(
            self.data(),
            [cancelled, answer, failed, result, failure] {
                if (cancelled->load())
                    return;
                if (failure && failed)
                    failed(*failure);
                else if (answer)
                    answer(failure ? false : result);
            },
            Qt::QueuedConnection);
    });
    return cancel;
}

// --- manual blocks and edges ---

std::optional<QUuid> TimelineStore::createManualTimeBlock(const QDateTime& from, const QDateTime& to)
{
    auto flow = m_todayFlow;
    const auto id = Ops::createManualTimeBlock(flow, from, to, contextOf(*this));
    if (!id)
        return std::nullopt;
    setTodayFlow(std::move(flow));
    selectBlock(*id);
    refreshSummary();
    persistTodayFlow();
    return id;
}

bool TimelineStore::updateTimeBlockBoundary(const QUuid& blockID, const QDateTime& startAt, const QDateTime& endAt)
{
    auto flow = m_todayFlow;
    if (!Ops::updateTimeBlockBoundary(flow, blockID, startAt, endAt, contextOf(*this)))
        return false;
    setTodayFlow(std::move(flow));
    setPrimaryTimeBlockSelection(blockID);
    refreshSummary();
    persistTodayFlow();
    return true;
}

// --- facts of the multi-selection ---

namespace {

std::optional<TimeBlockMultiSelectionFacts::BatchProgress> progressOf(
    const std::optional<TimeBlockDescriptionBatchState>& b)
{
    if (!b)
        return std::nullopt;
    return TimeBlockMultiSelectionFacts::BatchProgress { static_cast<int>(b->blockIDs.size()),
        static_cast<int>(b->completedBlockIDs.size()), b->successCount, b->failureCount };
}

} // namespace

int TimelineStore::selectedDescriptionRegenerationCount() const
{
    return TimeBlockMultiSelectionFacts::regenerationCount(selectedTimeBlocks());
}

QString TimelineStore::selectedDescriptionRegenerationActionText() const
{
    return TimeBlockMultiSelectionFacts::regenerationActionText(
        progressOf(m_hooks.descriptionRegenerationBatchState()), selectedDescriptionRegenerationCount());
}

std::optional<QString> TimelineStore::selectedDescriptionRegenerationResultText() const
{
    return TimeBlockMultiSelectionFacts::regenerationResultText(
        progressOf(m_hooks.descriptionRegenerationBatchState()));
}

bool TimelineStore::canMergeSelectedTimeBlocks() const
{
    return TimeBlockMergeRules::canMergeSelected(m_todayFlow.blocks, m_selectedTimeBlockIDs, m_todayFlow.now);
}

bool TimelineStore::hasInterveningBlock(
    const QDateTime& lower, const QDateTime& upper, const std::set<QUuid>& excluding) const
{
    return TimeBlockMergeRules::hasInterveningBlock(
        m_todayFlow.blocks, lower, upper, excluding, m_todayFlow.now);
}

// --- pending queue and completion ---

std::vector<TimeBlock> TimelineStore::pendingReviewBlocks() const
{
    return PendingReviewQueue::blocks(m_todayFlow.blocks, shownDay(m_todayFlow, calendar()));
}

void TimelineStore::selectNextPending(const QUuid& after)
{
    const auto next = PendingReviewQueue::nextAfter(m_todayFlow.blocks, pendingReviewBlocks(), after);
    if (!next) {
        recordPendingReviewCompletionIfEligible();
        return;
    }
    selectBlock(*next);
    setTimelineSelectionFocusRevision(m_timelineSelectionFocusRevision + 1);
}

void TimelineStore::recordPendingReviewCompletionIfEligible()
{
    const Calendar cal = calendar();
    if (!pendingReviewBlocks().empty() || !isCurrentEvidenceDay(now(), cal))
        return;
    const QString key = ActionFeedbackCalendar::dayKey(m_todayFlow.date, cal);
    if ((m_hooks.currentDailyReview() && m_hooks.currentDailyReview()->localDateKey == key)
        || (m_hooks.selectedDateDailyReview() && m_hooks.selectedDateDailyReview()->localDateKey == key))
        return;
    ++m_pendingReviewCompletionGeneration;
    setPendingReviewCompletion(PendingReviewCompletionState { key, m_pendingReviewCompletionGeneration });
    setActionFeedbackDrawerRootTab(ActionFeedbackDrawerRootTab::summary);
    clearZedeRiviSelection();
}

std::optional<PendingReviewCompletionState> TimelineStore::visiblePendingReviewCompletion() const
{
    const Calendar cal = calendar();
    if (!isCurrentEvidenceDay(now(), cal) || !m_pendingReviewCompletion)
        return std::nullopt;
    if (m_pendingReviewCompletion->dayKey != ActionFeedbackCalendar::dayKey(m_todayFlow.date, cal))
        return std::nullopt;
    return m_pendingReviewCompletion;
}

// --- block evidence ---

TimeBlockEvidenceProjection TimelineStore::evidenceProjection(const TimeBlock& block) const
{
    return TimeBlockEvidenceProjector::project(block.startAt, block.endAt, m_capturedActivityEvents,
        m_todayFlow.themes, *m_eventLabelRecognizer, m_todayFlow.now);
}

std::function<void()> TimelineStore::evidenceProjectionAsync(
    const TimeBlock& block, std::function<void(const TimeBlockEvidenceProjection&)> done) const
{
    // Shown at the present the block's header reads; the signature project learning compares
    // stays at the drafted now, as the synchronous projection reads it.
    const QDateTime present = zedeRiviPresentationNow();
    return DetachedTimeBlockEvidenceProjectionRequest::start(
        DetachedTimeBlockEvidenceProjectionRequest::of(block, m_capturedActivityEvents, m_todayFlow.themes,
            copyOf(*m_eventLabelRecognizer), present,
            present != m_todayFlow.now ? std::optional<QDateTime>(m_todayFlow.now) : std::nullopt),
        const_cast<TimelineStore*>(this), std::move(done));
}

// --- the user's note ---

bool TimelineStore::updateTimeBlockUserNote(const QUuid& blockID, const QString& note)
{
    static const QString operation = QStringLiteral("userNote");
    auto flow = m_todayFlow;
    auto it = std::find_if(flow.blocks.begin(), flow.blocks.end(), [&](const TimeBlock& b) { return b.id == blockID; });
    if (it == flow.blocks.end())
        return false;
    const QString trimmed = note.trimmed();
    it->userNote = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    const TimeBlock changed = *it;
    setTodayFlow(std::move(flow));
    if (!m_context.repository()) {
        // Nothing can keep the note: report it, and the panel keeps the text.
        return false;
    }
    try {
        m_context.repository()->updateTimeBlock(changed);
    } catch (...) {
        m_context.reportStorageFailure(operation, PersistenceState::saveFailed(AppStoreErrors::describeCurrent()));
        return false;
    }
    m_context.reportStorageSuccess(operation);
    return true;
}
