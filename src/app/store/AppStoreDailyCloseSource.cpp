#include "app/store/AppStore.h"

DailyHandoffSourceLocatorProjection AppStore::dailyHandoffSourceProjection(
    const std::vector<QUuid>& sourceBlockIDs, const Calendar& cal) const
{
    // The flow's own now, not the wall clock.
    return DailyHandoffSourceLocatorProjection::make(sourceBlockIDs, m_todayFlow.blocks, m_todayFlow.date, m_todayFlow.now, cal);
}

void AppStore::openDailyHandoffSource(DailyHandoffSourceState source)
{
    if (m_dailyHandoffRoute != DailyHandoffRoute::composing || !m_dailyHandoffDraft || source.sourceBlockIDs.empty())
        return;
    source.localDateKey = m_dailyHandoffDraft->localDateKey;
    source.phase = DailyHandoffSourceState::Phase::overlay;
    source.didFocusFullZedeRivi = false;
    setDailyHandoffSource(std::move(source));
}

void AppStore::closeDailyHandoffSourceLocator()
{
    // A trip in the full time flow ends only by returning to the close.
    if (m_dailyHandoffSource && m_dailyHandoffSource->phase == DailyHandoffSourceState::Phase::overlay)
        setDailyHandoffSource(std::nullopt);
}

void AppStore::openDailyHandoffFullZedeRivi()
{
    if (m_dailyHandoffRoute != DailyHandoffRoute::composing || !m_dailyHandoffSource
        || m_dailyHandoffSource->phase != DailyHandoffSourceState::Phase::overlay)
        return;
    if (!m_dailyHandoffDraft || m_dailyHandoffDraft->localDateKey != m_dailyHandoffSource->localDateKey)
        return;
    const auto projection = dailyHandoffSourceProjection(m_dailyHandoffSource->sourceBlockIDs, calendar());
    if (projection.orderedSources.empty())
        return;
    auto source = *m_dailyHandoffSource;
    source.phase = DailyHandoffSourceState::Phase::fullZedeRivi;
    source.didFocusFullZedeRivi = false;
    setDailyHandoffSource(std::move(source));
    // A plain assignment: the section's own selection would reload the day.
    setSelectedSection(ShellSection::zedeRivi);
    auto flow = m_todayFlow;
    flow.selectedFocusSessionId.reset();
    setTodayFlow(std::move(flow));
    setPrimaryTimeBlockSelection(projection.orderedSources.front().id);
}
