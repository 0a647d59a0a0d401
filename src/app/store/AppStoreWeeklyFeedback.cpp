#include "app/store/AppStore.h"

#include "app/dayplan/DayPlanStore.h"

#include "core/planning/ActionFeedbackRepository.h"
#include "persistence/SQLiteZedeRiviRepository.h"

#include <QCoreApplication>
#include <QLocale>

void AppStore::installWeeklyFeedbackReport()
{
    m_weeklyFeedbackReportClient = m_environment.weeklyFeedbackReportClient
        ? m_environment.weeklyFeedbackReportClient()
        : OnlineClients::makeWeeklyFeedbackReportClient();
    WeeklyFeedbackReportRuns::Publisher publisher;
    publisher.phase = [this](ReportPhase phase) { setWeeklyFeedbackReportPhase(phase); };
    publisher.category = [this](std::optional<ReportErrorCategory> category) {
        setWeeklyFeedbackReportErrorCategory(category);
    };
    publisher.states = [this](const WeeklyFeedbackComponentStates& states) { setWeeklyFeedbackComponentStates(states); };
    publisher.reportChanged = [this] { Q_EMIT weeklyFeedbackReportChanged(); };
    publisher.weekKey = [this](std::optional<QString> key) { setWeeklyFeedbackReportWeekKey(std::move(key)); };
    publisher.acceptsAnswers = [this] { return m_weekPlanMode == WeekPlanMode::feedback; };
    m_weeklyFeedbackRuns = std::make_unique<WeeklyFeedbackReportRuns>(m_weeklyFeedbackReportClient, std::move(publisher));
}

const std::optional<WeeklyFeedbackReport>& AppStore::weeklyFeedbackReport() const { return m_weeklyFeedbackRuns->report(); }

int AppStore::weeklyFeedbackReportGeneration() const { return m_weeklyFeedbackRuns->generation(); }

ReportComponentState AppStore::weeklyFeedbackComponentState(WeeklyFeedbackReportComponent component) const
{
    return m_weeklyFeedbackRuns->state(component);
}

bool AppStore::isWeeklyFeedbackReportConfigured() const { return m_weeklyFeedbackRuns->isConfigured(); }

void AppStore::setWeeklyFeedbackReportRunner(WeeklyFeedbackReportRunner runner, IdentifierSource identifiers)
{
    m_weeklyFeedbackRuns->setRunner(std::move(runner), std::move(identifiers));
}

void AppStore::retryWeeklyFeedbackReport(const QDateTime& at, const Calendar& cal)
{
    WeeklyFeedbackReportRuns::Week week;
    week.isFeedbackMode = m_weekPlanMode == WeekPlanMode::feedback;
    week.insightAllowed = m_settings.ai.insight;
    week.weekKey = m_weekPlanWeekKey;
    week.allocation = &m_weekActualAllocation;
    week.contexts = &m_weekPlanContexts;
    week.previousAdjustment = m_previousWeeklyFeedback ? m_previousWeeklyFeedback->nextAdjustment : std::nullopt;
    week.directions = &m_direction.directions;
    week.todos = &m_dayPlan->actionTodos();
    if (m_repository) {
        week.loadBlocks = [repository = m_repository](const QDateTime& from, const QDateTime& to) {
            return repository->loadTimeBlocks(from, to);
        };
    }
    if (m_actionFeedbackRepository) {
        week.loadReview = [repository = m_actionFeedbackRepository](const QString& dayKey) {
            return repository->loadDailyReview(dayKey);
        };
    }
    const QString version = QCoreApplication::applicationVersion();
    const QStringList languages = QLocale::system().uiLanguages();
    week.client = { version.isEmpty() ? QStringLiteral("0.1.0") : version,
        languages.isEmpty() ? QStringLiteral("zh-Hans") : languages.first(), cal.timeZoneId() };
    m_weeklyFeedbackRuns->run(week, at, cal);
}

void AppStore::retryWeeklyFeedbackComponent(WeeklyFeedbackReportComponent component)
{
    m_weeklyFeedbackRuns->retry(
        component, m_weekPlanMode == WeekPlanMode::feedback, m_weekPlanWeekKey, m_settings.ai.insight);
}

bool AppStore::adoptWeeklyFeedbackReportCandidate(const QString& candidate, WeeklyFeedbackField field, const QDateTime& at)
{
    if (!weeklyFeedbackReport())
        return false;
    const QString trimmed = candidate.trimmed();
    if (trimmed.isEmpty())
        return false;
    std::optional<QString> current;
    switch (field) {
    case WeeklyFeedbackField::keptJudgment:
        current = m_weeklyFeedback.keptJudgment;
        break;
    case WeeklyFeedbackField::nextAdjustment:
        current = m_weeklyFeedback.nextAdjustment;
        break;
    case WeeklyFeedbackField::explicitNonAction:
        current = m_weeklyFeedback.explicitNonAction;
        break;
    }
    const QString text = current && !current->isEmpty() ? *current + QStringLiteral("\n\n") + trimmed : trimmed;
    return setWeeklyFeedback(field, text, at);
}
