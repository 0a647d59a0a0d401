#include "app/notch/NativeNotchView.h"

#include "app/timeline/ZedeRiviPresentationClock.h"

#include "core/StorageProblem.h"

#include "core/text/ShownText.h"

#include "app/focus/FocusStore.h"
#include "app/notch/NotchShellMotion.h"

#include "app/agent/CodexCompletionController.h"
#include "app/preferences/PreferenceStore.h"
#include "app/shortcuts/GlobalShortcutRegistry.h"
#include "app/dayplan/DayPlanStore.h"
#include "app/store/AppStore.h"
#include "core/BreakSessionClock.h"
#include "core/DefaultTodayData.h"
#include "core/FocusSessionClock.h"
#include "core/notch/NotchGeometry.h"
#include "platform/linux/desktop/DesktopEntryIndex.h"
#include "platform/linux/desktop/ReducedMotion.h"
#include "platform/linux/desktop/SchemeHandlers.h"


#include <algorithm>

namespace {

using K = NotchSurfaceState::Kind;
using P = NotchPresentationMode;

constexpr int openingContentDelayMs = 55;
constexpr int openingShellMs = 240;
constexpr int openingContentMs = 180;
constexpr int headerMs = 140;
constexpr int closingShellMs = 200;
constexpr int closingContentMs = 100;
constexpr int receiptLifetimeMs = 8000;

} // namespace

NativeNotchView::NativeNotchView(AppStore& store, NotchDisplayProfile& profile, CodexCompletionController& reminders,
    Callbacks callbacks, Options options, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_profile(profile)
    , m_reminders(reminders)
    , m_callbacks(std::move(callbacks))
    , m_options(std::move(options))
    , m_receiptSessionId(m_options.initialReceiptSessionId)
    , m_motion(std::make_unique<NotchShellMotion>(m_options.timers, [this] { Q_EMIT changed(); }))
{
    const auto again = [this] { evaluate(); };
    connect(&store.focus(), &FocusStore::focusChanged, this, again);
    connect(&store.timeline(), &TimelineStore::isTrackingPausedChanged, this, again);
    connect(&store.settings(), &SettingsStore::settingsChanged, this, again);
    connect(&store.timeline(), &TimelineStore::todayFlowChanged, this, again);
    connect(&store.timeline(), &TimelineStore::activityCaptureStatusChanged, this, again);
    connect(&store.timeline(), &TimelineStore::currentDayBlocksChanged, this, again);
    // An open block's minutes run to the time flow's present, which every sample moves on.
    connect(&store.timeline().zedeRiviPresentationClock(), &ZedeRiviPresentationClock::nowChanged, this, again);
    connect(&store.focus(), &FocusStore::pendingFocusAttentionReminderChanged, this, again);
    connect(&store.focus(), &FocusStore::pendingFocusCompletionSessionIDChanged, this, again);
    connect(&store.focus(), &FocusStore::activeFocusLaunchContextChanged, this, again);
    // The recording panel's todos and their project colours.
    connect(&store.dayPlan(), &DayPlanStore::actionTodosChanged, this, again);
    connect(&store.dayPlan(), &DayPlanStore::dayPlanSelectionChanged, this, again);
    connect(&store.projects(), &ProjectsStore::directionChanged, this, again);
    connect(&profile, &NotchDisplayProfile::changed, this, again);
    connect(&reminders, &CodexCompletionController::changed, this, again);
    readQuickNoteShortcut();
}

NativeNotchView::~NativeNotchView() = default;

NotchTimerSource& NativeNotchView::timers() const
{
    return m_options.timers ? *m_options.timers : NotchTimerSource::realTime();
}

std::optional<NotchQuestion> NativeNotchView::pendingQuestion() const
{
    if (m_store.focus().hasActiveFocus() || !m_store.settings().settings().notch.askIdle)
        return std::nullopt;
    // Today's away time, whatever day the window shows.
    const std::vector<TimeBlock> blocks = m_store.timeline().currentDayBlocks();
    const TimeBlock* latest = nullptr;
    for (const TimeBlock& block : blocks) {
        if (block.state != TimeBlockState::idle)
            continue;
        if (!latest || block.endAt.value_or(block.startAt) > latest->endAt.value_or(latest->startAt))
            latest = &block;
    }
    if (!latest)
        return std::nullopt;
    return NotchQuestion { latest->id };
}

NotchSurfaceState NativeNotchView::surfaceState() const
{
    const FocusViewState& focus = m_store.focus().focus();
    NotchSurfaceState::Inputs in;
    in.receiptSessionId = m_receiptSessionId;
    if (focus.activeSession)
        in.activeFocusSessionId = focus.activeSession->id;
    in.isTrackingPaused = m_store.timeline().isTrackingPaused();
    in.question = pendingQuestion();
    in.focusPhase = focus.phase();
    in.showsFocus = m_store.settings().settings().notch.showFocus;
    if (const auto& reminder = m_store.focus().pendingFocusAttentionReminder())
        in.focusAttentionReminderId = reminder->id;
    in.manualBreakActive = m_store.focus().hasActiveManualBreak();
    in.completedFocusSessionId = m_store.focus().pendingFocusCompletionSessionID();
    if (const auto& current = m_reminders.current())
        in.codexCompletionID = current->id();
    return NotchSurfaceState::resolve(in);
}

bool NativeNotchView::isHovering() const
{
    return m_profile.isHoveringSurface() && m_store.settings().settings().notch.hoverExpand && !m_suppressHoverUntilExit;
}

NotchPresentationMode NativeNotchView::resolvedPresentation() const
{
    return NotchStateRules::resolvedPresentation(surfaceState(), m_reminders.isExpanded(), isHovering());
}

bool NativeNotchView::usesHardwareExpandedComposition() const
{
    return presentation() != P::compact && m_profile.mode() == NotchPlacementMode::hardwareNotch;
}

bool NativeNotchView::showsHeader() const
{
    return presentation() == P::compact || usesTimeInstrument();
}

double NativeNotchView::compactSurfaceHeight() const
{
    if (m_profile.mode() == NotchPlacementMode::hardwareNotch)
        return m_profile.closedSurfaceHeight();
    return std::max(NotchLayoutMetrics::compactFallbackMinimumSurfaceHeight,
        m_profile.closedSurfaceHeight() - NotchLayoutMetrics::panelHostingMargin);
}

QSizeF NativeNotchView::compactSurfaceSize() const
{
    const double width = m_profile.mode() == NotchPlacementMode::hardwareNotch
        ? m_profile.notchWidth() + NotchLayoutMetrics::compactHardwareWingSpan
        : NotchLayoutMetrics::compactFallbackWidth;
    return QSizeF(width, compactSurfaceHeight());
}

double NativeNotchView::surfaceWidth() const
{
    if (presentation() == P::compact)
        return compactSurfaceSize().width();
    const K kind = surfaceState().kind;
    return kind == K::codexCompletion || kind == K::focusAttentionReminder ? NotchLayoutMetrics::reminderExpandedWidth
                                                                           : NotchLayoutMetrics::expandedWidth;
}

double NativeNotchView::headerInteractionHeight() const
{
    return !usesHardwareExpandedComposition() && showsHeader() ? m_profile.closedSurfaceHeight() : 0;
}

QString NativeNotchView::mainTitle() const
{
    const K kind = surfaceState().kind;
    // Recording that is not being saved says so instead of "记录中", in words that fit the pill.
    if (kind == K::recording)
        if (const auto cause = StorageProblems::causeOf(m_store.timeline().activityCaptureStatus()))
            return StorageProblems::shortSentence(*cause);
    return NotchSurfaceRules::mainTitle(kind, codexPermission());
}

QString NativeNotchView::wingTitle() const
{
    if (surfaceState().kind == K::recording && StorageProblems::causeOf(m_store.timeline().activityCaptureStatus()))
        return QStringLiteral("未保存");
    return mainTitle();
}

std::optional<TimeBlock> NativeNotchView::questionBlock() const
{
    const NotchSurfaceState state = surfaceState();
    if (state.kind != K::question || !state.question)
        return std::nullopt;
    for (const TimeBlock& block : m_store.timeline().currentDayBlocks()) {
        if (block.id == state.question->idleBlockID)
            return block;
    }
    return std::nullopt;
}

QString NativeNotchView::durationText(const TimeBlock& block) const
{
    return DefaultTodayData::durationString(block.startAt, block.endAt.value_or(m_store.timeline().currentDayPresentNow()));
}

QString NativeNotchView::accessibilityText() const
{
    const NotchSurfaceState state = surfaceState();
    if (state.kind == K::question) {
        if (const auto block = questionBlock())
            return mainTitle() + QLatin1Char(' ') + durationText(*block);
    }
    if (state.kind == K::focusEnded) {
        if (const auto text = m_store.focus().focusCompletionDurationText())
            return mainTitle() + QLatin1Char(' ') + *text;
    }
    // Heard, not seen: the whole sentence.
    if (state.kind == K::recording)
        if (const auto problem = StorageProblems::shownFor(m_store.timeline().activityCaptureStatus()))
            return *problem;
    return mainTitle();
}

QString NativeNotchView::compactStatusText() const
{
    const NotchSurfaceState state = surfaceState();
    if (state.kind == K::recording && !StorageProblems::causeOf(m_store.timeline().activityCaptureStatus())) {
        // The recording block's title when there is one worth naming; an open away block
        // is not what is being recorded.
        const std::vector<TimeBlock> blocks = m_store.timeline().currentDayBlocks();
        for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) {
            if (it->state == TimeBlockState::recording && !it->endAt && !it->title.trimmed().isEmpty())
                return QStringLiteral("记录中 · ") + ShownText::bounded(it->title.trimmed());
        }
    }
    if (state.kind == K::focusActive || state.kind == K::focusPaused || state.kind == K::focusStartReceipt) {
        const auto& session = m_store.focus().focus().activeSession;
        if (session && session->intention)
            return mainTitle() + QStringLiteral(" · ") + *session->intention;
    }
    return mainTitle();
}

QString NativeNotchView::codexTitle() const
{
    const auto& current = m_reminders.current();
    return current ? ShownText::bounded(current->taskTitle()) : NotchTexts::codexTask;
}

QString NativeNotchView::codexPreview() const
{
    const auto& current = m_reminders.current();
    return current ? ShownText::bounded(current->preview()) : NotchTexts::codexNoReply;
}

QString NativeNotchView::codexWorkspace() const
{
    const auto& current = m_reminders.current();
    const QString workspace = current ? ShownText::bounded(current->workspace) : QString();
    return workspace.trimmed().isEmpty() ? NotchTexts::codexTask : workspace;
}

QString NativeNotchView::compactClockText() const
{
    const QDateTime now = m_store.now();
    switch (surfaceState().kind) {
    case K::focusActive:
    case K::focusPaused:
    case K::focusStartReceipt:
    case K::focusAttentionReminder:
        return m_store.focus().focusCompactTime(now);
    case K::manualBreak:
        return m_store.focus().manualBreakRemainingText(now).value_or(QString());
    case K::focusEnded:
        return m_store.focus().focusCompletionDurationText().value_or(QString());
    default:
        break;
    }
    return DefaultTodayData::timeString(now, m_store.calendar());
}

bool NativeNotchView::openTask(const QUrl& url) const
{
    // Only the agent's own link form: a fixed prefix and a checked identifier.
    if (!url.isValid() || url.isEmpty())
        return false;
    if (m_options.openURL)
        return m_options.openURL(url);
    // Only a link the desktop has an application for; a refused one reports failure.
    static DesktopEntryIndex index;
    return SchemeHandlers::openWithHandler(url, index);
}

void NativeNotchView::handleHeaderTap()
{
    switch (headerDestination()) {
    case NotchStateRules::HeaderDestination::codexTask:
        openCurrentCodexTask();
        return;
    case NotchStateRules::HeaderDestination::timeFlow:
        m_store.timeline().openCurrentZedeRiviBlockFromNotch();
        break;
    case NotchStateRules::HeaderDestination::focusPage:
        m_store.focus().openFocusFromNotch();
        break;
    }
    if (m_callbacks.activateMainWindow)
        m_callbacks.activateMainWindow();
}

void NativeNotchView::beginReceipt(const QUuid& sessionID)
{
    m_receiptSessionId = sessionID;
    // A receipt that opens with the keyboard already in its field is touched from the start.
    m_receiptWasTouched = m_isDescriptionFocused;
    const auto& session = m_store.focus().focus().activeSession;
    m_receiptDescription = session && session->intention ? *session->intention : QString();
    m_selectedReceiptProjectID = session ? session->projectID : std::nullopt;
    restartReceiptTimer();
    evaluate();
}

void NativeNotchView::dismissReceipt()
{
    m_receiptSessionId.reset();
    m_receiptWasTouched = false;
    m_receiptDescription.clear();
    m_suppressHoverUntilExit = true;
    restartReceiptTimer();
    evaluate();
    if (m_onScreen && m_callbacks.onSurfaceStateChange)
        m_callbacks.onSurfaceStateChange(surfaceState());
}

void NativeNotchView::suppressHoverAfterAction()
{
    m_suppressHoverUntilExit = true;
    evaluate();
}

void NativeNotchView::performRecordingFocusAction()
{
    m_store.focus().startFocusFromNotch(m_store.now(), std::nullopt);
    if (const auto& session = m_store.focus().focus().activeSession)
        beginReceipt(session->id);
}

void NativeNotchView::reportSurfaceSize(QSizeF size)
{
    if (m_callbacks.onSurfaceSizeChange)
        m_callbacks.onSurfaceSizeChange(size);
}

void NativeNotchView::setReceiptWasTouched(bool touched)
{
    m_receiptWasTouched = touched;
    Q_EMIT changed();
}

void NativeNotchView::setReceiptDescription(const QString& text)
{
    if (m_receiptDescription == text)
        return;
    m_receiptDescription = text;
    m_receiptWasTouched = true;
    // Only the user's own edits reach the shared intention, untrimmed.
    m_store.userDefaults().setValue(QStringLiteral("focus.currentIntention"), text);
    Q_EMIT changed();
}

void NativeNotchView::setDescriptionFocused(bool focused)
{
    // The field holding the keyboard touches the receipt however it came to hold it, also
    // when it already held it as the receipt began.
    if (focused && m_receiptSessionId)
        m_receiptWasTouched = true;
    m_isDescriptionFocused = focused;
}

void NativeNotchView::setCompletionAlignment(NotchFocusAlignment alignment)
{
    m_completionAlignment = alignment;
    Q_EMIT changed();
}

void NativeNotchView::readQuickNoteShortcut()
{
    GlobalShortcutRegistry* registry
        = m_options.shortcuts ? m_options.shortcuts() : GlobalShortcutRegistry::shared();
    if (!registry) {
        m_quickNoteShortcut.reset();
        m_quickNoteDescription.reset();
        return;
    }
    const QString name = QLatin1String(GlobalShortcutRegistry::quickTimeBlockNote);
    const QKeySequence sequence = registry->shortcut(name);
    m_quickNoteShortcut = sequence.isEmpty() ? std::nullopt : std::optional(sequence);
    const QString description = registry->description(name);
    m_quickNoteDescription = sequence.isEmpty() || description.isEmpty() ? std::nullopt : std::optional(description);
    if (!m_shortcutConnection)
        m_shortcutConnection
            = connect(registry, &GlobalShortcutRegistry::shortcutChanged, this, [this](const QString& name) {
                  if (name == QLatin1String(GlobalShortcutRegistry::quickTimeBlockNote)) {
                      readQuickNoteShortcut();
                      Q_EMIT changed();
                  }
              });
}

void NativeNotchView::restartReceiptTimer()
{
    m_receiptTimer.reset();
    if (!m_receiptSessionId || !m_onScreen)
        return;
    const QUuid id = *m_receiptSessionId;
    m_receiptTimer = timers().start(receiptLifetimeMs, [this, id] {
        if (m_receiptSessionId == id && !m_receiptWasTouched)
            dismissReceipt();
    });
}

void NativeNotchView::reportInteraction(bool interactive)
{
    if (m_callbacks.onExpandedInteractionChange)
        m_callbacks.onExpandedInteractionChange(interactive);
}

void NativeNotchView::reportHeaderHeight()
{
    if (m_callbacks.onHeaderInteractionHeightChange)
        m_callbacks.onHeaderInteractionHeightChange(headerInteractionHeight());
}

NativeNotchView::Snapshot NativeNotchView::snapshot() const
{
    Snapshot s;
    s.state = surfaceState();
    s.resolved = resolvedPresentation();
    s.presentation = presentation();
    s.showsHeader = showsHeader();
    s.hovering = m_profile.isHoveringSurface();
    if (const auto& session = m_store.focus().focus().activeSession) {
        s.activeSession = session->id;
        s.activeProject = session->projectID;
    }
    s.pendingCompletion = m_store.focus().pendingFocusCompletionSessionID();
    return s;
}

void NativeNotchView::appear()
{
    m_onScreen = true;
    m_visualPresentation = resolvedPresentation();
    m_shellProgress = m_expandedPanelOpacity = m_expandedHeaderOpacity = 1;
    m_compactContinuityOpacity = 0;
    m_last = snapshot();
    if (m_callbacks.onSurfaceStateChange)
        m_callbacks.onSurfaceStateChange(m_last->state);
    if (m_callbacks.onPresentationChange)
        m_callbacks.onPresentationChange(presentation());
    reportInteraction(presentation() != P::compact);
    reportHeaderHeight();
    restartReceiptTimer();
    Q_EMIT changed();
}

void NativeNotchView::disappear()
{
    m_reminders.setHovering(false);
    m_motionStep.reset();
    m_motion->stopAll();
    reportInteraction(false);
    m_receiptTimer.reset();
    m_onScreen = false;
    m_last.reset();
}

void NativeNotchView::evaluate()
{
    if (!m_onScreen || !m_last) {
        Q_EMIT changed();
        return;
    }
    // Reactions may change view state, which changes what is derived: settle in rounds.
    for (int round = 0; round < 4; ++round) {
        const Snapshot before = *m_last;
        Snapshot now = snapshot();
        if (now.activeSession != before.activeSession) {
            if (now.activeSession && !m_store.focus().activeFocusLaunchContext()) {
                m_last->activeSession = now.activeSession;
                m_receiptSessionId = *now.activeSession;
                m_receiptWasTouched = m_isDescriptionFocused;
                const auto& session = m_store.focus().focus().activeSession;
                m_receiptDescription = session && session->intention ? *session->intention : QString();
                m_selectedReceiptProjectID = session ? session->projectID : std::nullopt;
                restartReceiptTimer();
            } else if (!now.activeSession) {
                m_receiptSessionId.reset();
                m_receiptWasTouched = false;
                m_receiptDescription.clear();
                restartReceiptTimer();
            }
        }
        if (now.activeSession && now.activeProject != before.activeProject)
            m_selectedReceiptProjectID = now.activeProject;
        if (now.pendingCompletion != before.pendingCompletion && now.pendingCompletion)
            m_completionAlignment = NotchFocusAlignment::noJudgment;
        if (now.hovering != before.hovering) {
            m_reminders.setHovering(now.hovering);
            if (!now.hovering)
                m_suppressHoverUntilExit = false;
        }
        now = snapshot();
        m_last = now;
        if (now.presentation != before.presentation) {
            if (m_callbacks.onPresentationChange)
                m_callbacks.onPresentationChange(now.presentation);
            reportHeaderHeight();
        }
        if (!(now.state == before.state) && m_callbacks.onSurfaceStateChange)
            m_callbacks.onSurfaceStateChange(now.state);
        if (now.resolved != before.resolved)
            transitionMotion(now.resolved);
        if (now.showsHeader != before.showsHeader)
            reportHeaderHeight();
        // The transition may have changed what is drawn: the next round reports it.
        const Snapshot settled = snapshot();
        if (settled.state == now.state && settled.resolved == now.resolved && settled.hovering == now.hovering
            && settled.activeSession == now.activeSession && settled.presentation == now.presentation
            && settled.showsHeader == now.showsHeader)
            break;
    }
    Q_EMIT changed();
}

void NativeNotchView::setRest(NotchPresentationMode target)
{
    m_motion->stopAll();
    m_visualPresentation = target;
    m_shellProgress = m_expandedPanelOpacity = m_expandedHeaderOpacity = 1;
    m_compactContinuityOpacity = 0;
}

void NativeNotchView::schedule(int delayMs, NotchPresentationMode target, std::function<void()> step)
{
    m_motionStep = timers().start(delayMs, [this, target, step = std::move(step)] {
        // The check: the task still aims where the resolution points.
        if (resolvedPresentation() != target)
            return;
        step();
        Q_EMIT changed();
    });
}

void NativeNotchView::transitionMotion(NotchPresentationMode target)
{
    m_motionStep.reset();
    const bool reduce = m_options.reduceMotion ? m_options.reduceMotion() : ReducedMotion::isReduced();
    if (reduce) {
        setRest(target);
        reportInteraction(target != P::compact);
        return;
    }
    const P drawn = presentation();
    if (target != P::compact) {
        m_visualPresentation = target;
        if (drawn == P::compact) {
            m_motion->stopAll();
            m_shellProgress = m_expandedPanelOpacity = m_expandedHeaderOpacity = 0;
            m_compactContinuityOpacity = 1;
        }
        reportInteraction(false);
        schedule(0, target, [this, target] {
            m_motion->animate(m_shellProgress, 1, NotchCurves::shellOpening(), openingShellMs);
            m_motion->animate(m_compactContinuityOpacity, 0, NotchCurves::easeOut(), headerMs);
            m_motion->animate(m_expandedHeaderOpacity, 1, NotchCurves::easeOut(), headerMs);
            schedule(openingContentDelayMs, target, [this, target] {
                m_motion->animate(m_expandedPanelOpacity, 1, NotchCurves::easeOut(), openingContentMs);
                schedule(openingShellMs - openingContentDelayMs, target, [this] {
                    reportInteraction(true);
                    m_motionStep.reset();
                });
            });
        });
        return;
    }
    if (drawn != P::compact) {
        reportInteraction(false);
        m_motion->animate(m_expandedPanelOpacity, 0, NotchCurves::easeOut(), closingContentMs);
        m_motion->animate(m_expandedHeaderOpacity, 0, NotchCurves::easeInOut(), headerMs);
        m_motion->animate(m_compactContinuityOpacity, 1, NotchCurves::easeInOut(), headerMs);
        m_motion->animate(m_shellProgress, 0, NotchCurves::shellClosing(), closingShellMs);
        schedule(closingShellMs, target, [this] {
            setRest(P::compact);
            m_motionStep.reset();
            if (m_last)
                m_last->presentation = P::compact;
            if (m_callbacks.onPresentationChange)
                m_callbacks.onPresentationChange(P::compact);
            reportHeaderHeight();
        });
        return;
    }
    setRest(P::compact);
    reportInteraction(false);
}
