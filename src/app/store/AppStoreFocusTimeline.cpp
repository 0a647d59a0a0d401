#include "app/store/AppStore.h"

#include "app/focus/FocusChoicePreferences.h"
#include "app/focus/FocusSoundOutput.h"
#include "app/store/AppStoreErrors.h"
#include "core/focus/AutomaticBreakDetection.h"
#include "core/focus/AutomaticFocusInference.h"
#include "core/focus/FocusSessionProjection.h"
#include "core/focus/FocusSessionRecovery.h"
#include "persistence/SQLiteZedeRiviRepository.h"

#include <QTimer>

#include <algorithm>

// The shown day's focus timeline, the repair after a restart, the entertainment reminders
// and the sound choices.

namespace {

const QString timelineOperation = QStringLiteral("focus.timeline");
const QString restoreOperation = QStringLiteral("focus.restore");

bool overlapsDay(const FocusSession& session, const ZedeRiviDayRange& day, const QDateTime& dayNow)
{
    const QDateTime end = session.endedAt ? *session.endedAt : dayNow;
    return session.startedAt < day.end && end > day.start;
}

} // namespace

ZedeRiviDayRange AppStore::focusDayRange() const
{
    return ZedeRiviDayBoundary::range(m_todayFlow.date, calendar());
}

// Read only by inference and break detection, which never look at span identifiers.
std::vector<FocusActivitySpan> AppStore::focusActivitySpans() const
{
    return FocusSessionProjection::activitySpansWithoutIdentifiers(
        m_capturedActivityEvents, m_todayFlow.blocks, m_projects->direction().labels, m_todayFlow.now, &m_focusSpanMemo);
}

void AppStore::refreshFocusTimeline(bool persistInferred, const std::vector<FocusActivitySpan>* givenSpans)
{
    const ZedeRiviDayRange day = focusDayRange();
    std::vector<FocusTimelineSession> sessions;
    if (m_repository) {
        try {
            sessions = m_repository->loadFocusSessions(day.start, day.end);
        } catch (...) {
            publishSaveFailure(timelineOperation, AppStoreErrors::describeCurrent());
            return;
        }
    }
    std::vector<FocusSession> runtime;
    if (m_focus.activeSession)
        runtime.push_back(*m_focus.activeSession);
    if (!m_repository)
        runtime.insert(runtime.end(), m_focus.recentSessions.begin(), m_focus.recentSessions.end());
    for (const FocusSession& session : runtime) {
        if (!overlapsDay(session, day, m_todayFlow.now))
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
    std::vector<FocusActivitySpan> built;
    if (!givenSpans)
        built = focusActivitySpans();
    const std::vector<FocusActivitySpan>& spans = givenSpans ? *givenSpans : built;
    std::set<QUuid> eligible;
    std::map<QUuid, QString> names;
    for (const DirectionLabel& label : m_projects->direction().labels) {
        if (label.isSelectableSystemLabel() && label.isFocusEligible)
            eligible.insert(label.id);
        names.emplace(label.id, label.name);
    }
    const auto& fresh
        = m_focusInference.infer(spans, manual, eligible, names, m_focusInferenceConfiguration, m_todayFlow.now);
    const auto inferred = FocusSessionProjection::reconcileInferredSessions(storedInferred, fresh);
    auto timeline = FocusSessionProjection::timelineSessions(
        manual, inferred, m_todayFlow.breakSessions, m_todayFlow.now);
    if (persistInferred && m_repository) {
        std::vector<InferredFocusSession> shown;
        for (const FocusTimelineSession& s : timeline) {
            if (const InferredFocusSession* i = s.inferredSession())
                shown.push_back(*i);
        }
        try {
            m_repository->replaceInferredFocusSessions(shown, day.start, day.end);
        } catch (...) {
            publishSaveFailure(timelineOperation, AppStoreErrors::describeCurrent());
            return;
        }
    }
    reportStorageSuccess(timelineOperation);
    auto flow = m_todayFlow;
    flow.focusSessions = std::move(timeline);
    setTodayFlow(flow);
    if (flow.selectedFocusSessionId) {
        const QUuid selected = *flow.selectedFocusSessionId;
        const bool present = std::any_of(flow.focusSessions.begin(), flow.focusSessions.end(),
            [&](const FocusTimelineSession& s) { return s.id() == selected; });
        if (!present) {
            flow.selectedFocusSessionId.reset();
            setTodayFlow(std::move(flow));
        }
    }
}

void AppStore::refreshAutomaticBreakSessions(const std::vector<FocusActivitySpan>* givenSpans)
{
    if (!isCurrentEvidenceDay(m_todayFlow.now, calendar()))
        return;
    std::set<QUuid> eligible;
    for (const DirectionLabel& label : m_projects->direction().labels) {
        if (label.isSelectableSystemLabel() && label.isBreakDetectionEligible)
            eligible.insert(label.id);
    }
    const std::optional<FocusSession> running = hasActiveFocus() ? m_focus.activeSession : std::nullopt;
    std::vector<FocusActivitySpan> built;
    if (!givenSpans)
        built = focusActivitySpans();
    const auto& detected = m_breakDetection.detect(givenSpans ? *givenSpans : built, eligible,
        m_automaticBreakDetectionConfiguration, running, m_todayFlow.now);
    std::vector<BreakSession> added;
    for (const BreakSession& b : detected) {
        const bool known = std::any_of(m_todayFlow.breakSessions.begin(), m_todayFlow.breakSessions.end(),
            [&](const BreakSession& k) { return k.id == b.id; });
        if (!known)
            added.push_back(b);
    }
    if (added.empty())
        return;
    auto flow = m_todayFlow;
    flow.breakSessions.insert(flow.breakSessions.end(), added.begin(), added.end());
    setTodayFlow(flow);
    std::stable_sort(flow.breakSessions.begin(), flow.breakSessions.end(),
        [](const BreakSession& a, const BreakSession& b) { return a.startedAt < b.startedAt; });
    setTodayFlow(std::move(flow));
    persistBreakSessions(added);
}

std::vector<ProjectedFocusSession> AppStore::projectedFocusSessions() const
{
    if (m_todayFlow.focusSessions.empty())
        return {};
    FocusSessionProjectionCache::Input input { m_capturedActivityEvents, m_todayFlow.blocks,
        m_projects->direction().labels, m_todayFlow.focusSessions, m_todayFlow.now };
    return m_focusSessionProjectionCache.projections(input);
}

// --- repair after a restart ---

void AppStore::restoreManualFocusRuntime(const QDateTime& now)
{
    if (!m_repository)
        return;
    SQLiteZedeRiviRepository& repository = *m_repository;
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
    reportStorageSuccess(restoreOperation);
}

// --- entertainment reminders ---

void AppStore::observeFocusAttention(const ActivityCaptureUpdate& update)
{
    if (update.reason == ActivityCaptureRefreshReason::persistenceRecovered)
        return;
    const std::optional<FocusSession> session = m_isTrackingPaused ? std::nullopt : m_focus.activeSession;
    const auto reminder = m_focusEntertainmentAttentionDetector.observe(update.event, update.capturedAt,
        session ? std::optional<QUuid>(session->id) : std::nullopt, session && session->pausedAt.has_value(),
        m_settingsStore->appCategoryCatalog(), [this] { return makeFocusIdentifier(); });
    if (!reminder)
        return;
    const bool delivered = deliverFocusAttentionReminder(*reminder);
    m_focusEntertainmentAttentionDetector.recordDelivery(*reminder, delivered);
}

bool AppStore::deliverFocusAttentionReminder(const FocusAttentionReminder& reminder)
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

void AppStore::resolveFocusAttentionReminder(FocusAttentionReminderResolution::Action action)
{
    if (!m_pendingFocusAttentionReminder)
        return;
    setFocusAttentionReminderResolution(
        FocusAttentionReminderResolution { *m_pendingFocusAttentionReminder, action });
    setPendingFocusAttentionReminder(std::nullopt);
}

void AppStore::ignoreFocusAttentionReminderItem()
{
    if (!m_pendingFocusAttentionReminder)
        return;
    m_ignoredFocusAttentionItemKeys.insert(m_pendingFocusAttentionReminder->itemKey);
    resolveFocusAttentionReminder(FocusAttentionReminderResolution::Action::ignoreItem);
}

void AppStore::endFocusFromAttentionReminder()
{
    if (!m_pendingFocusAttentionReminder)
        return;
    resolveFocusAttentionReminder(FocusAttentionReminderResolution::Action::endFocus);
    endFocusFromNotch();
}

// --- sound and scene choices ---

void AppStore::selectFocusScene(FocusScene scene)
{
    auto focus = m_focus;
    focus.selectedScene = scene;
    focus.selectedSound = FocusScenes::sound(scene);
    setFocus(std::move(focus));
    FocusChoicePreferences::store(userDefaults(), m_focus);
}

void AppStore::selectFocusSound(SoundMode sound)
{
    auto focus = m_focus;
    focus.selectedSound = sound;
    setFocus(focus);
    FocusChoicePreferences::store(userDefaults(), m_focus);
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

void AppStore::applyFlowSoundControl(float x, float y)
{
    if (m_focus.selectedSound != SoundMode::flow)
        return;
    const FlowSoundControl control { std::clamp(x, 0.0f, 1.0f), std::clamp(y, 0.0f, 1.0f) };
    setFlowSoundControl(control);
    focusSound().setControl(control.x, control.y);
}

bool AppStore::isFocusMuted() const
{
    if (m_focus.activeSession)
        return m_focus.activeSession->isMuted;
    return focusSoundPreferences().storedIsEnabled() == false;
}

void AppStore::toggleFocusMuted()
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

bool AppStore::shouldApplyInitialFocusSound(
    const FocusSession& startedSession, const std::optional<FocusSession>& currentSession)
{
    return currentSession && currentSession->id == startedSession.id && !currentSession->pausedAt
        && currentSession->sound == startedSession.sound && currentSession->isMuted == startedSession.isMuted;
}

void AppStore::scheduleInitialFocusSound(const FocusSession& session)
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
