#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

// One load that runs exactly once: on a thread of its own once released, or on the thread
// that asks for its result first, whichever comes first. The result, or the error the load
// threw, is handed out once. The destructor waits for a load that is running.
template <typename T>
class BackgroundLoad {
public:
    explicit BackgroundLoad(std::function<T()> load) : m_load(std::move(load)) { }
    ~BackgroundLoad()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    BackgroundLoad(const BackgroundLoad&) = delete;
    BackgroundLoad& operator=(const BackgroundLoad&) = delete;

    // Starts the load on its own thread unless it ran or runs already; `landed` is called on
    // that thread once the result is there. Without a thread to be had, `landed` is called
    // here and the load waits for `take`.
    void release(std::function<void()> landed)
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_state != State::waiting)
                return;
            m_state = State::running;
        }
        try {
            m_thread = std::thread([this, landed = std::move(landed)] {
                run();
                if (landed)
                    landed();
            });
        } catch (const std::system_error&) {
            {
                std::lock_guard lock(m_mutex);
                m_state = State::waiting;
            }
            if (landed)
                landed();
        }
    }

    // The load's result, running it here when it has not started, waiting for it when it
    // runs; rethrows what it threw. Once only.
    T take()
    {
        std::unique_lock lock(m_mutex);
        if (m_state == State::waiting) {
            m_state = State::running;
            lock.unlock();
            run();
            lock.lock();
        }
        m_done.wait(lock, [this] { return m_state == State::done; });
        m_state = State::taken;
        if (m_error)
            std::rethrow_exception(m_error);
        return std::move(*m_result);
    }

private:
    enum class State { waiting, running, done, taken };

    void run()
    {
        std::optional<T> result;
        std::exception_ptr error;
        try {
            result.emplace(m_load());
        } catch (...) {
            error = std::current_exception();
        }
        {
            std::lock_guard lock(m_mutex);
            m_result = std::move(result);
            m_error = error;
            m_state = State::done;
            m_load = nullptr; // what the load holds goes with it
        }
        m_done.notify_all();
    }

    std::function<T()> m_load;
    std::mutex m_mutex;
    std::condition_variable m_done;
    State m_state = State::waiting;
    std::optional<T> m_result;
    std::exception_ptr m_error;
    std::thread m_thread;
};
