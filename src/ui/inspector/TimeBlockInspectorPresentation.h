#pragma once

#include "app/inspector/TimeBlockDetailPresentation.h"
#include "app/online/TimeBlockSuggestionRequestState.h"
#include "core/Theme.h"
#include "core/TimeBlock.h"
#include "core/TimeBlockState.h"
#include "core/TimeBlockSuggestion.h"
#include "core/settings/SettingsViewState.h"

#include <QColor>
#include <QString>
#include <QUuid>

#include <optional>
#include <utility>
#include <vector>

// The texts and choices the inspector shows, as pure functions of their arguments, so each
// rule is tested without a display.

// The fixed short text of a block's state, shown in the header and in the batch rows, and
// the colour of the header's status dot.
namespace TimeBlockStatePresentation {

QString stateTag(TimeBlockState state);
QColor statusColor(TimeBlockState state);

} // namespace TimeBlockStatePresentation

// The state line and the action buttons of one block.
namespace TimeBlockReviewPresentation {

struct FailureFeedback {
    QString title;
    QString detail;
    friend bool operator==(const FailureFeedback&, const FailureFeedback&) = default;
};

FailureFeedback suggestionFailureFeedback(TimeBlockSuggestionFailureCategory category, bool isRegeneration);

// What the state line shows.
struct StateFeedback {
    enum class Kind { none, loading, failure, note };
    Kind kind = Kind::none;
    QString text; // loading text or note
    FailureFeedback failure;
    friend bool operator==(const StateFeedback&, const StateFeedback&) = default;
};

// The suggestion readers see is pending (a semantic suggestion with status pending).
bool hasPendingSuggestion(const TimeBlock& block);

// `onlineDescriptions` false: no description service can be asked (none configured, or the
// user turned it off). Every block that would offer a description request then shows the one
// unavailable state instead, with no retry and no generate button.
StateFeedback stateFeedback(const TimeBlock& block, const std::optional<TimeBlockSuggestionRequestState>& request,
    bool onlineDescriptions = true);

// One button of the row under a block without a pending suggestion.
struct ActionButton {
    enum class Action { regenerate, confirm, reject, keepSeparate, classifyIdle, requestDescription };
    Action action = Action::confirm;
    QString title;
    QString systemImage; // empty: a text button
    bool isPrimary = false;
    QString option; // the away-period option of classifyIdle
    friend bool operator==(const ActionButton&, const ActionButton&) = default;
};

bool hasSettledActions(const TimeBlock& block, const std::optional<TimeBlockSuggestionRequestState>& request,
    bool onlineDescriptions = true);
std::vector<ActionButton> actionRow(const TimeBlock& block,
    const std::optional<TimeBlockSuggestionRequestState>& request, bool onlineDescriptions = true);

// The pending bar shows a regenerate button except after a failure for lack of evidence.
bool showsRegenerationButton(const std::optional<TimeBlockSuggestionRequestState>& request);

} // namespace TimeBlockReviewPresentation

// Which blocks of a multi-selection the batch actions reach.
namespace TimeBlockBatchActionEligibility {

bool canAccept(const TimeBlock& block);
bool canReject(const TimeBlock& block);
int acceptCount(const std::vector<TimeBlock>& blocks);
int rejectCount(const std::vector<TimeBlock>& blocks);

} // namespace TimeBlockBatchActionEligibility

// The merge and split controls' tooltips.
namespace TimeBlockStructurePresentation {

// The row is shown for every state but recording, idle and skipped.
bool showsStructureRow(TimeBlockState state);
QString mergeTooltip(bool canMergeWithPrevious, bool canMergeWithNext);
QString splitTooltip(bool isChecking, bool isAvailable);

} // namespace TimeBlockStructurePresentation

// The texts of the evidence rows.
namespace EvidenceRowPresentation {

// Whole minutes, cut toward zero, never below 1m: "25m", "1h 0m", "2h 5m".
QString durationText(double seconds);
// duration / total within 0...1; 0 for a total that is not above 0 or values that are not finite.
double share(double duration, double totalDuration);
// The share as a whole percentage, halves away from zero: "33%".
QString percentText(double share);
// Nearest whole minute, at least 1: "45m", "2h", "1h 5m".
QString roundedDurationText(double seconds);

} // namespace EvidenceRowPresentation

// The empty state of the visual-evidence tab.
struct TimeBlockVisualEvidenceEmptyState {
    QString message;
    std::optional<QString> actionTitle; // present only when the user can act

    // Off: "视觉辅助未开启"; on without the screen permission granted: the permission text
    // with a button; on and granted: nothing was extracted.
    static TimeBlockVisualEvidenceEmptyState choose(const SettingsViewState& settings);

    friend bool operator==(const TimeBlockVisualEvidenceEmptyState&, const TimeBlockVisualEvidenceEmptyState&)
        = default;
};

// The texts of the focus-session detail.
namespace FocusSessionDetailPresentation {

// A share within 0...1 as a whole percentage, halves away from zero; "0%" for a share that
// is not a finite number.
QString percent(double share);
// Nearest whole minute, at least 1: "1m", "2m", "1h", "1h 1m"; "1m" for a value that is not finite.
QString focusDurationText(double seconds);

} // namespace FocusSessionDetailPresentation
