#include "../drawer/DrawerScreenshotSupport.h"
#include "../shell/ShellStoreFixture.h"
#include "../../app/ivra/IvraRuntimeTestSupport.h"

#include "platform/linux/desktop/ReducedMotion.h"
#include "ui/ivra/IvraConversationPanel.h"
#include "ui/ivra/IvraGlobalOverlay.h"
#include "ui/ivra/IvraWindowOverlay.h"
#include "ui/projects/ProjectConfirmationSheet.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/ShellButton.h"
#include "ui/style/AppColor.h"
#include "app/dailyclose/DailyCloseStore.h"
#include "app/weekplan/WeekPlanStore.h"
#include "support/HeldDailyHandoffReports.h"
#include "support/HeldWeeklyFeedbackReports.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QToolButton>
#include <QVariantAnimation>

// Renders the companion in each state the user meets (the tab plain and hovered, every
// bubble, the compact panel with its messages, a transcript, the history, a confirmation)
// and checks what each picture shows; with PALLAMO_SCREENSHOT_DIR set (scripts/screenshot-ivra)
// the images are written there.

namespace {

using namespace IvraRuntimeTestSupport;
using E = IvraRuntimeEvent;
using Kind = IvraSurfaceContext::Kind;

// A stand-in for the workbench: the canvas colour, the overlay over it.
class Bench final : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), AppColor::workbench());
    }
};

class IvraScreenshots : public ::testing::Test {
protected:
    ShellStoreFixture f;
    std::shared_ptr<ScriptedTurnAdapter> adapter = std::make_shared<ScriptedTurnAdapter>();
    std::unique_ptr<IvraRuntime> runtime;
    std::unique_ptr<Bench> bench;
    HeldReports dailyReports;
    HeldWeeklyReports weeklyReports;
    IvraGlobalOverlay* overlay = nullptr;
    int nextID = 1;

    void SetUp() override
    {
        DrawerScreenshotSupport::prepareApplication();
        ReducedMotion::setOverride(true);
    }
    void TearDown() override
    {
        bench.reset();
        runtime.reset();
        ReducedMotion::setOverride(std::nullopt);
    }
    void open(bool withStorage = true, bool hasRoute = true)
    {
        IvraRuntime::Dependencies d;
        if (withStorage)
            d.repository = std::make_shared<SQLiteZedeRiviRepository>(f.store->repository()->filePath());
        d.turnAdapter = adapter;
        d.hasRoute = hasRoute;
        d.now = [this] { return f.now; };
        d.makeID = [this] { return numbered(nextID++); };
        runtime = std::make_unique<IvraRuntime>(std::move(d));
        bench = std::make_unique<Bench>();
        bench->resize(1000, 720);
        IvraGlobalOverlay::Actions actions;
        actions.dismiss = [this] { runtime->send({ E::DismissCurrent {} }); };
        actions.recall = [this] { runtime->send({ E::Recall {} }); };
        overlay = new IvraGlobalOverlay(*f.store, *runtime, actions, bench.get());
        bench->show();
        runtime->send({ E::SurfaceChanged { { Kind::zedeRivi, QStringLiteral("2025-03-05"), false } } });
    }
    DrawerScreenshotSupport::Shot shot(const QString& name, const QStringList& texts)
    {
        QApplication::processEvents();
        return DrawerScreenshotSupport::expectScreen(bench.get(), name, texts, false);
    }
    bool waitIdle() { return QTest::qWaitFor([&] { return !runtime->isTurnInFlight(); }, 10000); }
};

TEST_F(IvraScreenshots, TabAndBubbles)
{
    open();
    auto* tab = qobject_cast<IvraEdgeRecallButton*>(overlay->content());
    ASSERT_NE(tab, nullptr);
    // Its shadow darkens the canvas just below it, and beside it once it widens.
    const auto shaded = [&](const DrawerScreenshotSupport::Shot& picture, QPoint at) {
        const QColor seen = picture.image.pixelColor(tab->mapTo(bench.get(), at) * 2);
        return seen.lightness() < AppColor::workbench().lightness();
    };
    EXPECT_TRUE(shaded(shot(QStringLiteral("tab.png"), {}), QPoint(13, IvraEdgeRecallButton::boxHeight + 5)));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(tab, &enter);
    EXPECT_EQ(tab->visibleTabWidth(), 42);
    EXPECT_TRUE(shaded(shot(QStringLiteral("tab-hovered.png"), {}), QPoint(44, IvraEdgeRecallButton::boxHeight / 2)));

    runtime->send({ E::PendingReviewSnapshot { QStringLiteral("2025-03-05"), 3 } });
    shot(QStringLiteral("bubble-pending-review.png"), { QStringLiteral("还有 3 个时间块待确认。"), QStringLiteral("去确认") });
    runtime->send({ E::PendingReviewSnapshot { QStringLiteral("2025-03-05"), 0 } });
    runtime->send({ E::PendingReviewCompleted { QStringLiteral("2025-03-05"), true } });
    shot(QStringLiteral("bubble-completion.png"), { QStringLiteral("今天的时间块都确认好了。"), QStringLiteral("收好今天") });

    runtime->send({ E::SurfaceChanged { { Kind::dailyReview, QStringLiteral("2025-03-05"), false } } });
    runtime->send({ E::DailyReviewAvailability { QStringLiteral("2025-03-05"), true } });
    // Without a service: the unavailable words at once, and no button.
    const auto offline
        = shot(QStringLiteral("bubble-daily-no-service.png"), { QStringLiteral("AI 梳理当前不可用，本地事实仍可正常使用。") });
    EXPECT_FALSE(DrawerScreenshotSupport::shows(offline, QStringLiteral("会发送"))) << "nothing is sent, so no note";
    for (const QString& text : offline.texts)
        EXPECT_NE(text, QStringLiteral("AI 梳理")) << "no button";
    // With one, each phase.
    f.store->dailyClose().setDailyHandoffReportRunner(dailyReports.runner());
    f.store->weekPlan().setWeeklyFeedbackReportRunner(weeklyReports.runner());
    f.store->dailyClose().setDailyHandoffReportPhase(ReportPhase::loading);
    shot(QStringLiteral("bubble-daily-loading.png"), { QStringLiteral("正在根据今天可见的事实梳理。"), QStringLiteral("正在梳理") });
    f.store->dailyClose().setDailyHandoffReportPhase(ReportPhase::failed);
    shot(QStringLiteral("bubble-daily-failed.png"), { QStringLiteral("这次没有梳理完成，本地事实不受影响。"), QStringLiteral("重试") });
    f.store->dailyClose().setDailyHandoffReportPhase(ReportPhase::idle);
    shot(QStringLiteral("bubble-daily.png"), { QStringLiteral("要不要一起理一理今天？"), QStringLiteral("AI 梳理"), QStringLiteral("不发送原始活动") });
    runtime->send({ E::DailyReviewReportReady { QStringLiteral("2025-03-05") } });
    shot(QStringLiteral("bubble-report-ready.png"), { QStringLiteral("今天的 AI 梳理好了。"), QStringLiteral("查看报告") });
    runtime->send({ E::DismissCurrent {} });

    runtime->send({ E::SurfaceChanged { { Kind::weekPlan, QStringLiteral("2025-03-03"), true } } });
    runtime->send({ E::WeeklyFeedbackAvailability { QStringLiteral("2025-03-03"), true } });
    shot(QStringLiteral("bubble-weekly.png"), { QStringLiteral("让 AI 结合本周时间、Todo、Note 与日反馈说说它的看法？"), QStringLiteral("AI 报告") });
    runtime->send({ E::ExplicitResultReady { numbered(90), numbered(91) } });
    shot(QStringLiteral("bubble-result.png"), { QStringLiteral("Ivra 已经整理好了。"), QStringLiteral("查看对话") });
}

TEST_F(IvraScreenshots, ABubbleHalfwayOut)
{
    ReducedMotion::setOverride(false);
    open();
    runtime->send({ E::PendingReviewSnapshot { QStringLiteral("2025-03-05"), 3 } });
    QPointer<QWidget> bubble = overlay->content();
    ASSERT_NE(bubble, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bubble->graphicsEffect() == nullptr; }, 5000));
    runtime->send({ E::DismissCurrent {} });
    ASSERT_EQ(overlay->leaving(), bubble.data());
    overlay->exitAnimation()->pause();
    overlay->exitAnimation()->setCurrentTime(80);
    shot(QStringLiteral("bubble-leaving.png"), { QStringLiteral("还有 3 个时间块待确认。") });
    overlay->exitAnimation()->setCurrentTime(overlay->exitAnimation()->duration());
    EXPECT_EQ(overlay->leaving(), nullptr);
}

TEST_F(IvraScreenshots, CompactPanel)
{
    open(true, false);
    runtime->send({ E::Recall {} });
    shot(QStringLiteral("panel-compact-no-host.png"),
        { QStringLiteral("今天想看什么？"), QStringLiteral("此版本未配置在线服务"), QStringLiteral("帮我总结一下今天") });
    bench.reset();
    runtime.reset();
    open(false, true);
    runtime->send({ E::Recall {} });
    shot(QStringLiteral("panel-compact-storage.png"), { QStringLiteral("本地存储当前不可用，暂时无法开始对话。") });
}

TEST_F(IvraScreenshots, TranscriptHistoryAndConfirmation)
{
    open();
    adapter->outcomes = { IvraTurnOutcome::unavailable(IvraTurnErrorCategory::routeUnavailable),
        IvraTurnOutcome::completed({ QStringLiteral("上午你在写代码（b12，t3）上花了大约两个小时，中间有一次会议。\n下午主要在整理 Todo。"),
            { { IvraSourceKind::timeBlock, QStringLiteral("b12") }, { IvraSourceKind::todo, QStringLiteral("t3") },
                { IvraSourceKind::surface, QStringLiteral("zedeRivi") } },
            {}, {} }) };
    runtime->openNewConversation();
    ASSERT_TRUE(runtime->sendMessage(QStringLiteral("今天上午做了什么？")));
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(runtime->sendMessage(QStringLiteral("那下午呢？")));
    ASSERT_TRUE(waitIdle());
    adapter->holds = true;
    ASSERT_TRUE(runtime->sendMessage(QStringLiteral("明天先做什么？")));
    // The first question's failure is still told; it offers no retry once answered turns follow it.
    shot(QStringLiteral("panel-transcript.png"),
        { QStringLiteral("Ivra 对话目前不可用。你的消息已保存在本机。"), QStringLiteral("正在梳理本地事实"),
            QStringLiteral("依据 · 1 个时间块 · 1 项 Todo · 1 处当前页面") });
    adapter->release();
    ASSERT_TRUE(waitIdle());
    IvraConversationPanel* panel = overlay->conversation()->panel();
    QTest::mouseClick(panel->headerButton(QStringLiteral("对话历史")), Qt::LeftButton);
    shot(QStringLiteral("panel-history.png"), { QStringLiteral("今天上午做了什么？") });
    panel->confirm(IvraConversationPanel::Confirmation::clearAllData);
    ASSERT_NE(panel->presentedConfirmation(), nullptr);
    shot(QStringLiteral("panel-confirmation.png"), { QStringLiteral("清除全部 Ivra 数据？对话和提醒记录都会删除。") });
    // The sheet has room for the whole action title: the button's text area holds it, not an ellipsis.
    auto* action = panel->presentedConfirmation()->findChild<ShellButton*>(QStringLiteral("confirmation-action"));
    ASSERT_TRUE(action);
    EXPECT_EQ(action->text(), QStringLiteral("清除全部 Ivra 数据"));
    EXPECT_GE(action->width() - action->look().paddingLeft - action->look().paddingRight,
        QFontMetricsF(action->look().font).horizontalAdvance(action->text()));
}

} // namespace
