#include "core/recommendation/ProjectAffinityResolver.h"
#include "core/recommendation/ProjectRecommendationPolicy.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Tier = ProjectAffinityRecommendationTier;
using Source = ProjectAffinityObservationSource;

QUuid id(int n)
{
    return QUuid(QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

Theme project(int n, const QString& name, bool archived = false)
{
    Theme t;
    t.id = id(n);
    t.name = name;
    t.isArchived = archived;
    return t;
}

ProjectAffinitySignature block(std::vector<ProjectAffinitySignature::WeightedToken> subjects,
    double observed = 1800, double duration = 1800, std::optional<std::int64_t> version = 2)
{
    ProjectAffinitySignature s;
    s.titleSubjects = std::move(subjects);
    s.evidenceVersion = version;
    s.observedDuration = observed;
    s.blockDuration = duration;
    return s;
}

const Theme pallamo = project(1, QStringLiteral("Pallamo"));
const Theme research = project(2, QStringLiteral("Research Notes"));
const Theme writing = project(3, QStringLiteral("写作"));

ProjectAffinityAssessment assess(const ProjectAffinitySignature& s, const std::vector<Theme>& projects)
{
    return ProjectAffinityResolver().assessment(s, projects, {});
}

TEST(ProjectAffinityResolverTest, AFullyObservedBlockNamingOneProjectPrefillsIt)
{
    const auto result
        = assess(block({ { QStringLiteral("code | pallamo / main.cpp"), 1 } }), { pallamo, research });
    ASSERT_EQ(result.diagnostics.size(), 2u);
    const auto& p = result.diagnostics[0];
    EXPECT_EQ(p.projectID, pallamo.id);
    EXPECT_DOUBLE_EQ(p.support, 1);
    EXPECT_DOUBLE_EQ(p.unknown, 0);
    EXPECT_DOUBLE_EQ(p.competing, 0);
    EXPECT_DOUBLE_EQ(p.completeness, 1);
    EXPECT_DOUBLE_EQ(p.score, 1);
    EXPECT_EQ(p.reason, "representative-evidence");
    EXPECT_FALSE(p.metricSemantics.has_value());
    const auto& other = result.diagnostics[1];
    EXPECT_DOUBLE_EQ(other.support, 0);
    EXPECT_DOUBLE_EQ(other.competing, 1);
    EXPECT_DOUBLE_EQ(other.score, 0);
    EXPECT_EQ(other.reason, "insufficient-representative-evidence");
    ASSERT_EQ(result.recommendations.size(), 1u);
    EXPECT_EQ(result.recommendations[0], (ProjectAffinityRecommendation { pallamo.id, 1, Tier::prefill, 0 }));
    EXPECT_TRUE(result.oppositionByProjectID.empty());
}

TEST(ProjectAffinityResolverTest, ScoresFollowObservedTimeCompletenessAndSharedSubjects)
{
    struct Case {
        const char* name;
        ProjectAffinitySignature signature;
        std::vector<Theme> projects;
        std::vector<double> scores;
        std::vector<QString> reasons;
        std::optional<ProjectAffinityRecommendation> recommendation;
    };
    const auto only = [](double observed, double duration) {
        return block({ { QStringLiteral("code | pallamo"), 1 } }, observed, duration);
    };
    const std::vector<Case> cases {
        { "observed for 50 s", only(50, 1800), { pallamo }, { 0 }, { "insufficient-observed-duration" },
            std::nullopt },
        { "completeness 0.7", only(1260, 1800), { pallamo }, { 0.7 }, { "representative-evidence" },
            ProjectAffinityRecommendation { pallamo.id, 0.7, Tier::hint, 0 } },
        { "half the time names nothing",
            block({ { QStringLiteral("code | pallamo"), 0.5 }, { QStringLiteral("mail | inbox"), 0.5 } }),
            { pallamo }, { 0.5 }, { "insufficient-representative-evidence" }, std::nullopt },
        { "a subject named by two projects splits its weight",
            block({ { QStringLiteral("editor | pallamo research notes"), 1 } }),
            { project(4, QStringLiteral("Pallamo")), project(5, QStringLiteral("Research Notes")) },
            { 0.5, 0.5 }, { "insufficient-representative-evidence", "insufficient-representative-evidence" },
            std::nullopt },
        { "an ideographic name inside a component", block({ { QStringLiteral("文档 | 今天的写作计划"), 1 } }),
            { writing }, { 1 }, { "representative-evidence" },
            ProjectAffinityRecommendation { writing.id, 1, Tier::prefill, 0 } },
        { "a visual topic key names its topic",
            block({ { QStringLiteral("browser | visual-topic | docs / pallamo"), 1 } }), { pallamo }, { 1 },
            { "representative-evidence" },
            ProjectAffinityRecommendation { pallamo.id, 1, Tier::prefill, 0 } },
    };
    for (const Case& c : cases) {
        const auto result = assess(c.signature, c.projects);
        ASSERT_EQ(result.diagnostics.size(), c.scores.size()) << c.name;
        for (std::size_t i = 0; i < c.scores.size(); ++i) {
            EXPECT_NEAR(result.diagnostics[i].score, c.scores[i], 1e-12) << c.name;
            EXPECT_EQ(result.diagnostics[i].reason, c.reasons[i]) << c.name;
        }
        if (c.recommendation) {
            ASSERT_EQ(result.recommendations.size(), 1u) << c.name;
            EXPECT_EQ(result.recommendations[0].projectID, c.recommendation->projectID) << c.name;
            EXPECT_NEAR(result.recommendations[0].confidence, c.recommendation->confidence, 1e-12) << c.name;
            EXPECT_EQ(result.recommendations[0].tier, c.recommendation->tier) << c.name;
        } else {
            EXPECT_TRUE(result.recommendations.empty()) << c.name;
        }
    }
}

TEST(ProjectAffinityResolverTest, UnusableSignaturesAndIneligibleProjectsGiveNothing)
{
    const std::vector<ProjectAffinitySignature::WeightedToken> naming { { QStringLiteral("code | pallamo"),
        1 } };
    auto noDurations = block(naming);
    noDurations.blockDuration.reset();
    for (const auto& s :
        { block(naming, 1800, 1800, std::nullopt), block(naming, 1800, 1800, 1), block(naming, 0, 1800),
            block(naming, std::numeric_limits<double>::quiet_NaN(), 1800), noDurations }) {
        const auto result = assess(s, { pallamo });
        EXPECT_TRUE(result.diagnostics.empty());
        EXPECT_TRUE(result.recommendations.empty());
    }
    const auto excluded = assess(block({ { QStringLiteral("code | 杂项 未归类 pallamo"), 1 } }),
        { project(11, QStringLiteral("杂项")), project(12, QStringLiteral("  未归类 ")),
            project(13, QStringLiteral("分心")), project(14, QStringLiteral("Pallamo"), true) });
    EXPECT_TRUE(excluded.diagnostics.empty());
    EXPECT_TRUE(excluded.recommendations.empty());
}

TEST(ProjectAffinityResolverTest, WeightsAreCappedThenScaledToOne)
{
    const auto weights = ProjectAffinityResolver::weights(block({ { QStringLiteral("a"), 3 },
        { QStringLiteral("b"), 1 }, { QStringLiteral("a"), 0.2 }, { QStringLiteral("c"), -1 },
        { QStringLiteral("d"), 0 }, { QStringLiteral("e"), std::numeric_limits<double>::infinity() },
        { QStringLiteral("f"), std::numeric_limits<double>::quiet_NaN() } }));
    EXPECT_EQ(weights.size(), 2u);
    EXPECT_DOUBLE_EQ(weights.at(QStringLiteral("a")), 0.5);
    EXPECT_DOUBLE_EQ(weights.at(QStringLiteral("b")), 0.5);
    const auto light = ProjectAffinityResolver::weights(
        block({ { QStringLiteral("a"), 0.25 }, { QStringLiteral("b"), 0.5 } }));
    EXPECT_DOUBLE_EQ(light.at(QStringLiteral("a")), 0.25) << "a sum below 1 stays as it is";
}

TEST(ProjectAffinityResolverTest, ProjectNamesFoldAndSplitAtEverythingButLettersAndNumbers)
{
    const std::vector<std::pair<QString, QString>> cases {
        { QStringLiteral("Café-Notes_2024"), QStringLiteral("cafe notes 2024") },
        { QStringLiteral("  未归类 "), QStringLiteral("未归类") },
        { QStringLiteral("Research   Notes!"), QStringLiteral("research notes") },
        { QStringLiteral("---"), QString() },
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(ProjectAffinityResolver::normalizedProjectName(name), expected) << name.toStdString();
    EXPECT_TRUE(ProjectAffinityResolver::isExcludedProject(QStringLiteral(" 杂项")));
    EXPECT_FALSE(ProjectAffinityResolver::isExcludedProject(QStringLiteral("杂项整理")));
}

ProjectAffinityObservation observation(
    int n, int blockNumber, const Theme& project, Source source, int minute)
{
    ProjectAffinityObservation o;
    o.id = id(100 + n);
    o.blockID = id(200 + blockNumber);
    o.projectID = project.id;
    o.source = source;
    o.createdAt = QDateTime(QDate(2026, 3, 2), QTime(9, minute), QTimeZone::utc());
    return o;
}

std::vector<QUuid> ids(const std::vector<ProjectAffinityObservation>& list)
{
    std::vector<QUuid> result;
    for (const auto& o : list)
        result.push_back(o.id);
    return result;
}

TEST(ProjectAffinityResolverTest, ObservationsInForceKeepTheLatestChoiceAndItsLaterRejections)
{
    const Theme q = research;
    struct Case {
        const char* name;
        std::vector<ProjectAffinityObservation> input;
        std::vector<QUuid> expected;
    };
    const std::vector<Case> cases {
        { "a choice after a rejection of the same project drops the rejection",
            { observation(1, 1, pallamo, Source::recommendationRejection, 1),
                observation(2, 1, pallamo, Source::manualSelection, 2) },
            { id(102) } },
        { "a rejection after the choice drops the choice",
            { observation(1, 1, pallamo, Source::manualSelection, 1),
                observation(2, 1, pallamo, Source::recommendationRejection, 2) },
            { id(102) } },
        { "a rejection of another project always stays",
            { observation(1, 1, q, Source::recommendationRejection, 1),
                observation(2, 1, pallamo, Source::manualSelection, 2) },
            { id(102), id(101) } },
        { "only the latest choice of a block counts; equal times keep the first",
            { observation(1, 1, pallamo, Source::manualSelection, 1),
                observation(2, 1, q, Source::manualSelection, 3),
                observation(3, 1, writing, Source::manualSelection, 3),
                observation(4, 2, writing, Source::manualSelection, 1) },
            { id(102), id(104) } },
        { "a rejection at the same moment as the choice is dropped",
            { observation(1, 1, pallamo, Source::manualSelection, 1),
                observation(2, 1, pallamo, Source::recommendationRejection, 1) },
            { id(101) } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ids(ProjectAffinityResolver::currentObservations(c.input)), c.expected) << c.name;
}

TEST(ProjectRecommendationPolicyTest, DecisionsFollowTheBlocksProjectOppositionAndTier)
{
    const Theme misc = project(20, QStringLiteral("杂项"));
    const Theme distraction = project(21, QStringLiteral("分心"));
    const Theme archived = project(22, QStringLiteral("Old"), true);
    const std::vector<Theme> projects { pallamo, research, misc, distraction, archived };
    const ProjectAffinityRecommendation prefillP { pallamo.id, 0.9, Tier::prefill, 0 };
    const ProjectAffinityRecommendation hintR { research.id, 0.7, Tier::hint, 0 };
    struct Case {
        const char* name;
        std::optional<Theme> current;
        std::vector<ProjectAffinityRecommendation> recommendations;
        std::map<QUuid, std::int64_t> opposition;
        ProjectRecommendationDecision expected;
    };
    Theme renamedCurrent = research;
    renamedCurrent.name = QStringLiteral("Research (old name)");
    const std::vector<Case> cases {
        { "the block's own active project wins", renamedCurrent, { prefillP }, {},
            { QStringLiteral("Research (old name)"), {} } },
        { "an active project named 杂项 stays the block's", misc, { prefillP }, {},
            { QStringLiteral("杂项"), {} } },
        { "an archived current project is ignored", archived, { prefillP }, {},
            { QStringLiteral("Pallamo"), { prefillP } } },
        { "a current project missing from the list is ignored", project(30, QStringLiteral("Gone")),
            { hintR }, {}, { std::nullopt, { hintR } } },
        { "an opposed first recommendation gives way", std::nullopt, { prefillP, hintR },
            { { pallamo.id, 1 } }, { std::nullopt, { hintR } } },
        { "a zero opposition count opposes nothing", std::nullopt, { prefillP }, { { pallamo.id, 0 } },
            { QStringLiteral("Pallamo"), { prefillP } } },
        { "missing, archived and excluded projects are dropped", std::nullopt,
            { { id(31), 0.9, Tier::prefill, 0 }, { archived.id, 0.9, Tier::prefill, 0 },
                { distraction.id, 0.9, Tier::prefill, 0 } },
            {}, {} },
        { "nothing to recommend", std::nullopt, {}, {}, {} },
    };
    const OnlineProjectRecommendation online { QStringLiteral("Research Notes"),
        ProjectRecommendationConfidence::high };
    for (const Case& c : cases) {
        EXPECT_EQ(ProjectRecommendationPolicy::decide(
                      c.current, std::nullopt, c.recommendations, c.opposition, projects),
            c.expected)
            << c.name;
        EXPECT_EQ(
            ProjectRecommendationPolicy::decide(c.current, online, c.recommendations, c.opposition, projects),
            c.expected)
            << c.name << " (with an online suggestion)";
    }
}

} // namespace
