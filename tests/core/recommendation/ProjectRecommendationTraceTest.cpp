#include "core/recommendation/ProjectRecommendationTrace.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

using Action = ProjectRecommendationTrace::Action;
using Presentation = ProjectRecommendationTrace::Presentation;
using Tier = ProjectAffinityRecommendationTier;

const QDateTime presented(QDate(2026, 3, 5), QTime(10, 0, 0, 250), QTimeZone::utc());

QUuid id(int n)
{
    return QUuid(QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

ProjectEvaluationPair pair()
{
    ProjectEvaluationPair p;
    p.version = QStringLiteral("evaluation-1|project-semantic-cases-3.0|evidence-2|encoding-1|a,b");
    p.personal = { id(1), true };
    p.withoutHistory = { std::nullopt, false };
    p.sourceFingerprint = QString(64, QLatin1Char('a'));
    p.blockStart = presented.addSecs(-3600);
    p.blockEnd = presented.addSecs(-60);
    p.cutoff = presented.addMSecs(-5);
    p.availability = QStringLiteral("mixed");
    return p;
}

ProjectRecommendationTrace presentedTrace(bool withPair = true)
{
    ProjectRecommendationTrace trace;
    trace.id = id(10);
    trace.blockID = id(11);
    trace.recordedAt = presented.addSecs(-1);
    trace.modelVersion = QStringLiteral("project-direct-evidence-3.0");
    if (withPair)
        trace.evaluationPair = pair();
    trace.evaluationPresentedAt = presented;
    return trace;
}

TEST(ProjectRecommendationTraceTest, AConfirmationRecordsWhatTheUserDidAndLabelsOnlyExplicitSavedChoices)
{
    struct Case {
        const char* name;
        bool withPair;
        std::optional<QUuid> projectID;
        bool explicitChoice;
        bool committed;
        QDateTime at;
        Action action;
        bool labelled;
    };
    const std::vector<Case> cases {
        { "explicit selection", true, id(1), true, true, presented.addSecs(5), Action::explicitSelection,
            true },
        { "explicit clearing", true, std::nullopt, true, true, presented.addSecs(5), Action::explicitClear,
            true },
        { "at the very moment of the presentation", true, id(1), true, true, presented,
            Action::explicitSelection, true },
        { "left alone", true, id(1), false, true, presented.addSecs(5), Action::untouchedConfirmation,
            false },
        { "not saved", true, id(1), true, false, presented.addSecs(5), Action::saveFailed, false },
        { "before the presentation", true, id(1), true, true, presented.addSecs(-5),
            Action::explicitSelection, false },
        { "without an evaluation pair", false, id(1), true, true, presented.addSecs(5),
            Action::explicitSelection, false },
    };
    for (const Case& c : cases) {
        const auto before = presentedTrace(c.withPair);
        const auto trace = before.recordingConfirmation(c.projectID, c.explicitChoice, c.committed, c.at);
        EXPECT_EQ(trace.action, c.action) << c.name;
        EXPECT_EQ(trace.finalProjectID, c.projectID) << c.name;
        EXPECT_EQ(trace.actionAt, c.at) << c.name;
        EXPECT_EQ(trace.committed, c.committed) << c.name;
        EXPECT_EQ(trace.id, before.id) << c.name;
        EXPECT_EQ(trace.evaluationLabel.has_value(), c.labelled) << c.name;
        if (c.labelled)
            EXPECT_EQ(*trace.evaluationLabel, (ProjectEvaluationLabel { c.projectID, c.at })) << c.name;
    }
}

ProjectAffinitySignature signature(int titles, int visual)
{
    ProjectAffinitySignature s;
    for (int i = 0; i < titles; ++i)
        s.titleSubjects.push_back({ QStringLiteral("code | subject %1").arg(i), 0.01 });
    for (int i = 0; i < visual; ++i)
        s.titleSubjects.push_back({ QStringLiteral("code | visual-topic | topic %1").arg(i), 0.01 });
    s.titleSubjects.push_back({ QStringLiteral("code | my visual-topic notes"), 0.01 });
    s.evidenceVersion = 2;
    return s;
}

TEST(ProjectRecommendationObservationTest, SourceCountsAndVersionsFollowTheResultUsed)
{
    const auto s = signature(16, 3); // 20 subjects, 3 of them visual topics
    ProjectSemanticLearningResult semantic;
    semantic.modelSpaces = { QStringLiteral("apple-sentence:en:1:256") };
    semantic.embeddedSourceCount = 12;
    semantic.unavailableSourceCount = 4;
    semantic.eligibleCaseCount = 7;
    const auto withSemantic = ProjectRecommendationObservation::make(
        id(1), std::nullopt, s, {}, {}, presented, semantic, 5, id(9));
    EXPECT_EQ(withSemantic.trace.titleSourceCount, 17);
    EXPECT_EQ(withSemantic.trace.visualTopicSourceCount, 3);
    EXPECT_EQ(withSemantic.trace.truncatedSourceCount, 4);
    EXPECT_EQ(withSemantic.trace.modelVersion, "project-semantic-cases-3.0");
    EXPECT_EQ(withSemantic.trace.eligibleCaseCount, 7);
    EXPECT_EQ(withSemantic.trace.learningGeneration, 5);
    EXPECT_EQ(withSemantic.trace.observedSeconds, 0) << "absent durations are 0";
    EXPECT_EQ(withSemantic.trace.id, id(9));
    EXPECT_EQ(withSemantic.trace.action, Action::pending);

    const auto direct = ProjectRecommendationObservation::make(
        id(1), std::nullopt, s, {}, {}, presented, std::nullopt, 5, id(9));
    EXPECT_EQ(direct.trace.modelVersion, "project-direct-evidence-3.0");
    EXPECT_FALSE(direct.trace.truncatedSourceCount.has_value());
    EXPECT_FALSE(direct.trace.modelSpaces.has_value());
    const auto few = ProjectRecommendationObservation::make(
        id(1), std::nullopt, signature(3, 0), {}, {}, presented, semantic, 5, id(9));
    EXPECT_EQ(few.trace.truncatedSourceCount, 0);
}

TEST(ProjectRecommendationObservationTest, ThePresentationFollowsTheDecision)
{
    Theme alpha;
    alpha.id = id(1);
    alpha.name = QStringLiteral("Alpha");
    Theme beta;
    beta.id = id(2);
    beta.name = QStringLiteral("Beta");
    ProjectAffinitySignature s;
    s.titleSubjects = { { QStringLiteral("code | alpha"), 1 } };
    s.evidenceVersion = 2;
    s.observedDuration = 1800;
    s.blockDuration = 1800;
    const auto prefill = ProjectRecommendationObservation::make(
        id(5), std::nullopt, s, { alpha, beta }, {}, presented, std::nullopt, 0, id(9));
    EXPECT_EQ(prefill.trace.presentation, Presentation::prefill);
    EXPECT_EQ(prefill.trace.presentedProjectID, alpha.id);
    EXPECT_EQ(prefill.decision.proposedThemeName, "Alpha");
    ASSERT_EQ(prefill.trace.candidates.size(), 2u);

    const auto own = ProjectRecommendationObservation::make(
        id(5), beta, s, { alpha, beta }, {}, presented, std::nullopt, 0, id(9));
    EXPECT_EQ(own.trace.presentation, Presentation::explicitAssignment);
    EXPECT_EQ(own.trace.presentedProjectID, beta.id);

    ProjectSemanticLearningResult hinted;
    hinted.assessment.recommendations = { { beta.id, 0.7, Tier::hint, 2 } };
    const auto hint = ProjectRecommendationObservation::make(
        id(5), std::nullopt, s, { alpha, beta }, {}, presented, hinted, 0, id(9));
    EXPECT_EQ(hint.trace.presentation, Presentation::hint);
    EXPECT_EQ(hint.trace.presentedProjectID, beta.id);
    EXPECT_FALSE(hint.decision.proposedThemeName.has_value());

    const auto none = ProjectRecommendationObservation::make(
        id(5), std::nullopt, {}, { alpha }, {}, presented, std::nullopt, 0, id(9));
    EXPECT_EQ(none.trace.presentation, Presentation::none);
    EXPECT_FALSE(none.trace.presentedProjectID.has_value());
}

TEST(ProjectRecommendationTraceTest, TheStoredFormKeepsMillisecondsAndLeavesAbsentFieldsOut)
{
    auto trace = presentedTrace().recordingConfirmation(id(1), true, true, presented.addMSecs(1500));
    ProjectEvidenceAssessment candidate;
    candidate.projectID = id(1);
    candidate.reason = QStringLiteral("semantic-case-competition");
    candidate.positiveCaseUpdatedAt = presented.addMSecs(-777);
    trace.candidates = { candidate };
    trace.modelSpaces = QStringList { QStringLiteral("apple-sentence:en:1:256") };
    const QJsonObject object = trace.toJson();
    EXPECT_EQ(object.value("recordedAt").toInteger(), presented.addSecs(-1).toMSecsSinceEpoch());
    EXPECT_EQ(object.value("evaluationLabel").toObject().value("committedAt").toInteger(),
        presented.addMSecs(1500).toMSecsSinceEpoch());
    EXPECT_EQ(
        object.value("candidates").toArray().first().toObject().value("positiveCaseUpdatedAt").toInteger(),
        presented.addMSecs(-777).toMSecsSinceEpoch());
    EXPECT_EQ(object.value("id").toString(), "00000000-0000-0000-0000-000000000010");
    EXPECT_FALSE(object.contains("truncatedSourceCount"));
    const auto back = ProjectRecommendationTrace::fromJson(
        QJsonDocument::fromJson(QJsonDocument(object).toJson()).object());
    EXPECT_EQ(back, trace);

    QJsonObject minimal = presentedTrace(false).toJson();
    minimal.remove("evaluationPresentedAt");
    EXPECT_FALSE(ProjectRecommendationTrace::fromJson(minimal).committed.has_value());
    for (const char* key : { "presentation", "action" }) {
        QJsonObject bad = minimal;
        bad.insert(key, QStringLiteral("sideways"));
        EXPECT_THROW(ProjectRecommendationTrace::fromJson(bad), Json::DecodingError) << key;
    }
    QJsonObject missing = minimal;
    missing.remove("candidates");
    EXPECT_THROW(ProjectRecommendationTrace::fromJson(missing), Json::DecodingError);
}

} // namespace
