#include "app/store/AppStore.h"
#include "ui/today/TodayScreenStore.h"

#include "app/timeline/ZedeRiviPresentationClock.h"
#include "core/ZedeRiviDayBoundary.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcTodayScreen, "app.pallamo.TodayScreen")

// A store operation that throws must not take the window down; the store publishes its
// own failures, so here it is only logged.
template <typename Operation> void guarded(const char* name, Operation operation)
{
    try {
        operation();
    } catch (const std::exception& error) {
        qCWarning(lcTodayScreen, "store operation failed operation=%s error=%s", name, error.what());
    } catch (...) {
        qCWarning(lcTodayScreen, "store operation failed operation=%s", name);
    }
}

} // namespace

AppStoreTodayScreenStore::AppStoreTodayScreenStore(AppStore& store, QObject* parent)
    : TodayScreenStore(parent)
    , m_store(store)
{
    for (auto signal : { &TimelineStore::todayFlowChanged, &TimelineStore::selectedTimeBlockIDsChanged,
             &TimelineStore::timelineSelectionFocusRevisionChanged, &TimelineStore::pendingReviewCompletionChanged })
        connect(&store.timeline(), signal, this, &TodayScreenStore::changed);
    connect(&store.timeline().zedeRiviPresentationClock(), &ZedeRiviPresentationClock::nowChanged, this,
        &TodayScreenStore::changed);
}

const TodayZedeRiviViewState& AppStoreTodayScreenStore::todayFlow() const { return m_store.timeline().todayFlow(); }

std::uint64_t AppStoreTodayScreenStore::todayFlowRevision() const { return m_store.timeline().todayFlowRevision(); }

QDateTime AppStoreTodayScreenStore::timelineNow() const { return m_store.timeline().zedeRiviPresentationNow(); }

bool AppStoreTodayScreenStore::displaysToday() const
{
    const Calendar calendar = m_store.calendar();
    return calendar.isSameDay(
        m_store.timeline().todayFlow().date, ZedeRiviDayBoundary::identifier(m_store.now(), calendar));
}

QSet<QUuid> AppStoreTodayScreenStore::selectedTimeBlockIDs() const
{
    const auto& ids = m_store.timeline().selectedTimeBlockIDs();
    return QSet<QUuid>(ids.begin(), ids.end());
}

std::uint64_t AppStoreTodayScreenStore::timelineSelectionFocusRevision() const
{
    return m_store.timeline().timelineSelectionFocusRevision();
}

std::optional<PendingReviewCompletionState> AppStoreTodayScreenStore::visiblePendingReviewCompletion() const
{
    return m_store.timeline().visiblePendingReviewCompletion();
}

std::int64_t AppStoreTodayScreenStore::pendingReviewCount() const
{
    return static_cast<std::int64_t>(m_store.timeline().pendingReviewBlocks().size());
}

QDateTime AppStoreTodayScreenStore::wallClockNow() const { return m_store.now(); }

Calendar AppStoreTodayScreenStore::calendar() const { return m_store.calendar(); }

void AppStoreTodayScreenStore::selectBlockAndGenerateSuggestionIfRecording(const QUuid& id)
{
    guarded("selectBlock", [&] { m_store.timeline().selectBlockAndGenerateSuggestionIfRecording(id); });
}

void AppStoreTodayScreenStore::toggleTimeBlockSelection(const QUuid& id)
{
    guarded("toggleTimeBlockSelection", [&] { m_store.timeline().toggleTimeBlockSelection(id); });
}

void AppStoreTodayScreenStore::createManualTimeBlock(const QDateTime& from, const QDateTime& to)
{
    guarded("createManualTimeBlock", [&] { m_store.timeline().createManualTimeBlock(from, to); });
}

void AppStoreTodayScreenStore::updateTimeBlockBoundary(
    const QUuid& id, const QDateTime& startAt, const QDateTime& endAt)
{
    guarded("updateTimeBlockBoundary", [&] { m_store.timeline().updateTimeBlockBoundary(id, startAt, endAt); });
}

void AppStoreTodayScreenStore::classifyIdleBlock(const QUuid& id, const QString& option)
{
    guarded("classifyIdleBlock", [&] { m_store.timeline().classifyIdleBlock(id, option); });
}

void AppStoreTodayScreenStore::selectFocusSession(const QUuid& id)
{
    guarded("selectFocusSession", [&] { m_store.timeline().selectFocusSession(id); });
}

void AppStoreTodayScreenStore::openPendingReviewInbox()
{
    guarded("openPendingReviewInbox", [&] { m_store.timeline().openPendingReviewInbox(); });
}

void AppStoreTodayScreenStore::openDailyHandoffFromPendingReviewCompletion(const QDateTime& now, const Calendar& calendar)
{
    guarded("openDailyHandoffFromPendingReviewCompletion",
        [&] { m_store.openDailyHandoffFromPendingReviewCompletion(now, calendar); });
}
