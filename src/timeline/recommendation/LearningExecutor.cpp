#include "timeline/recommendation/LearningExecutor.h"

LearningExecutor::LearningExecutor()
    : m_thread([this] { run(); })
{
}

LearningExecutor::~LearningExecutor()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_queue.clear();
    }
    m_wake.notify_all();
    m_thread.join();
}

void LearningExecutor::post(Task task)
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        m_queue.push_back(std::move(task));
    }
    m_wake.notify_one();
}

bool LearningExecutor::takeTask(Task& task, bool wait)
{
    std::unique_lock lock(m_mutex);
    if (wait)
        m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
    if (m_stopping || m_queue.empty())
        return false;
    task = std::move(m_queue.front());
    m_queue.pop_front();
    return true;
}

void LearningExecutor::run()
{
    Task task;
    while (takeTask(task, true)) {
        task();
        task = nullptr;
    }
}

void LearningExecutor::yieldPoint()
{
    if (std::this_thread::get_id() != m_thread.get_id())
        return;
    std::size_t queued = 0;
    {
        const std::lock_guard lock(m_mutex);
        queued = m_queue.size();
    }
    Task task;
    for (; queued > 0 && takeTask(task, false); --queued) {
        task();
        task = nullptr;
    }
}
