#pragma once

#include "core/BlockedApp.h"
#include "core/FocusDuration.h"
#include "core/FocusPhase.h"
#include "core/FocusRhythmSegment.h"
#include "core/FocusScene.h"
#include "core/FocusSession.h"
#include "core/Json.h"
#include "core/SoundMode.h"

#include <optional>
#include <vector>

// The focus state the store publishes.
struct FocusViewState {
    FocusScene selectedScene = FocusScene::develop;
    SoundMode selectedSound = SoundMode::focus;
    FocusDuration selectedDuration = FocusDuration::m45;
    std::optional<FocusSession> activeSession; // runs or is paused
    std::optional<FocusSession> lastEndedSession;
    std::vector<BlockedApp> blockedApps;
    bool quietDuringFocus = true;
    bool doNotDisturb = true;
    std::vector<FocusSession> recentSessions; // most recent first
    std::vector<FocusRhythmSegment> rhythm;

    // The active session's own `endedAt` plays no part.
    FocusPhase phase() const;

    // The state the store starts with: develop, focus, 45 minutes, both switches on, no
    // session, and the built-in blocked applications, recent sessions and rhythm.
    static FocusViewState initial();

    friend bool operator==(const FocusViewState&, const FocusViewState&) = default;

    QJsonObject toJson() const;
    static FocusViewState fromJson(const Json::Reader& r);
};
