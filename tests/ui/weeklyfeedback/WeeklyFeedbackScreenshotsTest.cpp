#include "WeeklyFeedbackFixture.h"
#include "../drawer/DrawerScreenshotSupport.h"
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
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

void settle()
{
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QTest::qWait(30);
    }
}

// Renders the page as a screenshot shows it and checks that the picture is painted, cuts
// nothing at its edge and shows the texts; written into PALLAMO_SCREENSHOT_DIR when set.
void shoot(QWidget& widget, const QString& name, const QStringList& texts)
{
    settle();
    const auto shot = DrawerScreenshotSupport::take(&widget, name + QStringLiteral(".png"), false);
    SCOPED_TRACE(name.toStdString());
    DrawerScreenshotSupport::expectShows(shot, widget.size(), texts);
    EXPECT_TRUE(shot.clipped.isEmpty()) << shot.clipped.join(u',').toStdString();
}

// The weekly feedback page's screens (scripts/screenshot-weeklyfeedback writes them).
TEST(WeeklyFeedbackScreenshotsTest, Screenshots)
{
    DrawerScreenshotSupport::prepareApplication();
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
    shoot(view, QStringLiteral("weekly-feedback-1000-no-host"),
        { QStringLiteral("写作"), QStringLiteral("产品迭代"), QStringLiteral("阅读"), QStringLiteral("Project Actual"),
            QStringLiteral("上午先写作，再开会"), view.noHostLabel()->text() });
    // A row's lines stand together at their own heights, centred in the row, not spread over it.
    const auto atOwnHeight = [](QWidget* label) {
        ASSERT_TRUE(label);
        EXPECT_EQ(label->height(), label->sizeHint().height()) << label->objectName().toStdString();
    };
    QWidget* review = view.projectReview(health);
    for (const char* name : { "weekly-feedback-review-name", "weekly-feedback-review-goal",
             "weekly-feedback-review-actual", "weekly-feedback-review-actual-caption" })
        atOwnHeight(review->findChild<QWidget*>(QString::fromLatin1(name)));
    const QList<QWidget*> outsideRows = view.outsideSection()->findChildren<QWidget*>(
        QRegularExpression(QStringLiteral("^weekly-feedback-outside-")));
    ASSERT_FALSE(outsideRows.isEmpty());
    for (QWidget* row : outsideRows) {
        for (QLabel* line : row->findChildren<QLabel*>()) {
            if (line->parentWidget() != row) // the name and its subtitle, in their column
                atOwnHeight(line);
        }
    }

    f.store->weekPlan().setWeeklyFeedbackReportRunner(held.runner());
    f.store->weekPlan().retryWeeklyFeedbackReport(f.now, f.utc);
    settle();
    ASSERT_TRUE(view.aiReport());
    EXPECT_TRUE(view.aiReport()->isVisibleTo(&view));
    EXPECT_FALSE(view.noHostLabel()->isVisibleTo(&view));
    shoot(view, QStringLiteral("weekly-feedback-1000-report-loading"), { QStringLiteral("写作"), QStringLiteral("产品迭代") });

    WeeklyFeedbackReport insights;
    insights.insights = { { WeeklyFeedbackInsightKind::progress,
                              { QStringLiteral("写作在上午最稳定"), QStringLiteral("三个上午都留给了第三章，下午的写作块都不到 30 分钟。"), {}, {}, {} } },
        { WeeklyFeedbackInsightKind::friction,
            { QStringLiteral("产品迭代挤占了周三"), QStringLiteral("周三 9 点后连续四小时在产品迭代上，原定的写作没有开始。"), {}, {}, {} } } };
    held.answer(WeeklyFeedbackReportComponent::understanding, insights);
    held.answer(WeeklyFeedbackReportComponent::changes, ReportClientError::http(503));
    settle();
    view.factsScrollArea()->ensureWidgetVisible(view.aiReport(), 0, 0);
    shoot(view, QStringLiteral("weekly-feedback-1000-report-partly-failed"),
        { QStringLiteral("写作在上午最稳定"), QStringLiteral("产品迭代挤占了周三") });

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
    shoot(view, QStringLiteral("weekly-feedback-1600-report-ready"),
        { QStringLiteral("时间更集中在两个计划上"), QStringLiteral("把周三上午还给写作"), QStringLiteral("写作在上午最稳定") });
    view.factsScrollArea()->ensureWidgetVisible(view.projectReview(writing), 0, 0);
    shoot(view, QStringLiteral("weekly-feedback-1600-reviews"),
        { QStringLiteral("交出第三章初稿"), QStringLiteral("写完 3.2 节"), QStringLiteral("导出格式评审") });
    ReducedMotion::setOverride(std::nullopt);
}

} // namespace
