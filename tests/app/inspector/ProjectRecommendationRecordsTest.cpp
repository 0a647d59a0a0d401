#include "app/inspector/ProjectRecommendationRecords.h"

#include <gtest/gtest.h>

namespace {

const QDateTime presented(QDate(2026, 3, 5), QTime(10, 0), Qt::UTC);

ProjectRecommendationTrace presentedTrace()
{
    ProjectRecommendationTrace trace;
    trace.id = QUuid::createUuid();
    trace.blockID = QUuid::createUuid();
    trace.evaluationPresentedProjectID = QUuid::createUuid();
    trace.evaluationPresentedAt = presented;
    return trace;
}

TEST(ProjectRecommendationTrace, ConfirmationRecordsWhatTheUserDid)
{
    const QUuid project = QUuid::createUuid();
    struct Case {
        const char* name;
        std::optional<QUuid> projectID;
        bool explicitChoice;
        bool committed;
        QDateTime at;
        ProjectRecommendationTrace::Action action;
        bool labelled;
    };
    const std::vector<Case> cases {
        { "explicit selection", project, true, true, presented.addSecs(5), ProjectRecommendationTrace::Action::explicitSelection, true },
        { "explicit clearing", std::nullopt, true, true, presented.addSecs(5), ProjectRecommendationTrace::Action::explicitClear, true },
        { "left alone", project, false, true, presented.addSecs(5), ProjectRecommendationTrace::Action::untouchedConfirmation, false },
        { "not saved", project, true, false, presented.addSecs(5), ProjectRecommendationTrace::Action::saveFailed, false },
        { "before the presentation", project, true, true, presented.addSecs(-5), ProjectRecommendationTrace::Action::explicitSelection, false },
    };
    for (const Case& c : cases) {
        const auto trace = presentedTrace().recordingConfirmation(c.projectID, c.explicitChoice, c.committed, c.at);
        EXPECT_EQ(trace.action, c.action) << c.name;
        EXPECT_EQ(trace.finalProjectID, c.projectID) << c.name;
        EXPECT_EQ(trace.actionAt, c.at) << c.name;
        EXPECT_EQ(trace.committed, c.committed) << c.name;
        EXPECT_EQ(trace.evaluationLabeledAt.has_value(), c.labelled) << c.name;
    }
}

TEST(ProjectRecommendationTrace, ObservationSurvivesItsJsonForm)
{
    ProjectRecommendationObservation observation;
    observation.decision.proposedThemeName = QStringLiteral("写作");
    observation.decision.recommendations = { { QUuid::createUuid(), 0.75, ProjectAffinityRecommendationTier::hint, 3 } };
    observation.trace = presentedTrace().recordingConfirmation(QUuid::createUuid(), true, true, presented.addSecs(60));
    const auto back = ProjectRecommendationObservation::fromJson(Json::Reader(observation.toJson()));
    EXPECT_EQ(back, observation);
}

} // namespace
