#include "EvidenceFixtures.h"

#include "../LiveDraftFixtures.h"

#include "timeline/FinalTimelineActivityProjection.h"

namespace {

using namespace EvidenceFixture;

// The activity lane and the block's evidence rank applications by one rule, ties included.
TEST(FinalTimelineActivityProjection, RanksApplicationsAsTheEvidenceDoes)
{
    const QDateTime now = at(12, 0);
    const std::vector<CapturedActivityEvent> events = {
        Event("a", at(9, 0), at(9, 10)).app("Code").bundle("z.code"),
        Event("b", at(9, 10), at(9, 20)).app("Code").bundle("a.code"), // same name and time: by key
        Event("c", at(9, 20), at(9, 25)).type(Type::urlActive).app(" Chrome ").title("Docs"),
        Event("d", at(9, 25), at(9, 40)).type(Type::idle).app("离开"),
        Event("e", at(9, 40), std::nullopt).app("Slack"),
    };
    const TimeBlock block = LiveDraft::Block("work", at(9, 0), std::nullopt, TimeBlockState::recording);
    const auto lane = FinalTimelineActivityProjection::make({ block }, events, now);
    const auto evidence = project(block.startAt, block.endAt, events, now, FixedRecognizer {});
    ASSERT_EQ(lane.size(), 1u);
    ASSERT_EQ(lane[0].apps.size(), evidence.apps.size());
    for (size_t i = 0; i < evidence.apps.size(); ++i) {
        EXPECT_EQ(lane[0].apps[i].name, evidence.apps[i].name) << i;
        EXPECT_EQ(lane[0].apps[i].bundleId, evidence.apps[i].bundleId) << i;
        EXPECT_EQ(lane[0].apps[i].duration, evidence.apps[i].duration) << i;
    }
    EXPECT_EQ(evidence.apps[0].name, QStringLiteral("Slack"));
    EXPECT_EQ(evidence.apps[1].bundleId, QStringLiteral("a.code"));
    EXPECT_EQ(evidence.apps[2].bundleId, QStringLiteral("z.code"));
    EXPECT_EQ(FinalTimelineActivityProjection::applicationUsages(block.startAt, block.endAt, events, now),
        evidence.apps);
}

} // namespace
