#include "FocusTestSupport.h"

#include "core/Json.h"
#include "core/StableID.h"
#include "core/focus/AutomaticBreakDetection.h"

#include <gtest/gtest.h>

using namespace FocusTest;

namespace {

std::vector<BreakSession> detect(const std::vector<FocusActivitySpan>& spans,
    const QDateTime& now = at(12, 0), std::optional<FocusSession> focus = std::nullopt, bool enabled = true)
{
    return AutomaticBreakDetection::detect(spans, { coding }, { enabled }, focus, now);
}

FocusActivitySpan sleepSpan(int n, QDateTime from, QDateTime to)
{
    auto s = span(n, std::nullopt, std::move(from), std::move(to), true);
    s.isBreakEligibleIdle = false;
    return s;
}

} // namespace

TEST(AutomaticBreakDetection, IdleAfterEligibleWorkGivesOneFiveMinuteBreak)
{
    struct Case {
        const char* name;
        std::vector<FocusActivitySpan> spans;
        std::optional<QDateTime> expectedStart;
    };
    const std::vector<Case> cases {
        { "twenty idle minutes after coding",
            { span(1, coding, at(9, 0), at(10, 0)), span(2, std::nullopt, at(10, 0), at(10, 20), true) },
            at(10, 0) },
        { "299 seconds are not enough",
            { span(1, coding, at(9, 0), at(10, 0)), span(2, std::nullopt, at(10, 0), at(10, 4, 59), true) },
            {} },
        { "exactly 300 seconds are",
            { span(1, coding, at(9, 0), at(10, 0)), span(2, std::nullopt, at(10, 0), at(10, 5), true) },
            at(10, 0) },
        { "a two-second gap before the idleness",
            { span(1, coding, at(9, 0), at(9, 59, 58)), span(2, std::nullopt, at(10, 0), at(10, 20), true) },
            {} },
        { "browsing before the idleness",
            { span(1, browsing, at(9, 0), at(10, 0)), span(2, std::nullopt, at(10, 0), at(10, 20), true) },
            {} },
        { "activity without a label",
            { span(1, std::nullopt, at(9, 0), at(10, 0)),
                span(2, std::nullopt, at(10, 0), at(10, 20), true) },
            {} },
        { "two idle events a second apart are one region",
            { span(1, coding, at(9, 0), at(10, 0)), span(2, std::nullopt, at(10, 0), at(10, 3), true),
                span(3, std::nullopt, at(10, 3, 1), at(10, 6), true) },
            at(10, 0) },
        { "idle after a sleep span has no governing work",
            { span(1, coding, at(9, 0), at(10, 0)), sleepSpan(2, at(10, 0), at(10, 30)),
                span(3, std::nullopt, at(10, 30), at(10, 50), true) },
            {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto breaks = detect(c.spans);
        if (!c.expectedStart) {
            EXPECT_TRUE(breaks.empty());
            continue;
        }
        ASSERT_EQ(breaks.size(), 1u);
        EXPECT_EQ(breaks[0].startedAt, *c.expectedStart);
        EXPECT_EQ(breaks[0].endedAt, c.expectedStart->addSecs(300));
        EXPECT_EQ(breaks[0].source, BreakSessionSource::automatic);
        EXPECT_EQ(breaks[0].governingLabelID, coding);
        EXPECT_EQ(breaks[0].idleEventID, id(2));
    }
}

TEST(AutomaticBreakDetection, OffOrDuringFocusFindsNothing)
{
    const std::vector<FocusActivitySpan> spans { span(1, coding, at(9, 0), at(10, 0)),
        span(2, std::nullopt, at(10, 0), at(10, 20), true) };
    EXPECT_TRUE(detect(spans, at(12, 0), std::nullopt, false).empty());
    EXPECT_TRUE(detect(spans, at(12, 0), session(1, at(11, 0), std::nullopt)).empty());
}

TEST(AutomaticBreakDetection, AnOpenIdleStretchCountsUntilNowAndKeepsItsIdentifier)
{
    const auto work = span(1, coding, at(9, 0), at(10, 0));
    const auto idleUntil
        = [&](QDateTime end) { return span(2, std::nullopt, at(10, 0), std::move(end), true); };
    EXPECT_TRUE(detect({ work, idleUntil(at(11, 0)) }, at(10, 4)).empty());
    const auto early = detect({ work, idleUntil(at(11, 0)) }, at(10, 5));
    const auto later = detect({ work, idleUntil(at(11, 30)) }, at(11, 30));
    ASSERT_EQ(early.size(), 1u);
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(early[0], later[0]);
    EXPECT_EQ(early[0].id,
        StableID::uuid(QStringLiteral("automatic-break-session"),
            { Json::uuidText(id(2)), StableID::secondsText(at(10, 0)), Json::uuidText(coding) }));
}
