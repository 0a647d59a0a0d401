#include "platform/linux/wayland/IdleNotificationClock.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace std::chrono_literals;
using Clock = IdleNotificationClock::Clock;

const Clock::time_point start = Clock::time_point {} + 1000h;

Clock::time_point at(std::chrono::milliseconds offset) { return start + offset; }

struct IdleCase {
    const char* name;
    std::function<void(IdleNotificationClock&)> events;
    std::chrono::milliseconds now;
    double expected;
};

TEST(WlrIdleNotificationClockTest, TurnsIdleAndResumeEventsIntoSecondsSinceInput)
{
    // Thresholds as the source asks for them: 1 s, 60 s, 120 s.
    const std::vector<IdleCase> cases {
        { "before any event: at most the smallest threshold", [](auto&) {}, 400ms, 0.4 },
        { "before any event, long after the start", [](auto&) {}, 30s, 1.0 },
        { "idle past the first threshold grows with time", [](auto& clock) { clock.idled(0, at(3s)); }, 10s,
            8.0 },
        { "idle past every threshold: the earliest implied input",
            [](auto& clock) {
                clock.idled(0, at(1s + 300ms));
                clock.idled(1, at(60s + 50ms));
                clock.idled(2, at(120s + 80ms));
            },
            200s, 199.95 },
        { "a late first notification is corrected by an exact later one",
            [](auto& clock) {
                clock.idled(0, at(5s)); // delivered 4 s late
                clock.idled(1, at(61s));
            },
            100s, 99.0 },
        { "resumed: active, below the smallest threshold",
            [](auto& clock) {
                clock.idled(0, at(1s));
                clock.resumed(at(20s));
            },
            20s + 300ms, 0.3 },
        { "resumed long ago without a new idle: the smallest threshold caps it",
            [](auto& clock) {
                clock.idled(0, at(1s));
                clock.resumed(at(20s));
            },
            90s, 1.0 },
        { "idle again after a resume counts from the new input",
            [](auto& clock) {
                clock.idled(0, at(1s));
                clock.resumed(at(20s));
                clock.idled(0, at(26s));
            },
            40s, 15.0 },
        { "an idle report implying input before the resume counts from the resume",
            [](auto& clock) {
                clock.resumed(at(20s));
                clock.idled(1, at(70s)); // implies input at 10 s, yet input was seen at 20 s
            },
            80s, 60.0 },
        { "a clock running behind an event never gives a negative time",
            [](auto& clock) { clock.idled(0, at(10s)); }, 8s, 0.0 },
        { "an unknown threshold index is ignored", [](auto& clock) { clock.idled(7, at(10s)); }, 30s, 1.0 },
    };
    for (const IdleCase& c : cases) {
        IdleNotificationClock clock({ 1s, 60s, 120s }, start);
        c.events(clock);
        EXPECT_NEAR(clock.secondsSinceLastInput(at(c.now)), c.expected, 1e-9) << c.name;
    }
}

TEST(WlrIdleNotificationClockTest, TheSmallestThresholdNeedNotComeFirst)
{
    IdleNotificationClock clock({ 120s, 2s }, start);
    EXPECT_NEAR(clock.secondsSinceLastInput(at(30s)), 2.0, 1e-9);
    clock.idled(1, at(40s));
    EXPECT_NEAR(clock.secondsSinceLastInput(at(45s)), 7.0, 1e-9);
}

} // namespace
