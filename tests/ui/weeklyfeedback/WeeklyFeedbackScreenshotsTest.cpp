#include "WeeklyFeedbackFixture.h"
#include "app/weekplan/WeekPlanStore.h"
#include "support/HeldWeeklyFeedbackReports.h"

#include "platform/linux/desktop/ReducedMotion.h"
#include "ui/weeklyfeedback/WeeklyFeedbackJudgmentEditor.h"
#include "ui/weeklyfeedback/WeeklyFeedbackGrowingTextEdit.h"
#include "ui/weeklyfeedback/WeeklyFeedbackProjectReview.h"
#include "ui/weeklyfeedback/WeeklyFeedbackView.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace {

void settle()
{
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QTest::qWait(30);
    }
}

bool save(QWidget& widget, const QString& folder, const QString& name)
{
    settle();
    return widget.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Renders the weekly feedback page under Xvfb (scripts/screenshot-weeklyfeedback).
TEST(WeeklyFeedbackScreenshotsTest, Screenshots)
{
    const QString out = qEnvironmentVariable("PALLAMO_SCREENSHOT_DIR");
    if (out.isEmpty())
        GTEST_SKIP() << "set PALLAMO_SCREENSHOT_DIR to render the screenshots";
    ASSERT_TRUE(QDir().mkpath(out));
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(13);
    QApplication::setFont(font);
    ReducedMotion::setOverride(true);

    WeeklyFeedbackFixture f;
    const QUuid writing = f.addProject(QStringLiteral("写作"), ThemeColorToken::research);
    const QUuid product = f.addProject(QStringLiteral("产品迭代"), ThemeColorToken::focus);
    const QUuid health = f.addProject(QStringLiteral("健身"), ThemeColorToken::lime);
    const QUuid reading = f.addProject(QStringLiteral("阅读"), ThemeColorToken::plum);
    const QUuid admin = f.addProject(QStringLiteral("行政杂务"), ThemeColorToken::orange);
    f.addBlock(f.at(-3, 9), 200, writing);
    f.addBlock(f.at(-2, 9), 150, product);
    f.addBlock(f.at(-2, 14), 95, product);
    f.addBlock(f.at(-1, 7), 45, health);
    f.addBlock(f.at(-1, 20), 80, reading);
    f.addBlock(f.at(-1, 16), 35, admin);
    f.addBlock(f.at(0, 8), 25, std::nullopt);
    f.addContext(writing, QStringLiteral("交出第三章初稿"), 0);
    f.addContext(product, QStringLiteral("发布周报导出"), 1);
    f.addContext(health, std::nullopt, 2);
    f.addWeekTodo(writing, QStringLiteral("整理第三章提纲"), ActionTodoState::completed);
    f.addWeekTodo(writing, QStringLiteral("写完 3.2 节"));
    f.addWeekTodo(product, QStringLiteral("导出格式评审"));
    f.addWeekTodo(product, QStringLiteral("旧版兼容"), ActionTodoState::dropped);
    WeeklyFeedbackJudgment previous;
    previous.localWeekStartKey = QStringLiteral("2026-02-23");
    previous.nextAdjustment = QStringLiteral("上午先写作，再开会");
    previous.updatedAt = f.now.addDays(-7);
    f.store->weekPlanRepository()->saveWeeklyFeedbackJudgment(previous);
    WeeklyFeedbackJudgment current;
    current.localWeekStartKey = QStringLiteral("2026-03-02");
    current.keptJudgment = QStringLiteral("上午写作真的有用：三天都在十一点前写完了一节。");
    current.updatedAt = f.now;
    f.store->weekPlanRepository()->saveWeeklyFeedbackJudgment(current);
    f.reloadWeek();
    HeldWeeklyReports held;

    WeeklyFeedbackView::Options options;
    options.initiallyCollapsedProjectIDs = { health };
    WeeklyFeedbackView view(*f.store, options);
    view.resize(1000, 900);
    view.show();
    settle();
    ASSERT_TRUE(view.projectReview(health));
    EXPECT_FALSE(view.projectReview(health)->isExpanded());
    EXPECT_TRUE(view.outsideSection()->isVisible());
    EXPECT_TRUE(view.noHostLabel()->isVisible());
    EXPECT_TRUE(save(view, out, QStringLiteral("weekly-feedback-1000-no-host")));

    f.store->weekPlan().setWeeklyFeedbackReportRunner(held.runner());
    f.store->weekPlan().retryWeeklyFeedbackReport(f.now, f.utc);
    settle();
    ASSERT_TRUE(view.aiReport());
    EXPECT_TRUE(save(view, out, QStringLiteral("weekly-feedback-1000-report-loading")));

    WeeklyFeedbackReport insights;
    insights.insights = { { WeeklyFeedbackInsightKind::progress,
                              { QStringLiteral("写作在上午最稳定"), QStringLiteral("三个上午都留给了第三章，下午的写作块都不到 30 分钟。"), {}, {}, {} } },
        { WeeklyFeedbackInsightKind::friction,
            { QStringLiteral("产品迭代挤占了周三"), QStringLiteral("周三 9 点后连续四小时在产品迭代上，原定的写作没有开始。"), {}, {}, {} } } };
    held.answer(WeeklyFeedbackReportComponent::understanding, insights);
    held.answer(WeeklyFeedbackReportComponent::changes, ReportClientError::http(503));
    settle();
    view.factsScrollArea()->ensureWidgetVisible(view.aiReport(), 0, 0);
    EXPECT_TRUE(save(view, out, QStringLiteral("weekly-feedback-1000-report-partly-failed")));

    WeeklyFeedbackReport next;
    next.suggestions = { { QStringLiteral("把周三上午还给写作"), QStringLiteral("产品评审可以挪到下午。"), {}, {}, {} } };
    held.answer(WeeklyFeedbackReportComponent::nextWeek, next);
    f.store->weekPlan().retryWeeklyFeedbackComponent(WeeklyFeedbackReportComponent::changes);
    WeeklyFeedbackReport changes;
    changes.overallView = WeeklyFeedbackReportSection { QStringLiteral("时间更集中在两个计划上"),
        QStringLiteral("写作和产品迭代占了记录时间的七成，计划之外的时间少于上周。"), {}, {}, {} };
    held.answer(WeeklyFeedbackReportComponent::changes, changes);
    settle();
    EXPECT_EQ(f.store->weekPlan().weeklyFeedbackReportPhase(), ReportPhase::ready);
    view.resize(1600, 1000);
    settle();
    view.factsScrollArea()->ensureWidgetVisible(view.aiReport(), 0, 0);
    EXPECT_TRUE(save(view, out, QStringLiteral("weekly-feedback-1600-report-ready")));
    view.factsScrollArea()->ensureWidgetVisible(view.projectReview(writing), 0, 0);
    EXPECT_TRUE(save(view, out, QStringLiteral("weekly-feedback-1600-reviews")));
    ReducedMotion::setOverride(std::nullopt);
}

} // namespace
