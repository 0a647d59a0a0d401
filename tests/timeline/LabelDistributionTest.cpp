#include "ClassifiedFixtures.h"

#include <gtest/gtest.h>

namespace {

using namespace TimeBlockDraftGenerator;
using Fixture::at;
using Fixture::Classified;
using L = TimeBlockLabel;

const TimeWindow window { at(10, 0), at(10, 5) };

TEST(LabelDistribution, EventsTouchingTheWindowCountNothing)
{
    const std::vector<ClassifiedEvent> events {
        Classified("before", at(9, 50), at(10, 0))
            .label(L::coding)
            .anchor("title:a")
            .tool(AppToolType::development),
        Classified("after", at(10, 5), at(10, 9))
            .label(L::coding)
            .anchor("title:a")
            .tool(AppToolType::development),
    };
    EXPECT_EQ(distribution(window, events).coverage, 0);
    EXPECT_EQ(contextDistribution(window, events).coverage, 0);
    EXPECT_EQ(objectiveActivityDistribution(window, events).coverage, 0);
    EXPECT_EQ(meetingShare(window, events), 0);
}

TEST(LabelDistribution, SharesWeighTheOverlapAndTheUnresolvedPart)
{
    const auto whole = distribution(
        window, std::vector<ClassifiedEvent> { Classified("a", at(9, 0), at(11, 0)).label(L::coding, 0.6) });
    EXPECT_DOUBLE_EQ(whole.share({ L::coding }), 0.6);
    EXPECT_DOUBLE_EQ(whole.share(BoundaryEvidence::ambiguous()), 0.4);
    EXPECT_EQ(whole.coverage, 300);

    const std::vector<ClassifiedEvent> split { Classified("a", at(10, 0), at(10, 1, 40)).label(L::coding),
        Classified("b", at(10, 1, 40), at(10, 5)).label(L::writing) };
    const auto two = distribution(window, split);
    EXPECT_DOUBLE_EQ(two.share({ L::coding }), 1.0 / 3);
    EXPECT_DOUBLE_EQ(two.share({ L::writing }), 2.0 / 3);
    const std::vector<ClassifiedEvent> gap { Classified("a", at(10, 0), at(10, 1, 40)).label(L::coding),
        Classified("b", at(10, 3, 20), at(10, 5)).label(L::writing) };
    const auto gapped = distribution(window, gap);
    EXPECT_DOUBLE_EQ(gapped.share({ L::coding }), 0.5);
    EXPECT_EQ(gapped.coverage, 200);
}

TEST(LabelDistribution, ExcludedEventsCountNowhereButInContexts)
{
    const std::vector<ClassifiedEvent> events {
        Classified("t", at(10, 0), at(10, 5)).label(L::admin).excluded().anchor("title:x")
    };
    EXPECT_EQ(distribution(window, events).coverage, 0);
    EXPECT_EQ(contextDistribution(window, events).coverage, 300);
    EXPECT_EQ(meetingShare(window, events), 0);
}

TEST(LabelDistribution, Distances)
{
    const auto d = [](std::vector<ClassifiedEvent> a, std::vector<ClassifiedEvent> b) {
        return distribution(window, a).distance(distribution(window, b));
    };
    const std::vector<ClassifiedEvent> coding { Classified("c", at(10, 0), at(10, 5)).label(L::coding) };
    const std::vector<ClassifiedEvent> writing { Classified("w", at(10, 0), at(10, 5)).label(L::writing) };
    const std::vector<ClassifiedEvent> half { Classified("c", at(10, 0), at(10, 2, 30)).label(L::coding),
        Classified("w", at(10, 2, 30), at(10, 5)).label(L::writing) };
    EXPECT_DOUBLE_EQ(d(coding, writing), 1.0);
    EXPECT_DOUBLE_EQ(d(half, coding), 0.5);
    EXPECT_DOUBLE_EQ(d({}, {}), 0.0);
    EXPECT_DOUBLE_EQ(d({}, coding), 0.5);
}

TEST(WorkContextDistribution, DominantTiesGoToTextOrder)
{
    const std::vector<ClassifiedEvent> events {
        Classified("b", at(10, 0), at(10, 2, 30)).anchor("title:beta"),
        Classified("a", at(10, 2, 30), at(10, 5)).anchor("title:alpha")
    };
    const auto dominant = contextDistribution(window, events).dominant();
    ASSERT_TRUE(dominant);
    EXPECT_EQ(dominant->first, "title:alpha");
    EXPECT_DOUBLE_EQ(dominant->second, 0.5);
    EXPECT_FALSE(WorkContextDistribution {}.dominant());
}

TEST(LabelDistribution, MeetingEvidence)
{
    const auto event = [](const char* title) {
        return CapturedActivityEvent(
            Fixture::Event("m", at(10, 0), at(10, 1)).app("Notes").title(QString::fromUtf8(title)));
    };
    EXPECT_TRUE(isMeetingEvidence(event("Daily Standup")));
    EXPECT_FALSE(isMeetingEvidence(event("let's meet")));
    EXPECT_TRUE(isMeetingEvidence(
        Fixture::Event("m", at(10, 0), at(10, 1)).app("Chrome").browserTitle("设计评审会")));
    EXPECT_TRUE(isMeetingEvidence(Fixture::Event("z", at(10, 0), at(10, 1)).app("zoom").bundle("zoom")));
}

// The quick form searches each lowered part on its own; it must agree with the direct form,
// which searches the parts joined, wherever a phrase or a near miss falls.
TEST(LabelDistribution, QuickMeetingEvidenceAgreesWithTheJoinedSearch)
{
    struct Case {
        const char* window;
        const char* browser;
        const char* url;
    };
    const std::vector<Case> cases = {
        { "Meeting notes", nullptr, nullptr },
        { "team STANDUP", nullptr, nullptr },
        { "stand up", nullptr, nullptr },
        { "standu", "p", nullptr },
        { "评审", nullptr, nullptr },
        { "meetin", "g", nullptr },
        { "a video", "call b", nullptr },
        { "a video", "calls", nullptr },
        { "videocall", nullptr, nullptr },
        { "video cal", nullptr, nullptr },
        { "设计会议", nullptr, nullptr },
        { "会", "议", nullptr },
        { "评审", "会", nullptr },
        { "周评审会纪要", nullptr, nullptr },
        { "mmeeting", nullptr, nullptr },
        { "sstandup", nullptr, nullptr },
        { "vvideo call", nullptr, nullptr },
        { "会会议", nullptr, nullptr },
        { "评评审会", nullptr, nullptr },
        { "", "", "https://meeting.example.com/x" },
        { "plain", nullptr, "https://example.com/meeting" },
        { nullptr, "video", "https://call.example" },
        { "m", "s", "https://v.example" },
        { nullptr, nullptr, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.window ? c.window : "-") << " | " << (c.browser ? c.browser : "-")
                                        << " | " << (c.url ? c.url : "-"));
        Fixture::Event e("m", at(10, 0), at(10, 1));
        e.app("Notes");
        if (c.window)
            e.title(QString::fromUtf8(c.window));
        if (c.browser)
            e.browserTitle(QString::fromUtf8(c.browser));
        if (c.url)
            e.value.url = QUrl(QString::fromUtf8(c.url));
        const CapturedActivityEvent event(e);
        EXPECT_EQ(isMeetingEvidence(event, false, LoweredTitles::of(event)), isMeetingEvidence(event));
    }
}

ObjectiveActivityDistribution tools(std::initializer_list<std::pair<AppToolType, double>> shares)
{
    ObjectiveActivityDistribution d;
    for (const auto& [type, share] : shares)
        d.shares[static_cast<size_t>(type)] = share;
    d.coverage = 300;
    return d;
}

TEST(ObjectiveActivityDistribution, DistinctDominantModes)
{
    const auto balanced = TimeBlockSegmentationPolicy::of(TimeBlockGranularityProfile::balanced);
    using T = AppToolType;
    EXPECT_TRUE(objectiveModesAreDistinctAndDominant(
        tools({ { T::development, 1 } }), tools({ { T::media, 1 } }), balanced));
    EXPECT_FALSE(objectiveModesAreDistinctAndDominant(tools({ { T::development, 0.75 }, { T::media, 0.25 } }),
        tools({ { T::media, 0.8 }, { T::development, 0.2 } }), balanced));
    // Media dominating one side while the other hardly shows it, even with the same dominant tool.
    EXPECT_TRUE(objectiveModesAreDistinctAndDominant(tools({ { T::media, 0.9 }, { T::development, 0.1 } }),
        tools({ { T::development, 0.9 }, { T::media, 0.1 } }), balanced));
    EXPECT_FALSE(objectiveModesAreDistinctAndDominant({}, tools({ { T::media, 1 } }), balanced));
}

TEST(LabelDistribution, NarrowedListsGiveTheSameMeasures)
{
    std::vector<ClassifiedEvent> events;
    for (int i = 0; i < 40; ++i)
        events.push_back(
            Classified(QString::number(i), at(10, 0).addSecs(i * 37), at(10, 0).addSecs(i * 37 + 30))
                .label(i % 3 ? L::coding : L::writing, 0.7)
                .anchor(QStringLiteral("title:") + QString::number(i % 4))
                .tool(i % 2 ? AppToolType::development : AppToolType::browser));
    for (int start = -60; start < 1600; start += 45) {
        const TimeWindow w { at(10, 0).addSecs(start), at(10, 0).addSecs(start + 300) };
        const auto part = eventsReaching(w, events);
        EXPECT_EQ(distribution(w, part).shares, distribution(w, events).shares);
        EXPECT_EQ(contextDistribution(w, part).shares, contextDistribution(w, events).shares);
        EXPECT_EQ(
            objectiveActivityDistribution(w, part).shares, objectiveActivityDistribution(w, events).shares);
    }
}

} // namespace
