#include "core/notch/NotchSurfaceState.h"

NotchSurfaceState NotchSurfaceState::resolve(const Inputs& in)
{
    using K = Kind;
    if (in.codexCompletionID) {
        NotchSurfaceState s = of(K::codexCompletion);
        s.codexEventID = *in.codexCompletionID;
        return s;
    }
    const auto withID = [](K kind, const QUuid& id) {
        NotchSurfaceState s = of(kind);
        s.id = id;
        return s;
    };
    const FocusPhase phase = in.focusPhase;
    if (in.showsFocus) {
        if (phase == FocusPhase::active && in.focusAttentionReminderId)
            return withID(K::focusAttentionReminder, *in.focusAttentionReminderId);
        if ((phase == FocusPhase::active || phase == FocusPhase::paused) && in.receiptSessionId
            && in.activeFocusSessionId && *in.receiptSessionId == *in.activeFocusSessionId)
            return withID(K::focusStartReceipt, *in.receiptSessionId);
        if (phase == FocusPhase::active)
            return of(K::focusActive);
        if (phase == FocusPhase::paused)
            return of(K::focusPaused);
        if (in.manualBreakActive)
            return of(K::manualBreak);
        if (phase == FocusPhase::ended && in.completedFocusSessionId)
            return withID(K::focusEnded, *in.completedFocusSessionId);
    } else if (in.manualBreakActive) {
        return of(K::manualBreak);
    }
    if (in.question) {
        NotchSurfaceState s = of(K::question);
        s.question = in.question;
        return s;
    }
    if (in.isTrackingPaused)
        return of(K::trackingPaused);
    return of(K::recording);
}

namespace NotchStateRules {

using K = NotchSurfaceState::Kind;

NotchPresentationMode resolvedPresentation(
    const NotchSurfaceState& state, bool codexReminderExpanded, bool isHovering)
{
    const NotchPresentationMode hoverOrCompact
        = isHovering ? NotchPresentationMode::hoverExpanded : NotchPresentationMode::compact;
    switch (state.kind) {
    case K::codexCompletion:
        return codexReminderExpanded ? NotchPresentationMode::pinned : hoverOrCompact;
    case K::recording:
    case K::focusActive:
    case K::focusPaused:
    case K::manualBreak:
    case K::trackingPaused:
        return hoverOrCompact;
    case K::question:
    case K::focusStartReceipt:
    case K::focusAttentionReminder:
    case K::focusEnded:
        break;
    }
    return NotchPresentationMode::pinned;
}

bool usesTimeInstrument(const NotchSurfaceState& state)
{
    return state.kind == K::recording || state.kind == K::focusActive || state.kind == K::manualBreak;
}

HeaderDestination headerDestination(const NotchSurfaceState& state)
{
    switch (state.kind) {
    case K::codexCompletion:
        return HeaderDestination::codexTask;
    case K::question:
    case K::recording:
    case K::trackingPaused:
        return HeaderDestination::timeFlow;
    default:
        return HeaderDestination::focusPage;
    }
}

QString headerAccessibilityHint(HeaderDestination destination)
{
    switch (destination) {
    case HeaderDestination::codexTask:
        return QStringLiteral("打开 Codex 任务");
    case HeaderDestination::timeFlow:
        return QStringLiteral("打开时间流");
    case HeaderDestination::focusPage:
        break;
    }
    return QStringLiteral("打开专注");
}

} // namespace NotchStateRules
