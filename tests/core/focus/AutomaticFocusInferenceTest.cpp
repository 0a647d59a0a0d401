#include "FocusTestSupport.h"

#include "core/StableID.h"
#include "core/focus/AutomaticFocusInference.h"

#include <gtest/gtest.h>

using namespace FocusTest;

namespace {

const std::set<QUuid> eligible { coding };
const std::map<QUuid, QString> names { { coding, QStringLiteral("编程") },
    { browsing, QStringLiteral("娱乐") } };

std::vector<InferredFocusSession> infer(const std::vector<FocusActivitySpan>& spans,
    const std::vector<FocusSession>& manual = {}, FocusInferenceConfiguration configuration = {},
    const QDateTime& now = at(12, 0))
{
    return AutomaticFocusInference::infer(spans, manual, eligible, names, configuration, now);
}

using Interval = std::pair<QDateTime, QDateTime>;

std::vector<Interval> intervals(const std::vector<InferredFocusSession>& sessions)
{
    std::vector<Interval> out;
    for (const auto& s : sessions)
        out.emplace_back(s.startedAt, s.endedAt);
    return out;
}

} // namespace

TEST(AutomaticFocusInference, FindsSessionsWhereTheWindowHoldsTheShare)
{
    struct Case {
        const char* name;
        std::vector<FocusActivitySpan> spans;
        std::vector<FocusSession> manual;
        std::vector<Interval> expected;
    };
    const std::vector<Case> cases {
        { "no spans", {}, {}, {} },
        { "shorter than the window", { span(1, coding, at(9, 0), at(9, 14)) }, {}, {} },
        { "only ineligible activity", { span(1, browsing, at(9, 0), at(10, 0)) }, {}, {} },
        { "twenty minutes of coding", { span(1, coding, at(9, 0), at(9, 20)) }, {},
            { { at(9, 0), at(9, 20) } } },
        { "a short detour is absorbed",
            { span(1, coding, at(9, 0), at(9, 10)), span(2, browsing, at(9, 10), at(9, 13)),
                span(3, coding, at(9, 13), at(9, 30)) },
            {}, { { at(9, 0), at(9, 30) } } },
        { "a long detour ends the session where the share falls to 75 %",
            { span(1, coding, at(9, 0), at(9, 20)), span(2, browsing, at(9, 20), at(9, 40)) }, {},
            { { at(9, 0), at(9, 26, 40) } } },
        { "the seed is interpolated between candidates",
            { span(1, browsing, at(9, 0), at(9, 10)), span(2, coding, at(9, 10), at(9, 40)) }, {},
            { { at(9, 6, 15), at(9, 40) } } },
        { "uncaptured time counts as ineligible and a second session follows at once",
            { span(1, coding, at(9, 0), at(9, 20)), span(2, coding, at(9, 30), at(9, 50)) }, {},
            { { at(9, 0), at(9, 26, 40) }, { at(9, 26, 40), at(9, 50) } } },
        { "a manual session splits the regions", { span(1, coding, at(9, 0), at(11, 0)) },
            { session(1, at(10, 0), at(10, 30)) }, { { at(9, 0), at(10, 0) }, { at(10, 30), at(11, 0) } } },
        { "a running manual session is excluded until now", { span(1, coding, at(9, 40), at(11, 0)) },
            { session(1, at(10, 0), std::nullopt) },
            { { at(9, 40), at(10, 0) }, { at(10, 40), at(11, 0) } } },
        { "touching manual sessions are one interval", { span(1, coding, at(9, 0), at(11, 0)) },
            { session(1, at(9, 30), at(10, 0)), session(2, at(10, 0), at(10, 50)) },
            { { at(9, 0), at(9, 30) } } },
        { "idle inside coding is absorbed but not counted",
            { span(1, coding, at(9, 0), at(9, 20)), span(2, coding, at(9, 20), at(9, 22), true),
                span(3, coding, at(9, 22), at(9, 40)) },
            {}, { { at(9, 0), at(9, 40) } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(intervals(infer(c.spans, c.manual, {}, at(10, 40))), c.expected);
    }
}

TEST(AutomaticFocusInference, EvidenceSaysWhy)
{
    const auto sessions = infer({ span(1, coding, at(9, 0), at(9, 10)),
        span(2, browsing, at(9, 10), at(9, 13), false, QStringLiteral("Browser")),
        span(3, coding, at(9, 13), at(9, 30)) });
    ASSERT_EQ(sessions.size(), 1u);
    const auto& e = *sessions[0].evidence;
    EXPECT_EQ(e.inferenceVersion, 1);
    EXPECT_DOUBLE_EQ(e.observationDuration, 1800);
    EXPECT_DOUBLE_EQ(e.eligibleShare, 27.0 / 30.0);
    EXPECT_EQ(e.switchCount, 2);
    ASSERT_EQ(e.labelDistribution.size(), 2u);
    EXPECT_EQ(e.labelDistribution[0].labelName, QStringLiteral("编程"));
    EXPECT_DOUBLE_EQ(e.labelDistribution[0].share, 0.9);
    ASSERT_EQ(e.apps.size(), 2u);
    EXPECT_EQ(e.apps[0].name, QStringLiteral("Editor"));
    EXPECT_EQ(sessions[0].id,
        StableID::uuid(QStringLiteral("inferred-focus-session"), { StableID::secondsText(at(9, 0)) }));

    const auto shareSession
        = infer({ span(1, coding, at(9, 0), at(9, 20)), span(2, browsing, at(9, 20), at(9, 40)) });
    EXPECT_NEAR(shareSession[0].evidence->eligibleShare, 0.75, 1e-9);
}

TEST(AutomaticFocusInference, ConfigurationBoundsAndNames)
{
    // A one-minute window; the evidence keeps the configuration as given.
    const FocusInferenceConfiguration odd { 0, 1.5 };
    const auto sessions
        = infer({ span(1, coding, at(9, 0), at(9, 2)), span(2, browsing, at(9, 2), at(9, 10)) }, {}, odd);
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].endedAt, at(9, 2));
    EXPECT_EQ(sessions[0].evidence->configuration, odd);

    const QUuid unnamed = labelOf(TimeBlockLabel::research);
    const auto named = AutomaticFocusInference::infer(
        { span(1, unnamed, at(9, 0), at(9, 20)) }, {}, { unnamed }, {}, {}, at(12, 0));
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].evidence->labelDistribution[0].labelName, Json::uuidText(unnamed));
}

TEST(AutomaticFocusInference, SameSpansSameSessionsAndAStartKeepsItsIdentifier)
{
    const std::vector<FocusActivitySpan> shorter { span(1, coding, at(9, 0), at(9, 20)) };
    const std::vector<FocusActivitySpan> longer { span(1, coding, at(9, 0), at(9, 50)) };
    EXPECT_EQ(infer(shorter), infer(shorter));
    EXPECT_EQ(infer(shorter)[0].id, infer(longer)[0].id);
    EXPECT_EQ(infer(longer)[0].endedAt, at(9, 50));
}
