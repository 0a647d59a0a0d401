#include "EvidenceFixtures.h"

#include "core/recommendation/ProjectAffinitySignature.h"

namespace {

using namespace EvidenceFixture;
using Token = ProjectAffinitySignature::WeightedToken;

ProjectAffinitySignature make(const std::vector<CapturedActivityEvent>& events)
{
    return ProjectAffinitySignature::make(overlapsOver(events, at(9, 0), at(10, 0)), 3600);
}

TEST(ProjectAffinitySignatureMake, NoOverlaps)
{
    const auto signature = ProjectAffinitySignature::make({}, 120);
    EXPECT_TRUE(signature.titleSubjects.empty());
    EXPECT_EQ(signature.observedDuration, 0.0);
    EXPECT_EQ(signature.evidenceVersion, 2);
    EXPECT_EQ(signature.blockDuration, 120.0);
}

TEST(ProjectAffinitySignatureMake, SharesOverlappingTimeAndLeavesOutAwayTime)
{
    const auto signature = make({
        Event("a", at(9, 0), at(9, 20)).app("Editor").title("Release notes — Editor"),
        Event("b", at(9, 10), at(9, 20)).app("Chrome").bundle("com.Chrome").title("Budget"),
        Event("idle", at(9, 15), at(9, 20)).type(Type::idle),
        Event("blank", at(9, 20), at(9, 30)).app("Finder"), // observed, but no key
    });
    EXPECT_EQ(signature.observedDuration, 25 * 60.0);
    ASSERT_EQ(signature.titleSubjects.size(), 2u);
    EXPECT_EQ(signature.titleSubjects[0].value, QStringLiteral("editor | release notes"));
    EXPECT_DOUBLE_EQ(signature.titleSubjects[0].weight, (600 + 150) / 1500.0);
    EXPECT_EQ(signature.titleSubjects[1].value, QStringLiteral("com chrome | budget"));
    EXPECT_DOUBLE_EQ(signature.titleSubjects[1].weight, 150 / 1500.0);
}

TEST(ProjectAffinitySignatureMake, TitleSubjects)
{
    EXPECT_EQ(ProjectAffinitySignature::normalizedTitleSubjects(
                  QStringLiteral("Untitled - 2024-05-17 - Editor 2 - Editor window - Plan | Plan"), "Editor"),
        (std::vector<QString> { "plan" }));
    EXPECT_EQ(ProjectAffinitySignature::normalizedToken(QStringLiteral("  Café—Déjà_vu  ")), QStringLiteral("cafe deja vu"));
    EXPECT_TRUE(ProjectAffinitySignature::looksLikeDate(QStringLiteral("2024 05 17")));
    EXPECT_FALSE(ProjectAffinitySignature::looksLikeDate(QStringLiteral("2024 q2")));
    EXPECT_FALSE(ProjectAffinitySignature::looksLikeDate(QStringLiteral("12345")));
}

TEST(ProjectAffinitySignatureMake, VisualWorkTopicJoinsTheKeyUnlessNamed)
{
    CapturedActivityEvent event = Event("v", at(9, 0), at(9, 10)).app("Figma").title("Design review");
    event.metadata = { { "visual_context_status", "identified" }, { "visual_context_source", "on_device_ocr" },
        { "visual_context_confidence", "high" }, { "visual_context_role", "work_topic" },
        { "visual_context_identity", "季度规划" }, { "visual_context_provenance", "validated_geometry" } };
    EXPECT_EQ(make({ event }).titleSubjects,
        (std::vector<Token> { { "figma | visual-topic | design review / 季度规划", 1.0 } }));
    event.metadata["visual_context_identity"] = QStringLiteral("Design Review");
    EXPECT_EQ(make({ event }).titleSubjects, (std::vector<Token> { { "figma | design review", 1.0 } }));
}

} // namespace
