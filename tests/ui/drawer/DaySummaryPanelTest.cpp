#include "app/timeline/ZedeRiviPresentationClock.h"
#include "ui/drawer/DaySummaryPanel.h"
#include "ui/drawer/DaySummaryPresentation.h"
#include "ui/drawer/SavedReviewViews.h"
#include "ui/inspector/InspectorWidgets.h"
#include "ui/style/AppColor.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <map>

#include <gtest/gtest.h>

namespace {

using Item = DaySummaryProjection::Item;
namespace S = DaySummaryPresentation;

TEST(DaySummaryPresentationTest, DurationTexts)
{
    const std::pair<double, const char*> cases[] = { { 59, "0m" }, { 3599, "59m" }, { 3600, "1h" }, { 3900, "1h 5m" },
        { 86400, "24h" }, { -30, "0m" }, { 2700, "45m" }, { 7200, "2h" }, { std::nan(""), "0m" } };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(S::durationText(seconds), QString::fromUtf8(text)) << seconds;
}

TEST(DaySummaryPresentationTest, PendingLineAndPercentages)
{
    DaySummaryProjection p;
    EXPECT_EQ(S::pendingSummary(p), QStringLiteral("没有待确认时间块"));
    p.pendingCount = 3;
    p.pendingSeconds = 1500;
    EXPECT_EQ(S::pendingSummary(p), QStringLiteral("25m 待确认 · 3 段"));
    p.pendingCount = 1;
    p.pendingSeconds = 0;
    EXPECT_EQ(S::pendingSummary(p), QStringLiteral("0m 待确认 · 1 段"));

    EXPECT_EQ(S::percent(125, 1000), 13); // 12.5 goes away from zero
    EXPECT_EQ(S::percent(0.5, 0.5), 50); // the total counts as at least 1
    EXPECT_EQ(S::legendAccessibilityLabel({ "d", "Design", 3900, ThemeColorToken::focus }, 3900.0 / 0.42),
        QStringLiteral("Design 42% 1h 5m"));
    // The title is read out as it is, whatever markers it carries.
    for (const char* title : { "%2 rate", "%3 of %1", "100%" })
        EXPECT_EQ(S::legendAccessibilityLabel({ "d", QString::fromUtf8(title), 3900, ThemeColorToken::focus }, 3900.0 / 0.42),
            QString::fromUtf8(title) + QStringLiteral(" 42% 1h 5m"))
            << title;
    EXPECT_DOUBLE_EQ(S::evidenceBarWidth(200, 50, 100), 100);
    EXPECT_DOUBLE_EQ(S::evidenceBarWidth(200, 100, 100), 200);
}

TEST(DaySummaryPresentationTest, RingArcsCloseTheCircle)
{
    std::vector<Item> items;
    for (int i = 0; i < 6; ++i)
        items.push_back({ QString::number(i), QString::number(i), 600.0 * (i + 1), ThemeColorToken::focus });
    const auto arcs = S::ringArcs(items);
    ASSERT_EQ(arcs.size(), 6u);
    EXPECT_DOUBLE_EQ(arcs.front().first, 0);
    for (std::size_t i = 1; i < arcs.size(); ++i)
        EXPECT_DOUBLE_EQ(arcs[i].first, arcs[i - 1].second);
    EXPECT_DOUBLE_EQ(arcs.back().second, 1);
    const auto single = S::ringArcs({ { "a", "A", 10, ThemeColorToken::focus } });
    EXPECT_EQ(single, (std::vector<std::pair<double, double>> { { 0, 1 } }));
}

class DaySummaryPanelFixture : public testing::Test {
protected:
    ZedeRiviPresentationClock clock { QDateTime::fromString(QStringLiteral("2026-03-05T10:00:00.000Z"), Qt::ISODateWithMs) };
};

TEST_F(DaySummaryPanelFixture, EmptyProjectionShowsTheWaitingTexts)
{
    DaySummaryPanel panel(clock);
    EXPECT_EQ(panel.recordedText(), QStringLiteral("0m"));
    EXPECT_EQ(panel.pendingText(), QStringLiteral("没有待确认时间块"));
    EXPECT_EQ(panel.emptyTexts(), (QStringList { "等待 Project 数据", "等待活动证据" }));
    EXPECT_EQ(panel.handoffButton(), nullptr);
    EXPECT_EQ(panel.returnTraceRow(), nullptr);
    EXPECT_EQ(panel.savedReviewSection(), nullptr);
}

TEST_F(DaySummaryPanelFixture, LegendListsFourOfSixAndFollowsTheClock)
{
    DaySummaryPanel panel(clock);
    DaySummaryProjection p;
    for (int i = 0; i < 6; ++i)
        p.projects.push_back({ QString::number(i), QStringLiteral("P%1").arg(i), 600, ThemeColorToken::focus });
    p.recordedSeconds = 3600;
    p.evidence = { { "Xcode", "Xcode", 3000, ThemeColorToken::unconfirmed },
        { "Safari", "Safari", 1000, ThemeColorToken::unconfirmed } };
    clock.setDaySummaryProjection(p);
    panel.refresh();
    EXPECT_EQ(panel.recordedText(), QStringLiteral("1h"));
    // Four rows; their percentages refer to all six projects.
    EXPECT_EQ(panel.legendAccessibleNames(),
        (QStringList { "P0 17% 10m", "P1 17% 10m", "P2 17% 10m", "P3 17% 10m" }));
    EXPECT_EQ(panel.evidenceTexts(), (QStringList { "75% Xcode 50m", "25% Safari 16m" }));
    EXPECT_TRUE(panel.emptyTexts().isEmpty());
}

// The minute's refresh moves the figures: the rows that stay are the same widgets with the new
// texts, rows come and go at the end only, and a row whose figures did not move is not repainted.
TEST_F(DaySummaryPanelFixture, TheMinutesFiguresRefillTheRowsInPlace)
{
    DaySummaryPanel panel(clock);
    panel.resize(320, 900);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    auto rows = [&](const char* name) {
        std::vector<QWidget*> shown;
        for (QWidget* w : panel.findChildren<QWidget*>(QString::fromLatin1(name)))
            if (!w->isHidden())
                shown.push_back(w);
        std::sort(shown.begin(), shown.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
        return shown;
    };
    auto day = [](std::vector<double> projectSeconds, std::vector<double> evidenceSeconds) {
        DaySummaryProjection p;
        for (std::size_t i = 0; i < projectSeconds.size(); ++i)
            p.projects.push_back({ QString::number(i), QStringLiteral("P%1").arg(i), projectSeconds[i], ThemeColorToken::focus });
        for (std::size_t i = 0; i < evidenceSeconds.size(); ++i)
            p.evidence.push_back({ QStringLiteral("A%1").arg(i), QStringLiteral("A%1").arg(i), evidenceSeconds[i],
                ThemeColorToken::unconfirmed });
        for (double s : projectSeconds)
            p.recordedSeconds += s;
        return p;
    };
    clock.setDaySummaryProjection(day({ 1800, 1200, 600 }, { 1800, 1200, 600 }));
    QCoreApplication::processEvents();
    const auto legend = rows("legendRow");
    const auto evidence = rows("evidenceRow");
    ASSERT_EQ(legend.size(), 3u);
    ASSERT_EQ(evidence.size(), 3u);

    clock.setDaySummaryProjection(day({ 1860, 1200, 600 }, { 1860, 1200, 600 }));
    QCoreApplication::processEvents();
    EXPECT_EQ(rows("legendRow"), legend);
    EXPECT_EQ(rows("evidenceRow"), evidence);
    EXPECT_EQ(panel.legendAccessibleNames(), (QStringList { "P0 51% 31m", "P1 33% 20m", "P2 16% 10m" }));
    EXPECT_EQ(panel.evidenceTexts(), (QStringList { "51% A0 31m", "33% A1 20m", "16% A2 10m" }));

    // One row fewer, then two more: the first rows stay.
    clock.setDaySummaryProjection(day({ 1860, 1200 }, { 1860, 1200 }));
    QCoreApplication::processEvents();
    EXPECT_EQ(rows("evidenceRow"), std::vector<QWidget*>(evidence.begin(), evidence.begin() + 2));
    EXPECT_EQ(panel.evidenceTexts(), (QStringList { "61% A0 31m", "39% A1 20m" }));
    clock.setDaySummaryProjection(day({ 1860, 1200, 600, 300, 60 }, { 1860, 1200, 600, 300 }));
    QCoreApplication::processEvents();
    const auto grown = rows("evidenceRow");
    ASSERT_EQ(grown.size(), 4u);
    EXPECT_EQ(grown[0], evidence[0]);
    EXPECT_EQ(grown[1], evidence[1]);
    EXPECT_EQ(rows("legendRow").size(), 4u); // four of five
    EXPECT_EQ(panel.evidenceTexts(), (QStringList { "47% A0 31m", "30% A1 20m", "15% A2 10m", "8% A3 5m" }));

    // A change the rows do not show (the pending line's count) paints none of them.
    struct PaintCounter : QObject {
        std::map<QObject*, int> paints;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                ++paints[o];
            return false;
        }
    } counter;
    for (QWidget* row : grown)
        row->installEventFilter(&counter);
    // What the added rows left to lay out and paint is done first.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    panel.repaint();
    counter.paints.clear();
    auto moved = day({ 1860, 1200, 600, 300, 60 }, { 1860, 1200, 600, 300 });
    moved.pendingCount = 2;
    moved.pendingSeconds = 600;
    const QString pendingBefore = panel.pendingText();
    clock.setDaySummaryProjection(moved);
    QTRY_VERIFY(panel.pendingText() != pendingBefore);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints.count(grown[0]), 0u);
    EXPECT_EQ(counter.paints.count(grown[1]), 0u);
    EXPECT_EQ(counter.paints.count(grown[2]), 0u);
    EXPECT_EQ(counter.paints.count(grown[3]), 0u);
}

// The ring's 12-wide stroke is centred on the circle of its 82-point frame: half of it lies
// outside the frame, drawn whole, while the legend keeps its place 16 beside the frame. Also
// after the section moves down (a trace shown above it).
TEST_F(DaySummaryPanelFixture, TheRingsStrokeReachesHalfItsWidthOutsideItsFrame)
{
    DaySummaryPanel panel(clock);
    panel.resize(360, 900);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    DaySummaryProjection p;
    p.projects.push_back({ QStringLiteral("a"), QStringLiteral("A"), 3600, ThemeColorToken::orange });
    clock.setDaySummaryProjection(p);
    QCoreApplication::processEvents();
    const QColor stroke = AppColor::projectColor(ThemeColorToken::orange);
    auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8
            && std::abs(a.blue() - b.blue()) <= 8;
    };
    for (const bool traced : { false, true }) {
        if (traced) {
            panel.setInputs(std::nullopt,
                DaySummaryPanel::ReturnTrace { QStringLiteral("昨天的收尾"), QStringLiteral("进度"), [] {} },
                std::nullopt);
            QCoreApplication::processEvents();
        }
        QWidget* frame = panel.ring();
        ASSERT_EQ(frame->size(), QSize(82, 82));
        QWidget* legend = panel.findChild<QWidget*>(QStringLiteral("legendRow"));
        ASSERT_NE(legend, nullptr);
        EXPECT_EQ(legend->mapTo(&panel, QPoint(0, 0)).x() - frame->mapTo(&panel, QPoint(frame->width(), 0)).x(), 16);
        const QImage shot = panel.grab().toImage();
        const QPoint origin = frame->mapTo(&panel, QPoint(0, 0));
        const int middle = origin.y() + 41;
        // Left of the frame, above it, and inside it: the stroke from 6 outside to 6 inside.
        for (const QPoint& at : { QPoint(origin.x() - 4, middle), QPoint(origin.x() + 41, origin.y() - 4),
                 QPoint(origin.x() + 4, middle), QPoint(origin.x() + 41, origin.y() + 84) })
            EXPECT_TRUE(near(shot.pixelColor(at * shot.devicePixelRatio()), stroke))
                << traced << " at " << at.x() - origin.x() << "," << at.y() - origin.y();
        // Beyond the stroke, and inside the ring's hole, the panel shows through.
        for (const QPoint& at : { QPoint(origin.x() - 8, middle), QPoint(origin.x() + 41, middle) })
            EXPECT_FALSE(near(shot.pixelColor(at * shot.devicePixelRatio()), stroke))
                << traced << " at " << at.x() - origin.x() << "," << at.y() - origin.y();
    }
}

TEST_F(DaySummaryPanelFixture, InputsAddTheirSectionsAndActions)
{
    DaySummaryPanel panel(clock);
    int handoffs = 0;
    int reopens = 0;
    int locates = 0;
    DailyHandoffReturnProjection projection;
    projection.review.progressDecision = DailyProgressDecision::noClearProgress();
    projection.additionalLines = { { QUuid::createUuid(), QStringLiteral("写周报"), { DailyHandoffReturnProjection::TodoLine::CanonicalState::Kind::completed, {} }, false } };
    projection.primaryLine = DailyHandoffReturnProjection::TodoLine { QUuid::createUuid(), std::nullopt, { DailyHandoffReturnProjection::TodoLine::CanonicalState::Kind::missing, {} }, true };
    projection.sourceCount = 2;
    panel.setInputs(DaySummaryPanel::HandoffEntry { QStringLiteral("收好今天"), [&] { ++handoffs; } },
        DaySummaryPanel::ReturnTrace { QStringLiteral("昨日留下 · 没有留下待办"), QStringLiteral("昨天没有填写判断。"), [&] { ++reopens; } },
        DaySummaryPanel::SavedReview { projection, QStringLiteral("21:30"), [&] { ++locates; } });
    ASSERT_NE(panel.handoffButton(), nullptr);
    EXPECT_EQ(panel.handoffButton()->text(), QStringLiteral("收好今天"));
    panel.handoffButton()->click();
    EXPECT_EQ(handoffs, 1);

    auto* trace = qobject_cast<ReturnTraceRow*>(panel.returnTraceRow());
    ASSERT_NE(trace, nullptr);
    trace->headline()->click();
    EXPECT_EQ(reopens, 1);

    auto* saved = qobject_cast<SavedReviewSection*>(panel.savedReviewSection());
    ASSERT_NE(saved, nullptr);
    const QStringList texts = saved->texts();
    for (const char* expected : { "21:30 保存", "这天没有明确推进。", "没有留下信号", "首先继续", "这个 Todo 已不可用", "写周报",
             "已完成", "2 条事实来源" })
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
    ASSERT_NE(saved->locateButton(), nullptr);
    // A plain link is its label alone: the keyboard's ring lies outside it.
    const QFontMetrics link(saved->locateButton()->font());
    EXPECT_EQ(saved->locateButton()->sizeHint(), QSize(link.horizontalAdvance(QStringLiteral("在时间流中定位")), link.height()));
    saved->locateButton()->click();
    EXPECT_EQ(locates, 1);

    panel.setInputs(std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(panel.handoffButton(), nullptr);
    EXPECT_EQ(panel.returnTraceRow(), nullptr);
}

// A long progress text shows its first two lines, the second cut at its end; the top is
// never clipped away.
TEST(ReturnTraceRowTest, ProgressTextShowsItsFirstTwoLines)
{
    const QString progress = QStringLiteral("把时间块的项目分配做完，并补上重启后的回归测试，再整理周报、回复邮件、"
                                            "安排下周的评审会议，最后把设计稿交给同事确认。");
    QWidget frame;
    auto* layout = new QVBoxLayout(&frame);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* row = new ReturnTraceRow(QStringLiteral("昨日留下 · 没有留下待办"), progress, {}, &frame);
    layout->addWidget(row);
    layout->addStretch(1);
    frame.resize(220, 400);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    auto* shown = row->findChild<ClampedTextLabel*>(QStringLiteral("returnTraceProgress"));
    ASSERT_NE(shown, nullptr);
    const QStringList lines = shown->visibleLines(shown->width());
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(progress.startsWith(lines.front())) << lines.front().toStdString();
    EXPECT_TRUE(lines.back().endsWith(QChar(0x2026))) << lines.back().toStdString();
    EXPECT_GE(shown->height(), shown->heightForWidth(shown->width()));
}

// In the panel's scrolling column each wrapped text of the saved close gets the height its
// lines need at the width it is given: a short one line, a long one all of its lines.
TEST_F(DaySummaryPanelFixture, SavedCloseTextsTakeTheHeightOfTheirLines)
{
    const QString longText = QStringLiteral("把时间块的项目分配做完，并补上重启后的回归测试，再整理周报、回复邮件、"
                                            "安排下周的评审会议，最后把设计稿交给同事确认，顺便更新路线图。");
    const QString shortText = QStringLiteral("写完第一章");
    const QString oneLine = QStringLiteral("把时间块的项目分配做完并补上回归测试");
    for (const QString& text : { longText, shortText, oneLine }) {
        DaySummaryPanel panel(clock);
        DailyHandoffReturnProjection projection;
        projection.review.progressDecision = DailyProgressDecision::makeText(text);
        panel.setInputs(std::nullopt, std::nullopt, DaySummaryPanel::SavedReview { projection, QStringLiteral("21:30"), {} });
        panel.resize(348, 500);
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        QLabel* shown = nullptr;
        for (QLabel* label : panel.savedReviewSection()->findChildren<QLabel*>())
            if (label->text() == text)
                shown = label;
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown->height() == shown->heightForWidth(shown->width()); }, 5000))
            << shown->height() << " for " << shown->heightForWidth(shown->width());
        if (text != longText)
            EXPECT_LT(shown->height(), 2 * shown->fontMetrics().lineSpacing());
        else
            EXPECT_GE(shown->height(), 2 * shown->fontMetrics().lineSpacing());
    }
}

TEST(SavedReviewSectionTest, SourcesAndSignalEdgeCases)
{
    DailyHandoffReturnProjection projection;
    projection.review.signalText = QStringLiteral("   ");
    projection.review.progressDecision = DailyProgressDecision::makeText(QStringLiteral("写完第一章"));
    SavedReviewSection none(projection, QStringLiteral("09:05"), {});
    EXPECT_EQ(none.locateButton(), nullptr);
    EXPECT_TRUE(none.texts().contains(QStringLiteral("0 条事实来源")));
    EXPECT_TRUE(none.texts().contains(QStringLiteral("   "))); // blanks are shown as they are
    EXPECT_TRUE(none.texts().contains(QStringLiteral("第二天暂不留待办")));
    EXPECT_TRUE(none.texts().contains(QStringLiteral("写完第一章")));

    using Kind = DailyHandoffReturnProjection::TodoLine::CanonicalState::Kind;
    DailyHandoffReturnProjection::TodoLine moved { QUuid::createUuid(), QStringLiteral("a"), { Kind::moved, QStringLiteral("2026-W10 当周") }, false };
    EXPECT_EQ(SavedReviewSection::lineSuffix(moved), QStringLiteral("已移到 2026-W10 当周"));
    moved.state = { Kind::dropped, {} };
    EXPECT_EQ(SavedReviewSection::lineSuffix(moved), QStringLiteral("不再处理"));
    moved.state = { Kind::open, {} };
    EXPECT_TRUE(SavedReviewSection::lineSuffix(moved).isEmpty());
}

} // namespace
