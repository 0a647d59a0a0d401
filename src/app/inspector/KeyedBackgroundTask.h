#pragma once

#include "core/BackgroundPool.h"

#include <QCoreApplication>
#include <QObject>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <utility>

// Raised inside a job to say that it stopped because it was asked to; a cancelled run
// writes nothing.
struct KeyedTaskCancelled { };

// One piece of background work of a keyed task: built on the main thread from copies of
// what it needs, run once on a pool thread. It may throw; a requested stop should end it
// early (by throwing or by returning, the result is dropped either way).
template <class Result>
using KeyedJob = std::function<Result(std::stop_token)>;

// A background computation tied to a key, like a view task keyed by identity: setting a
// different key (to or from none included) cancels the running run and starts a new one;
// setting an equal key does nothing. A result reaches the main thread only while its run
// is still the current one and `isCurrent` still accepts it; a run overtaken by a newer
// key, cancelled, or destroyed with the task writes nothing. Every callback runs on the
// thread that owns `context` (the main thread).
template <class Key, class Result>
class KeyedBackgroundTask {
public:
    struct Handlers {
        // Runs synchronously at the start of every run, also when the new key is none.
        std::function<void(const std::optional<Key>&)> began;
        // Builds the job for a key, on the main thread, after the delay; none ends the run.
        std::function<std::optional<KeyedJob<Result>>(const Key&)> job;
        // Instead of `job`: starts work that answers on the main thread through one of the
        // two callbacks (a value, or a failure text) and returns its cancel function.
        std::function<std::function<void()>(
            const Key&, std::function<void(Result)>, std::function<void(const QString&)>)>
            start;
        // Runs first when the current run's job answered, whatever the answer.
        std::function<void(const Key&)> settled;
        // Re-checked on the main thread after the job answered: false drops the answer.
        std::function<bool(const Key&)> isCurrent;
        std::function<void(const Key&, Result)> finished;
        // The job failed other than by cancellation (its error is passed on as a text).
        std::function<void(const Key&, const QString&)> failed;
    };

    KeyedBackgroundTask(QObject* context, Handlers handlers, std::chrono::milliseconds delay = {},
        QThreadPool* pool = backgroundPool())
        : m_context(context)
        , m_handlers(std::move(handlers))
        , m_delay(delay)
        , m_pool(pool)
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, context, [this] { launch(); });
    }

    ~KeyedBackgroundTask() { cancel(); }

    KeyedBackgroundTask(const KeyedBackgroundTask&) = delete;
    KeyedBackgroundTask& operator=(const KeyedBackgroundTask&) = delete;

    // Starts a run for `key` unless the key equals the current one.
    void setKey(const std::optional<Key>& key)
    {
        if (m_started && key == m_key)
            return;
        restart(key);
    }

    // Starts a run even for an equal key (a retry).
    void restart(const std::optional<Key>& key)
    {
        cancel();
        m_started = true;
        m_key = key;
        const std::uint64_t generation = m_generation;
        if (m_handlers.began)
            m_handlers.began(key);
        // `began` may have replaced the key (through a nested setKey): that run stands.
        if (generation != m_generation || !m_key)
            return;
        if (m_delay.count() > 0)
            m_timer.start(m_delay);
        else
            launch();
    }

    // Stops the current run: its result, if it still comes, is dropped.
    void cancel()
    {
        ++m_generation;
        m_timer.stop();
        if (m_stop) {
            m_stop->request_stop();
            m_stop.reset();
        }
        if (m_cancelStarted) {
            auto cancelStarted = std::move(m_cancelStarted);
            m_cancelStarted = nullptr;
            cancelStarted();
        }
        m_running = false;
    }

    const std::optional<Key>& key() const { return m_key; }
    // A job is waiting for its delay or running.
    bool isRunning() const { return m_running || m_timer.isActive(); }

private:
    struct Outcome {
        enum class Kind { value, cancelled, failed } kind = Kind::failed;
        std::optional<Result> value;
        QString error;
    };

    void launch()
    {
        if (!m_key)
            return;
        const Key key = *m_key;
        if (m_handlers.start) {
            launchStarted(key);
            return;
        }
        std::optional<KeyedJob<Result>> job;
        try {
            job = m_handlers.job(key);
        } catch (...) {
            job.reset();
        }
        if (!job || !*job)
            return;
        const std::uint64_t generation = m_generation;
        m_stop = std::make_shared<std::stop_source>();
        m_running = true;
        std::stop_token token = m_stop->get_token();
        // The pool thread never touches this object: the answer is posted to the
        // application object and delivered only while this task still exists.
        std::weak_ptr<Alive> alive = m_alive;
        auto work = [job = std::move(*job), token, alive, generation, this, key]() mutable {
            Outcome outcome;
            try {
                outcome.value.emplace(job(token));
                outcome.kind = token.stop_requested() ? Outcome::Kind::cancelled : Outcome::Kind::value;
            } catch (const KeyedTaskCancelled&) {
                outcome.kind = Outcome::Kind::cancelled;
            } catch (const std::exception& error) {
                outcome.kind = token.stop_requested() ? Outcome::Kind::cancelled : Outcome::Kind::failed;
                outcome.error = QString::fromUtf8(error.what());
            } catch (...) {
                outcome.kind = token.stop_requested() ? Outcome::Kind::cancelled : Outcome::Kind::failed;
                outcome.error = QStringLiteral("unknown error");
            }
            QCoreApplication* application = QCoreApplication::instance();
            if (!application || alive.expired())
                return;
            QMetaObject::invokeMethod(
                application,
                [alive, this, generation, key, outcome = std::move(outcome)]() mutable {
                    if (!alive.expired())
                        deliver(generation, key, std::move(outcome));
                },
                Qt::QueuedConnection);
        };
        (void)QtConcurrent::run(m_pool, std::move(work));
    }

    void launchStarted(const Key& key)
    {
        const std::uint64_t generation = m_generation;
        std::weak_ptr<Alive> alive = m_alive;
        m_running = true;
        auto value = [alive, this, generation, key](Result result) {
            if (alive.expired())
                return;
            Outcome outcome;
            outcome.kind = Outcome::Kind::value;
            outcome.value.emplace(std::move(result));
            deliver(generation, key, std::move(outcome));
        };
        auto failure = [alive, this, generation, key](const QString& error) {
            if (alive.expired())
                return;
            Outcome outcome;
            outcome.kind = Outcome::Kind::failed;
            outcome.error = error;
            deliver(generation, key, std::move(outcome));
        };
        try {
            auto cancelStarted = m_handlers.start(key, std::move(value), std::move(failure));
            if (generation == m_generation)
                m_cancelStarted = std::move(cancelStarted);
        } catch (...) {
            m_running = false;
        }
    }

    void deliver(std::uint64_t generation, const Key& key, Outcome outcome)
    {
        if (generation != m_generation)
            return; // overtaken or cancelled
        m_running = false;
        m_stop.reset();
        m_cancelStarted = nullptr;
        if (m_handlers.settled)
            m_handlers.settled(key);
        if (generation != m_generation)
            return; // `settled` started another run
        if (outcome.kind == Outcome::Kind::cancelled)
            return;
        if (m_handlers.isCurrent && !m_handlers.isCurrent(key))
            return;
        if (outcome.kind == Outcome::Kind::failed) {
            if (m_handlers.failed)
                m_handlers.failed(key, outcome.error);
            return;
        }
        if (m_handlers.finished)
            m_handlers.finished(key, std::move(*outcome.value));
    }

    struct Alive { };

    QObject* m_context;
    std::shared_ptr<Alive> m_alive = std::make_shared<Alive>();
    Handlers m_handlers;
    std::chrono::milliseconds m_delay;
    QThreadPool* m_pool;
    QTimer m_timer;
    std::optional<Key> m_key;
    bool m_started = false;
    bool m_running = false;
    std::uint64_t m_generation = 0;
    std::shared_ptr<std::stop_source> m_stop;
    std::function<void()> m_cancelStarted;
};
