#pragma once

#include <chrono>
#include <optional>
#include <vector>

// Seconds since the last input, from idle notifications that only say "no input for T" and
// "input again". While a threshold is idle, the last input was its idle moment less T; after
// input resumes the user is active, and the time since is known only to stay below the
// smallest threshold, so the reading never exceeds what is known. Time comes from the
// caller's steady clock.
class IdleNotificationClock {
public:
    using Clock = std::chrono::steady_clock;

    // `thresholds` in the order the notifications were asked for; `start`: when they were.
    IdleNotificationClock(std::vector<std::chrono::milliseconds> thresholds, Clock::time_point start);

    // Threshold `index` reported no input for its time, at `at`.
    void idled(std::size_t index, Clock::time_point at);
    // Input came again at `at`: input is seat-wide, so every threshold starts over.
    void resumed(Clock::time_point at);

    double secondsSinceLastInput(Clock::time_point now) const;

    const std::vector<std::chrono::milliseconds>& thresholds() const { return m_thresholds; }

private:
    std::vector<std::chrono::milliseconds> m_thresholds;
    std::vector<std::optional<Clock::time_point>> m_idledAt;
    Clock::time_point m_activeSince; // the last resume, or the start
    bool m_resumed = false;
    std::chrono::milliseconds m_smallest { 0 };
};
