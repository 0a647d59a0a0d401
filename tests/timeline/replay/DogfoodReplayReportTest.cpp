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

// Lines of a set of diagnostics seen before are written again from what was kept; each
// row's lines must still be what that row alone prints. Every set differs from the first in
// one field, and more sets come than are kept before the first comes back.
TEST(DogfoodReplayReport, RepeatedDiagnosticsPrintAsTheirRowsOwn)
{
    using Decision = EventLabelRecognitionRuleDecision;
    using Evidence = EventLabelRecognitionEvidenceKind;
    EventLabelRecognitionRuleDiagnostic base;
    base.ruleID = QStringLiteral("system.app.a");
    base.matchedEvidence = { Evidence::app, Evidence::bundle };
    const auto changed = [&](auto change) {
        EventLabelRecognitionRuleDiagnostic diagnostic = base;
        change(diagnostic);
        return std::vector<EventLabelRecognitionRuleDiagnostic> { diagnostic };
    };
    using D = EventLabelRecognitionRuleDiagnostic;
    const std::vector<std::vector<D>> sets = {
        { base },
        changed([](D& d) { d.ruleID = QStringLiteral("system.app.b"); }),
        changed([](D& d) { d.ruleID = QStringLiteral("system.app.é"); }),
        changed([](D& d) { d.decision = Decision::suppressed; }),
        changed([](D& d) { d.reason = EventLabelRecognitionRuleSuppressionReason::broadContainerAppOrBundle; }),
        changed([](D& d) { d.matchedEvidence = { Evidence::bundle, Evidence::app }; }),
        changed([](D& d) { d.matchedEvidence.clear(); }),
        changed([](D& d) { d.specificity = EventLabelRecognitionSpecificity::bundle; }),
        changed([](D& d) { d.source = EventLabelRecognitionRuleSource::personalMemory; }),
        changed([](D& d) { d.supportCount = 10; }),
        changed([](D& d) { d.catalogVersion = 3; }),
        { base, base },
    };
    std::vector<EventLabelRecognitionReplayRow> rows;
    int n = 0;
    const auto add = [&](size_t set) {
        EventLabelRecognitionReplayRow row;
        row.eventID = Fixture::id(QStringLiteral("e%1").arg(n));
        row.effectiveStartAt = at(1, n / 3);
        row.ruleDiagnostics = sets[set];
        rows.push_back(row);
        ++n;
    };
    for (size_t set = 0; set < sets.size(); ++set) {
        add(set);
        add(set);
        add(0);
    }
    for (size_t set = sets.size(); set-- > 0;)
        add(set);

    Printed together;
    printRecognitionRuleDiagnostics(rows, together.environment);
    QStringList alone = together.lines.mid(0, 3);
    for (const auto& row : rows) {
        Printed printed;
        printRecognitionRuleDiagnostics({ row }, printed.environment);
        alone << printed.lines.mid(3);
    }
    EXPECT_EQ(together.lines, alone);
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
