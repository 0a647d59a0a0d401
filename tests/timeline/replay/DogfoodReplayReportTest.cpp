#include "../LiveDraftFixtures.h"

#include "core/Json.h"
#include "timeline/replay/DogfoodReplayCommand.h"

namespace {

using namespace DogfoodReplayCommand;
using Fixture::at;

struct Printed {
    QStringList lines;
    Environment environment { at(12, 0), Calendar(QStringLiteral("Asia/Shanghai")), [] { return QString(); },
        [this](const QString& line) { lines << line; }, [this](const QString& line) { lines << "ERR " + line; } };
};

TEST(DogfoodReplayReport, GapRowsByStartThenEnd)
{
    Printed printed;
    const auto selected = EventLabelBoundaryReplayDecision::selected;
    const auto gap = EventLabelBoundaryReplayReason::sustainedIdleGap;
    printGapBoundaryDiagnostics({ { at(2, 0), at(2, 30), selected, gap }, { at(1, 0), at(1, 45), selected, gap },
                                    { at(1, 0), at(1, 1, 30), EventLabelBoundaryReplayDecision::suppressed,
                                        EventLabelBoundaryReplayReason::belowThresholdBridgedIdleGap } },
        TimeBlockGranularityProfile::balanced, printed.environment);
    EXPECT_EQ(printed.lines,
        (QStringList { "", "Gap boundary diagnostics: 3", "gap_start gap_end minutes decision reason profile",
            "09:00 09:01 1.5 suppressed belowThresholdBridgedIdleGap balanced",
            "09:00 09:45 45.0 selected sustainedIdleGap balanced", "10:00 10:30 30.0 selected sustainedIdleGap balanced" }));
}

TEST(DogfoodReplayReport, OneRuleLinePerDiagnosticInRowOrder)
{
    EventLabelRecognitionRuleDiagnostic matched;
    matched.ruleID = QStringLiteral("system.app.vscode.coding");
    matched.matchedEvidence = { EventLabelRecognitionEvidenceKind::app, EventLabelRecognitionEvidenceKind::bundle };
    matched.specificity = EventLabelRecognitionSpecificity::bundle;
    matched.supportCount = 3;
    matched.catalogVersion = 2;
    EventLabelRecognitionRuleDiagnostic bare;
    bare.ruleID = QStringLiteral("personal.写作·1"); // a rule of the user's own may name more than ASCII
    bare.decision = EventLabelRecognitionRuleDecision::suppressed;
    bare.reason = EventLabelRecognitionRuleSuppressionReason::broadContainerAppOrBundle;
    bare.source = EventLabelRecognitionRuleSource::personalMemory;

    EventLabelRecognitionReplayRow first;
    first.eventID = Fixture::id("first");
    first.effectiveStartAt = at(1, 5);
    first.ruleDiagnostics = { matched, bare };
    EventLabelRecognitionReplayRow quiet;
    quiet.effectiveStartAt = at(1, 6);
    EventLabelRecognitionReplayRow second = first;
    second.eventID = Fixture::id("second");
    second.effectiveStartAt = at(1, 5, 40); // the same minute as the row before
    second.ruleDiagnostics = { bare };

    Printed printed;
    printRecognitionRuleDiagnostics({ first, quiet, second }, printed.environment);
    const QString a = Json::uuidText(first.eventID);
    const QString b = Json::uuidText(second.eventID);
    EXPECT_EQ(printed.lines,
        (QStringList { "", "Recognition rule diagnostics: 3",
            "event_start event_id rule decision reason evidence specificity source support catalog",
            "09:05 " + a + " system.app.vscode.coding contributed - app,bundle bundle systemDefault 3 2",
            "09:05 " + a + " personal.写作·1 suppressed broadContainerAppOrBundle  unresolved personalMemory 0 1",
            "09:05 " + b + " personal.写作·1 suppressed broadContainerAppOrBundle  unresolved personalMemory 0 1" }));
}

TEST(DogfoodReplayReport, RepairPlan)
{
    TimeBlock open = LiveDraft::Block("open", at(1, 0), std::nullopt);
    TimeBlock draft = LiveDraft::Block("新 草稿", at(1, 30), at(2, 0));
    HistoricalGeneratedGapRepairPlan plan;
    plan.target = { at(1, 30), at(2, 0, 30) };
    plan.replacedBlocks = { open };
    plan.selectedDrafts = { draft };
    plan.affectedCoverage = 90;
    Printed printed;
    printRepairPlan(plan, false, printed.environment);
    EXPECT_EQ(printed.lines,
        (QStringList { "", "Historical Generated Gap Repair", "Mode: DRY RUN",
            "Target: 2025-03-05 09:30:00 - 2025-03-05 10:00:30", "Replace generated blocks:",
            "- " + Json::uuidText(open.id) + " 2025-03-05 09:00:00 - 2025-03-05 09:00:00", "Insert current drafts:",
            "- " + Json::uuidText(draft.id) + " 2025-03-05 09:30:00 - 2025-03-05 10:00:00 新 草稿",
            "Added target coverage: 1.5 minutes" }));
    printed.lines.clear();
    printRepairPlan(plan, true, printed.environment);
    EXPECT_EQ(printed.lines.value(2), QStringLiteral("Mode: APPLY"));
}

} // namespace
