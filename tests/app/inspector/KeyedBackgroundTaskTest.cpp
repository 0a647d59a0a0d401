#include "app/inspector/FakeInspectorStore.h"

#include "app/inspector/KeyedBackgroundTask.h"

#include <QObject>

#include <gtest/gtest.h>

namespace {

// A task over integer keys whose jobs wait at gates; records what reached the main thread.
struct Harness {
    QObject context;
    std::vector<std::shared_ptr<JobGate<QString>>> gates;
    QStringList began;
    QStringList finished;
    QStringList failed;
    bool current = true;

    KeyedBackgroundTask<int, QString>::Handlers handlers()
    {
        return {
            .began = [this](const std::optional<int>& key) { began << (key ? QString::number(*key) : QStringLiteral("none")); },
            .job = [this](const int&) -> std::optional<KeyedJob<QString>> {
                auto gate = std::make_shared<JobGate<QString>>();
                gates.push_back(gate);
                return [gate](std::stop_token stop) { return gate->wait(stop); };
            },
            .settled = {},
            .isCurrent = [this](const int&) { return current; },
            .finished = [this](const int& key, QString value) { finished << QStringLiteral("%1:%2").arg(key).arg(value); },
            .failed = [this](const int& key, const QString& error) { failed << QStringLiteral("%1:%2").arg(key).arg(error); },
        };
    }
};

TEST(KeyedBackgroundTask, AnEqualKeyKeepsTheRunAndANewKeyDropsTheOldResult)
{
    Harness h;
    KeyedBackgroundTask<int, QString> task(&h.context, h.handlers());
    task.setKey(1);
    task.setKey(1);
    ASSERT_TRUE(waitUntil([&] { return h.gates.size() == 1; }));
    EXPECT_EQ(h.began, QStringList { QStringLiteral("1") });

    task.setKey(2);
    ASSERT_TRUE(waitUntil([&] { return h.gates.size() == 2; }));
    h.gates[0]->open(QStringLiteral("old"));
    h.gates[1]->open(QStringLiteral("new"));
    ASSERT_TRUE(waitUntil([&] { return !h.finished.isEmpty(); }));
    settle();
    EXPECT_EQ(h.finished, QStringList { QStringLiteral("2:new") });
}

TEST(KeyedBackgroundTask, NoKeyEndsTheRunAndARecheckCanRefuseTheAnswer)
{
    Harness h;
    KeyedBackgroundTask<int, QString> task(&h.context, h.handlers());
    task.setKey(1);
    ASSERT_TRUE(waitUntil([&] { return h.gates.size() == 1; }));
    task.setKey(std::nullopt);
    h.gates[0]->open(QStringLiteral("late"));
    settle();
    EXPECT_TRUE(h.finished.isEmpty());
    EXPECT_EQ(h.began.last(), QStringLiteral("none"));

    h.current = false;
    task.setKey(3);
    ASSERT_TRUE(waitUntil([&] { return h.gates.size() == 2; }));
    h.gates[1]->open(QStringLiteral("stale"));
    settle();
    EXPECT_TRUE(h.finished.isEmpty());
}

TEST(KeyedBackgroundTask, FailuresAreReportedAndCancellationIsNot)
{
    Harness h;
    KeyedBackgroundTask<int, QString> task(&h.context, h.handlers());
    task.setKey(1);
    ASSERT_TRUE(waitUntil([&] { return h.gates.size() == 1; }));
    h.gates[0]->fail(QStringLiteral("broken"));
    ASSERT_TRUE(waitUntil([&] { return !h.failed.isEmpty(); }));
    EXPECT_EQ(h.failed, QStringList { QStringLiteral("1:broken") });

    task.setKey(2);
    ASSERT_TRUE(waitUntil([&] { return h.gates.size() == 2; }));
    task.cancel(); // the job sees the stop request and ends
    settle();
    EXPECT_EQ(h.failed.size(), 1);
    EXPECT_TRUE(h.finished.isEmpty());
}

TEST(KeyedBackgroundTask, ADelayedRunStartsOnceAfterTheLastKeyChange)
{
    Harness h;
    KeyedBackgroundTask<int, QString> task(&h.context, h.handlers(), std::chrono::milliseconds(60));
    task.setKey(1);
    settle(20);
    task.setKey(2);
    settle(20);
    task.setKey(3);
    EXPECT_TRUE(h.gates.empty());
    ASSERT_TRUE(waitUntil([&] { return h.gates.size() == 1; }));
    h.gates[0]->open(QStringLiteral("x"));
    ASSERT_TRUE(waitUntil([&] { return !h.finished.isEmpty(); }));
    EXPECT_EQ(h.finished, QStringList { QStringLiteral("3:x") });
}

TEST(KeyedBackgroundTask, AnAnswerArrivingAfterTheTaskIsGoneIsDropped)
{
    Harness h;
    std::shared_ptr<JobGate<QString>> gate;
    {
        KeyedBackgroundTask<int, QString> task(&h.context, h.handlers());
        task.setKey(1);
        ASSERT_TRUE(waitUntil([&] { return h.gates.size() == 1; }));
        gate = h.gates[0];
    }
    gate->open(QStringLiteral("orphan"));
    settle();
    EXPECT_TRUE(h.finished.isEmpty());
}

} // namespace
