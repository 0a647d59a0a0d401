#include "app/inspector/PendingProjectRecommendation.h"

#include <gtest/gtest.h>

namespace {

using Presentation = PendingProjectRecommendationPresentation;
using Tier = ProjectAffinityRecommendationTier;

const Theme a { QUuid::createUuid(), QStringLiteral("Alpha"), ThemeColorToken::focus, false };
const Theme b { QUuid::createUuid(), QStringLiteral("Beta"), ThemeColorToken::lime, false };
const Theme c { QUuid::createUuid(), QStringLiteral("Gamma"), ThemeColorToken::plum, false };
const Theme archived { QUuid::createUuid(), QStringLiteral("Old"), ThemeColorToken::orange, true };

ProjectAffinityRecommendation rec(const Theme& t, Tier tier) { return { t.id, 0.5, tier, 1 }; }

TEST(PendingProjectRecommendation, ResolvesPrefillHintOrNothing)
{
    const std::vector<Theme> projects { a, b, c, archived };
    struct Case {
        const char* name;
        std::optional<QString> existing;
        std::vector<ProjectAffinityRecommendation> recommendations;
        Presentation expected;
    };
    const std::vector<Case> cases {
        { "prefill beats an earlier hint", std::nullopt, { rec(a, Tier::hint), rec(b, Tier::prefill) },
            Presentation::prefill(b.id, b.name) },
        { "archived prefill skipped", std::nullopt, { rec(archived, Tier::prefill), rec(c, Tier::hint) },
            Presentation::hint(c.id, c.name) },
        { "unknown projects", std::nullopt, { { QUuid::createUuid(), 0.9, Tier::prefill, 1 } }, Presentation::none() },
        { "own project by name", QStringLiteral("Alpha"), { rec(b, Tier::prefill), rec(a, Tier::prefill) },
            Presentation::prefill(a.id, a.name) },
        { "own project only as hint", QStringLiteral("Alpha"), { rec(a, Tier::hint) }, Presentation::none() },
        { "another project for a block with one", QStringLiteral("Alpha"), { rec(b, Tier::prefill) },
            Presentation::none() },
        { "name differs in case", QStringLiteral("alpha"), { rec(a, Tier::prefill) }, Presentation::none() },
        { "empty name is no name", QStringLiteral(""), { rec(c, Tier::hint) }, Presentation::hint(c.id, c.name) },
        { "no recommendations", std::nullopt, {}, Presentation::none() },
    };
    for (const Case& test : cases)
        EXPECT_EQ(Presentation::resolve(test.existing, test.recommendations, projects), test.expected) << test.name;
}

TEST(PendingProjectRecommendation, OnlyAHintStartsVisible)
{
    EXPECT_TRUE(PendingProjectRecommendationState(Presentation::hint(a.id, a.name)).isHintVisible);
    EXPECT_FALSE(PendingProjectRecommendationState(Presentation::prefill(a.id, a.name)).isHintVisible);
    EXPECT_FALSE(PendingProjectRecommendationState(Presentation::none()).isHintVisible);
    EXPECT_FALSE(PendingProjectRecommendationState(Presentation::hint(a.id, a.name)).hasExplicitPrimaryDecision);
}

TEST(PendingProjectRecommendation, ARecommendationIsRejectedOnlyByAnExplicitOtherChoice)
{
    struct Case {
        const char* name;
        Presentation presentation;
        bool explicitDecision;
        std::optional<QUuid> finalPrimary;
        std::optional<QUuid> expected;
    };
    const std::vector<Case> cases {
        { "taken", Presentation::prefill(a.id, a.name), true, a.id, std::nullopt },
        { "replaced", Presentation::prefill(a.id, a.name), true, b.id, a.id },
        { "cleared", Presentation::prefill(a.id, a.name), true, std::nullopt, a.id },
        { "left alone", Presentation::prefill(a.id, a.name), false, b.id, std::nullopt },
        { "hint replaced", Presentation::hint(c.id, c.name), true, b.id, c.id },
        { "nothing proposed", Presentation::none(), true, b.id, std::nullopt },
    };
    for (const Case& test : cases) {
        PendingProjectRecommendationState state(test.presentation);
        if (test.explicitDecision)
            state.recordExplicitPrimaryDecision(test.finalPrimary);
        EXPECT_EQ(state.rejectedCandidateID(test.finalPrimary), test.expected) << test.name;
    }
}

} // namespace
