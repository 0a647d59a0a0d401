#include "app/focus/FocusStore.h"

#include "app/focus/FocusChoicePreferences.h"
#include "app/focus/FocusSoundOutput.h"
#include "app/soundscape/SoundscapeEngine.h"
#include "app/store/AppStoreErrors.h"
#include "app/store/StoreContext.h"
#include "app/store/StoreRules.h"
#include "capture/ActivityCaptureUpdate.h"
#include "core/BreakSessionClock.h"
#include "core/FocusDuration.h"
#include "core/FocusSessionClock.h"
#include "core/focus/FocusSessionProjection.h"
#include "core/focus/FocusSessionRecovery.h"
#include "core/focus/FocusTime.h"
#include "persistence/SQLiteZedeRiviRepository.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <utility>
#include <cmath>
#include <limits>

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

FocusStore::FocusStore(StoreContext& context, Day day, Options options, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_day(std::move(day))
    , m_options(std::move(options))
{
    m_focus = FocusViewState::initial();
    FocusChoicePreferences::apply(m_context.userDefaults(), m_focus);
}

FocusStore::~FocusStore() = default;

void FocusStore::loadConfigurations(FocusInferenceConfiguration inference, AutomaticBreakDetectionConfiguration breaks)
{
    m_focusInferenceConfiguration = inference;
    m_automaticBreakDetectionConfiguration = breaks;
}

QDateTime FocusStore::now() const { return m_context.now(); }

Calendar FocusStore::calendar() const { return m_context.calendar(); }

void FocusStore::publishSaveFailure(const QString& operation, const QString& message)
{
    if (m_context.persistenceState().isUnavailable())
        return;
    m_context.reportStorageFailure(operation, PersistenceState::saveFailed(message));
}

// --- derived values ---

bool FocusStore::hasActiveFocus() const
{
    const FocusPhase phase = m_focus.phase();
    return phase == FocusPhase::active || phase == FocusPhase::paused;
}

std::optional<BreakSession> FocusStore::manualBreak(const QDateTime& at) const
{
    return StoreRules::manualBreak(dayFlow().breakSessions, at);
}

bool FocusStore::hasActiveManualBreak() const
{
    return manualBreak(now()).has_value();
}

std::optional<FocusSession> FocusStore::focusCompletionSession() const
{
    return StoreRules::focusCompletionSession(m_focus, m_pendingFocusCompletionSessionID);
}

std::optional<QString> FocusStore::focusCompletionDurationText() const
{
    return StoreRules::focusCompletionDurationText(m_focus, m_pendingFocusCompletionSessionID, dayFlow().now);
}

void FocusStore::clearProject(const QUuid& projectID)
{
    auto focus = m_focus;
    auto clearSession = [&](std::optional<FocusSession>& session) {
        if (session && session->projectID == projectID)
            session->projectID.reset();
    };
    clearSession(focus.activeSession);
    clearSession(focus.lastEndedSession);
    for (FocusSession& session : focus.recentSessions) {
        if (session.projectID == projectID)
            session.projectID.reset();
    }
    setFocus(std::move(focus));
}


void FocusStore::cancelFocusTimer(std::unique_ptr<QTimer>& timer)
{
    if (!timer)
        return;
    timer->stop();
    // The timer may be the one whose timeout runs right now.
    timer.release()->deleteLater();
}

std::unique_ptr<QTimer> FocusStore::makeFocusTimer(int delay, std::function<void()> work)
{
    std::unique_ptr<QTimer> timer
        = m_options.timerFactory ? m_options.timerFactory() : std::make_unique<QTimer>();
    timer->setSingleShot(true);
    timer->setInterval(delay);
    // The timer belongs to the store, so a late timeout can never reach a destroyed store.
    QObject::connect(timer.get(), &QTimer::timeout, this, std::move(work));
    timer->start();
    return timer;
}

FocusSoundOutput& FocusStore::focusSound()
{
    if (!m_focusSound) {
        m_focusSound = m_options.sound ? m_options.sound : SoundscapeEngine::shared();
        m_focusSound->setAvailabilityHandler([self = QPointer<FocusStore>(this)](bool) {
            if (self)
                Q_EMIT self->focusChanged();
        });
    }
    return *m_focusSound;
}

bool FocusStore::isFocusSoundOutputAvailable() const { return !m_focusSound || m_focusSound->isOutputAvailable(); }

QUuid FocusStore::makeFocusIdentifier() const
{
    return m_options.identifiers ? m_options.identifiers() : randomIdentifier();
}

FocusSoundPreferenceStore FocusStore::focusSoundPreferences() const
{
    return FocusSoundPreferenceStore(&m_context.userDefaults(), m_focusSoundMemory);
}

void FocusStore::resetFocusAttention(const QString& reason)
{
    m_focusEntertainmentAttentionDetector.reset(reason);
}

void FocusStore::setFocusDayNow(const QDateTime& now)
{
    auto flow = dayFlow();
    flow.now = now;
    m_day.setFlow(std::move(flow));
}

void FocusStore::ensureRuntimeActionUsesCurrentEvidenceDay(const QDateTime& now) { m_day.useCurrentEvidenceDay(now); }

void FocusStore::startFocus(const QDateTime& now, const std::optional<FocusLaunchContext>& context)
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
    const ZedeRiviDayRange day = ZedeRiviDayBoundary::range(dayFlow().date, calendar());
    if (day.contains(now)) {
        setFocusDayNow(now);
        m_day.refreshSummary();
    }
    persistFocusSession(session);
    scheduleFocusAutoEnd(session, now);
    scheduleInitialFocusSound(session);
}

void FocusStore::startFocusFromNotch(const QDateTime& now, const std::optional<FocusLaunchContext>& context)
{
    if (hasActiveFocus())
        return;
    m_day.countNotchMenuBarSignal(&NotchMenuBarDogfoodSignals::notchFocusStarts);
    startFocus(now, context);
}

void FocusStore::startFocusFromMenuBar()
{
    if (hasActiveFocus())
        return;
    m_day.countNotchMenuBarSignal(&NotchMenuBarDogfoodSignals::menuBarFocusStarts);
    startFocus(now(), std::nullopt);
}

void FocusStore::openFocusFromNotch() { m_day.openFocusSection(); }

void FocusStore::persistFocusSession(const FocusSession& session)
{
    if (m_context.repository()) {
        try {
            m_context.repository()->saveFocusSession(session);
        } catch (...) {
            publishSaveFailure(sessionSaveOperation, AppStoreErrors::describeCurrent());
            return;
        }
    }
    refreshFocusTimeline(true);
    if (m_context.repository())
        m_context.reportStorageSuccess(sessionSaveOperation);
}

void FocusStore::scheduleFocusAutoEnd(const FocusSession& session, const QDateTime& now)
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

bool FocusStore::completeFocusIfDue(const QDateTime& now)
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

void FocusStore::pauseFocus(const QDateTime& now)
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
    setFocusDayNow(std::max(now, dayFlow().now));
    focusSound().stop();
    m_day.refreshSummary();
    persistFocusSession(session);
}

void FocusStore::resumeFocus(const QDateTime& now)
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
    setFocusDayNow(std::max(now, dayFlow().now));
    if (!session.isMuted)
        focusSound().play(session.sound);
    m_day.refreshSummary();
    persistFocusSession(session);
    scheduleFocusAutoEnd(session, now);
}

void FocusStore::toggleFocusPauseFromMenuBar()
{
    m_day.countNotchMenuBarSignal(&NotchMenuBarDogfoodSignals::menuBarFocusControls);
    const FocusPhase phase = m_focus.phase();
    if (phase == FocusPhase::paused)
        resumeFocus(now());
    else if (phase == FocusPhase::active)
        pauseFocus(now());
}

void FocusStore::endFocus(const QDateTime& now)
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
    m_day.refreshSummary();
    persistFocusSession(session);
}

void FocusStore::endFocusFromNotch()
{
    m_day.countNotchMenuBarSignal(&NotchMenuBarDogfoodSignals::notchFocusControls);
    endFocus(now());
}

void FocusStore::endFocusFromMenuBar()
{
    m_day.countNotchMenuBarSignal(&NotchMenuBarDogfoodSignals::menuBarFocusControls);
    endFocus(now());
}

void FocusStore::selectFocusDuration(FocusDuration duration)
{
    auto focus = m_focus;
    focus.selectedDuration = duration;
    setFocus(focus);
    FocusChoicePreferences::store(m_context.userDefaults(), m_focus);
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

QString FocusStore::focusCompactTime(const QDateTime& now) const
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

void FocusStore::dismissFocusCompletionPrompt() { setPendingFocusCompletionSessionID(std::nullopt); }

std::optional<FocusLaunchContext> FocusStore::focusLaunchContext(const FocusSession& session)
{
    const auto intention = FocusSession::normalizedIntention(session.intention);
    if (!intention && !session.projectID)
        return std::nullopt;
    return FocusLaunchContext { intention.value_or(QString()), session.projectID };
}

void FocusStore::updateFocusReceiptDescription(const QString& text)
{
    if (!m_focus.activeSession)
        return;
    const auto intention = FocusSession::normalizedIntention(text);
    if (intention == m_focus.activeSession->intention && !m_context.persistenceState().isSaveFailed())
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

void FocusStore::updateFocusReceiptProject(const std::optional<QUuid>& projectID)
{
    if (projectID) {
        const auto& themes = dayFlow().themes;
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

void FocusStore::refreshGeneratedBlocksForDeclaredFocusContext() { m_day.redraftForDeclaredFocusContext(); }

// --- manual breaks ---

namespace {
const QString breakSaveOperation = QStringLiteral("focus.breaks.save");
}

void FocusStore::startManualBreak(const QDateTime& now)
{
    if (hasActiveFocus() || manualBreak(now))
        return;
    ensureRuntimeActionUsesCurrentEvidenceDay(now);
    dismissFocusCompletionPrompt();
    const BreakSession session { makeFocusIdentifier(), now, now.addSecs(manualBreakSeconds),
        BreakSessionSource::manual, std::nullopt, std::nullopt };
    auto flow = dayFlow();
    flow.breakSessions.push_back(session);
    m_day.setFlow(flow);
    std::stable_sort(flow.breakSessions.begin(), flow.breakSessions.end(),
        [](const BreakSession& a, const BreakSession& b) { return a.startedAt < b.startedAt; });
    m_day.setFlow(flow);
    flow.now = now;
    m_day.setFlow(std::move(flow));
    persistBreakSessions({ session });
    refreshFocusTimeline(true);
    scheduleManualBreakEnd(session, now);
}

void FocusStore::endManualBreak(const QDateTime& now)
{
    const auto running = manualBreak(now);
    if (!running)
        return;
    ensureRuntimeActionUsesCurrentEvidenceDay(now);
    auto flow = dayFlow();
    auto found = std::find_if(flow.breakSessions.begin(), flow.breakSessions.end(),
        [&](const BreakSession& b) { return b.id == running->id; });
    if (found == flow.breakSessions.end())
        return;
    found->endedAt = std::max(std::min(found->endedAt, now), found->startedAt);
    const BreakSession updated = *found;
    m_day.setFlow(flow);
    flow.now = now;
    m_day.setFlow(std::move(flow));
    cancelFocusTimer(m_manualBreakTimer);
    persistBreakSessions({ updated });
    refreshFocusTimeline(true);
}

void FocusStore::scheduleManualBreakEnd(const BreakSession& session, const QDateTime& now)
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

void FocusStore::persistBreakSessions(const std::vector<BreakSession>& breaks)
{
    if (!m_context.repository())
        return;
    if (!breaks.empty()) {
        try {
            m_context.repository()->saveBreakSessions(breaks);
        } catch (...) {
            publishSaveFailure(breakSaveOperation, AppStoreErrors::describeCurrent());
            return;
        }
    }
    m_context.reportStorageSuccess(breakSaveOperation);
}

std::optional<QString> FocusStore::manualBreakRemainingText(const QDateTime& now) const
{
    const auto running = manualBreak(now);
    if (!running)
        return std::nullopt;
    return BreakSessionClock::compactText(*running, now);
}

void FocusStore::restoreManualBreakRuntime(const QDateTime& now)
{
    if (const auto running = manualBreak(now))
        scheduleManualBreakEnd(*running, now);
}

// --- the shown day's focus timeline, the repair after a restart, the entertainment reminders
// and the sound choices ---

namespace {

const QString timelineOperation = QStringLiteral("focus.timeline");
const QString restoreOperation = QStringLiteral("focus.restore");

bool overlapsDay(const FocusSession& session, const ZedeRiviDayRange& day, const QDateTime& dayNow)
{
    const QDateTime end = session.endedAt ? *session.endedAt : dayNow;
    return session.startedAt < day.end && end > day.start;
}

} // namespace

ZedeRiviDayRange FocusStore::focusDayRange() const
{
    return ZedeRiviDayBoundary::range(dayFlow().date, calendar());
}

// Read only by inference and break detection, which never look at span identifiers.
FocusActivitySpanBuilds::Built FocusStore::focusActivitySpans() const
{
    return m_focusSpanBuilds.build(m_day.capturedActivityEvents(), dayFlow().blocks, m_day.labels(), dayFlow().now);
}

void FocusStore::refreshFocusTimeline(bool persistInferred, const FocusActivitySpanBuilds::Built* givenSpans)
{
    const ZedeRiviDayRange day = focusDayRange();
    std::vector<FocusTimelineSession> sessions;
    if (m_context.repository()) {
        try {
            sessions = m_context.repository()->loadFocusSessions(day.start, day.end);
        } catch (...) {
            publishSaveFailure(timelineOperation, AppStoreErrors::describeCurrent());
            return;
        }
    }
    std::vector<FocusSession> runtime;
    if (m_focus.activeSession)
        runtime.push_back(*m_focus.activeSession);
    if (!m_context.repository())
        runtime.insert(runtime.end(), m_focus.recentSessions.begin(), m_focus.recentSessions.end());
    for (const FocusSession& session : runtime) {
        if (!overlapsDay(session, day, dayFlow().now))
            continue;
        const bool known = std::any_of(sessions.begin(), sessions.end(),
            [&](const FocusTimelineSession& s) { return s.id() == session.id; });
        if (!known)
            sessions.push_back(FocusTimelineSession::manual(session));
    }
    std::vector<FocusSession> manual;
    std::vector<InferredFocusSession> storedInferred;
    for (const FocusTimelineSession& s : sessions) {
        if (const FocusSession* m = s.manualSession())
            manual.push_back(*m);
        else if (const InferredFocusSession* i = s.inferredSession())
            storedInferred.push_back(*i);
    }
    FocusActivitySpanBuilds::Built built;
    if (!givenSpans)
        built = focusActivitySpans();
    const FocusActivitySpanBuilds::Built& spans = givenSpans ? *givenSpans : built;
    std::set<QUuid> eligible;
    std::map<QUuid, QString> names;
    for (const DirectionLabel& label : m_day.labels()) {
        if (label.isSelectableSystemLabel() && label.isFocusEligible)
            eligible.insert(label.id);
        names.emplace(label.id, label.name);
    }
    const std::size_t known = m_focusSpanBuilds.knownSame(spans, std::exchange(m_focusInferenceSpansBuild, 0));
    const auto& fresh = m_focusInference.infer(
        spans.spans, manual, eligible, names, m_focusInferenceConfiguration, dayFlow().now, true, known);
    m_focusInferenceSpansBuild = spans.build;
    const auto inferred = FocusSessionProjection::reconcileInferredSessions(storedInferred, fresh);
    auto timeline = FocusSessionProjection::timelineSessions(
        manual, inferred, dayFlow().breakSessions, dayFlow().now);
    if (persistInferred && m_context.repository()) {
        std::vector<InferredFocusSession> shown;
        for (const FocusTimelineSession& s : timeline) {
            if (const InferredFocusSession* i = s.inferredSession())
                shown.push_back(*i);
        }
        try {
            m_context.repository()->replaceInferredFocusSessions(shown, day.start, day.end);
        } catch (...) {
            publishSaveFailure(timelineOperation, AppStoreErrors::describeCurrent());
            return;
        }
    }
    m_context.reportStorageSuccess(timelineOperation);
    m_day.setFocusSessions(std::move(timeline));
    if (const auto selectedID = dayFlow().selectedFocusSessionId) {
        const QUuid selected = *selectedID;
        const auto& shown = dayFlow().focusSessions;
        const bool present = std::any_of(
            shown.begin(), shown.end(), [&](const FocusTimelineSession& s) { return s.id() == selected; });
        if (!present) {
            auto flow = dayFlow();
            flow.selectedFocusSessionId.reset();
            m_day.setFlow(std::move(flow));
        }
    }
}

void FocusStore::refreshAutomaticBreakSessions(const FocusActivitySpanBuilds::Built* givenSpans)
{
    if (!m_day.isCurrentEvidenceDay(dayFlow().now, calendar()))
        return;
    std::set<QUuid> eligible;
    for (const DirectionLabel& label : m_day.labels()) {
        if (label.isSelectableSystemLabel() && label.isBreakDetectionEligible)
            eligible.insert(label.id);
    }
    const std::optional<FocusSession> running = hasActiveFocus() ? m_focus.activeSession : std::nullopt;
    FocusActivitySpanBuilds::Built built;
    if (!givenSpans)
        built = focusActivitySpans();
    const FocusActivitySpanBuilds::Built& spans = givenSpans ? *givenSpans : built;
    const std::size_t known = m_focusSpanBuilds.knownSame(spans, std::exchange(m_breakDetectionSpansBuild, 0));
    const auto& detected = m_breakDetection.detect(
        spans.spans, eligible, m_automaticBreakDetectionConfiguration, running, dayFlow().now, true, known);
    m_breakDetectionSpansBuild = spans.build;
    std::vector<BreakSession> added;
    for (const BreakSession& b : detected) {
        const bool known = std::any_of(dayFlow().breakSessions.begin(), dayFlow().breakSessions.end(),
            [&](const BreakSession& k) { return k.id == b.id; });
        if (!known)
            added.push_back(b);
    }
    if (added.empty())
        return;
    auto flow = dayFlow();
    flow.breakSessions.insert(flow.breakSessions.end(), added.begin(), added.end());
    m_day.setFlow(flow);
    std::stable_sort(flow.breakSessions.begin(), flow.breakSessions.end(),
        [](const BreakSession& a, const BreakSession& b) { return a.startedAt < b.startedAt; });
    m_day.setFlow(std::move(flow));
    persistBreakSessions(added);
}

std::vector<ProjectedFocusSession> FocusStore::projectedFocusSessions() const
{
    if (dayFlow().focusSessions.empty())
        return {};
    FocusSessionProjectionCache::Input input { m_day.capturedActivityEvents(), dayFlow().blocks,
        m_day.labels(), dayFlow().focusSessions, dayFlow().now };
    return m_focusSessionProjectionCache.projections(input);
}

// --- repair after a restart ---

void FocusStore::restoreManualFocusRuntime(const QDateTime& now)
{
    if (!m_context.repository())
        return;
    SQLiteZedeRiviRepository& repository = *m_context.repository();
    const auto save = [&](const FocusSession& s) { repository.saveFocusSession(s); };
    try {
        auto sessions = repository.loadFocusSessions(now.addSecs(-86'400), now);
        sessions = FocusSessionRecovery::completingOverdueTimedManualSessions(sessions, now, save);
        std::optional<FocusSession> toRun = m_focus.activeSession;
        if (!toRun) {
            toRun = FocusSessionRecovery::resumableStoredManualSession(
                sessions, now, [&](const QDateTime& from, const QDateTime& to) {
                    return repository.loadActivityEventsOverlapping(from, to);
                });
        }
        std::optional<QUuid> runningID;
        if (toRun) {
            runningID = toRun->id;
            FocusSoundPreferenceStore preferences = focusSoundPreferences();
            if (const auto stored = preferences.storedIsEnabled())
                toRun->isMuted = !*stored;
            else
                preferences.setEnabled(!toRun->isMuted);
            auto focus = m_focus;
            focus.activeSession = toRun;
            setFocus(focus);
            setActiveFocusLaunchContext(focusLaunchContext(*toRun));
            focus.lastEndedSession.reset();
            std::erase_if(focus.recentSessions, [&](const FocusSession& s) { return s.id == toRun->id; });
            focus.selectedScene = toRun->scene;
            focus.selectedSound = toRun->sound;
            focus.selectedDuration = toRun->plannedDuration;
            setFocus(std::move(focus));
            completeFocusIfDue(now);
            if (m_focus.activeSession)
                scheduleFocusAutoEnd(*m_focus.activeSession, now);
        }
        FocusSessionRecovery::recoverStoredManualSessions(
            sessions, runningID, now,
            [&](const QDateTime& from, const QDateTime& to) {
                return repository.loadActivityEvents(from, to);
            },
            save);
    } catch (...) {
        publishSaveFailure(restoreOperation, AppStoreErrors::describeCurrent());
        return;
    }
    m_context.reportStorageSuccess(restoreOperation);
}

// --- entertainment reminders ---

void FocusStore::observeFocusAttention(const ActivityCaptureUpdate& update)
{
    if (update.reason == ActivityCaptureRefreshReason::persistenceRecovered)
        return;
    const std::optional<FocusSession> session = m_day.isTrackingPaused() ? std::nullopt : m_focus.activeSession;
    const auto reminder = m_focusEntertainmentAttentionDetector.observe(update.event, update.capturedAt,
        session ? std::optional<QUuid>(session->id) : std::nullopt, session && session->pausedAt.has_value(),
        m_day.appCategoryCatalog(), [this] { return makeFocusIdentifier(); });
    if (!reminder)
        return;
    const bool delivered = deliverFocusAttentionReminder(*reminder);
    m_focusEntertainmentAttentionDetector.recordDelivery(*reminder, delivered);
}

bool FocusStore::deliverFocusAttentionReminder(const FocusAttentionReminder& reminder)
{
    const auto& active = m_focus.activeSession;
    if (!active || active->pausedAt || reminder.focusSessionID != active->id)
        return false;
    if (m_focusAttentionSuppressionSessionID != active->id) {
        m_ignoredFocusAttentionItemKeys.clear();
        m_focusAttentionSuppressionSessionID = active->id;
    }
    if (m_ignoredFocusAttentionItemKeys.contains(reminder.itemKey))
        return false;
    setPendingFocusAttentionReminder(reminder);
    return true;
}

void FocusStore::resolveFocusAttentionReminder(FocusAttentionReminderResolution::Action action)
{
    if (!m_pendingFocusAttentionReminder)
        return;
    setFocusAttentionReminderResolution(
        FocusAttentionReminderResolution { *m_pendingFocusAttentionReminder, action });
    setPendingFocusAttentionReminder(std::nullopt);
}

void FocusStore::ignoreFocusAttentionReminderItem()
{
    if (!m_pendingFocusAttentionReminder)
        return;
    m_ignoredFocusAttentionItemKeys.insert(m_pendingFocusAttentionReminder->itemKey);
    resolveFocusAttentionReminder(FocusAttentionReminderResolution::Action::ignoreItem);
}

void FocusStore::endFocusFromAttentionReminder()
{
    if (!m_pendingFocusAttentionReminder)
        return;
    resolveFocusAttentionReminder(FocusAttentionReminderResolution::Action::endFocus);
    endFocusFromNotch();
}

// --- sound and scene choices ---

void FocusStore::selectFocusScene(FocusScene scene)
{
    auto focus = m_focus;
    focus.selectedScene = scene;
    focus.selectedSound = FocusScenes::sound(scene);
    setFocus(std::move(focus));
    FocusChoicePreferences::store(m_context.userDefaults(), m_focus);
}

void FocusStore::selectFocusSound(SoundMode sound)
{
    auto focus = m_focus;
    focus.selectedSound = sound;
    setFocus(focus);
    FocusChoicePreferences::store(m_context.userDefaults(), m_focus);
    if (!m_focus.activeSession)
        return;
    FocusSession session = *m_focus.activeSession;
    session.sound = sound;
    focus.activeSession = session;
    setFocus(std::move(focus));
    if (!session.pausedAt && !session.isMuted)
        focusSound().play(sound);
    persistFocusSession(session);
}

void FocusStore::applyFlowSoundControl(float x, float y)
{
    if (m_focus.selectedSound != SoundMode::flow)
        return;
    const FlowSoundControl control { std::clamp(x, 0.0f, 1.0f), std::clamp(y, 0.0f, 1.0f) };
    setFlowSoundControl(control);
    focusSound().setControl(control.x, control.y);
}

bool FocusStore::isFocusMuted() const
{
    if (m_focus.activeSession)
        return m_focus.activeSession->isMuted;
    return focusSoundPreferences().storedIsEnabled() == false;
}

void FocusStore::toggleFocusMuted()
{
    if (!m_focus.activeSession)
        return;
    FocusSession session = *m_focus.activeSession;
    session.isMuted = !session.isMuted;
    auto focus = m_focus;
    focus.activeSession = session;
    setFocus(std::move(focus));
    focusSoundPreferences().setEnabled(!session.isMuted);
    if (session.isMuted || session.pausedAt)
        focusSound().stop();
    else
        focusSound().play(session.sound);
    persistFocusSession(session);
}

bool FocusStore::shouldApplyInitialFocusSound(
    const FocusSession& startedSession, const std::optional<FocusSession>& currentSession)
{
    return currentSession && currentSession->id == startedSession.id && !currentSession->pausedAt
        && currentSession->sound == startedSession.sound && currentSession->isMuted == startedSession.isMuted;
}

void FocusStore::scheduleInitialFocusSound(const FocusSession& session)
{
    cancelFocusTimer(m_initialFocusSoundTimer);
    m_initialFocusSoundTimer = makeFocusTimer(50, [this, session] {
        const auto& current = m_focus.activeSession;
        if (!shouldApplyInitialFocusSound(session, current))
            return;
        if (current->isMuted)
            focusSound().stop();
        else
            focusSound().play(current->sound);
    });
}
