#pragma once

#include "core/FocusPhase.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <variant>

// The idle question the top panel may ask: which idle block it is about.
struct NotchQuestion {
    QUuid idleBlockID;
    friend bool operator==(const NotchQuestion&, const NotchQuestion&) = default;
};

// The top panel's one state. The first five cases carry a value.
struct NotchSurfaceState {
    enum class Kind {
        codexCompletion,
        question,
        focusStartReceipt,
        focusAttentionReminder,
        focusEnded,
        recording,
        focusActive,
        focusPaused,
        manualBreak,
        trackingPaused,
    };
    Kind kind = Kind::recording;
    QString codexEventID; // codexCompletion
    std::optional<NotchQuestion> question; // question
    QUuid id; // focusStartReceipt, focusAttentionReminder, focusEnded

    static NotchSurfaceState of(Kind kind) { return NotchSurfaceState { kind, {}, {}, {} }; }
    friend bool operator==(const NotchSurfaceState&, const NotchSurfaceState&) = default;

    struct Inputs {
        std::optional<QUuid> receiptSessionId;
        std::optional<QUuid> activeFocusSessionId;
        bool isTrackingPaused = false;
        std::optional<NotchQuestion> question;
        FocusPhase focusPhase = FocusPhase::ready;
        bool showsFocus = true;
        std::optional<QUuid> focusAttentionReminderId;
        bool manualBreakActive = false;
        std::optional<QUuid> completedFocusSessionId;
        std::optional<QString> codexCompletionID;
    };
    // The first matching rule of the fixed priority decides.
    static NotchSurfaceState resolve(const Inputs& in);
};

enum class NotchPresentationMode { compact, hoverExpanded, pinned };

namespace NotchStateRules {

// compact or hoverExpanded for the plain states and an unexpanded reminder, else pinned.
NotchPresentationMode resolvedPresentation(
    const NotchSurfaceState& state, bool codexReminderExpanded, bool isHovering);

// The state shows the time instrument (recording, running focus, manual break).
bool usesTimeInstrument(const NotchSurfaceState& state);

enum class HeaderDestination { codexTask, timeFlow, focusPage };
HeaderDestination headerDestination(const NotchSurfaceState& state);
QString headerAccessibilityHint(HeaderDestination destination);

} // namespace NotchStateRules
