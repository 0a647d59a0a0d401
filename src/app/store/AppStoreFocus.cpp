#include "app/store/AppStore.h"

#include "app/focus/FocusChoicePreferences.h"
#include "app/focus/FocusSoundOutput.h"
#include "app/soundscape/SoundscapeEngine.h"
#include "app/store/AppStoreErrors.h"
#include "core/BreakSessionClock.h"
#include "core/FocusDuration.h"
#include "core/FocusSessionClock.h"
#include "core/focus/FocusSessionRecovery.h"
#include "core/focus/FocusTime.h"
#include "persistence/SQLiteZedeRiviRepository.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

// Manual focus sessions: start, pause, resume, end, the timed end and the start receipt.

namespace {

const QString sessionSaveOperation = QStringLiteral("focus.session.save");

std::optional<QDateTime> plannedEnd(const FocusSession& session)
{
    return FocusSessionRecovery::plannedEnd(session);
}

int delayMs(const QDateTime& now, const QDateTime& until)
{
    const qint64 ms = now.msecsTo(until);
    return static_cast<int>(std::clamp<qint64>(ms, 0, std::numeric_limits<int>::max()));
}

} // namespace

void AppStore::cancelFocusTimer(std::unique_ptr<QTimer>& timer)
{
    if (!timer)
        return;
    timer->stop();
    // The timer may be the one whose timeout runs right now.
    timer.release()->deleteLater();
}

std::unique_ptr<QTimer> AppStore::makeFocusTimer(int delay, std::function<void()> work)
{
    std::unique_ptr<QTimer> timer
        = m_environment.focusTimerFactory ? m_environment.focusTimerFactory() : std::make_unique<QTimer>();
    timer->setSingleShot(true);
    timer->setInterval(delay);
    // The timer belongs to the store, so a late timeout can never reach a destroyed store.
    QObject::connect(timer.get(), &QTimer::timeout, this, std::move(work));
    timer->start();
    return timer;
}

FocusSoundOutput& AppStore::focusSound()
{
    if (!m_focusSound)
        m_focusSound = m_environment.focusSound ? m_environment.focusSound : SoundscapeEngine::shared();
    return *m_focusSound;
}

QUuid AppStore::makeFocusIdentifier() const
{
    return m_environment.focusIdentifiers ? m_environment.focusIdentifiers() : randomIdentifier();
}

FocusSoundPreferenceStore AppStore::focusSoundPreferences() const
{
    return FocusSoundPreferenceStore(&userDefaults(), m_focusSoundMemory);
}

void AppStore::resetFocusAttention(const QString& reason)
{
    m_focusEntertainmentAttentionDetector.reset(reason);
}

void AppStore::setFocusDayNow(const QDateTime& now)
{
    auto flow = m_todayFlow;
    flow.now = now;
    setTodayFlow(std::move(flow));
}

void AppStore::ensureRuntimeActionUsesCurrentEvidenceDay(const QDateTime& now)
{
    const Calendar cal = calendar();
    if (isCurrentEvidenceDay(now, cal))
        return;
    m_followsCurrentEvidenceDay = true;
    loadZedeRiviDay(ZedeRiviDayBoundary::identifier(now, cal), now, cal);
}

void AppStore::startFocus(const QDateTime& now, const std::optional<FocusLaunchContext>& context)
{
    endManualBreak(now);
    if (hasActiveFocus())
        return;
    setActiveFocusLaunchContext(context);
    setPendingFocusCompletionSessionID(std::nullopt);
    const std::optional<bool> soundEnabled = focusSoundPreferences().storedIsEnabled();
    FocusSession session(makeFocusIdentifier(), now, std::nullopt, m_focus.selectedScene,
        m_focus.selectedSound, m_focus.selectedDuration, std::nullopt, 0, soundEnabled == false,
        context ? std::optional<QString>(context->intention) : std::nullopt,
        context ? context->projectID : std::nullopt);
    auto focus = m_focus;
    focus.activeSession = session;
    setFocus(focus);
    resetFocusAttention(QStringLiteral("focus_started"));
    setPendingFocusAttentionReminder(std::nullopt);
    setFocusAttentionReminderResolution(std::nullopt);
    m_ignoredFocusAttentionItemKeys.clear();
    m_focusAttentionSuppressionSessionID = session.id;
    focus.lastEndedSession.reset();
    setFocus(std::move(focus));
    const ZedeRiviDayRange day = ZedeRiviDayBoundary::range(m_todayFlow.date, calendar());
    if (day.contains(now)) {
        setFocusDayNow(now);
        refreshSummary();
    }
    persistFocusSession(session);
    scheduleFocusAutoEnd(session, now);
    scheduleInitialFocusSound(session);
}

void AppStore::startFocusFromNotch(const QDateTime& now, const std::optional<FocusLaunchContext>& context)
{
    if (hasActiveFocus())
        return;
    auto counters = m_notchMenuBarSignals;
    ++counters.notchFocusStarts;
    setNotchMenuBarSignals(counters);
    startFocus(now, context);
}

void AppStore::startFocusFromMenuBar()
{
    if (hasActiveFocus())
        return;
    auto counters = m_notchMenuBarSignals;
    ++counters.menuBarFocusStarts;
    setNotchMenuBarSignals(counters);
    startFocus(now(), std::nullopt);
}

void AppStore::openFocusFromNotch() { setSelectedSection(ShellSection::focus); }

void AppStore::persistFocusSession(const FocusSession& session)
{
    if (m_repository) {
        try {
            m_repository->saveFocusSession(session);
        } catch (...) {
            publishSaveFailure(sessionSaveOperation, AppStoreErrors::describeCurrent());
            return;
        }
    }
    refreshFocusTimeline(true);
    if (m_repository)
        reportStorageSuccess(sessionSaveOperation);
}

void AppStore::scheduleFocusAutoEnd(const FocusSession& session, const QDateTime& now)
{
    cancelFocusTimer(m_focusAutoEndTimer);
    const auto end = plannedEnd(session);
    if (session.pausedAt || !end)
        return;
    if (now < *end) {
        const QUuid id = session.id;
        const QDateTime planned = *end;
        m_focusAutoEndTimer = makeFocusTimer(delayMs(now, planned), [this, id, planned] {
            const auto& active = m_focus.activeSession;
            if (active && active->id == id && !active->pausedAt && plannedEnd(*active) == planned)
                endFocus(planned);
        });
        return;
    }
    completeFocusIfDue(now);
}

bool AppStore::completeFocusIfDue(const QDateTime& now)
{
    const auto& active = m_focus.activeSession;
    if (!active || active->pausedAt)
        return false;
    const auto end = plannedEnd(*active);
    if (!end || now < *end)
        return false;
    endFocus(*end);
    return true;
}

void AppStore::pauseFocus(const QDateTime& now)
{
    if (!m_focus.activeSession || m_focus.activeSession->pausedAt)
        return;
    ensureRuntimeActionUsesCurrentEvidenceDay(now);
    if (completeFocusIfDue(now))
        return;
    FocusSession session = *m_focus.activeSession;
    session.pausedAt = std::max(session.startedAt, now);
    resetFocusAttention(QStringLiteral("focus_paused"));
    setPendingFocusAttentionReminder(std::nullopt);
    auto focus = m_focus;
    focus.activeSession = session;
    setFocus(std::move(focus));
    cancelFocusTimer(m_focusAutoEndTimer);
    // The start's sound, not yet due, must not begin in the pause or after the resume.
    cancelFocusTimer(m_initialFocusSoundTimer);
    setFocusDayNow(std::max(now, m_todayFlow.now));
    focusSound().stop();
    refreshSummary();
    persistFocusSession(session);
}

void AppStore::resumeFocus(const QDateTime& now)
{
    if (!m_focus.activeSession || !m_focus.activeSession->pausedAt)
        return;
    ensureRuntimeActionUsesCurrentEvidenceDay(now);
    FocusSession session = *m_focus.activeSession;
    // A clock that went back gives no negative pause.
    const double pause = static_cast<double>(session.pausedAt->msecsTo(now)) / 1000.0;
    session.accumulatedPausedDuration += std::max(0.0, pause);
    session.pausedAt.reset();
    auto focus = m_focus;
    focus.activeSession = session;
    setFocus(std::move(focus));
    setFocusDayNow(std::max(now, m_todayFlow.now));
    if (!session.isMuted)
        focusSound().play(session.sound);
    refreshSummary();
    persistFocusSession(session);
    scheduleFocusAutoEnd(session, now);
}

void AppStore::toggleFocusPauseFromMenuBar()
{
    auto counters = m_notchMenuBarSignals;
    ++counters.menuBarFocusControls;
    setNotchMenuBarSignals(counters);
    const FocusPhase phase = m_focus.phase();
    if (phase == FocusPhase::paused)
        resumeFocus(now());
    else if (phase == FocusPhase::active)
        pauseFocus(now());
}

void AppStore::endFocus(const QDateTime& now)
{
    if (!m_focus.activeSession)
        return;
    ensureRuntimeActionUsesCurrentEvidenceDay(now);
    if (!m_focus.activeSession)
        return;
    resetFocusAttention(QStringLiteral("focus_ended"));
    setPendingFocusAttentionReminder(std::nullopt);
    m_ignoredFocusAttentionItemKeys.clear();
    m_focusAttentionSuppressionSessionID.reset();
    cancelFocusTimer(m_focusAutoEndTimer);
    cancelFocusTimer(m_initialFocusSoundTimer);
    FocusSession session = *m_focus.activeSession;
    const QDateTime end = std::max(session.startedAt, now);
    if (session.pausedAt) {
        const double pause = static_cast<double>(session.pausedAt->msecsTo(end)) / 1000.0;
        session.accumulatedPausedDuration += std::max(0.0, pause);
        session.pausedAt.reset();
    }
    session.endedAt = end;
    setFocusDayNow(end);
    auto focus = m_focus;
    std::erase_if(focus.recentSessions, [&](const FocusSession& s) { return s.id == session.id; });
    focus.recentSessions.insert(focus.recentSessions.begin(), session);
    focus.activeSession.reset();
    focus.lastEndedSession = session;
    setFocus(std::move(focus));
    setActiveFocusLaunchContext(std::nullopt);
    setPendingFocusCompletionSessionID(session.id);
    focusSound().stop();
    refreshSummary();
    persistFocusSession(session);
}

void AppStore::endFocusFromNotch()
{
    auto counters = m_notchMenuBarSignals;
    ++counters.notchFocusControls;
    setNotchMenuBarSignals(counters);
    endFocus(now());
}

void AppStore::endFocusFromMenuBar()
{
    auto counters = m_notchMenuBarSignals;
    ++counters.menuBarFocusControls;
    setNotchMenuBarSignals(counters);
    endFocus(now());
}

void AppStore::selectFocusDuration(FocusDuration duration)
{
    auto focus = m_focus;
    focus.selectedDuration = duration;
    setFocus(focus);
    FocusChoicePreferences::store(userDefaults(), m_focus);
    if (!m_focus.activeSession)
        return;
    FocusSession session = *m_focus.activeSession;
    session.plannedDuration = duration;
    focus.activeSession = session;
    setFocus(std::move(focus));
    persistFocusSession(session);
    const QDateTime at = now();
    if (completeFocusIfDue(at))
        return;
    if (m_focus.activeSession)
        scheduleFocusAutoEnd(*m_focus.activeSession, at);
}

QString AppStore::focusCompactTime(const QDateTime& now) const
{
    if (!m_focus.activeSession)
        return QStringLiteral("00:00");
    const FocusSession& session = *m_focus.activeSession;
    const double elapsed = FocusSessionClock::elapsed(session, now);
    const auto planned = FocusDurations::seconds(session.plannedDuration);
    if (!planned)
        return FocusSessionClock::clock(elapsed);
    const double remaining = static_cast<double>(*planned) - elapsed;
    return remaining > 0 ? FocusSessionClock::clock(remaining) : QStringLiteral("0:00");
}

void AppStore::dismissFocusCompletionPrompt() { setPendingFocusCompletionSessionID(std::nullopt); }

std::optional<FocusLaunchContext> AppStore::focusLaunchContext(const FocusSession& session)
{
    const auto intention = FocusSession::normalizedIntention(session.intention);
    if (!intention && !session.projectID)
        return std::nullopt;
    return FocusLaunchContext { intention.value_or(QString()), session.projectID };
}

void AppStore::updateFocusReceiptDescription(const QString& text)
{
    if (!m_focus.activeSession)
        return;
    const auto intention = FocusSession::normalizedIntention(text);
    if (intention == m_focus.activeSession->intention && !m_persistenceState.isSaveFailed())
        return;
    FocusSession session = *m_focus.activeSession;
    session.intention = intention;
    auto focus = m_focus;
    focus.activeSession = session;
    setFocus(std::move(focus));
    setActiveFocusLaunchContext(focusLaunchContext(session));
    persistFocusSession(session);
    refreshGeneratedBlocksForDeclaredFocusContext();
}

void AppStore::updateFocusReceiptProject(const std::optional<QUuid>& projectID)
{
    if (projectID) {
        const auto& themes = m_todayFlow.themes;
        const bool offered = std::any_of(themes.begin(), themes.end(),
            [&](const Theme& t) { return t.id == *projectID && !t.isArchived; });
        if (!offered)
            return;
    }
    if (!m_focus.activeSession)
        return;
    FocusSession session = *m_focus.activeSession;
    session.projectID = projectID;
    session.intention = FocusSession::normalizedIntention(session.intention);
    auto focus = m_focus;
    focus.activeSession = session;
    setFocus(std::move(focus));
    setActiveFocusLaunchContext(focusLaunchContext(session));
    persistFocusSession(session);
}

void AppStore::refreshGeneratedBlocksForDeclaredFocusContext()
{
    const QDateTime at = now();
    if (!isCurrentEvidenceDay(at, calendar()) || m_capturedActivityEvents.empty())
        return;
    applyLiveZedeRiviDraftIfPossible(
        m_capturedActivityEvents, m_correctionSignals, std::max(at, m_todayFlow.now));
}

// --- manual breaks ---

namespace {
const QString breakSaveOperation = QStringLiteral("focus.breaks.save");
}

void AppStore::startManualBreak(const QDateTime& now)
{
    if (hasActiveFocus() || manualBreak(now))
        return;
    ensureRuntimeActionUsesCurrentEvidenceDay(now);
    dismissFocusCompletionPrompt();
    const BreakSession session { makeFocusIdentifier(), now, now.addSecs(manualBreakSeconds),
        BreakSessionSource::manual, std::nullopt, std::nullopt };
    auto flow = m_todayFlow;
    flow.breakSessions.push_back(session);
    setTodayFlow(flow);
    std::stable_sort(flow.breakSessions.begin(), flow.breakSessions.end(),
        [](const BreakSession& a, const BreakSession& b) { return a.startedAt < b.startedAt; });
    setTodayFlow(flow);
    flow.now = now;
    setTodayFlow(std::move(flow));
    persistBreakSessions({ session });
    refreshFocusTimeline(true);
    scheduleManualBreakEnd(session, now);
}

void AppStore::endManualBreak(const QDateTime& now)
{
    const auto running = manualBreak(now);
    if (!running)
        return;
    ensureRuntimeActionUsesCurrentEvidenceDay(now);
    auto flow = m_todayFlow;
    auto found = std::find_if(flow.breakSessions.begin(), flow.breakSessions.end(),
        [&](const BreakSession& b) { return b.id == running->id; });
    if (found == flow.breakSessions.end())
        return;
    found->endedAt = std::max(std::min(found->endedAt, now), found->startedAt);
    const BreakSession updated = *found;
    setTodayFlow(flow);
    flow.now = now;
    setTodayFlow(std::move(flow));
    cancelFocusTimer(m_manualBreakTimer);
    persistBreakSessions({ updated });
    refreshFocusTimeline(true);
}

void AppStore::scheduleManualBreakEnd(const BreakSession& session, const QDateTime& now)
{
    cancelFocusTimer(m_manualBreakTimer);
    if (!(session.endedAt > now))
        return;
    const QUuid id = session.id;
    const QDateTime end = session.endedAt;
    m_manualBreakTimer = makeFocusTimer(delayMs(now, end), [this, id, end] {
        const auto running = manualBreak(end);
        if (running && running->id == id)
            endManualBreak(end);
    });
}

void AppStore::persistBreakSessions(const std::vector<BreakSession>& breaks)
{
    if (!m_repository)
        return;
    if (!breaks.empty()) {
        try {
            m_repository->saveBreakSessions(breaks);
        } catch (...) {
            publishSaveFailure(breakSaveOperation, AppStoreErrors::describeCurrent());
            return;
        }
    }
    reportStorageSuccess(breakSaveOperation);
}

std::optional<QString> AppStore::manualBreakRemainingText(const QDateTime& now) const
{
    const auto running = manualBreak(now);
    if (!running)
        return std::nullopt;
    return BreakSessionClock::compactText(*running, now);
}

void AppStore::restoreManualBreakRuntime(const QDateTime& now)
{
    if (const auto running = manualBreak(now))
        scheduleManualBreakEnd(*running, now);
}
