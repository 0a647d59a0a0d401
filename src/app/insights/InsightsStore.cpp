#include "app/insights/InsightsStore.h"

#include "app/store/AppStoreErrors.h"
#include "app/store/StoreContext.h"
#include "core/HistoricalZedeRiviDayBoundary.h"
#include "core/TodayZedeRiviViewState.h"
#include "core/ZedeRiviDayBoundary.h"
#include "core/insights/InsightRangeFocusSessions.h"
#include "persistence/SQLiteZedeRiviRepository.h"

InsightsStore::InsightsStore(StoreContext& context, Hooks hooks, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_hooks(std::move(hooks))
{
}

void InsightsStore::loadInsightsRange(InsightRange kind, const QDateTime& anchorDate, const QDateTime& at, const Calendar& cal)
{
    loadInsightsRange(InsightRangeSelection::make(kind, anchorDate, at, cal));
}

void InsightsStore::loadInsightsRange(const InsightRangeSelection& selection)
{
    InsightRangeSnapshot snapshot;
    snapshot.selection = selection;
    if (const auto& repository = m_context.repository()) {
        try {
            snapshot.blocks = repository->loadTimeBlocks(selection.startDate, selection.endDate);
            // An away a past day left open is not shown with that day, so it counts nowhere.
            const QDateTime todayStart
                = ZedeRiviDayBoundary::rangeContaining(selection.now, Calendar(selection.timeZoneId)).start;
            std::erase_if(snapshot.blocks, [&](const TimeBlock& block) {
                return HistoricalZedeRiviDayBoundary::isOpenAwayBlock(block) && block.startAt < todayStart;
            });
            const auto sessions = repository->loadFocusSessions(selection.startDate, selection.endDate);
            std::vector<CapturedActivityEvent> events;
            if (!sessions.empty())
                events = repository->loadActivityEventsOverlapping(
                    selection.startDate, InsightRangeFocusSessions::effectiveNow(selection));
            snapshot.focusSessions = InsightRangeFocusSessions::project(
                sessions, events, snapshot.blocks, m_hooks.directionLabels(), selection);
        } catch (...) {
            snapshot.blocks.clear();
            snapshot.focusSessions.clear();
            setInsightRangeSnapshot(std::move(snapshot));
            setInsightRangeLoadError(AppStoreErrors::describeCurrent());
            return;
        }
        setInsightRangeSnapshot(std::move(snapshot));
        setInsightRangeLoadError(std::nullopt);
        return;
    }
    const Calendar cal(selection.timeZoneId);
    const TodayZedeRiviViewState& flow = m_hooks.todayFlow();
    if (selection.kind == InsightRange::day && cal.isSameDay(flow.date, selection.startDate)) {
        for (const auto& block : flow.blocks) {
            const QDateTime end = block.endAt.value_or(selection.now);
            if (block.startAt < selection.endDate && end > selection.startDate)
                snapshot.blocks.push_back(block);
        }
        snapshot.focusSessions = InsightRangeFocusSessions::overlapping(m_hooks.projectedFocusSessions(), selection);
        setInsightRangeSnapshot(std::move(snapshot));
        setInsightRangeLoadError(std::nullopt);
        return;
    }
    setInsightRangeSnapshot(std::move(snapshot));
    setInsightRangeLoadError(QStringLiteral("本地时间数据不可用"));
}

void InsightsStore::openInsightSource(const InsightSourceTarget& target, const std::optional<QDateTime>& sourceDay,
    const QDateTime& anchorDay, const QDateTime& at, const Calendar& cal)
{
    using K = InsightSourceTarget::Kind;
    if (sourceDay)
        m_hooks.selectZedeRiviDay(*sourceDay, at, cal);
    const std::vector<QUuid> blocks = target.contributingBlockIDs();
    switch (target.kind) {
    case K::day:
        m_hooks.showZedeRivi();
        return;
    case K::timeBlock:
        m_hooks.selectBlock(target.id);
        return;
    case K::timeBlocks:
        if (!blocks.empty()) {
            m_hooks.selectBlock(blocks.front());
        } else {
            m_hooks.selectZedeRiviDay(anchorDay, at, cal);
            m_hooks.showZedeRivi();
        }
        return;
    case K::focusSession:
        m_hooks.selectFocusSession(target.id);
        return;
    case K::direction:
        if (!blocks.empty()) {
            m_hooks.selectBlock(blocks.front());
        } else {
            m_hooks.showDirection(target.id);
        }
        return;
    }
}
