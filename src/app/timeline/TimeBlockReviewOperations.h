#pragma once

#include "core/Calendar.h"
#include "core/IdentifierSource.h"
#include "core/TimeBlock.h"
#include "core/TodayZedeRiviViewState.h"
#include "core/ZedeRiviDayBoundary.h"
#include "timeline/TimeBlockGranularityProfile.h"

#include <functional>
#include <optional>
#include <set>
#include <vector>

// The review operations on the day on screen, as changes to a copy of that day. Each one
// edits the blocks in place, appends its user-correction line and says how the selection
// moves; the store then publishes, refreshes the summary, moves the selection and saves.
// An operation whose preconditions fail changes nothing and reports `changed == false`.
namespace TimeBlockReviewOperations {

struct Context {
    Calendar calendar;
    IdentifierSource newIdentifier = randomIdentifier;
    // The 03:00 day of the day on screen.
    ZedeRiviDayRange day;
    // Whether the day on screen is the current time-flow day.
    bool isCurrentDay = false;
    TimeBlockGranularityProfile granularity = TimeBlockGranularityProfile::moreContinuous;
};

enum class SelectionMove {
    none,
    nextPendingAfter, // the next block waiting for review after `subject`
    primary, // `subject` alone
    clear, // no block
    normalize,
    // Record the completed review when no block waits any more, else normalize.
    completeOrNormalize,
};

// One project choice for project learning, written only after a successful save.
struct ProjectLearningEntry {
    std::optional<QUuid> newProjectID;
    QUuid blockID;
    std::optional<QUuid> previousProjectID;

    friend bool operator==(const ProjectLearningEntry&, const ProjectLearningEntry&) = default;
};

// What became of an online description, for its trace.
struct DescriptionTraceEntry {
    enum class Outcome { accepted, rejected };
    Outcome outcome = Outcome::accepted;
    QUuid requestID;
    QString finalDescription; // accepted only

    friend bool operator==(const DescriptionTraceEntry&, const DescriptionTraceEntry&) = default;
};

struct Outcome {
    bool changed = false;
    SelectionMove selection = SelectionMove::none;
    QUuid subject;
    std::vector<ProjectLearningEntry> learning;
    std::vector<DescriptionTraceEntry> traces;
    // Blocks whose online suggestion request is settled.
    std::vector<QUuid> settledRequests;
};

// How a block leaves the time flow.
struct SettlePreset {
    QString statusText;
    std::optional<QString> confirmationResult;
    std::optional<QString> note;
    QString correctionTitle;
    bool advancesPendingSelection = false;

    static SettlePreset reject(); // the drawer's reject
    static SettlePreset skip(); // the away-time "跳过"
};

std::optional<size_t> indexOf(const std::vector<TimeBlock>& blocks, const QUuid& id);

// Building blocks: one block changed, nothing selected or saved.
bool closeRecordingAfterExplicitDescription(
    TodayZedeRiviViewState& flow, size_t index, const QDateTime& now, const Context& context);
void confirmBlockInPlace(TodayZedeRiviViewState& flow, size_t index, const Context& context);

Outcome updateBlockDescription(TodayZedeRiviViewState& flow, const QUuid& id, const QString& text,
    const QDateTime& now, const Context& context);
Outcome confirmBlock(TodayZedeRiviViewState& flow, const QUuid& id, const Context& context);
Outcome settleHiddenBlock(
    TodayZedeRiviViewState& flow, const QUuid& id, const SettlePreset& preset, const Context& context);
Outcome classifyIdleBlock(
    TodayZedeRiviViewState& flow, const QUuid& id, const QString& classification, const Context& context);

// One or two projects, or none. The same project twice, or a second one without a first,
// is taken as one project at 100%.
Outcome updateBlockProjectAllocation(TodayZedeRiviViewState& flow, const QUuid& id,
    std::optional<QUuid> primaryThemeID, std::optional<QUuid> secondaryThemeID, double primaryFraction,
    const Context& context);
Outcome updateBlockLabel(
    TodayZedeRiviViewState& flow, const QUuid& id, TimeBlockLabel label, const Context& context);

// `selected`: the ticked visible blocks. Blocks already on the project (by identifier)
// with no second project are left alone.
Outcome updateSelectedTimeBlockTheme(TodayZedeRiviViewState& flow, const std::set<QUuid>& selected,
    const std::optional<QUuid>& themeID, const Context& context);
Outcome acceptSelectedTimeBlocks(
    TodayZedeRiviViewState& flow, const std::set<QUuid>& selected, const Context& context);
Outcome rejectSelectedTimeBlocks(
    TodayZedeRiviViewState& flow, const std::set<QUuid>& selected, const Context& context);

// Merges without checking adjacency: the callers do.
bool mergeBlock(
    TodayZedeRiviViewState& flow, const QUuid& source, const QUuid& target, const Context& context);
Outcome mergeBlockWithPrevious(TodayZedeRiviViewState& flow, const QUuid& id, const Context& context);
Outcome mergeBlockWithNext(TodayZedeRiviViewState& flow, const QUuid& id, const Context& context);
Outcome mergeSelectedTimeBlocks(
    TodayZedeRiviViewState& flow, const std::set<QUuid>& ticked, const Context& context);
Outcome keepMergeSeparate(TodayZedeRiviViewState& flow, const QUuid& id, const Context& context);

// The automatic planner's pieces for a block at a granularity; empty when it finds no cut.
using SplitPlanner
    = std::function<std::vector<TimeBlock>(const TimeBlock& block, TimeBlockGranularityProfile)>;
// The one finer profile tried when the user's finds no cut: balanced after
// more-continuous, finer after balanced, none after finer.
std::optional<TimeBlockGranularityProfile> splitFallback(TimeBlockGranularityProfile granularity);
// The automatic plan with its fallback; empty for a block outside the day on screen.
std::vector<TimeBlock> automaticSplitPlan(
    const TimeBlock& block, const SplitPlanner& planner, const Context& context);
// The undo plan when the merge record fits, else the planner's plan; selects the first piece.
Outcome automaticallySplitBlock(
    TodayZedeRiviViewState& flow, const QUuid& id, const SplitPlanner& planner, const Context& context);

// A manual block over free time; its identifier, or none.
std::optional<QUuid> createManualTimeBlock(
    TodayZedeRiviViewState& flow, const QDateTime& from, const QDateTime& to, const Context& context);
// Moves one edge exactly as the resize rule allows; false when refused.
bool updateTimeBlockBoundary(TodayZedeRiviViewState& flow, const QUuid& id, const QDateTime& startAt,
    const QDateTime& endAt, const Context& context);

// The request identifier of an online description ("time-block-descriptions-v2" route).
std::optional<QUuid> descriptionRequestID(const TimeBlock& block);

} // namespace TimeBlockReviewOperations
