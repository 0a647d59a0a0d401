#include "FocusTestSupport.h"

#include "core/FocusSessionClock.h"
#include "core/focus/FocusSessionRecovery.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace FocusTest;
namespace R = FocusSessionRecovery;

namespace {

using Type = CapturedActivityEventType;

std::vector<FocusTimelineSession> stored(std::initializer_list<FocusSession> sessions)
{
    std::vector<FocusTimelineSession> out;
    for (const auto& s : sessions)
        out.push_back(FocusTimelineSession::manual(s));
    return out;
}

R::LoadEvents eventsOf(std::vector<CapturedActivityEvent> events, int* calls = nullptr)
{
    return [events, calls](const QDateTime&, const QDateTime&) {
        if (calls)
            ++*calls;
        return events;
    };
}

} // namespace

TEST(FocusSessionRecovery, ClosingEndFollowsTheActivityChain)
{
    const QDateTime restart = at(14, 0);
    struct Case {
        const char* name;
        QDateTime start;
        std::vector<CapturedActivityEvent> events;
        QDateTime now;
        QDateTime expected;
    };
    const std::vector<Case> cases {
        { "the chain ends at 10:20", at(9, 0),
            { event(1, Type::appActive, at(9, 5), at(9, 40)),
                event(2, Type::appActive, at(9, 50), at(10, 20)) },
            restart, at(10, 20) },
        { "a 16-minute gap breaks the chain", at(9, 0),
            { event(1, Type::appActive, at(9, 5), at(9, 40)),
                event(2, Type::appActive, at(9, 56), at(10, 20)) },
            restart, at(9, 40) },
        { "first activity 20 minutes late", at(9, 0), { event(1, Type::appActive, at(9, 20), at(10, 0)) },
            restart, at(9, 1) },
        { "no activity at all", at(9, 0), {}, restart, at(9, 1) },
        { "idle events are not activity", at(9, 0), { event(1, Type::idle, at(9, 1), at(10, 0)) }, restart,
            at(9, 1) },
        { "an open event lasts fifteen minutes", at(9, 0),
            { event(1, Type::urlActive, at(9, 10), std::nullopt) }, restart, at(9, 25) },
        { "at most a day", at(9, 0).addDays(-2),
            { event(1, Type::appActive, at(9, 0).addDays(-2), at(9, 0)) }, at(15, 0), at(9, 0).addDays(-1) },
        { "at least a minute, but not past now", at(9, 0), {}, at(9, 0, 30), at(9, 0, 30) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(R::recoveredEnd(session(1, c.start, std::nullopt), c.events, c.now), c.expected);
    }
}

TEST(FocusSessionRecovery, OverdueTimedSessionsEndAtTheirPlannedEnd)
{
    const auto timed = session(1, at(9, 0), std::nullopt, FocusDuration::m25, std::nullopt, 120);
    const auto paused = session(2, at(9, 0), std::nullopt, FocusDuration::m25, at(9, 10));
    const auto open = session(3, at(9, 0), std::nullopt);
    const auto notYet = session(4, at(9, 30), std::nullopt, FocusDuration::m25);
    std::vector<FocusSession> saved;
    const auto out = R::completingOverdueTimedManualSessions(stored({ timed, paused, open, notYet }),
        at(9, 40), [&](const FocusSession& s) { saved.push_back(s); });
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].endedAt, at(9, 27));
    EXPECT_EQ(*out[0].manualSession(), saved[0]);
    EXPECT_EQ(*out[1].manualSession(), paused);
    EXPECT_EQ(*out[2].manualSession(), open);
    EXPECT_EQ(*out[3].manualSession(), notYet);
    EXPECT_THROW(R::completingOverdueTimedManualSessions(stored({ timed }), at(9, 40),
                     [](const FocusSession&) { throw std::runtime_error("disk full"); }),
        std::runtime_error);
}

TEST(FocusSessionRecovery, ResumesTheNewestSessionThatShowsLife)
{
    const QDateTime now = at(12, 0);
    struct Case {
        const char* name;
        FocusSession session;
        std::vector<CapturedActivityEvent> events;
        bool resumed;
        int loads;
    };
    const std::vector<Case> cases {
        { "started ten minutes ago", session(1, at(11, 50), std::nullopt), {}, true, 0 },
        { "paused ten minutes ago", session(1, at(9, 0), std::nullopt, FocusDuration::m25, at(11, 50)), {},
            true, 0 },
        { "activity five minutes ago", session(1, at(9, 0), std::nullopt),
            { event(1, Type::appActive, at(11, 50), at(11, 55)) }, true, 1 },
        { "an open event counts until now", session(1, at(9, 0), std::nullopt),
            { event(1, Type::appActive, at(11, 0), std::nullopt) }, true, 1 },
        { "activity that ended before the window", session(1, at(9, 0), std::nullopt),
            { event(1, Type::appActive, at(11, 30), at(11, 44)) }, false, 1 },
        { "only idle", session(1, at(9, 0), std::nullopt), { event(1, Type::idle, at(11, 50), std::nullopt) },
            false, 1 },
        { "starts in the future", session(1, at(12, 30), std::nullopt), {}, false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int loads = 0;
        const auto resumed
            = R::resumableStoredManualSession(stored({ c.session }), now, eventsOf(c.events, &loads));
        EXPECT_EQ(resumed.has_value(), c.resumed);
        EXPECT_EQ(loads, c.loads);
    }
    const auto older = session(1, at(11, 48), std::nullopt);
    const auto newer = session(2, at(11, 55), std::nullopt);
    EXPECT_EQ(R::resumableStoredManualSession(stored({ older, newer }), now, eventsOf({})), newer);
}

TEST(FocusSessionRecovery, ClosesTheOthersAndNeverCountsAPauseAsFocus)
{
    // Opened 09:00, paused 09:30, closed at 10:20: 30 minutes of focus, not 80.
    const auto paused = session(1, at(9, 0), std::nullopt, FocusDuration::open, at(9, 30));
    const auto running = session(2, at(13, 55), std::nullopt);
    const auto future = session(3, at(15, 0), std::nullopt);
    const auto ended = session(4, at(8, 0), at(8, 30));
    std::vector<FocusSession> saved;
    const auto closed = R::recoverStoredManualSessions(stored({ paused, running, future, ended }), running.id,
        at(14, 0), eventsOf({ event(1, Type::appActive, at(9, 5), at(10, 20)) }),
        [&](const FocusSession& s) { saved.push_back(s); });
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(saved, closed);
    EXPECT_EQ(closed[0].endedAt, at(10, 20));
    EXPECT_EQ(closed[0].pausedAt, std::nullopt);
    EXPECT_DOUBLE_EQ(closed[0].accumulatedPausedDuration, 50 * 60);
    EXPECT_DOUBLE_EQ(FocusSessionClock::elapsed(closed[0], at(14, 0)), 30 * 60);
}
