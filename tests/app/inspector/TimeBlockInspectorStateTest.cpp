#include "app/inspector/FakeInspectorStore.h"

#include "app/inspector/TimeBlockInspectorState.h"

#include <gtest/gtest.h>

namespace {

class InspectorLoaders : public ::testing::Test {
protected:
    void SetUp() override
    {
        a = makeBlock(1);
        b = makeBlock(2);
        store.flow.blocks = { a, b };
    }

    void select(const TimeBlock& block)
    {
        store.flow.selectedBlockId = block.id;
        store.publish();
    }

    FakeInspectorStore store;
    TimeBlock a;
    TimeBlock b;
};

TEST_F(InspectorLoaders, EvidenceOfABlockSelectedBeforeNeverShowsForTheCurrentOne)
{
    TimeBlockInspectorState state(store);
    select(a);
    ASSERT_TRUE(waitUntil([&] { return store.evidenceGates.size() == 1; }));
    select(b);
    ASSERT_TRUE(waitUntil([&] { return store.evidenceGates.size() == 2; }));
    EXPECT_EQ(state.evidenceLoadState(), TimeBlockDetailEvidenceLoadState::loading(b.id));

    // The first run answers late: dropped.
    store.evidenceGates[0]->open(projectionWithTitle(QStringLiteral("of A")));
    settle();
    EXPECT_EQ(state.evidenceLoadState(), TimeBlockDetailEvidenceLoadState::loading(b.id));

    store.evidenceGates[1]->open(projectionWithTitle(QStringLiteral("of B")));
    ASSERT_TRUE(waitUntil([&] { return state.evidenceLoadState().projection(b.id) != nullptr; }));
    EXPECT_EQ(state.evidenceLoadState().projection(b.id)->titles.front().title, QStringLiteral("of B"));
    EXPECT_EQ(state.evidenceLoadState().projection(a.id), nullptr);
}

TEST_F(InspectorLoaders, EvidenceOfABlockThatLeftTheDayIsDroppedAndNothingIsWritten)
{
    TimeBlockInspectorState state(store);
    select(a);
    ASSERT_TRUE(waitUntil([&] { return store.evidenceGates.size() == 1; }));
    // The block disappears while its evidence is computed; nothing stays selected.
    store.flow.blocks = { b };
    store.flow.selectedBlockId.reset();
    store.publish();
    store.evidenceGates[0]->open(projectionWithTitle(QStringLiteral("gone")));
    settle();
    EXPECT_EQ(state.evidenceLoadState(), TimeBlockDetailEvidenceLoadState::idle());
    EXPECT_TRUE(store.calls.isEmpty());
}

TEST_F(InspectorLoaders, EditingTheBlockKeepsItsEvidenceAndChangingItsRangeKeepsTheOldEvidenceOnScreen)
{
    TimeBlockInspectorState state(store);
    select(a);
    ASSERT_TRUE(waitUntil([&] { return store.evidenceGates.size() == 1; }));
    store.evidenceGates[0]->open(projectionWithTitle(QStringLiteral("first")));
    ASSERT_TRUE(waitUntil([&] { return state.evidenceLoadState().projection(a.id) != nullptr; }));

    store.flow.blocks[0].title = QStringLiteral("renamed");
    store.publish();
    settle();
    EXPECT_EQ(store.evidenceGates.size(), 1u) << "a title edit must not recompute the evidence";

    ++store.revision;
    store.publish();
    ASSERT_TRUE(waitUntil([&] { return store.evidenceGates.size() == 2; }));
    ASSERT_NE(state.evidenceLoadState().projection(a.id), nullptr);
    EXPECT_EQ(state.evidenceLoadState().projection(a.id)->titles.front().title, QStringLiteral("first"));
}

TEST_F(InspectorLoaders, AFailedEvidenceRunIsReported)
{
    TimeBlockInspectorState state(store);
    select(a);
    ASSERT_TRUE(waitUntil([&] { return store.evidenceGates.size() == 1; }));
    store.evidenceGates[0]->fail(QStringLiteral("disk"));
    ASSERT_TRUE(waitUntil([&] { return state.evidenceFailed(a.id); }));
    EXPECT_EQ(state.evidenceLoadState().projection(a.id), nullptr);
}

TEST_F(InspectorLoaders, SplitCheckWaitsForTheLastOfABurstOfEditsAndDropsAnswersForOldKeys)
{
    TimeBlockInspectorState state(store);
    select(a);
    EXPECT_EQ(state.automaticSplitAvailability(), TimeBlockAutomaticSplitAvailability::loading(a.id));
    settle(50);
    store.flow.blocks[0].title = QStringLiteral("edit one");
    store.publish();
    settle(50);
    store.flow.blocks[0].title = QStringLiteral("edit two");
    store.publish();
    ASSERT_TRUE(waitUntil([&] { return store.splitGates.size() == 1; }));
    settle(150);
    EXPECT_EQ(store.splitGates.size(), 1u) << "edits 50 ms apart start one check";

    store.flow.blocks[0].title = QStringLiteral("edit three");
    store.publish();
    ASSERT_TRUE(waitUntil([&] { return store.splitGates.size() == 2; }));
    store.splitGates[0]->open(true); // the check of an older key
    settle();
    EXPECT_EQ(state.automaticSplitAvailability(), TimeBlockAutomaticSplitAvailability::loading(a.id));
    store.splitGates[1]->open(true);
    ASSERT_TRUE(waitUntil([&] { return state.automaticSplitAvailability().isAvailable(a.id); }));
}

TEST_F(InspectorLoaders, SplitCheckOfAnotherSelectionNeverLands)
{
    TimeBlockInspectorState state(store);
    select(a);
    ASSERT_TRUE(waitUntil([&] { return store.splitGates.size() == 1; }));
    select(b);
    ASSERT_TRUE(waitUntil([&] { return store.splitGates.size() == 2; }));
    store.splitGates[0]->open(true);
    settle();
    EXPECT_FALSE(state.automaticSplitAvailability().isAvailable(a.id));
    EXPECT_TRUE(state.automaticSplitAvailability().isChecking(b.id));
}

TEST_F(InspectorLoaders, AFailedSplitCheckCountsAsNotSplittable)
{
    TimeBlockInspectorState state(store);
    select(a);
    ASSERT_TRUE(waitUntil([&] { return store.splitGates.size() == 1; }));
    store.splitGates[0]->fail(QStringLiteral("planner"));
    ASSERT_TRUE(waitUntil([&] { return state.automaticSplitAvailability().state
                                    == TimeBlockAutomaticSplitAvailability::Case::loaded; }));
    EXPECT_EQ(state.automaticSplitAvailability(), TimeBlockAutomaticSplitAvailability::loaded(a.id, false));
}

TEST_F(InspectorLoaders, IdleRecordingAndSkippedBlocksAreNeverChecked)
{
    store.flow.blocks[0].state = TimeBlockState::idle;
    TimeBlockInspectorState state(store);
    select(store.flow.blocks[0]);
    settle(200);
    EXPECT_TRUE(store.splitGates.empty());
    EXPECT_EQ(state.automaticSplitAvailability(), TimeBlockAutomaticSplitAvailability::idle());
}

class InspectorRecommendation : public InspectorLoaders {
protected:
    // Selects `a`, loads its evidence and waits for the recommendation run to start.
    void selectWithEvidence(TimeBlockInspectorState& state)
    {
        select(a);
        ASSERT_TRUE(waitUntil([&] { return store.evidenceGates.size() == 1; }));
        EXPECT_TRUE(store.recommendationGates.empty()) << "the recommendation waits for the evidence";
        store.evidenceGates[0]->open(projectionWithTitle(QStringLiteral("evidence")));
        ASSERT_TRUE(waitUntil([&] { return store.recommendationGates.size() == 1; }));
        (void)state;
    }

    ProjectRecommendationObservation observationFor(const QUuid& blockID, const QUuid& projectID,
        ProjectAffinityRecommendationTier tier = ProjectAffinityRecommendationTier::prefill)
    {
        ProjectRecommendationObservation observation;
        observation.decision.recommendations = { { projectID, 0.9, tier, 3 } };
        observation.trace.blockID = blockID;
        return observation;
    }
};

TEST_F(InspectorRecommendation, ARecommendationForABlockNoLongerSelectedIsNeitherStoredNorPresented)
{
    TimeBlockInspectorState state(store);
    selectWithEvidence(state);
    EXPECT_EQ(state.semanticLoadingBlockID(), a.id);
    select(b);
    store.recommendationGates[0]->open(observationFor(a.id, QUuid::createUuid()));
    settle();
    EXPECT_FALSE(state.semanticObservation().has_value());
    EXPECT_FALSE(state.semanticLoadingBlockID().has_value());
    EXPECT_TRUE(store.presentedTraces.empty());
}

TEST_F(InspectorRecommendation, AnExplicitChoiceMadeWhileComputingWinsAndClearsTheProgress)
{
    const Theme project { QUuid::createUuid(), QStringLiteral("Pallamo"), ThemeColorToken::focus, false };
    store.flow.themes = { project };
    store.flow.blocks[0].suggestion = TimeBlockSuggestion {};
    a = store.flow.blocks[0];
    TimeBlockInspectorState state(store);
    selectWithEvidence(state);
    state.prepareSuggestionEditor(a, *a.suggestion, false);
    state.recordExplicitPrimaryDecision(std::nullopt);
    store.recommendationGates[0]->open(observationFor(a.id, project.id));
    settle();
    EXPECT_FALSE(state.semanticObservation().has_value());
    EXPECT_FALSE(state.semanticLoadingBlockID().has_value());
    EXPECT_EQ(state.suggestionThemeName, QString());
    EXPECT_TRUE(state.pendingProjectRecommendation().hasExplicitPrimaryDecision);
}

TEST_F(InspectorRecommendation, WithoutLearningNoProgressShowsButTheAnswerIsPresented)
{
    const Theme project { QUuid::createUuid(), QStringLiteral("Pallamo"), ThemeColorToken::focus, false };
    store.flow.themes = { project };
    store.learningUsable = false;
    store.flow.blocks[0].suggestion = TimeBlockSuggestion {};
    a = store.flow.blocks[0];
    TimeBlockInspectorState state(store);
    selectWithEvidence(state);
    EXPECT_FALSE(state.semanticLoadingBlockID().has_value());
    EXPECT_FALSE(store.recommendationRequests.front().learningAvailable);
    state.prepareSuggestionEditor(a, *a.suggestion, false);
    store.recommendationGates[0]->open(observationFor(a.id, project.id));
    ASSERT_TRUE(waitUntil([&] { return state.semanticObservation().has_value(); }));
    EXPECT_EQ(state.pendingProjectRecommendation().presentation,
        PendingProjectRecommendationPresentation::prefill(project.id, project.name));
    EXPECT_EQ(state.suggestionThemeName, project.name);
    ASSERT_EQ(store.presentedTraces.size(), 1u);
    EXPECT_EQ(store.presentedTraces.front().evaluationPresentedAt, store.clock);
}

TEST_F(InspectorRecommendation, AConfirmedBlockStoresTheObservationWithoutPresentingIt)
{
    const Theme project { QUuid::createUuid(), QStringLiteral("Pallamo"), ThemeColorToken::focus, false };
    store.flow.themes = { project };
    store.flow.blocks[0].state = TimeBlockState::confirmed;
    store.flow.blocks[0].suggestion = TimeBlockSuggestion {};
    a = store.flow.blocks[0];
    TimeBlockInspectorState state(store);
    selectWithEvidence(state);
    state.prepareSuggestionEditor(a, *a.suggestion, false);
    store.recommendationGates[0]->open(observationFor(a.id, project.id));
    ASSERT_TRUE(waitUntil([&] { return state.semanticObservation().has_value(); }));
    EXPECT_EQ(state.pendingProjectRecommendation().presentation, PendingProjectRecommendationPresentation::none());
    EXPECT_TRUE(store.presentedTraces.empty());
}

TEST(InspectorAcceptance, AcceptanceHandsTheEditedValuesAndRecordsTheExplicitClearing)
{
    FakeInspectorStore store;
    const Theme recommended { QUuid::createUuid(), QStringLiteral("Pallamo"), ThemeColorToken::focus, false };
    store.flow.themes = { recommended };
    TimeBlock block = makeBlock(1);
    TimeBlockSuggestion suggestion;
    suggestion.id = QUuid::createUuid();
    suggestion.proposedDescription = QStringLiteral("写解析器");
    suggestion.proposedLabel = TimeBlockLabel::coding;
    block.suggestion = suggestion;
    store.flow.blocks = { block };
    store.flow.selectedBlockId = block.id;
    TimeBlockInspectorState state(store);
    state.refresh();

    ProjectRecommendationObservation observation;
    observation.decision.recommendations = { { recommended.id, 0.9, ProjectAffinityRecommendationTier::prefill, 2 } };
    observation.trace.blockID = block.id;
    state.prepareSuggestionEditor(block, suggestion, false);
    state.applyProjectPresentation(observation, std::nullopt);
    EXPECT_EQ(state.suggestionThemeName, recommended.name);

    state.recordExplicitPrimaryDecision(std::nullopt);
    state.confirmSuggestionAllocation(std::nullopt, std::nullopt, 0.4);
    EXPECT_EQ(state.suggestionPrimaryFraction, 1.0) << "no secondary project keeps the whole block";
    store.acceptAnswer = false;
    EXPECT_FALSE(state.acceptPendingSuggestion(block));

    ASSERT_EQ(store.accepts.size(), 1u);
    const auto& call = store.accepts.front();
    EXPECT_EQ(call.description, QStringLiteral("写解析器"));
    EXPECT_EQ(call.themeName, std::nullopt);
    EXPECT_EQ(call.label, TimeBlockLabel::coding);
    EXPECT_TRUE(call.explicitProject);
    EXPECT_EQ(call.rejected, recommended.id);
    settle();
    ASSERT_EQ(store.recordedTraces.size(), 1u);
    EXPECT_EQ(store.recordedTraces.front().action, ProjectRecommendationTrace::Action::saveFailed);
    EXPECT_EQ(store.recordedTraces.front().committed, false);
}

TEST(InspectorAcceptance, RejectingRecordsTheTraceOnlyForItsOwnBlock)
{
    FakeInspectorStore store;
    TimeBlock block = makeBlock(1);
    TimeBlock other = makeBlock(2);
    store.flow.blocks = { block, other };
    store.flow.selectedBlockId = block.id;
    TimeBlockInspectorState state(store);
    state.refresh();
    ProjectRecommendationObservation observation;
    observation.trace.blockID = other.id;
    state.applyProjectPresentation(observation, std::nullopt);
    state.rejectBlock(block);
    settle();
    EXPECT_TRUE(store.recordedTraces.empty());
    ASSERT_EQ(store.calls.size(), 1);
    EXPECT_EQ(store.calls.front(),
        QStringLiteral("settleHiddenBlock %1 已拒绝 已拒绝，这个时间块不再显示。 拒绝 stays").arg(block.id.toString()));
}

} // namespace
