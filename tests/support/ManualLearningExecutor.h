#pragma once

#include "timeline/recommendation/LearningExecutor.h"

#include <cstddef>
#include <deque>

// A learning executor for tests: tasks run on the caller's thread when the test steps it, and a
// yield inside a task runs the tasks queued at that moment.
class ManualLearningExecutor final : public LearningTaskExecutor {
public:
    void post(Task task) override { m_queue.push_back(std::move(task)); }
    void yieldPoint() override
    {
        for (std::size_t queued = m_queue.size(); queued > 0 && runNext(); --queued) {
        }
    }

    // Runs the oldest queued task; false when there was none.
    bool runNext()
    {
        if (m_queue.empty())
            return false;
        Task task = std::move(m_queue.front());
        m_queue.pop_front();
        task();
        return true;
    }
    // Runs tasks until none is queued; returns how many ran.
    std::size_t runAll()
    {
        std::size_t count = 0;
        while (runNext())
            ++count;
        return count;
    }
    std::size_t pendingCount() const { return m_queue.size(); }

private:
    std::deque<Task> m_queue;
};
