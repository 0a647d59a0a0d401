#include "app/store/AppStore.h"

#include "app/focus/FocusStore.h"

#include <algorithm>

// The focus store works on the shown day through these few roads; the time flow's redraft
// and capture intake reach it back through its feed.

FocusStore& AppStore::focus() { return *m_focusStore; }

const FocusStore& AppStore::focus() const { return *m_focusStore; }

void AppStore::constructFocus()
{
    FocusStore::Day day;
    day.flow = [this]() -> const TodayZedeRiviViewState& { return m_timeline->todayFlow(); };
    day.setFlow = [this](TodayZedeRiviViewState flow) { m_timeline->setTodayFlow(std::move(flow)); };
    day.setFocusSessions = [this](std::vector<FocusTimelineSession> sessions) {
        m_timeline->setTodayFocusSessions(std::move(sessions));
    };
    day.capturedActivityEvents = [this]() -> const std::vector<CapturedActivityEvent>& { return m_timeline->capturedActivityEvents(); };
    day.labels = [this]() -> const std::vector<DirectionLabel>& { return m_projects->direction().labels; };
    day.isTrackingPaused = [this] { return m_timeline->isTrackingPaused(); };
    day.appCategoryCatalog = [this]() -> const AppCategoryCatalog& { return m_settingsStore->appCategoryCatalog(); };
    day.isCurrentEvidenceDay = [this](const QDateTime& now, const Calendar& cal) { return m_timeline->isCurrentEvidenceDay(now, cal); };
    day.useCurrentEvidenceDay = [this](const QDateTime& now) {
        const Calendar cal = calendar();
        if (m_timeline->isCurrentEvidenceDay(now, cal))
            return;
        m_timeline->setFollowsCurrentEvidenceDay(true);
        m_timeline->loadZedeRiviDay(ZedeRiviDayBoundary::identifier(now, cal), now, cal);
    };
    day.refreshSummary = [this] { m_timeline->refreshSummary(); };
    day.redraftForDeclaredFocusContext = [this] {
        const QDateTime at = now();
        if (!m_timeline->isCurrentEvidenceDay(at, calendar()) || m_timeline->capturedActivityEvents().empty())
            return;
        m_timeline->applyLiveZedeRiviDraftIfPossible(
            m_timeline->capturedActivityEvents(), m_timeline->correctionSignals(), std::max(at, m_timeline->todayFlow().now));
    };
    day.openFocusSection = [this] { setSelectedSection(ShellSection::focus); };
    day.countNotchMenuBarSignal = [this](std::int64_t NotchMenuBarDogfoodSignals::*counter) {
        auto counters = m_timeline->notchMenuBarSignals();
        ++(counters.*counter);
        m_timeline->setNotchMenuBarSignals(counters);
    };
    FocusStore::Options options { m_environment.focusTimerFactory, m_environment.focusSound, m_environment.focusIdentifiers };
    m_focusStore = std::make_unique<FocusStore>(*this, std::move(day), std::move(options));
}
