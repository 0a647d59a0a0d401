#pragma once

#include <QMetaObject>
#include <QObject>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// Runs the learning workers' tasks one at a time, in the order they were posted. A long task
// lets the work queued meanwhile run at its yield points; what it did before the yield must be
// checked again after it.
class LearningTaskExecutor {
public:
    using Task = std::function<void()>;

    virtual ~LearningTaskExecutor() = default;
    // From any thread.
    virtual void post(Task task) = 0;
    // From inside a task: runs the tasks queued at this moment, then returns.
    virtual void yieldPoint() = 0;

    // Hands a result to `receiver`'s thread (normally the main thread) by a queued call; dropped
    // when the receiver is gone by then.
    template <typename F> static void deliver(QObject* receiver, F&& result)
    {
        QMetaObject::invokeMethod(receiver, std::forward<F>(result), Qt::QueuedConnection);
    }
};

// The executor of the running program: one thread of its own with a task queue. Tasks still
// queued at destruction are dropped; a running one is finished first.
class LearningExecutor final : public LearningTaskExecutor {
public:
    LearningExecutor();
    ~LearningExecutor() override;
    LearningExecutor(const LearningExecutor&) = delete;
    LearningExecutor& operator=(const LearningExecutor&) = delete;

    void post(Task task) override;
    // Does nothing outside the executor's own thread.
    void yieldPoint() override;

private:
    void run();
    bool takeTask(Task& task, bool wait);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Task> m_queue;
    bool m_stopping = false;
    std::thread m_thread;
};
