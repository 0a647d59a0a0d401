#pragma once

#include "timeline/recommendation/HashedProjectSemanticEmbedding.h"
#include "timeline/recommendation/LearningExecutor.h"
#include "timeline/recommendation/ProjectRecommendationTraceStore.h"
#include "timeline/recommendation/ProjectSemanticDiskCache.h"
#include "timeline/recommendation/ProjectSemanticLearner.h"

#include <QCoreApplication>
#include <QPointer>

#include <memory>
#include <utility>

// The store's project-learning workers: the vector cache, the sentence embedding and the
// learner on one serial executor, the trace store on another. Each object is touched only by
// tasks of its executor; results come back to the main thread by queued calls.
class ProjectLearningWorkers {
public:
    // `folder` holds "ProjectSemanticCache" and "ProjectRecommendationTraces"; empty keeps
    // vectors in memory only and disables the traces. Absent executors get a thread each.
    ProjectLearningWorkers(const QString& folder, std::shared_ptr<LearningTaskExecutor> learningExecutor,
        std::shared_ptr<LearningTaskExecutor> traceExecutor)
        : m_diskCache(folder.isEmpty() ? QString() : folder + QStringLiteral("/ProjectSemanticCache"))
        , m_embedding(&m_diskCache, [this] { m_yieldingExecutor->yieldPoint(); })
        , m_learner(m_embedding, [this] { m_yieldingExecutor->yieldPoint(); })
        , m_traceStore(folder.isEmpty() ? QString() : folder + QStringLiteral("/ProjectRecommendationTraces"))
        , m_learningExecutor(learningExecutor ? std::move(learningExecutor) : std::make_shared<LearningExecutor>())
        , m_traceExecutor(traceExecutor ? std::move(traceExecutor) : std::make_shared<LearningExecutor>())
    {
        m_yieldingExecutor = m_learningExecutor.get();
    }
    ~ProjectLearningWorkers()
    {
        // A running task ends before the objects it uses go; queued ones are dropped.
        m_learningExecutor.reset();
        m_traceExecutor.reset();
    }
    ProjectLearningWorkers(const ProjectLearningWorkers&) = delete;
    ProjectLearningWorkers& operator=(const ProjectLearningWorkers&) = delete;

    // Runs `work(learner)` on the learning executor.
    template <typename F> void learn(F work)
    {
        post(*m_learningExecutor, [this, work = std::move(work)]() mutable { work(m_learner); });
    }
    // Runs `work(traceStore)` on the trace executor.
    template <typename F> void trace(F work)
    {
        post(*m_traceExecutor, [this, work = std::move(work)]() mutable { work(m_traceStore); });
    }

    // Hands `result` to the main thread; it runs only while `receiver` still exists.
    template <typename F> static void deliver(const QPointer<QObject>& receiver, F result)
    {
        QCoreApplication* application = QCoreApplication::instance();
        if (!application)
            return;
        QMetaObject::invokeMethod(
            application,
            [receiver, result = std::move(result)]() mutable {
                if (receiver)
                    result();
            },
            Qt::QueuedConnection);
    }

    // For reading in tests while the executor is idle.
    const HashedProjectSemanticEmbedding& embedding() const { return m_embedding; }
    const ProjectSemanticLearner& learner() const { return m_learner; }
    const ProjectRecommendationTraceStore& traceStore() const { return m_traceStore; }
    const QString& traceDirectory() const { return m_traceStore.directory(); }

private:
    template <typename F> void post(LearningTaskExecutor& executor, F task)
    {
        // A test's executor may outlive the workers: a task that runs later does nothing.
        std::weak_ptr<char> alive = m_alive;
        executor.post([alive, task = std::move(task)]() mutable {
            if (alive.lock())
                task();
        });
    }

    // Read by a running task's yield points, also while the destructor joins its thread: the
    // shared pointer is already empty by then.
    LearningTaskExecutor* m_yieldingExecutor = nullptr;
    std::shared_ptr<char> m_alive = std::make_shared<char>();
    ProjectSemanticDiskCache m_diskCache;
    HashedProjectSemanticEmbedding m_embedding;
    ProjectSemanticLearner m_learner;
    ProjectRecommendationTraceStore m_traceStore;
    std::shared_ptr<LearningTaskExecutor> m_learningExecutor;
    std::shared_ptr<LearningTaskExecutor> m_traceExecutor;
};
