#include "core/FocusViewState.h"

#include "core/MockFocusData.h"

FocusPhase FocusViewState::phase() const
{
    if (activeSession)
        return activeSession->pausedAt ? FocusPhase::paused : FocusPhase::active;
    return lastEndedSession ? FocusPhase::ended : FocusPhase::ready;
}

FocusViewState FocusViewState::initial()
{
    FocusViewState state;
    state.blockedApps = MockFocusData::makeBlockedApps();
    state.recentSessions = MockFocusData::makeRecentSessions();
    state.rhythm = MockFocusData::makeRhythm();
    return state;
}

QJsonObject FocusViewState::toJson() const
{
    return Json::Writer()
        .set("selectedScene", selectedScene)
        .set("selectedSound", selectedSound)
        .set("selectedDuration", selectedDuration)
        .set("activeSession", activeSession)
        .set("lastEndedSession", lastEndedSession)
        .set("blockedApps", blockedApps)
        .set("quietDuringFocus", quietDuringFocus)
        .set("doNotDisturb", doNotDisturb)
        .set("recentSessions", recentSessions)
        .set("rhythm", rhythm);
}

FocusViewState FocusViewState::fromJson(const Json::Reader& r)
{
    return { r.required<FocusScene>("selectedScene"), r.required<SoundMode>("selectedSound"),
        r.required<FocusDuration>("selectedDuration"), r.optional<FocusSession>("activeSession"),
        r.optional<FocusSession>("lastEndedSession"), r.required<std::vector<BlockedApp>>("blockedApps"),
        r.required<bool>("quietDuringFocus"), r.required<bool>("doNotDisturb"),
        r.required<std::vector<FocusSession>>("recentSessions"),
        r.required<std::vector<FocusRhythmSegment>>("rhythm") };
}
