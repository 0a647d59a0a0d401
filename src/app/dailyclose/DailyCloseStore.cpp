#include "app/dailyclose/DailyCloseStore.h"

#include "app/preferences/PreferenceStore.h"
#include "app/store/AppStoreErrors.h"
#include "app/store/AppStoreLogging.h"
#include "app/store/StoreContext.h"
#include "core/planning/ActionFeedbackCalendar.h"
#include "core/planning/ActionFeedbackRepository.h"
#include "core/planning/CalendarSteps.h"
#include "core/planning/DailyHandoffCueProjection.h"
#include "core/planning/DayPlanRepository.h"
#include "core/planning/PersistedDailyReviewDraft.h"
#include "persistence/PersistenceError.h"
#include "persistence/SQLiteZedeRiviRepository.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QPointer>

#include <algorithm>
#include <limits>
#include <set>

namespace {

QString tomorrowDayKey(const QDateTime& day, const Calendar& calendar)
{
    QDateTime next = calendar.addingDays(1, day);
    if (!next.isValid())
        next = day.addSecs(86400);
    return ActionFeedbackCalendar::dayKey(next, calendar);
}

const ActionTodo* findTodo(const std::vector<ActionTodo>& todos, const QUuid& id)
{
    const auto found = std::find_if(todos.begin(), todos.end(), [&](const ActionTodo& t) { return t.id == id; });
    return found == todos.end() ? nullptr : &*found;
}

bool contains(const std::vector<QUuid>& ids, const QUuid& id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

} // namespace

DailyCloseStore::DailyCloseStore(StoreContext& context, Links links, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_links(std::move(links))
    , m_dailyHandoffReportComponentStates {
        { DailyHandoffReportComponent::mainAdvance, {} },
        { DailyHandoffReportComponent::reflections, {} },
        { DailyHandoffReportComponent::tomorrowEntry, {} },
    }
{
}

DailyCloseStore::~DailyCloseStore() = default;

// --- the draft ---

std::optional<QDateTime> DailyCloseStore::dailyHandoffReviewDate(const QDateTime& at, const Calendar& cal) const
{
    if (!m_links.todayFlow().date.isValid())
        return std::nullopt;
    const QDateTime shown = cal.startOfDay(m_links.todayFlow().date);
    const QDateTime today = cal.startOfDay(at);
    if (shown == today)
        return shown;
    const QDateTime yesterday = cal.addingDays(-1, today);
    if (yesterday.isValid() && shown == cal.startOfDay(yesterday))
        return shown;
    return std::nullopt;
}

std::optional<DailyReview> DailyCloseStore::savedReviewForReviewDate(const QDateTime& at, const Calendar& cal) const
{
    const auto reviewDate = dailyHandoffReviewDate(at, cal);
    if (!reviewDate)
        return std::nullopt;
    const QString key = ActionFeedbackCalendar::dayKey(*reviewDate, cal);
    for (const auto* review : { &m_currentDailyReview, &m_selectedDateDailyReview }) {
        if (*review && (*review)->localDateKey == key)
            return **review;
    }
    return std::nullopt;
}

bool DailyCloseStore::hasDailyHandoffReviewForDisplayedDay(const QDateTime& at, const Calendar& cal) const
{
    return savedReviewForReviewDate(at, cal).has_value();
}

DailyCloseDraft DailyCloseStore::beginDailyClose(
    const QDateTime& at, const std::optional<QDateTime>& reviewDate, const Calendar& cal, const IdentifierSource& makeIdentifier)
{
    const QDateTime reviewDay = reviewDate.value_or(at);
    const QString key = ActionFeedbackCalendar::dayKey(reviewDay, cal);

    if (!m_currentDailyReview || m_currentDailyReview->localDateKey != key) {
        std::optional<DailyReview> loaded;
        if (m_context.actionFeedbackRepository()) {
            try {
                loaded = m_context.actionFeedbackRepository()->loadDailyReview(key);
            } catch (...) {
                loaded.reset(); // an unreadable review counts as none
            }
        }
        setCurrentDailyReview(std::move(loaded));
    }
    const std::optional<DailyReview> review = m_currentDailyReview;

    std::optional<PersistedDailyReviewDraft> stored;
    if (m_context.actionFeedbackRepository()) {
        // Reported under its own operation, so the next read that succeeds clears it.
        static const QString operation = QStringLiteral("dailyReviewDraft.load");
        try {
            stored = m_context.actionFeedbackRepository()->loadDailyReviewDraft(key);
            m_context.reportStorageSuccess(operation);
        } catch (...) {
            stored.reset();
            m_context.reportStorageFailure(operation, PersistenceState::saveFailed(AppStoreErrors::describeCurrent()));
        }
    }

    DailyCloseDraft draft;
    draft.localDateKey = key;
    for (const auto& todo : m_links.actionTodoProjection(reviewDay, cal).todayOpen)
        draft.currentTodayTodoIDs.push_back(todo.id);

    const QDateTime cueNow = cal.isSameDay(reviewDay, at) ? at : m_links.todayFlow().now;
    draft.cues = DailyHandoffCueProjection::make(m_links.todayFlow().blocks, m_links.actionTodos(), cueNow, cal);

    const QString tomorrowKey = tomorrowDayKey(reviewDay, cal);
    const auto keepsTomorrowShape = [&](const QUuid& id) {
        const ActionTodo* todo = findTodo(m_links.actionTodos(), id);
        return todo && todo->isOpenOnDay(tomorrowKey);
    };

    std::optional<DailyCloseTomorrowDecision> decision;
    std::vector<DailyCloseExtraTodo> additional;
    if (stored) {
        decision = stored->tomorrowDecision;
        additional = stored->additionalTodos;
    } else if (review) {
        switch (review->tomorrowDecision.kind) {
        case DailyTomorrowDecision::Kind::todo:
            if (keepsTomorrowShape(review->tomorrowDecision.todoID))
                decision = DailyCloseTomorrowDecision::todo(review->tomorrowDecision.todoID);
            else
                draft.unavailableSavedPrimaryID = review->tomorrowDecision.todoID;
            break;
        case DailyTomorrowDecision::Kind::none:
            decision = DailyCloseTomorrowDecision::none();
            break;
        case DailyTomorrowDecision::Kind::notProvided:
            break;
        }
        for (const QUuid& id : review->additionalTodoIDs) {
            if (keepsTomorrowShape(id))
                additional.push_back(DailyCloseExtraTodo::existing(id));
            else
                draft.unavailableSavedExtraIDs.push_back(id);
        }
    }

    std::set<QUuid> open;
    for (const auto& todo : m_links.actionTodos()) {
        if (todo.state == ActionTodoState::open)
            open.insert(todo.id);
    }

    if (stored) {
        for (const auto& [id, resolution] : stored->todoResolutions) {
            if (contains(draft.currentTodayTodoIDs, id) && open.contains(id))
                draft.todoResolutions[id] = resolution;
        }
    }

    if (decision && decision->kind == DailyCloseTomorrowDecision::Kind::todo) {
        const QUuid& id = decision->todoID;
        if (!open.contains(id))
            decision.reset();
        else if (contains(draft.currentTodayTodoIDs, id)) {
            const auto resolution = draft.todoResolutions.find(id);
            if (resolution == draft.todoResolutions.end() || resolution->second != DailyCloseTodoResolution::tomorrow)
                decision.reset();
        }
    }
    draft.tomorrowDecision = decision;

    const std::optional<QUuid> primary = decision && decision->kind == DailyCloseTomorrowDecision::Kind::todo
        ? std::optional<QUuid>(decision->todoID)
        : std::nullopt;
    std::set<QUuid> seen;
    for (const auto& item : additional) {
        if (primary && item.id == *primary)
            continue;
        if (!seen.insert(item.id).second)
            continue;
        if (item.kind == DailyCloseExtraTodo::Kind::existing && !open.contains(item.id))
            continue;
        draft.additionalTodos.push_back(item);
    }

    if (stored) {
        draft.reviewID = stored->reviewID;
        draft.firstOpenedAt = stored->firstOpenedAt;
        draft.progressDecision = stored->progressDecision;
        draft.signalText = stored->signalText;
        for (const QUuid& id : stored->reportEvidenceBlockIDs) {
            const bool present = std::any_of(
                m_links.todayFlow().blocks.begin(), m_links.todayFlow().blocks.end(), [&](const TimeBlock& b) { return b.id == id; });
            if (present)
                draft.reportEvidenceBlockIDs.push_back(id);
        }
    } else if (review) {
        draft.reviewID = review->id;
        draft.firstOpenedAt = review->firstOpenedAt;
        if (review->progressDecision.kind != DailyProgressDecision::Kind::notProvided)
            draft.progressDecision = review->progressDecision;
        draft.signalText = review->signalText.value_or(QString());
    } else {
        draft.reviewID = makeIdentifier();
        draft.firstOpenedAt = at;
    }
    return draft;
}

// --- saving ---

bool DailyCloseStore::completeDailyClose(const DailyCloseDraft& draft, const QDateTime& at,
    const std::optional<QDateTime>& reviewDate, const Calendar& cal, const IdentifierSource& makeIdentifier)
{
    static const QString operation = QStringLiteral("dailyClose");
    const QDateTime reviewDay = reviewDate.value_or(at);
    if (!draft.isReady() || draft.localDateKey != ActionFeedbackCalendar::dayKey(reviewDay, cal))
        return false;
    // Nothing is kept without storage: a close that only lived in memory would be lost.
    if (!m_context.actionFeedbackRepository())
        return false;

    DailyProgressDecision progress = DailyProgressDecision::notProvided();
    if (draft.progressDecision) {
        if (draft.progressDecision->kind == DailyProgressDecision::Kind::text) {
            const QString trimmed = draft.progressDecision->text.trimmed();
            if (!trimmed.isEmpty())
                progress = DailyProgressDecision::makeText(trimmed);
        } else if (draft.progressDecision->kind == DailyProgressDecision::Kind::noClearProgress) {
            progress = DailyProgressDecision::noClearProgress();
        }
    }

    const QString tomorrowKey = tomorrowDayKey(reviewDay, cal);
    const QString weekKey = ActionFeedbackCalendar::weekKey(at, cal);

    // Later writes of one todo replace earlier ones; the insertion order keeps saves stable.
    std::vector<ActionTodo> updates;
    const auto update = [&](ActionTodo todo) {
        const auto found = std::find_if(updates.begin(), updates.end(), [&](const ActionTodo& t) { return t.id == todo.id; });
        if (found != updates.end())
            *found = std::move(todo);
        else
            updates.push_back(std::move(todo));
    };
    const auto latest = [&](const QUuid& id) -> std::optional<ActionTodo> {
        if (const ActionTodo* todo = findTodo(updates, id))
            return *todo;
        if (const ActionTodo* todo = findTodo(m_links.actionTodos(), id))
            return *todo;
        return std::nullopt;
    };
    const auto created = [&](const QString& title, const std::optional<QUuid>& projectID) {
        return ActionTodo::newOpen(makeIdentifier(), title, std::nullopt, projectID, ActionTodoAddress::day(tomorrowKey), at);
    };

    for (const QUuid& id : draft.currentTodayTodoIDs) {
        const ActionTodo* todo = findTodo(m_links.actionTodos(), id);
        const auto resolution = draft.todoResolutions.find(id);
        if (!todo || resolution == draft.todoResolutions.end())
            continue;
        ActionTodo copy = *todo;
        switch (resolution->second) {
        case DailyCloseTodoResolution::completed:
            copy.state = ActionTodoState::completed;
            copy.stateChangedAt = at;
            break;
        case DailyCloseTodoResolution::tomorrow:
            copy.state = ActionTodoState::open;
            copy.address = ActionTodoAddress::day(tomorrowKey);
            break;
        case DailyCloseTodoResolution::thisWeek:
            copy.state = ActionTodoState::open;
            copy.address = ActionTodoAddress::week(weekKey);
            break;
        case DailyCloseTodoResolution::dropped:
            copy.state = ActionTodoState::dropped;
            copy.stateChangedAt = at;
            break;
        }
        copy.updatedAt = at;
        update(std::move(copy));
    }

    std::optional<QUuid> primary;
    DailyTomorrowDecision tomorrow = DailyTomorrowDecision::notProvided();
    if (draft.tomorrowDecision) {
        switch (draft.tomorrowDecision->kind) {
        case DailyCloseTomorrowDecision::Kind::none:
            tomorrow = DailyTomorrowDecision::none();
            break;
        case DailyCloseTomorrowDecision::Kind::todo: {
            const QUuid& id = draft.tomorrowDecision->todoID;
            auto todo = latest(id);
            if (!todo)
                return false;
            if (contains(draft.currentTodayTodoIDs, id)) {
                const auto resolution = draft.todoResolutions.find(id);
                if (resolution == draft.todoResolutions.end() || resolution->second != DailyCloseTodoResolution::tomorrow)
                    return false;
            }
            const ActionTodo* stored = findTodo(m_links.actionTodos(), id);
            if (!stored || stored->state != ActionTodoState::open)
                return false;
            todo->state = ActionTodoState::open;
            todo->address = ActionTodoAddress::day(tomorrowKey);
            todo->updatedAt = at;
            update(*todo);
            primary = id;
            tomorrow = DailyTomorrowDecision::todo(id);
            break;
        }
        case DailyCloseTomorrowDecision::Kind::newTodo: {
            const QString title = draft.tomorrowDecision->title.trimmed();
            if (title.isEmpty())
                return false;
            ActionTodo todo = created(title, draft.tomorrowDecision->projectID);
            primary = todo.id;
            tomorrow = DailyTomorrowDecision::todo(todo.id);
            update(std::move(todo));
            break;
        }
        }
    }

    std::vector<QUuid> additionalIDs;
    const auto listed = [&](const QUuid& id) { return (primary && *primary == id) || contains(additionalIDs, id); };
    for (const auto& item : draft.additionalTodos) {
        if (item.kind == DailyCloseExtraTodo::Kind::newTodo) {
            const QString title = item.title.trimmed();
            if (title.isEmpty())
                continue;
            ActionTodo todo = created(title, item.projectID);
            additionalIDs.push_back(todo.id);
            update(std::move(todo));
            continue;
        }
        if (listed(item.id))
            continue;
        auto todo = latest(item.id);
        if (!todo || todo->state != ActionTodoState::open)
            continue;
        if (!todo->address.isDay(tomorrowKey)) {
            todo->address = ActionTodoAddress::day(tomorrowKey);
            todo->updatedAt = at;
            update(*todo);
        }
        additionalIDs.push_back(item.id);
    }
    for (const QUuid& id : draft.currentTodayTodoIDs) {
        const auto resolution = draft.todoResolutions.find(id);
        if (resolution == draft.todoResolutions.end() || resolution->second != DailyCloseTodoResolution::tomorrow)
            continue;
        if (!listed(id))
            additionalIDs.push_back(id);
    }

    DailyReview review;
    review.id = draft.reviewID;
    review.localDateKey = draft.localDateKey;
    review.firstOpenedAt = draft.firstOpenedAt;
    review.lastCompletedAt = at;
    review.progressDecision = progress;
    const QString signal = draft.signalText.trimmed();
    if (!signal.isEmpty())
        review.signalText = signal;
    review.tomorrowDecision = tomorrow;
    review.additionalTodoIDs = additionalIDs;
    auto evidence = draft.evidenceBlockIDs();
    if (evidence.size() > DailyReview::maxEvidenceBlocks)
        evidence.resize(DailyReview::maxEvidenceBlocks);
    review.evidenceBlockIDs = evidence;
    review.updatedAt = at;

    try {
        m_context.actionFeedbackRepository()->saveDailyClose(updates, review, tomorrowKey);
    } catch (...) {
        m_context.reportStorageFailure(operation, PersistenceState::saveFailed(AppStoreErrors::describeCurrent()));
        return false;
    }

    std::vector<ActionTodo> todos = m_links.actionTodos();
    for (auto& todo : updates) {
        const auto found = std::find_if(todos.begin(), todos.end(), [&](const ActionTodo& t) { return t.id == todo.id; });
        if (found != todos.end())
            *found = std::move(todo);
        else
            todos.push_back(std::move(todo));
    }
    m_links.setActionTodos(std::move(todos));
    setCurrentDailyReview(review);
    m_links.reconcileDayPlanSelection(reviewDay, cal);
    m_context.reportStorageSuccess(operation);
    return true;
}

// --- routing ---

void DailyCloseStore::resetDailyHandoffReport()
{
    cancelDailyHandoffReportTasks();
    ++m_dailyHandoffReportGeneration;
    m_dailyHandoffReportBatchID.reset();
    m_dailyHandoffReportRequestSnapshot.reset();
    m_dailyHandoffReportRequestIDs.clear();
    if (m_dailyHandoffReport) {
        m_dailyHandoffReport.reset();
        Q_EMIT dailyHandoffReportChanged();
    }
    setDailyHandoffReportPhase(ReportPhase::idle);
    setDailyHandoffReportErrorCategory(std::nullopt);
    setAllDailyHandoffComponents(ReportComponentPhase::idle);
}

void DailyCloseStore::beginDailyHandoff(const QDateTime& at, const Calendar& cal)
{
    const auto reviewDate = dailyHandoffReviewDate(at, cal);
    if (!reviewDate)
        return;
    resetDailyHandoffReport();
    setDailyHandoffDraft(beginDailyClose(at, reviewDate, cal));
    setDailyHandoffRoute(DailyHandoffRoute::composing);
    persistDailyReviewDraft(at);
    m_links.setSelectedSection(ShellSection::dailyShutdown);
}

void DailyCloseStore::openDailyHandoffDestination(const QDateTime& at, const Calendar& cal)
{
    switch (m_dailyHandoffRoute) {
    case DailyHandoffRoute::composing:
        if (m_dailyHandoffSource && m_dailyHandoffSource->phase == DailyHandoffSourceState::Phase::fullZedeRivi)
            returnToDailyHandoffFromSource();
        else
            m_links.setSelectedSection(ShellSection::dailyShutdown);
        return;
    case DailyHandoffRoute::savedReceipt:
        m_links.setSelectedSection(ShellSection::dailyShutdown);
        return;
    case DailyHandoffRoute::hidden:
        break;
    }
    if (!dailyHandoffReviewDate(at, cal)) {
        m_links.showCurrentEvidenceDay(at, cal);
    }
    if (savedReviewForReviewDate(at, cal))
        showDailyHandoffReceipt(at, cal);
    else
        beginDailyHandoff(at, cal);
}

void DailyCloseStore::reopenDailyHandoff(const QDateTime& at, const Calendar& cal)
{
    if (!savedReviewForReviewDate(at, cal))
        return;
    resetDailyHandoffReport();
    setDailyHandoffDraft(beginDailyClose(at, dailyHandoffReviewDate(at, cal), cal));
    setDailyHandoffSource(std::nullopt);
    setDailyHandoffRoute(DailyHandoffRoute::composing);
    persistDailyReviewDraft(at);
    m_links.setSelectedSection(ShellSection::dailyShutdown);
}

void DailyCloseStore::showDailyHandoffReceipt(const QDateTime& at, const Calendar& cal)
{
    auto review = savedReviewForReviewDate(at, cal);
    if (!review)
        return;
    setCurrentDailyReview(std::move(review));
    resetDailyHandoffReport();
    setDailyHandoffDraft(std::nullopt);
    setDailyHandoffSource(std::nullopt);
    setDailyHandoffRoute(DailyHandoffRoute::savedReceipt);
    m_links.setSelectedSection(ShellSection::dailyShutdown);
}

bool DailyCloseStore::completeDailyHandoff(const QDateTime& at, const Calendar& cal)
{
    if (!m_dailyHandoffDraft)
        return false;
    if (!completeDailyClose(*m_dailyHandoffDraft, at, m_links.todayFlow().date, cal))
        return false;
    resetDailyHandoffReport();
    setDailyHandoffDraft(std::nullopt);
    setDailyHandoffSource(std::nullopt);
    setDailyHandoffRoute(DailyHandoffRoute::savedReceipt);
    m_links.setSelectedSection(ShellSection::dailyShutdown);
    return true;
}

void DailyCloseStore::cancelDailyHandoff()
{
    discardDailyHandoffPresentation();
    m_links.setSelectedSection(ShellSection::zedeRivi);
}

void DailyCloseStore::closeDailyHandoffReceipt()
{
    cancelDailyHandoff();
}

void DailyCloseStore::returnToDailyHandoffFromSource()
{
    if (m_dailyHandoffRoute != DailyHandoffRoute::composing || !m_dailyHandoffSource
        || m_dailyHandoffSource->phase != DailyHandoffSourceState::Phase::fullZedeRivi)
        return;
    auto source = *m_dailyHandoffSource;
    source.phase = DailyHandoffSourceState::Phase::overlay;
    source.didFocusFullZedeRivi = false;
    setDailyHandoffSource(std::move(source));
    m_links.setSelectedSection(ShellSection::dailyShutdown);
}

void DailyCloseStore::focusSavedReviewSources(const DailyReview& review)
{
    std::optional<QUuid> first;
    for (const QUuid& id : review.evidenceBlockIDs) {
        const auto block = std::find_if(
            m_links.todayFlow().blocks.begin(), m_links.todayFlow().blocks.end(), [&](const TimeBlock& b) { return b.id == id; });
        if (block != m_links.todayFlow().blocks.end() && block->state != TimeBlockState::skipped) {
            first = id;
            break;
        }
    }
    if (!first)
        return;
    m_links.setSelectedSection(ShellSection::zedeRivi);
    auto flow = m_links.todayFlow();
    flow.selectedFocusSessionId.reset();
    m_links.setTodayFlow(std::move(flow));
    m_links.setPrimaryTimeBlockSelection(first);
    m_links.advanceTimelineSelectionFocus();
}

bool DailyCloseStore::hasNewActivityAfterCurrentReview(const QDateTime& at, const Calendar& cal) const
{
    if (!m_currentDailyReview || m_currentDailyReview->localDateKey != ActionFeedbackCalendar::dayKey(at, cal))
        return false;
    const QDateTime& saved = m_currentDailyReview->lastCompletedAt;
    return std::any_of(m_links.todayFlow().activitySegments.begin(), m_links.todayFlow().activitySegments.end(),
        [&](const ActivitySegment& segment) { return !segment.isIdle && segment.endAt > saved; });
}


// --- the next morning's return card ---

bool DailyCloseStore::isDailyHandoffReturnAcknowledged(const QUuid& reviewID, const QString& targetDateKey) const
{
    if (!m_handoffReturnAcknowledgments)
        return false;
    const auto value = m_handoffReturnAcknowledgments->value(QStringLiteral("collapsedReturnKeys"));
    const auto* keys = value ? std::get_if<QStringList>(&*value) : nullptr;
    if (!keys)
        return false;
    return keys->contains(reviewID.toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('|') + targetDateKey);
}

DailyCloseStore::DailyHandoffReturnPresentation DailyCloseStore::dailyHandoffReturnPresentation(const QDateTime& at, const Calendar& cal) const
{
    if (!cal.isSameDay(m_links.todayFlow().date, at) || !m_previousDailyReview)
        return DailyHandoffReturnPresentation::hidden;
    const QDateTime yesterday = cal.addingDays(-1, at);
    if (!yesterday.isValid() || m_previousDailyReview->localDateKey != ActionFeedbackCalendar::dayKey(yesterday, cal))
        return DailyHandoffReturnPresentation::hidden;
    const QString target = ActionFeedbackCalendar::dayKey(at, cal);
    const auto& session = m_dailyHandoffReturnSessionState;
    if (session && session->reviewID == m_previousDailyReview->id && session->targetDateKey == target)
        return session->expanded ? DailyHandoffReturnPresentation::expanded : DailyHandoffReturnPresentation::collapsed;
    return isDailyHandoffReturnAcknowledged(m_previousDailyReview->id, target) ? DailyHandoffReturnPresentation::collapsed
                                                                               : DailyHandoffReturnPresentation::expanded;
}

std::optional<DailyHandoffReturnProjection> DailyCloseStore::dailyHandoffReturnProjection(const QDateTime& at, const Calendar& cal) const
{
    if (dailyHandoffReturnPresentation(at, cal) == DailyHandoffReturnPresentation::hidden || !m_previousDailyReview)
        return std::nullopt;
    const auto target = DailyHandoffReturnProjection::addressedDateKey(m_previousDailyReview->localDateKey, cal);
    if (!target)
        return std::nullopt;
    return DailyHandoffReturnProjection::make(*m_previousDailyReview, m_links.actionTodos(), *target);
}

void DailyCloseStore::reopenDailyHandoffReturn(const QDateTime& at, const Calendar& cal)
{
    if (dailyHandoffReturnPresentation(at, cal) != DailyHandoffReturnPresentation::collapsed || !m_previousDailyReview)
        return;
    setDailyHandoffReturnSessionState(
        DailyHandoffReturnSessionState { m_previousDailyReview->id, ActionFeedbackCalendar::dayKey(at, cal), true });
}

// --- the online report ---

namespace {

constexpr DailyHandoffReportComponent allComponents[] { DailyHandoffReportComponent::mainAdvance,
    DailyHandoffReportComponent::reflections, DailyHandoffReportComponent::tomorrowEntry };

const char* categoryName(ReportErrorCategory category)
{
    switch (category) {
    case ReportErrorCategory::configuration:
        return "configuration";
    case ReportErrorCategory::transport:
        return "transport";
    case ReportErrorCategory::server:
        return "server";
    case ReportErrorCategory::validation:
        return "validation";
    }
    return "transport";
}

QString canonicalID(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

void DailyCloseStore::setDailyHandoffReportRunner(DailyHandoffReportRunner runner, IdentifierSource identifiers)
{
    m_dailyHandoffReportRunner = std::move(runner);
    m_dailyHandoffReportIdentifiers = std::move(identifiers);
}

const DailyHandoffReportRunner& DailyCloseStore::dailyHandoffReportRunner()
{
    if (!m_dailyHandoffReportRunner)
        m_dailyHandoffReportRunner = ::dailyHandoffReportRunner(m_dailyHandoffReportClient);
    return *m_dailyHandoffReportRunner;
}

bool DailyCloseStore::canRequestDailyHandoffReport()
{
    return m_links.insightReportsEnabled() && static_cast<bool>(dailyHandoffReportRunner());
}

ReportComponentState DailyCloseStore::dailyHandoffReportComponentState(DailyHandoffReportComponent component) const
{
    const auto found = m_dailyHandoffReportComponentStates.find(component);
    return found == m_dailyHandoffReportComponentStates.end() ? ReportComponentState {} : found->second;
}

void DailyCloseStore::setDailyHandoffComponent(
    DailyHandoffReportComponent component, ReportComponentPhase phase, std::optional<ReportErrorCategory> category)
{
    auto states = m_dailyHandoffReportComponentStates;
    states[component] = ReportComponentState { phase, category };
    setDailyHandoffReportComponentStates(std::move(states));
}

void DailyCloseStore::setAllDailyHandoffComponents(ReportComponentPhase phase, std::optional<ReportErrorCategory> category)
{
    DailyHandoffReportComponentStates states;
    for (const auto component : allComponents)
        states[component] = ReportComponentState { phase, category };
    setDailyHandoffReportComponentStates(std::move(states));
}

void DailyCloseStore::refreshDailyHandoffReportPhase()
{
    std::vector<ReportComponentState> states;
    std::optional<ReportErrorCategory> first;
    for (const auto component : allComponents) {
        states.push_back(dailyHandoffReportComponentState(component));
        if (!first && states.back().errorCategory)
            first = states.back().errorCategory;
    }
    const auto any = [&](std::initializer_list<ReportComponentPhase> phases) {
        return std::any_of(states.begin(), states.end(), [&](const ReportComponentState& s) {
            return std::find(phases.begin(), phases.end(), s.phase) != phases.end();
        });
    };
    const bool allUnavailable = std::all_of(
        states.begin(), states.end(), [](const ReportComponentState& s) { return s.phase == ReportComponentPhase::unavailable; });
    if (any({ ReportComponentPhase::loading })) {
        setDailyHandoffReportPhase(ReportPhase::loading);
        setDailyHandoffReportErrorCategory(std::nullopt);
    } else if (any({ ReportComponentPhase::ready, ReportComponentPhase::empty })) {
        setDailyHandoffReportPhase(ReportPhase::ready);
        setDailyHandoffReportErrorCategory(std::nullopt);
    } else if (allUnavailable) {
        setDailyHandoffReportPhase(ReportPhase::unavailable);
        setDailyHandoffReportErrorCategory(first);
    } else if (any({ ReportComponentPhase::failed })) {
        setDailyHandoffReportPhase(m_dailyHandoffReport ? ReportPhase::ready : ReportPhase::failed);
        setDailyHandoffReportErrorCategory(first);
    } else {
        setDailyHandoffReportPhase(ReportPhase::idle);
        setDailyHandoffReportErrorCategory(std::nullopt);
    }
}

void DailyCloseStore::cancelDailyHandoffReportTasks()
{
    auto tasks = std::move(m_dailyHandoffReportTasks);
    m_dailyHandoffReportTasks.clear();
    for (auto& [component, task] : tasks) {
        *task.cancelled = true;
        if (task.call)
            task.call->cancel();
    }
}

void DailyCloseStore::retryDailyHandoffReport(const QDateTime& at, const Calendar& cal)
{
    if (m_dailyHandoffRoute != DailyHandoffRoute::composing || !m_dailyHandoffDraft
        || ActionFeedbackCalendar::dayKey(m_links.todayFlow().date, cal) != m_dailyHandoffDraft->localDateKey)
        return;
    requestDailyHandoffReport(m_links.todayFlow().date, at, cal);
}

void DailyCloseStore::requestDailyHandoffReport(const QDateTime& reviewDate, const QDateTime& at, const Calendar& cal)
{
    cancelDailyHandoffReportTasks();
    const int generation = ++m_dailyHandoffReportGeneration;
    m_dailyHandoffReportRequestIDs.clear();
    setDailyHandoffReportErrorCategory(std::nullopt);
    if (!m_links.insightReportsEnabled() || !dailyHandoffReportRunner()) {
        setAllDailyHandoffComponents(ReportComponentPhase::unavailable, ReportErrorCategory::configuration);
        refreshDailyHandoffReportPhase();
        return;
    }
    DailyHandoffReportRequest::Inputs inputs;
    inputs.requestId = m_dailyHandoffReportIdentifiers();
    inputs.blocks = m_links.todayFlow().blocks;
    const QString dayKey = ActionFeedbackCalendar::dayKey(reviewDate, cal);
    for (const auto& todo : m_links.actionTodos()) {
        if (todo.address.isDay(dayKey) && todo.state != ActionTodoState::dropped)
            inputs.todos.push_back(todo);
    }
    inputs.directions = m_links.directions();
    // The roles come from the reviewed day's own plan: the published one when it is that day's,
    // else that day's stored plan; an unreadable plan gives every todo the role "today".
    std::optional<DayPlanSelection> plan;
    if (m_links.dayPlanSelection().localDateKey == dayKey) {
        plan = m_links.dayPlanSelection();
    } else if (m_context.dayPlanRepository()) {
        try {
            plan = m_context.dayPlanRepository()->loadDayPlanSelection(dayKey);
        } catch (...) {
            plan.reset();
        }
    }
    if (plan) {
        inputs.coreTodoID = plan->coreTodoID;
        inputs.selectedTodoIDs = std::set<QUuid>(plan->taskTodoIDs.begin(), plan->taskTodoIDs.end());
    }
    inputs.contexts = m_links.weekPlanContexts();
    inputs.previousReview = m_previousDailyReview;
    inputs.draft = m_dailyHandoffDraft;
    inputs.date = reviewDate;
    inputs.now = at;
    const QString version = QCoreApplication::applicationVersion();
    const QStringList languages = QLocale::system().uiLanguages();
    inputs.client = { version.isEmpty() ? QStringLiteral("0.1.0") : version,
        languages.isEmpty() ? QStringLiteral("zh-Hans") : languages.first(), cal.timeZoneId() };
    auto snapshot = DailyHandoffReportRequest::make(inputs, cal);
    if (snapshot.blockCount < 1) {
        setAllDailyHandoffComponents(ReportComponentPhase::unavailable, ReportErrorCategory::validation);
        refreshDailyHandoffReportPhase();
        return;
    }
    const QUuid batch = m_dailyHandoffReportIdentifiers();
    m_dailyHandoffReportBatchID = batch;
    m_dailyHandoffReportRequestSnapshot = snapshot;
    setAllDailyHandoffComponents(ReportComponentPhase::loading);
    setDailyHandoffReportPhase(ReportPhase::loading);
    for (const auto component : allComponents)
        startDailyHandoffReportComponent(component, snapshot, batch, generation);
}

void DailyCloseStore::retryDailyHandoffReportComponent(DailyHandoffReportComponent component, const QDateTime&, const Calendar& cal)
{
    if (m_dailyHandoffRoute != DailyHandoffRoute::composing || !m_dailyHandoffDraft || !m_dailyHandoffReportRequestSnapshot
        || !m_dailyHandoffReportBatchID || m_dailyHandoffReportRequestSnapshot->date != m_dailyHandoffDraft->localDateKey
        || ActionFeedbackCalendar::dayKey(m_links.todayFlow().date, cal) != m_dailyHandoffDraft->localDateKey)
        return;
    if (!m_links.insightReportsEnabled() || !dailyHandoffReportRunner()) {
        setDailyHandoffComponent(component, ReportComponentPhase::unavailable, ReportErrorCategory::configuration);
        refreshDailyHandoffReportPhase();
        return;
    }
    startDailyHandoffReportComponent(
        component, *m_dailyHandoffReportRequestSnapshot, *m_dailyHandoffReportBatchID, m_dailyHandoffReportGeneration);
}

void DailyCloseStore::startDailyHandoffReportComponent(
    DailyHandoffReportComponent component, const DailyHandoffReportRequest& snapshot, const QUuid& batchID, int generation)
{
    if (auto running = m_dailyHandoffReportTasks.find(component); running != m_dailyHandoffReportTasks.end()) {
        auto task = running->second;
        m_dailyHandoffReportTasks.erase(running);
        *task.cancelled = true;
        if (task.call)
            task.call->cancel();
    }
    const QUuid requestID = m_dailyHandoffReportIdentifiers();
    DailyHandoffReportRequest copy = snapshot;
    copy.requestId = canonicalID(requestID);
    copy.generationBatchId = canonicalID(batchID);
    copy.component = component;
    m_dailyHandoffReportRequestIDs[component] = copy.requestId;
    setDailyHandoffComponent(component, ReportComponentPhase::loading);
    refreshDailyHandoffReportPhase();
    const QString batchText = canonicalID(batchID);
    const QString componentName = reportComponentName(component);
    qCInfo(lcDailyHandoffReport, "batch=%s component=%s request=%s phase=started", qUtf8Printable(batchText),
        qUtf8Printable(componentName), qUtf8Printable(copy.requestId));

    auto cancelled = std::make_shared<bool>(false);
    auto elapsed = std::make_shared<QElapsedTimer>();
    elapsed->start();
    QPointer<DailyCloseStore> self(this);
    // Registered before the call: a runner may answer before it returns.
    m_dailyHandoffReportTasks[component] = DailyHandoffReportTask { nullptr, cancelled };
    auto call = dailyHandoffReportRunner()(copy,
        [self, cancelled, elapsed, component, batchID, generation, copy, batchText, componentName](DailyHandoffReportResult result) {
            if (*cancelled || !self)
                return;
            DailyCloseStore& store = *self;
            if (generation != store.m_dailyHandoffReportGeneration || store.m_dailyHandoffReportBatchID != batchID)
                return;
            const auto id = store.m_dailyHandoffReportRequestIDs.find(component);
            if (id == store.m_dailyHandoffReportRequestIDs.end() || id->second != copy.requestId)
                return;
            const qint64 latency = elapsed->elapsed();
            if (auto* error = std::get_if<ReportClientError>(&result)) {
                const ReportErrorCategory category = error->category();
                store.setDailyHandoffComponent(component, ReportComponentPhase::failed, category);
                store.m_dailyHandoffReportTasks.erase(component);
                store.refreshDailyHandoffReportPhase();
                qCCritical(lcDailyHandoffReport, "batch=%s component=%s request=%s phase=failed category=%s latencyMs=%lld",
                    qUtf8Printable(batchText), qUtf8Printable(componentName), qUtf8Printable(copy.requestId),
                    categoryName(category), static_cast<long long>(latency));
                return;
            }
            if (store.m_dailyHandoffRoute != DailyHandoffRoute::composing || !store.m_dailyHandoffDraft
                || store.m_dailyHandoffDraft->localDateKey != copy.date)
                return;
            const auto& report = std::get<DailyHandoffReport>(result);
            store.m_dailyHandoffReport = store.m_dailyHandoffReport.value_or(DailyHandoffReport::empty()).replacing(component, report);
            Q_EMIT store.dailyHandoffReportChanged();
            if (store.m_dailyHandoffDraft) {
                auto draft = *store.m_dailyHandoffDraft;
                draft.reportEvidenceBlockIDs = store.m_dailyHandoffReport->evidenceBlockIDs();
                store.setDailyHandoffDraft(std::move(draft));
            }
            bool filled = false;
            switch (component) {
            case DailyHandoffReportComponent::mainAdvance:
                filled = report.candidateJudgment.has_value();
                break;
            case DailyHandoffReportComponent::reflections:
                filled = !report.reflections.empty();
                break;
            case DailyHandoffReportComponent::tomorrowEntry:
                filled = !report.continuations.empty();
                break;
            }
            store.setDailyHandoffComponent(component, filled ? ReportComponentPhase::ready : ReportComponentPhase::empty);
            store.m_dailyHandoffReportTasks.erase(component);
            store.refreshDailyHandoffReportPhase();
            qCInfo(lcDailyHandoffReport, "batch=%s component=%s request=%s phase=completed latencyMs=%lld blocks=%lld",
                qUtf8Printable(batchText), qUtf8Printable(componentName), qUtf8Printable(copy.requestId),
                static_cast<long long>(latency), static_cast<long long>(report.evidenceBlockIDs().size()));
        });
    if (auto task = m_dailyHandoffReportTasks.find(component); task != m_dailyHandoffReportTasks.end() && task->second.cancelled == cancelled)
        task->second.call = call;
}

void DailyCloseStore::adoptDailyHandoffProgress(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (m_dailyHandoffRoute != DailyHandoffRoute::composing || !m_dailyHandoffReport
        || !m_dailyHandoffReport->candidateJudgment
        || dailyHandoffReportComponentState(DailyHandoffReportComponent::mainAdvance).phase == ReportComponentPhase::loading
        || trimmed.isEmpty() || !m_dailyHandoffDraft)
        return;
    auto draft = *m_dailyHandoffDraft;
    draft.progressDecision = DailyProgressDecision::makeText(trimmed);
    setDailyHandoffDraft(std::move(draft));
}

// --- loading, the draft's autosave and leaving ---

void DailyCloseStore::reloadDailyHandoffReturnContext(const QDateTime& at, const Calendar& cal)
{
    if (!m_context.actionFeedbackRepository()) {
        setPreviousDailyReview(std::nullopt);
        return;
    }
    try {
        const auto previousDay = CalendarSteps::addingDays(cal, -1, at);
        if (!previousDay) {
            setPreviousDailyReview(std::nullopt);
            return;
        }
        setPreviousDailyReview(
            m_context.actionFeedbackRepository()->loadDailyReview(ActionFeedbackCalendar::dayKey(*previousDay, cal)));
    } catch (...) {
        setPreviousDailyReview(std::nullopt);
    }
}

void DailyCloseStore::setDailyHandoffDraft(std::optional<DailyCloseDraft> value)
{
    m_dailyHandoffDraft = std::move(value);
    Q_EMIT dailyHandoffDraftChanged();
    if (m_dailyHandoffRoute == DailyHandoffRoute::composing && m_dailyHandoffDraft)
        persistDailyReviewDraft(m_context.now());
}

void DailyCloseStore::persistDailyReviewDraft(const QDateTime& at)
{
    static const QString operation = QStringLiteral("dailyReviewDraft");
    if (!m_dailyHandoffDraft || !m_context.actionFeedbackRepository())
        return;
    try {
        if (m_context.repository()->isReadOnly())
            throw PersistenceError::sqlite(QStringLiteral("Read-only repository cannot save Daily Review draft."));
        m_context.actionFeedbackRepository()->saveDailyReviewDraft(PersistedDailyReviewDraft::make(*m_dailyHandoffDraft, at));
    } catch (...) {
        m_context.reportStorageFailure(operation, PersistenceState::saveFailed(AppStoreErrors::describeCurrent()));
        return;
    }
    m_context.reportStorageSuccess(operation);
}

void DailyCloseStore::discardDailyHandoffPresentation()
{
    resetDailyHandoffReport();
    setDailyHandoffDraft(std::nullopt);
    setDailyHandoffSource(std::nullopt);
    setDailyHandoffRoute(DailyHandoffRoute::hidden);
}

void DailyCloseStore::focusDailyHandoffSourceIfNeeded()
{
    const bool inFullZedeRivi
        = m_dailyHandoffSource && m_dailyHandoffSource->phase == DailyHandoffSourceState::Phase::fullZedeRivi;
    if (m_dailyHandoffRoute != DailyHandoffRoute::composing || !inFullZedeRivi || m_dailyHandoffSource->didFocusFullZedeRivi
        || !m_links.todayFlow().selectedBlockId)
        return;
    auto source = *m_dailyHandoffSource;
    source.didFocusFullZedeRivi = true;
    setDailyHandoffSource(std::move(source));
    m_links.advanceTimelineSelectionFocus();
}

void DailyCloseStore::cancelDailyHandoffIfReviewedDayChanged(const Calendar& cal)
{
    const QString key = ActionFeedbackCalendar::dayKey(m_links.todayFlow().date, cal);
    if (m_dailyHandoffRoute == DailyHandoffRoute::composing && m_dailyHandoffDraft) {
        if (m_dailyHandoffDraft->localDateKey != key) {
            discardDailyHandoffPresentation();
            m_links.setSelectedSection(ShellSection::zedeRivi);
        }
        return;
    }
    if (m_dailyHandoffRoute == DailyHandoffRoute::savedReceipt && m_currentDailyReview
        && m_currentDailyReview->localDateKey != key) {
        discardDailyHandoffPresentation();
        if (m_links.selectedSection() == ShellSection::dailyShutdown)
            m_links.setSelectedSection(ShellSection::zedeRivi);
    }
}

// --- the source locator ---

DailyHandoffSourceLocatorProjection DailyCloseStore::dailyHandoffSourceProjection(
    const std::vector<QUuid>& sourceBlockIDs, const Calendar& cal) const
{
    // The flow's own now, not the wall clock.
    const TodayZedeRiviViewState& flow = m_links.todayFlow();
    return DailyHandoffSourceLocatorProjection::make(sourceBlockIDs, flow.blocks, flow.date, flow.now, cal);
}

void DailyCloseStore::openDailyHandoffSource(DailyHandoffSourceState source)
{
    if (m_dailyHandoffRoute != DailyHandoffRoute::composing || !m_dailyHandoffDraft || source.sourceBlockIDs.empty())
        return;
    source.localDateKey = m_dailyHandoffDraft->localDateKey;
    source.phase = DailyHandoffSourceState::Phase::overlay;
    source.didFocusFullZedeRivi = false;
    setDailyHandoffSource(std::move(source));
}

void DailyCloseStore::closeDailyHandoffSourceLocator()
{
    // A trip in the full time flow ends only by returning to the close.
    if (m_dailyHandoffSource && m_dailyHandoffSource->phase == DailyHandoffSourceState::Phase::overlay)
        setDailyHandoffSource(std::nullopt);
}

void DailyCloseStore::openDailyHandoffFullZedeRivi()
{
    if (m_dailyHandoffRoute != DailyHandoffRoute::composing || !m_dailyHandoffSource
        || m_dailyHandoffSource->phase != DailyHandoffSourceState::Phase::overlay)
        return;
    if (!m_dailyHandoffDraft || m_dailyHandoffDraft->localDateKey != m_dailyHandoffSource->localDateKey)
        return;
    const auto projection = dailyHandoffSourceProjection(m_dailyHandoffSource->sourceBlockIDs, m_context.calendar());
    if (projection.orderedSources.empty())
        return;
    auto source = *m_dailyHandoffSource;
    source.phase = DailyHandoffSourceState::Phase::fullZedeRivi;
    source.didFocusFullZedeRivi = false;
    setDailyHandoffSource(std::move(source));
    // A plain assignment: the section's own selection would reload the day.
    m_links.setSelectedSection(ShellSection::zedeRivi);
    auto flow = m_links.todayFlow();
    flow.selectedFocusSessionId.reset();
    m_links.setTodayFlow(std::move(flow));
    m_links.setPrimaryTimeBlockSelection(projection.orderedSources.front().id);
}
