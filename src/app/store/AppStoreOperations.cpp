#include "app/store/AppStore.h"

#include "app/dailyclose/DailyCloseStore.h"
#include "app/dayplan/DayPlanStore.h"
#include "app/projects/ProjectsStore.h"
#include "app/weekplan/WeekPlanStore.h"

#include <QScopeGuard>

#include <utility>

// Navigation and quick capture.

// --- navigation ---

namespace {

bool sourceShownInFullZedeRivi(const std::optional<DailyHandoffSourceState>& source)
{
    return source && source->phase == DailyHandoffSourceState::Phase::fullZedeRivi;
}

} // namespace

void AppStore::selectShellSection(ShellSection section, const QDateTime& at, const Calendar& cal)
{
    const bool outer = std::exchange(m_selectingShellSection, true);
    const auto restore = qScopeGuard([this, outer] { m_selectingShellSection = outer; });
    const bool alreadySelected = m_selectedSection == section;
    if (section == ShellSection::settings) {
        setIsSettingsPresented(true);
        return;
    }
    if (section == ShellSection::dailyShutdown) {
        m_dailyClose->openDailyHandoffDestination(at, cal);
        return;
    }
    if (section == ShellSection::dayPlan && m_dailyClose->dailyHandoffRoute() != DailyHandoffRoute::hidden) {
        if (m_dailyClose->dailyHandoffRoute() == DailyHandoffRoute::composing && sourceShownInFullZedeRivi(m_dailyClose->dailyHandoffSource()))
            m_dailyClose->returnToDailyHandoffFromSource();
        else
            setSelectedSection(ShellSection::dailyShutdown);
        return;
    }
    if (section == ShellSection::zedeRivi && m_dailyClose->dailyHandoffRoute() == DailyHandoffRoute::composing
        && sourceShownInFullZedeRivi(m_dailyClose->dailyHandoffSource())) {
        setSelectedSection(ShellSection::zedeRivi);
        return;
    }
    if (m_dailyClose->dailyHandoffRoute() == DailyHandoffRoute::savedReceipt)
        m_dailyClose->discardDailyHandoffPresentation();
    switch (section) {
    case ShellSection::dayPlan:
        m_dayPlan->reloadDayPlanSelection(at, at, cal);
        m_weekPlan->reloadWeekPlan(at, at, cal);
        break;
    case ShellSection::weeklyFeedback:
        if (!alreadySelected)
            m_weekPlan->reloadWeeklyFeedbackEntry(at, cal);
        break;
    case ShellSection::weekPlan:
        if (!alreadySelected)
            m_weekPlan->reloadWeekPlan(at, at, cal);
        break;
    case ShellSection::project:
        m_weekPlan->reloadWeekPlan(at, at, cal);
        m_projects->reloadProjectCatalog();
        break;
    default:
        break;
    }
    if (section == ShellSection::weeklyFeedback)
        m_weekPlan->setWeekPlanMode(WeekPlanMode::feedback);
    if (section == ShellSection::weekPlan) {
        m_weekPlan->setWeekPlanMode(WeekPlanMode::plan);
        m_weekPlan->weeklyFeedbackModeChanged();
    }
    setSelectedSection(section);
    if (section == ShellSection::records)
        m_timeline->setActivityCaptureStatus(m_timeline->latestActivityCaptureStatus());
}

void AppStore::openDailyHandoffFromPendingReviewCompletion(const QDateTime& at, const Calendar& cal)
{
    if (!m_timeline->visiblePendingReviewCompletion() || !m_timeline->pendingReviewBlocks().empty())
        return;
    m_timeline->setPendingReviewCompletion(std::nullopt);
    m_dailyClose->beginDailyHandoff(at, cal);
}

// --- quick capture ---

void AppStore::requestGlobalDayPlanComposer(DayPlanDestination destination, const std::optional<QUuid>& projectID)
{
    setGlobalCaptureRequest(GlobalCaptureRequest::todo(DayPlanComposerState { QString(), projectID, destination, std::nullopt }));
}

void AppStore::requestCurrentTimeBlockNote(const QDateTime& at)
{
    const auto target = StoreRules::resolveQuickNoteTarget(std::nullopt, at, m_timeline->todayFlow().blocks);
    if (target)
        setGlobalCaptureRequest(GlobalCaptureRequest::timeBlockNote(target->id, at));
    else
        setGlobalCaptureRequest(std::nullopt);
}

void AppStore::requestTimeBlockNote(const std::optional<QUuid>& blockID)
{
    if (blockID)
        setGlobalCaptureRequest(GlobalCaptureRequest::timeBlockNote(*blockID, std::nullopt));
    else
        setGlobalCaptureRequest(std::nullopt);
}

void AppStore::dismissGlobalCapture()
{
    setGlobalCaptureRequest(std::nullopt);
}
