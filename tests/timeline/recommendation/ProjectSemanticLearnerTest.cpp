#include "timeline/recommendation/ProjectSemanticLearner.h"
#include "timeline/recommendation/HashedProjectSemanticEmbedding.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

using Source = ProjectAffinityObservationSource;
using Tier = ProjectAffinityRecommendationTier;

// No vectors at all: only identical subject keys match, so affinities are set exactly by weights.
class NoEmbedding : public ProjectSemanticEmbedding {
public:
    void configure(const ProjectLearningConfiguration&) override { ++configured; }
    std::optional<ProjectSemanticVector> vector(const QString&, const ProjectLearningConfiguration&) override
    {
        ++asked;
        return std::nullopt;
    }
    int configured = 0;
    int asked = 0;
};

QUuid id(int n)
{
    return QUuid(QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

Theme project(int n, const QString& name)
{
    Theme t;
    t.id = id(n);
    t.name = name;
    return t;
}

const Theme alpha = project(1, QStringLiteral("Alpha"));
const Theme beta = project(2, QStringLiteral("Beta"));
const QDateTime now(QDate(2026, 3, 2), QTime(12, 0), QTimeZone::utc());

ProjectAffinitySignature signature(
    const QString& key, double weight, double observed = 1800, double duration = 1800)
{
    ProjectAffinitySignature s;
    s.titleSubjects = { { key, weight } };
    s.evidenceVersion = 2;
    s.observedDuration = observed;
    s.blockDuration = duration;
    return s;
}

ProjectAffinityObservation decision(
    int n, const Theme& project, Source source, const QString& key, int minutesAgo = 10)
{
    ProjectAffinityObservation o;
    o.id = id(100 + n);
    o.blockID = id(200 + n);
    o.projectID = project.id;
    o.source = source;
    o.signature = signature(key, 1);
    o.createdAt = now.addSecs(-60 * minutesAgo);
    return o;
}

const QString editor = QStringLiteral("editor | release notes");

TEST(ProjectSemanticLearnerTest, CloseCasesDecideTheTierAndAnEqualRejectionCorrectsIt)
{
    struct Case {
        const char* name;
        double blockWeight;
        std::vector<ProjectAffinityObservation> history;
        double score;
        QString reason;
        std::optional<Tier> tier;
    };
    const std::vector<Case> cases {
        { "affinity 0.8 prefills", 0.8, { decision(1, alpha, Source::manualSelection, editor) }, 0.8,
            "semantic-case-competition", Tier::prefill },
        { "affinity 0.6 is still recommended", 0.6, { decision(1, alpha, Source::manualSelection, editor) },
            0.6, "semantic-case-competition", Tier::hint },
        { "a rejection as close as the choice leaves nothing", 0.8,
            { decision(1, alpha, Source::manualSelection, editor),
                decision(2, alpha, Source::recommendationRejection, editor) },
            0, "semantic-context-correction", std::nullopt },
    };
    for (const Case& c : cases) {
        NoEmbedding embedding;
        ProjectSemanticLearner learner(embedding);
        const auto result
            = learner.assess(signature(editor, c.blockWeight), id(999), { alpha, beta }, c.history, now);
        ASSERT_EQ(result.assessment.diagnostics.size(), 2u) << c.name;
        const auto& a = result.assessment.diagnostics[0];
        EXPECT_NEAR(a.score, c.score, 1e-12) << c.name;
        EXPECT_EQ(a.reason, c.reason) << c.name;
        EXPECT_EQ(a.metricSemantics, "whole-case-affinity-v3") << c.name;
        EXPECT_EQ(a.nearestPositiveCaseID, id(101)) << c.name;
        EXPECT_EQ(result.eligibleCaseCount, std::int64_t(c.history.size())) << c.name;
        if (c.tier) {
            ASSERT_EQ(result.assessment.recommendations.size(), 1u) << c.name;
            EXPECT_EQ(result.assessment.recommendations[0].tier, *c.tier) << c.name;
            EXPECT_EQ(result.assessment.recommendations[0].supportCount, 1) << c.name;
        } else {
            EXPECT_TRUE(result.assessment.recommendations.empty()) << c.name;
        }
        EXPECT_EQ(result.assessment.diagnostics[1].support, 0) << c.name;
        EXPECT_EQ(result.unavailableSourceCount, 1) << c.name;
    }
}

TEST(ProjectSemanticLearnerTest, WithoutCloseCasesTheDirectEvidenceDecides)
{
    NoEmbedding embedding;
    ProjectSemanticLearner learner(embedding);
    const auto result = learner.assess(signature(QStringLiteral("code | alpha / main.cpp"), 1), id(999),
        { alpha, beta }, { decision(1, beta, Source::manualSelection, QStringLiteral("mail | inbox")) }, now);
    ASSERT_EQ(result.assessment.diagnostics.size(), 2u);
    const auto& a = result.assessment.diagnostics[0];
    EXPECT_EQ(a.reason, "cold-start-direct-evidence");
    EXPECT_EQ(a.metricSemantics, "literal-time-coverage-v2");
    EXPECT_DOUBLE_EQ(a.support, 1);
    EXPECT_DOUBLE_EQ(a.score, 1);
    EXPECT_FALSE(a.nearestPositiveCaseID.has_value()) << "never named in a cold start";
    ASSERT_EQ(result.assessment.recommendations.size(), 1u);
    EXPECT_EQ(result.assessment.recommendations[0].projectID, alpha.id);
    EXPECT_EQ(result.eligibleCaseCount, 1);
}

TEST(ProjectSemanticLearnerTest, CasesOfTheBlockItselfLaterOnesAndIneligibleProjectsAreLeftOut)
{
    NoEmbedding embedding;
    ProjectSemanticLearner learner(embedding);
    auto own = decision(1, alpha, Source::manualSelection, editor);
    own.blockID = id(999);
    const auto later = decision(2, alpha, Source::manualSelection, editor, -5);
    Theme misc = project(3, QStringLiteral("杂项"));
    const auto excluded = decision(3, misc, Source::manualSelection, editor);
    const auto result
        = learner.assess(signature(editor, 0.8), id(999), { alpha, misc }, { own, later, excluded }, now);
    EXPECT_EQ(result.eligibleCaseCount, 0);
    ASSERT_EQ(result.assessment.diagnostics.size(), 1u) << "an excluded project gets no diagnostic";
    EXPECT_EQ(result.assessment.diagnostics[0].reason, "cold-start-direct-evidence");
}

TEST(ProjectSemanticLearnerTest, ShortOrOldSignaturesScoreNothing)
{
    NoEmbedding embedding;
    ProjectSemanticLearner learner(embedding);
    const std::vector history { decision(1, alpha, Source::manualSelection, editor) };
    const auto brief = learner.assess(signature(editor, 0.8, 50, 50), id(999), { alpha }, history, now);
    EXPECT_EQ(brief.assessment.diagnostics[0].score, 0);
    EXPECT_GT(brief.assessment.diagnostics[0].support, 0) << "the diagnostics are still filled";
    EXPECT_TRUE(brief.assessment.recommendations.empty());

    auto old = signature(editor, 0.8);
    old.evidenceVersion = 1;
    const auto stale = learner.assess(old, id(999), { alpha }, history, now);
    EXPECT_EQ(stale.embeddedSourceCount + stale.unavailableSourceCount, 0);
    EXPECT_EQ(stale.assessment.diagnostics[0].score, 0);
    EXPECT_TRUE(stale.assessment.recommendations.empty());
}

TEST(ProjectSemanticLearnerTest, AffinityIsTheSmallerCoverageAndSpacesNeverMix)
{
    using S = ProjectSemanticLearner::Source;
    const ProjectSemanticVector en(QStringLiteral("apple-sentence:en:1:256"), { 1, 0 });
    const ProjectSemanticVector zh(QStringLiteral("apple-sentence:zh-Hans:1:256"), { 1, 0 });
    const ProjectSemanticVector tilted(QStringLiteral("apple-sentence:en:1:256"), { 0.6, 0.8 });
    EXPECT_DOUBLE_EQ(
        ProjectSemanticLearner::affinity({ S { "a", 0.5, std::nullopt } }, { S { "a", 0.9, std::nullopt } }),
        0.5);
    EXPECT_DOUBLE_EQ(ProjectSemanticLearner::affinity({ S { "a", 1, en } }, { S { "b", 1, zh } }), 0);
    EXPECT_NEAR(ProjectSemanticLearner::affinity({ S { "a", 1, en } }, { S { "b", 1, tilted } }), 0.6, 1e-12);
    EXPECT_DOUBLE_EQ(ProjectSemanticLearner::affinity({}, { S { "a", 1, en } }), 0);
}

TEST(ProjectSemanticLearnerTest, AConfigurationChangeDuringAnAssessmentStopsItAndStoresNothing)
{
    NoEmbedding embedding;
    ProjectSemanticLearner* self = nullptr;
    int yields = 0;
    ProjectSemanticLearner learner(embedding, [&] {
        // The second yield lets a queued reconfiguration run.
        if (++yields == 2)
            self->configure({ true, 1, 0 });
    });
    self = &learner;
    std::vector<ProjectAffinityObservation> history;
    for (int i = 0; i < 40; ++i)
        history.push_back(
            decision(i, alpha, Source::manualSelection, QStringLiteral("editor | case %1").arg(i), i + 1));
    const auto result = learner.assess(signature(editor, 0.8), id(999), { alpha }, history, now);
    EXPECT_EQ(yields, 2);
    EXPECT_EQ(learner.generation(), 1);
    EXPECT_EQ(learner.representationCount(), 0u) << "nothing computed under the old generation is kept";
    EXPECT_EQ(embedding.asked, 1 + 16) << "the loop stopped at its next check";
    EXPECT_EQ(result.eligibleCaseCount, 40);
}

TEST(ProjectSemanticLearnerTest, ConfigurationRefusesOlderGenerationsAndKeepsRepresentationsUntilAChange)
{
    NoEmbedding embedding;
    ProjectSemanticLearner learner(embedding);
    learner.configure({ true, 3, 0 });
    learner.prepare({ decision(1, alpha, Source::manualSelection, editor) }, { alpha }, { true, 3, 0 }, now);
    EXPECT_EQ(learner.representationCount(), 1u);
    learner.configure({ true, 3, 0 });
    EXPECT_EQ(learner.representationCount(), 1u) << "the same configuration keeps them";
    try {
        learner.configure({ true, 2, 0 });
        ADD_FAILURE() << "an older generation was taken";
    } catch (const ProjectSemanticCacheFailure& failure) {
        EXPECT_EQ(failure.error, ProjectSemanticCacheError::staleGeneration);
    }
    EXPECT_EQ(learner.representationCount(), 1u);
    learner.configure({ true, 3, 1 });
    EXPECT_EQ(learner.representationCount(), 0u);
    learner.prepare({ decision(1, alpha, Source::manualSelection, editor) }, { alpha }, { false, 3, 1 }, now);
    EXPECT_EQ(learner.representationCount(), 0u)
        << "a configuration that is not the current one prepares nothing";
}

TEST(ProjectSemanticLearnerTest, TheEarliestOfMoreThan512RepresentationsIsDroppedFirst)
{
    NoEmbedding embedding;
    ProjectSemanticLearner learner(embedding);
    std::vector<ProjectAffinityObservation> history;
    for (int i = 0; i < 513; ++i)
        history.push_back(
            decision(i, alpha, Source::manualSelection, QStringLiteral("editor | case %1").arg(i), 600 - i));
    learner.prepare(history, { alpha }, learner.configuration(), now);
    EXPECT_EQ(learner.representationCount(), 500u) << "at most 500 cases are prepared";
    std::vector<ProjectAffinityObservation> more;
    for (int i = 0; i < 20; ++i)
        more.push_back(
            decision(1000 + i, alpha, Source::manualSelection, QStringLiteral("editor | more %1").arg(i), 1));
    learner.prepare(more, { alpha }, learner.configuration(), now);
    EXPECT_EQ(learner.representationCount(), ProjectSemanticLearner::maximumRepresentations);
}

TEST(HashedProjectSemanticEmbeddingTest, TextsAreCutEncodedOnceAndForgottenOnAChange)
{
    HashedProjectSemanticEmbedding embedding;
    const ProjectLearningConfiguration c { true, 0, 0 };
    EXPECT_FALSE(embedding.vector(QString(), c).has_value());
    EXPECT_FALSE(embedding.vector(QStringLiteral("会議のメモ"), c).has_value());
    const QString longText = QString(300, QLatin1Char('a'));
    const auto first = embedding.vector(longText, c);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->space, "apple-sentence:en:1:256");
    EXPECT_EQ(embedding.vector(longText.left(256) + QStringLiteral("bbb"), c), first)
        << "one vector per first 256 characters";
    EXPECT_EQ(embedding.encodingCount(), 1);
    // Counted in characters as seen, not in code units: 100 pairs of a letter and an emoji
    // are 300 code units but 200 characters, so what follows them is not cut off.
    QString mixed;
    for (int i = 0; i < 100; ++i)
        mixed += QStringLiteral("a\U0001F600");
    ASSERT_TRUE(embedding.vector(mixed + QStringLiteral(" draft one"), c).has_value());
    ASSERT_TRUE(embedding.vector(mixed + QStringLiteral(" draft two"), c).has_value());
    EXPECT_EQ(embedding.encodingCount(), 3);
    EXPECT_FALSE(embedding.vector(longText, { true, 1, 0 }).has_value())
        << "another configuration gets nothing";
    embedding.configure({ true, 1, 0 });
    EXPECT_EQ(embedding.cachedCount(), 0);
    EXPECT_THROW(embedding.configure({ true, 0, 0 }), ProjectSemanticCacheFailure);
    EXPECT_EQ(
        embedding.vector(QStringLiteral("写作计划"), { true, 1, 0 })->space, "apple-sentence:zh-Hans:1:256");
}

TEST(HashedProjectSemanticEmbeddingTest, The2049thTextEvictsTheFirstRemembered)
{
    HashedProjectSemanticEmbedding embedding;
    const ProjectLearningConfiguration c { true, 0, 0 };
    for (int i = 0; i < 2049; ++i)
        embedding.vector(QStringLiteral("text %1").arg(i), c);
    EXPECT_EQ(embedding.cachedCount(), 2048);
    const auto before = embedding.encodingCount();
    embedding.vector(QStringLiteral("text 1"), c);
    EXPECT_EQ(embedding.encodingCount(), before);
    embedding.vector(QStringLiteral("text 0"), c);
    EXPECT_EQ(embedding.encodingCount(), before + 1) << "the first text had been evicted";
}

} // namespace
