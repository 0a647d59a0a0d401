#include "app/agent/CodexCompletionController.h"
#include "app/agent/CodexHookInstallation.h"
#include "app/preferences/PreferenceStore.h"

#include <gtest/gtest.h>

namespace {

using Kind = CodexCompletionEvent::Kind;

// A timeline of its own: advance() fires the callback when its moment comes.
struct ManualTime {
    qint64 nowMs = 0;
    std::optional<qint64> dueMs;
    std::function<void()> callback;
    int schedules = 0;

    void advanceTo(qint64 ms)
    {
        while (dueMs && *dueMs <= ms) {
            nowMs = *dueMs;
            dueMs.reset();
            auto fire = std::move(callback);
            callback = nullptr;
            if (fire)
                fire();
        }
        nowMs = ms;
    }
};

class ManualScheduler : public CodexReminderScheduler {
public:
    explicit ManualScheduler(ManualTime& time)
        : m_time(time)
    {
    }
    void schedule(std::chrono::milliseconds delay, std::function<void()> callback) override
    {
        m_time.dueMs = m_time.nowMs + delay.count();
        m_time.callback = std::move(callback);
        ++m_time.schedules;
    }
    void cancel() override
    {
        m_time.dueMs.reset();
        m_time.callback = nullptr;
    }

private:
    ManualTime& m_time;
};

class CountingSource : public CodexEventSource {
public:
    explicit CountingSource(int& starts)
        : m_starts(starts)
    {
    }
    bool start(Handler handler) override
    {
        ++m_starts;
        handler_ = std::move(handler);
        return true;
    }
    void stop() override { handler_ = nullptr; }
    Handler handler_;

private:
    int& m_starts;
};

const QDateTime origin = QDateTime::fromMSecsSinceEpoch(1797000000000, Qt::UTC);

QUuid id(int n) { return QUuid(static_cast<uint>(n), 0, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 0); }

class CodexCompletionControllerTest : public ::testing::Test {
public:
    void SetUp() override
    {
        defaults.setValue(QLatin1String(CodexCompletionController::enabledKey), PreferenceValue(true));
        make();
    }

    void make()
    {
        CodexCompletionController::Dependencies d;
        d.defaults = &defaults;
        d.scheduler = std::make_unique<ManualScheduler>(time);
        auto source = std::make_unique<CountingSource>(starts);
        sourceView = source.get();
        d.source = std::move(source);
        d.now = [this] { return origin.addMSecs(time.nowMs); };
        controller = std::make_unique<CodexCompletionController>(std::move(d));
    }

    CodexCompletionEvent event(Kind kind, int thread, int occurrence = 0)
    {
        CodexCompletionEvent e;
        e.threadID = id(thread);
        e.turnID = id(100 + thread);
        e.kind = kind;
        e.receivedAt = origin.addMSecs(time.nowMs);
        if (kind == Kind::permission)
            e.occurrenceID = id(900 + occurrence);
        return e;
    }

    PreferenceStore defaults;
    ManualTime time;
    int starts = 0;
    CountingSource* sourceView = nullptr;
    std::unique_ptr<CodexCompletionController> controller;
};

} // namespace

TEST_F(CodexCompletionControllerTest, AFirstReminderShowsAndCollapsesAfterEightSeconds)
{
    controller->receive(event(Kind::completion, 1));
    ASSERT_TRUE(controller->current());
    EXPECT_EQ(controller->current()->threadID, id(1));
    EXPECT_TRUE(controller->isExpanded());
    EXPECT_EQ(controller->pendingCount(), 1);
    EXPECT_EQ(controller->setupMessage(), QStringLiteral("已收到 Codex 桌面事件。"));

    time.advanceTo(5000);
    controller->receive(event(Kind::completion, 2));
    EXPECT_EQ(controller->pendingCount(), 2);
    EXPECT_EQ(controller->current()->threadID, id(1)) << "a reminder behind the head changes only the count";

    time.advanceTo(7999);
    EXPECT_TRUE(controller->isExpanded()) << "the running 8 s were not restarted";
    time.advanceTo(8000);
    EXPECT_FALSE(controller->isExpanded());
    EXPECT_FALSE(controller->current()) << "completions are shown once";
}

TEST_F(CodexCompletionControllerTest, HoveringHoldsTheExpiry)
{
    controller->receive(event(Kind::permission, 1, 1));
    time.advanceTo(7000);
    controller->setHovering(true);
    time.advanceTo(20000);
    EXPECT_TRUE(controller->isExpanded());
    controller->setHovering(false);
    time.advanceTo(27999);
    EXPECT_TRUE(controller->isExpanded());
    time.advanceTo(28000);
    EXPECT_FALSE(controller->isExpanded());
    ASSERT_TRUE(controller->current()) << "an approval request stays, collapsed";
    EXPECT_EQ(controller->current()->kind, Kind::permission);
}

TEST_F(CodexCompletionControllerTest, NextAndDismiss)
{
    controller->dismiss(); // nothing presented: nothing happens
    EXPECT_FALSE(controller->current());

    controller->receive(event(Kind::completion, 1));
    controller->receive(event(Kind::completion, 2));
    controller->next();
    EXPECT_EQ(controller->current()->threadID, id(2));
    EXPECT_EQ(controller->queue().pending.back().threadID, id(1));

    time.advanceTo(3000);
    controller->dismiss();
    EXPECT_EQ(controller->current()->threadID, id(1));
    EXPECT_EQ(controller->pendingCount(), 1);
    time.advanceTo(10999);
    EXPECT_TRUE(controller->isExpanded()) << "the new presentation has its own 8 s";
    time.advanceTo(11000);
    EXPECT_FALSE(controller->isExpanded());

    controller->receive(event(Kind::permission, 3, 1));
    time.advanceTo(15000);
    controller->next(); // one pending: re-expands and restarts
    time.advanceTo(22999);
    EXPECT_TRUE(controller->isExpanded());
}

TEST_F(CodexCompletionControllerTest, OffMeansNothingAndSwitchingReportsTheOutcome)
{
    ASSERT_TRUE(controller->setEnabled(
        true, [] {}, [] {}));
    EXPECT_EQ(controller->setupMessage(),
        QStringLiteral("Hook 已安装；请在 Codex 的 Settings → Hooks 中确认信任。"));

    controller->receive(event(Kind::completion, 1));
    ASSERT_TRUE(controller->current());
    // Switching off clears the reminder even when the removal then fails.
    EXPECT_FALSE(controller->setEnabled(
        false, [] {},
        [] { throw CodexHookInstallation::Failure(CodexHookInstallation::FailureKind::malformed); }));
    EXPECT_FALSE(controller->current());
    EXPECT_FALSE(controller->enabled());
    EXPECT_EQ(defaults.boolValue(QLatin1String(CodexCompletionController::enabledKey)), false);
    EXPECT_EQ(controller->setupMessage(), QStringLiteral("Codex hooks.json 格式异常，未作修改。"));

    controller->receive(event(Kind::completion, 2));
    EXPECT_FALSE(controller->current());
    EXPECT_EQ(controller->pendingCount(), 0);

    EXPECT_FALSE(controller->setEnabled(
        true, [] { throw CodexHookInstallation::Failure(CodexHookInstallation::FailureKind::unpackaged); },
        [] {}));
    EXPECT_FALSE(controller->enabled()) << "a failed installation keeps the earlier value";
    EXPECT_EQ(controller->setupMessage(), QStringLiteral("请在已安装的 Pallamo App 中启用提醒。"));

    ASSERT_TRUE(controller->setEnabled(
        false, [] {}, [] {}));
    EXPECT_EQ(controller->setupMessage(), QStringLiteral("提醒已关闭。"));
}

TEST_F(CodexCompletionControllerTest, SwitchingOnFromABuildFolderIsRefused)
{
    defaults.setValue(QLatin1String(CodexCompletionController::enabledKey), PreferenceValue(false));
    make();
    // The test program lies in a build folder, not in an installed package.
    EXPECT_FALSE(controller->setEnabled(true));
    EXPECT_FALSE(controller->enabled());
    EXPECT_EQ(controller->setupMessage(), QStringLiteral("请在已安装的 Pallamo App 中启用提醒。"));
}

TEST_F(CodexCompletionControllerTest, ListeningFollowsStartAndStop)
{
    controller->start();
    controller->start();
    EXPECT_EQ(starts, 1);
    sourceView->handler_(event(Kind::completion, 1));
    EXPECT_TRUE(controller->current());
    const std::vector<QString> seen = controller->queue().seen;
    controller->stop();
    EXPECT_FALSE(controller->current());
    EXPECT_TRUE(controller->queue().pending.empty());
    EXPECT_EQ(controller->queue().seen, seen) << "memory of seen events survives a stop";
    controller->start();
    EXPECT_EQ(starts, 2);
}

TEST_F(CodexCompletionControllerTest, TheSettingIsReadAtCreation)
{
    defaults.setValue(QLatin1String(CodexCompletionController::enabledKey), PreferenceValue(false));
    make();
    EXPECT_FALSE(controller->enabled());
    controller->receive(event(Kind::completion, 1));
    EXPECT_FALSE(controller->current());
}
