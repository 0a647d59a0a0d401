#pragma once

#include "app/preferences/PreferenceStore.h"
#include "core/BreakSession.h"
#include "core/FocusPhase.h"
#include "core/FocusSession.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What the bottom status bar shows, from the store's state at one moment. Pure.
namespace BottomStatusBarPresentation {

struct Input {
    bool hasActiveFocus = false;
    FocusPhase focusPhase = FocusPhase::ready;
    std::optional<FocusSession> activeSession;
    bool isTrackingPaused = false;
    bool hasRecordingBlock = false;
    // The five-minute rest running now, if any.
    std::optional<BreakSession> manualBreak;
    // While activity is not being saved: that it is not and why.
    std::optional<QString> storageProblem;
    // Why changes to preferences are not being saved, while they are not.
    std::optional<PreferenceFileProblem> preferencesProblem;
    // Capture samples now and the user is not away: recording, though no block is drafted yet
    // (the first seconds of a start, of each new activity).
    bool isCapturing = false;
};

enum class DotColor { none, temporalSignal, textMuted, warning };

struct LeadingStatus {
    DotColor dot = DotColor::none;
    QString text; // empty: the zone is empty
    friend bool operator==(const LeadingStatus&, const LeadingStatus&) = default;
};

enum class Action { pauseFocus, resumeFocus, endFocus, resumeTracking, openFocus, endBreak };
enum class ButtonStyle { status, endFocus };

struct Button {
    Action action = Action::openFocus;
    QString title;
    QString symbol; // empty: text only
    ButtonStyle style = ButtonStyle::status;
    friend bool operator==(const Button&, const Button&) = default;
};

LeadingStatus leadingStatus(const Input& input);
// "偏好设置文件太大……": why the preferences file is not read or written, and that changes
// are not saved.
QString preferencesProblemText(PreferenceFileProblem problem);
// The three centre texts of a focus session, the one of a running rest, or none.
std::optional<QStringList> centerTexts(const Input& input, const QDateTime& now);
std::vector<Button> trailingButtons(const Input& input);

// "专注 " and the clock: counting up for an open session, down for a timed one ("0:00"
// once it is over).
QString focusClockText(const FocusSession& session, const QDateTime& now);

} // namespace BottomStatusBarPresentation
