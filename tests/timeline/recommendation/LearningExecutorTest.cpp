#include "support/ManualLearningExecutor.h"
#include "timeline/recommendation/LearningExecutor.h"
#include "timeline/recommendation/ProjectSemanticLearner.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

// Counts the texts it is asked for; gives no vectors, so only identical subjects match.
class CountingEmbedding : public ProjectSemanticEmbedding {
public:
    void configure(const ProjectLearningConfiguration&) override { }
    std::optional<ProjectSemanticVector> vector(const QString&, const ProjectLearningConfiguration&) override
    {
        ++asked;
        return std::nullopt;
    }
    int asked = 0;
};

QUuid id(int n)
{
    return QUuid(QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

ProjectAffinitySignature signature(const QString& key)
{
    ProjectAffinitySignature s;
    s.titleSubjects = { { key, 1 } };
    s.evidenceVersion = ProjectAffinitySignature::currentEvidenceVersion;
    s.observedDuration = 1800;
    s.blockDuration = 1800;
    return s;
}

TEST(LearningExecutorTest, AConfigurationChangeDuringAnAssessmentStopsItAndStoresNothing)
{
    const QDateTime now(QDate(2026, 3, 2), QTime(12, 0), QTimeZone::utc());
    Theme alpha;
    alpha.id = id(1);
    alpha.name = QStringLiteral("Alpha");
    std::vector<ProjectAffinityObservation> history;
    for (int i = 0; i < 40; ++i) {
        ProjectAffinityObservation o;
        o.id = id(100 + i);
        o.blockID = id(200 + i);
        o.projectID = alpha.id;
        o.source = ProjectAffinityObservationSource::manualSelection;
        o.signature = signature(QStringLiteral("editor | case %1").arg(i));
        o.createdAt = now.addSecs(-60 * (i + 1));
        history.push_back(o);
    }
    struct Case {
        const char* name;
        bool configurationBehind;
        int asked;
        std::size_t representations;
    };
    const std::vector<Case> cases {
        { "a configuration posted behind", true, 1, 0 },
        { "nothing posted behind", false, 41, 41 },
    };
    for (const Case& c : cases) {
        ManualLearningExecutor executor;
        CountingEmbedding embedding;
        ProjectSemanticLearner learner(embedding, [&] { executor.yieldPoint(); });
        bool assessed = false;
        bool configured = false;
        executor.post([&] {
            learner.assess(signature(QStringLiteral("editor | block")), id(999), { alpha }, history, now);
            assessed = true;
        });
        if (c.configurationBehind) {
            executor.post([&] {
                learner.configure({ true, 1, 0 });
                configured = true;
                EXPECT_FALSE(assessed) << "ran inside the assessment's first yield";
            });
        }
        EXPECT_TRUE(executor.runNext()) << c.name;
        EXPECT_TRUE(assessed) << c.name;
        EXPECT_EQ(configured, c.configurationBehind) << c.name;
        EXPECT_EQ(executor.pendingCount(), 0u) << c.name;
        EXPECT_EQ(embedding.asked, c.asked) << c.name;
        EXPECT_EQ(learner.representationCount(), c.representations) << c.name;
    }
}

TEST(LearningExecutorTest, TasksRunInOrderOffTheMainThreadAndResultsComeBackQueued)
{
    QObject receiver;
    std::vector<int> order;
    std::vector<int> delivered;
    Qt::HANDLE mainThread = QThread::currentThreadId();
    std::atomic<bool> offMain { true };
    {
        LearningExecutor executor;
        executor.post([&] {
            offMain = offMain && QThread::currentThreadId() != mainThread;
            order.push_back(1);
            executor.post([&] { order.push_back(3); });
            executor.yieldPoint();
            order.push_back(2);
            LearningTaskExecutor::deliver(&receiver, [&] {
                EXPECT_EQ(QThread::currentThreadId(), mainThread);
                delivered.push_back(2);
            });
            executor.post([&] {
                order.push_back(4);
                LearningTaskExecutor::deliver(&receiver, [&] { delivered.push_back(4); });
            });
        });
        // Outside the executor's thread a yield runs nothing.
        executor.yieldPoint();
        EXPECT_TRUE(QTest::qWaitFor([&] { return delivered.size() == 2; }, 5000));
        for (int i = 5; i <= 8; ++i)
            executor.post([&order, i] { order.push_back(i); });
        executor.post([&] { LearningTaskExecutor::deliver(&receiver, [&] { delivered.push_back(9); }); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return delivered.size() == 3; }, 5000));
    }
    EXPECT_TRUE(offMain);
    EXPECT_EQ(order, (std::vector<int> { 1, 3, 2, 4, 5, 6, 7, 8 }))
        << "the task posted meanwhile ran at the yield";
    EXPECT_EQ(delivered, (std::vector<int> { 2, 4, 9 }));
}

} // namespace
