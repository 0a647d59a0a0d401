// What the top panel's surfaces show and do: the members the widgets read for one moment
// and the panel actions, each a fixed sequence of store operations.
#include "app/focus/FocusStore.h"
#include "app/notch/NativeNotchView.h"

#include "app/agent/CodexCompletionController.h"
#include "app/preferences/PreferenceStore.h"
#include "app/dayplan/DayPlanStore.h"
#include "app/store/AppStore.h"
#include "app/today/ProjectColorPresentation.h"
#include "core/planning/DayPlanDestination.h"
#include "core/DefaultTodayData.h"
#include "core/FocusDuration.h"
#include "core/ShellSection.h"
#include "platform/linux/desktop/ReducedMotion.h"

#include <algorithm>

namespace {
using K = NotchSurfaceState::Kind;
using P = NotchPresentationMode;
} // namespace

QString NotchFocusAlignmentText::rawValue(NotchFocusAlignment alignment)
{
    switch (alignment) {
    case NotchFocusAlignment::aligned:
        return QStringLiteral("一致");
    case NotchFocusAlignment::drifted:
        return QStringLiteral("有些偏离");
    case NotchFocusAlignment::noJudgment:
        break;
    }
    return QStringLiteral("不判断");
}

std::optional<NotchFocusAlignment> NotchFocusAlignmentText::fromRawValue(const QString& text)
{
    for (NotchFocusAlignment a : all) {
        if (rawValue(a) == text)
            return a;
    }
    return std::nullopt;
}

bool NativeNotchView::reduceMotion() const
{
    return m_options.reduceMotion ? m_options.reduceMotion() : ReducedMotion::isReduced();
}

bool NativeNotchView::animatesTransitions() const
{
    const Options& o = m_options;
    const bool frozen = o.presentationDate || o.expandedInstrumentDate || o.compactGlintElapsedTime
        || o.reminderLightElapsedTime;
    return !frozen && !reduceMotion();
}

QDateTime NativeNotchView::now() const
{
    return m_store.now();
}

bool NativeNotchView::codexPermission() const
{
    const auto& current = m_reminders.current();
    return current && current->kind == CodexCompletionEvent::Kind::permission;
}

bool NativeNotchView::showsRecordingAura() const
{
    return NotchSurfaceRules::showsRecordingAura(
        presentation(), m_profile.mode() == NotchPlacementMode::hardwareNotch, surfaceState().kind);
}

QString NativeNotchView::expandedMastheadTitle() const
{
    return NotchSurfaceRules::expandedMastheadTitle(surfaceState().kind, codexPermission());
}

NotchScalePresentation NativeNotchView::scalePresentation(const QDateTime& at) const
{
    const Calendar calendar = m_store.calendar();
    const K kind = surfaceState().kind;
    if (kind == K::focusActive) {
        if (const auto& session = m_store.focus().focus().activeSession) {
            std::optional<QDateTime> plannedEnd;
            if (const auto seconds = FocusDurations::seconds(session->plannedDuration))
                plannedEnd = session->startedAt.addMSecs(
                    qint64((double(*seconds) + std::max(0.0, session->accumulatedPausedDuration)) * 1000));
            return NotchScalePresentation::focus(session->startedAt, plannedEnd, at, calendar);
        }
    }
    if (kind == K::manualBreak) {
        if (const auto running = m_store.focus().manualBreak(now()))
            return { NotchScaleRhythm::breakTime, DefaultTodayData::timeString(running->startedAt, calendar),
                DefaultTodayData::timeString(running->endedAt, calendar) };
    }
    return { NotchScaleRhythm::recording, DefaultTodayData::timeString(at.addSecs(-1800), calendar),
        DefaultTodayData::timeString(at.addSecs(1800), calendar) };
}

std::optional<QString> NativeNotchView::headerTime(const QDateTime& at) const
{
    switch (surfaceState().kind) {
    case K::recording:
        return DefaultTodayData::timeString(at, m_store.calendar());
    case K::focusActive:
    case K::focusPaused:
    case K::focusAttentionReminder:
        return m_store.focus().focusCompactTime(at);
    case K::manualBreak:
        return m_store.focus().manualBreakRemainingText(at).value_or(QStringLiteral("0:00"));
    case K::question:
        if (const auto block = questionBlock())
            return durationText(*block);
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

QString NativeNotchView::mastheadTrailingFact(const QDateTime& at) const
{
    return headerTime(at).value_or(QString());
}

QString NativeNotchView::apertureTime(const QDateTime& at) const
{
    switch (surfaceState().kind) {
    case K::focusActive:
        return m_store.focus().focusCompactTime(at);
    case K::manualBreak:
        return m_store.focus().manualBreakRemainingText(at).value_or(QStringLiteral("0:00"));
    default:
        return DefaultTodayData::timeString(at, m_store.calendar());
    }
}

NotchExpandedScalePresentation NativeNotchView::expandedScale(const QDateTime& at, bool rail, int* tickCountOut) const
{
    const NotchScalePresentation scale = scalePresentation(at);
    const K kind = surfaceState().kind;
    const int count = rail && kind == K::recording ? 17 : NotchTickRules::defaultTickCount(scale.rhythm);
    if (tickCountOut)
        *tickCountOut = count;
    if (kind == K::recording)
        return NotchExpandedScalePresentation::recording(at, count, m_store.calendar());
    return { scale.startLabel, DefaultTodayData::timeString(at, m_store.calendar()), scale.endLabel, count / 2 };
}

std::optional<TimeBlock> NativeNotchView::explicitRecordingBlock() const
{
    auto block = m_store.timeline().currentLightActionBlock();
    if (block && block->state == TimeBlockState::recording && block->isUserEdited)
        return block;
    return std::nullopt;
}

std::optional<NotchInstrumentContext> NativeNotchView::expandedInstrumentContext() const
{
    switch (surfaceState().kind) {
    case K::recording: {
        const auto block = explicitRecordingBlock();
        if (!block)
            return std::nullopt;
        const QString title = block->title.trimmed();
        static const QStringList placeholders { QStringLiteral("记录中"), QStringLiteral("待确认"),
            QStringLiteral("未描述") };
        if (title.isEmpty() || placeholders.contains(title))
            return std::nullopt;
        return NotchInstrumentContext { title, block->theme, std::nullopt };
    }
    case K::focusActive: {
        const auto& session = m_store.focus().focus().activeSession;
        if (!session || !session->intention)
            return std::nullopt;
        NotchInstrumentContext context { *session->intention, std::nullopt, std::nullopt };
        if (session->projectID) {
            for (const Theme& theme : m_store.timeline().todayFlow().themes) {
                if (theme.id == *session->projectID) {
                    if (!theme.isArchived)
                        context.project = theme;
                    break;
                }
            }
        }
        return context;
    }
    case K::manualBreak:
        if (m_store.focus().manualBreak(now()))
            return NotchInstrumentContext { NotchTexts::breakContext, std::nullopt, std::nullopt };
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

std::optional<NotchInstrumentContext> NativeNotchView::emptyInstrumentContext() const
{
    if (usesHardwareExpandedComposition() && surfaceState().kind == K::focusActive && !expandedInstrumentContext())
        return NotchInstrumentContext { NotchTexts::noFocusGoal, std::nullopt, NotchTexts::freeFocus };
    return std::nullopt;
}

double NativeNotchView::glintPosition(double elapsedSeconds) const
{
    return NotchGlintMotion::position(scalePresentation(now()).rhythm, elapsedSeconds, reduceMotion());
}

ThemeColorToken NativeNotchView::projectColor(const ActionTodo& todo) const
{
    const auto& directions = m_store.projects().direction().directions;
    const auto resolved = ProjectColorPresentation::resolvedTokens(directions);
    std::optional<Direction> direction;
    if (todo.projectID) {
        const auto it = std::find_if(
            directions.begin(), directions.end(), [&](const Direction& d) { return d.id == *todo.projectID; });
        if (it != directions.end())
            direction = *it;
    }
    return ProjectColorPresentation::token(direction, resolved);
}

std::vector<NotchTodoItem> NativeNotchView::dayPlanItems() const
{
    const Calendar calendar = m_store.calendar();
    const auto core = m_store.dayPlan().dayPlanCoreTodo(now(), calendar);
    const auto tasks = m_store.dayPlan().dayPlanTaskTodos(now(), calendar);
    std::vector<NotchTodoItem> items;
    for (const NotchTodoSelectionItem& item : NotchTodoProjection::make(core, tasks))
        items.push_back({ item.todo, item.isCore, projectColor(item.todo) });
    return items;
}

QString NativeNotchView::selectedFocusDurationText() const
{
    return NotchSurfaceRules::selectedFocusDurationText(m_store.focus().focus().selectedDuration);
}

QString NativeNotchView::quickNoteShortcutDescription() const
{
    return NotchSurfaceRules::shortcutDescription(m_quickNoteDescription);
}

QString NativeNotchView::quickNoteShortcutAccessibilityHint() const
{
    return NotchTexts::shortcutHintPrefix + quickNoteShortcutDescription();
}

QString NativeNotchView::quickNoteShortcutHelp() const
{
    return NotchTexts::shortcutHelpPrefix + quickNoteShortcutDescription();
}

std::vector<Theme> NativeNotchView::receiptProjects() const
{
    std::vector<Theme> projects;
    for (const Theme& theme : m_store.timeline().todayFlow().themes) {
        if (!theme.isArchived)
            projects.push_back(theme);
    }
    return projects;
}

std::optional<Theme> NativeNotchView::selectedReceiptTheme() const
{
    if (!m_selectedReceiptProjectID)
        return std::nullopt;
    for (const Theme& theme : m_store.timeline().todayFlow().themes) {
        if (theme.id == *m_selectedReceiptProjectID && !theme.isArchived)
            return theme;
    }
    return std::nullopt;
}

std::optional<NotchFocusReviewProjection> NativeNotchView::focusCompletionReview() const
{
    const auto session = m_store.focus().focusCompletionSession();
    if (!session)
        return std::nullopt;
    return NotchFocusReviewProjection::make(*session, m_store.timeline().todayFlow().blocks, m_store.timeline().todayFlow().activityEvents, 3);
}

void NativeNotchView::openFocus()
{
    m_store.focus().openFocusFromNotch();
    if (m_callbacks.activateMainWindow)
        m_callbacks.activateMainWindow();
}

void NativeNotchView::answerQuestion(const TimeBlock& block, const QString& option)
{
    m_store.timeline().classifyIdleBlock(block.id, option);
    if (option == NotchTexts::skip)
        m_store.timeline().recordNotchDismiss();
    else
        m_store.timeline().recordNotchConfirmation();
    suppressHoverAfterAction();
}

bool NativeNotchView::toggleTodo(const ActionTodo& todo)
{
    const ActionTodoState target
        = todo.state == ActionTodoState::completed ? ActionTodoState::open : ActionTodoState::completed;
    const QDateTime at = now();
    const bool changed = m_store.dayPlan().mutateActionTodo(todo.id, [&](ActionTodo& stored) {
        if (stored.state == target)
            return;
        stored.state = target;
        stored.stateChangedAt = at;
        stored.updatedAt = at;
    });
    if (changed)
        m_store.dayPlan().reconcileDayPlanSelection(at, m_store.calendar());
    return changed;
}

void NativeNotchView::startFocus(const ActionTodo& todo)
{
    if (todo.state != ActionTodoState::open || m_store.focus().hasActiveFocus())
        return;
    m_store.userDefaults().setValue(QStringLiteral("focus.currentIntention"), todo.title);
    m_receiptSessionId.reset();
    m_receiptWasTouched = false;
    m_receiptDescription.clear();
    m_selectedReceiptProjectID.reset();
    restartReceiptTimer();
    m_store.focus().startFocusFromNotch(now(), FocusLaunchContext { todo.title.trimmed(), todo.projectID });
    evaluate();
}

void NativeNotchView::performRecordingFooterAction(NotchRecordingFooterAction action)
{
    switch (action) {
    case NotchRecordingFooterAction::focus:
        performRecordingFocusAction();
        return;
    case NotchRecordingFooterAction::note:
        m_store.requestCurrentTimeBlockNote(now());
        suppressHoverAfterAction();
        return;
    case NotchRecordingFooterAction::dayPlan:
        m_store.selectShellSection(ShellSection::dayPlan, now(), m_store.calendar());
        if (m_callbacks.activateMainWindow)
            m_callbacks.activateMainWindow();
        return;
    }
}

void NativeNotchView::toggleTodoList()
{
    m_isTodoListExpanded = !m_isTodoListExpanded;
    Q_EMIT changed();
}

void NativeNotchView::toggleProjectDropdown()
{
    m_isProjectDropdownExpanded = !m_isProjectDropdownExpanded;
    Q_EMIT changed();
}

void NativeNotchView::pickReceiptProject(const std::optional<QUuid>& projectID)
{
    m_receiptWasTouched = true;
    m_selectedReceiptProjectID = projectID;
    m_store.focus().updateFocusReceiptProject(projectID);
    m_isProjectDropdownExpanded = false;
    evaluate();
}

void NativeNotchView::confirmReceipt(bool openFocusPage)
{
    const QString text = m_receiptDescription;
    dismissReceipt();
    m_store.focus().updateFocusReceiptDescription(text);
    if (openFocusPage)
        openFocus();
}

void NativeNotchView::startBreakFromReview()
{
    const QDateTime at = now();
    if (m_store.focus().focusCompletionSession())
        m_store.focus().startManualBreak(at);
}

void NativeNotchView::openCurrentCodexTask()
{
    if (!m_reminders.current())
        return;
    if (openTask(m_reminders.currentTaskURL()))
        m_reminders.dismiss();
    else
        m_reminders.setSetupMessage(QStringLiteral("无法打开 Codex 任务，请检查桌面 App 是否已安装。"));
}

void NativeNotchView::dismissCodexReminder()
{
    m_reminders.dismiss();
    suppressHoverAfterAction();
}
