#include "platform/linux/wayland/IdleNotificationClock.h"

#include <algorithm>

IdleNotificationClock::IdleNotificationClock(
    std::vector<std::chrono::milliseconds> thresholds, Clock::time_point start)
    : m_thresholds(std::move(thresholds))
    , m_idledAt(m_thresholds.size())
    , m_activeSince(start)
{
    if (!m_thresholds.empty())
        m_smallest = *std::min_element(m_thresholds.begin(), m_thresholds.end());
}

void IdleNotificationClock::idled(std::size_t index, Clock::time_point at)
{
    if (index < m_idledAt.size())
        m_idledAt[index] = at;
}

void IdleNotificationClock::resumed(Clock::time_point at)
{
    std::fill(m_idledAt.begin(), m_idledAt.end(), std::nullopt);
    m_activeSince = at;
    m_resumed = true;
}

double IdleNotificationClock::secondsSinceLastInput(Clock::time_point now) const
{
    using Seconds = std::chrono::duration<double>;
    std::optional<Clock::time_point> lastInput;
    for (std::size_t i = 0; i < m_idledAt.size(); ++i) {
        if (!m_idledAt[i])
            continue;
        // A notification can come late, never early, so each implied input is at or after
        // the real one: the earliest is the closest, and none claims more idle than there is.
        const Clock::time_point implied = *m_idledAt[i] - m_thresholds[i];
        lastInput = lastInput ? std::min(*lastInput, implied) : implied;
    }
    if (lastInput) {
        // Input was seen at the resume, so none before it counts.
        if (m_resumed)
            lastInput = std::max(*lastInput, m_activeSince);
        return std::max(0.0, Seconds(now - *lastInput).count());
    }
    const Clock::duration sinceActive = std::max(Clock::duration::zero(), now - m_activeSince);
    return Seconds(std::min<Clock::duration>(sinceActive, m_smallest)).count();
}
