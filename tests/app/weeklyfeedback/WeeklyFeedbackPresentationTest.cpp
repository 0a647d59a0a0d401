#include "app/weeklyfeedback/WeeklyFeedbackPresentation.h"
#include "app/weeklyfeedback/WeeklyFeedbackReportCopy.h"

#include <gtest/gtest.h>

namespace {

using namespace WeeklyFeedbackPresentation;

TEST(WeeklyFeedbackReportCopyTest, TheReportReadsAsHeadingsAndBlocks)
{
    EXPECT_EQ(WeeklyFeedbackReportCopy::plainText(WeeklyFeedbackReport::empty()),
        QStringLiteral("AI 的看法 · 基于本周事实与用户记录\n\n它可能不完全对，但应该值得你判断"));

    WeeklyFeedbackReport report;
    report.overallView = WeeklyFeedbackReportSection { QStringLiteral("更稳"), QStringLiteral("上午专注"), {}, {}, {} };
    report.insights = { { WeeklyFeedbackInsightKind::friction, { QStringLiteral("会多"), QStringLiteral("下午碎"), {}, {}, {} } },
        { WeeklyFeedbackInsightKind::question, {} } };
    report.suggestions = { { QStringLiteral("少开会"), QString(), {}, {}, {} }, { QString(), QStringLiteral("只留理由"), {}, {}, {} } };
    report.routeVersion = QStringLiteral("weekly-feedback-reports-v4");
    EXPECT_EQ(WeeklyFeedbackReportCopy::plainText(report),
        QStringLiteral("AI 的看法 · 基于本周事实与用户记录\n\n它可能不完全对，但应该值得你判断\n\n"
                       "本周的变化\n更稳\n上午专注\n\nIvra 的理解\n\n会多\n下午碎\n\n\n\n"
                       "下周值得考虑\n\n少开会\n\n只留理由"));

    WeeklyFeedbackReport bare;
    bare.overallView = WeeklyFeedbackReportSection {};
    EXPECT_TRUE(WeeklyFeedbackReportCopy::plainText(bare).endsWith(QStringLiteral("判断\n\n本周的变化")));
}

TEST(WeeklyFeedbackPresentationTest, DurationsAndWidths)
{
    const std::vector<std::pair<double, const char*>> durations { { 0, "0m" }, { 59.9, "0m" }, { -30, "0m" },
        { 3599, "59m" }, { 3600, "1h" }, { 3900, "1h 5m" }, { 5400, "1h 30m" }, { 90000, "25h" } };
    for (const auto& [seconds, text] : durations)
        EXPECT_EQ(durationText(seconds), QString::fromLatin1(text)) << seconds;

    EXPECT_EQ(factsWidth(1000), 570);
    EXPECT_EQ(factsWidth(800), 500);
    EXPECT_EQ(editorWidth(800), 299);
    EXPECT_EQ(judgmentFieldWidth(300), 232);
    EXPECT_EQ(judgmentFieldWidth(588), 520);
    EXPECT_EQ(judgmentFieldWidth(60), 1);
}

class WeeklyFeedbackSlicesTest : public testing::Test {
public:
    WeekActualAllocation allocation(int projects, double unassigned)
    {
        WeekActualAllocation a;
        for (int i = 0; i < projects; ++i)
            a.projects.push_back({ ids.at(i), 3600.0 * (projects - i) });
        a.unassignedDuration = unassigned;
        return a;
    }
    std::vector<Slice> slices(const WeekActualAllocation& a) const
    {
        const ProjectLookup lookup = [this](const QUuid& id) -> std::optional<Direction> {
            for (const auto& d : directions) {
                if (d.id == id)
                    return d;
            }
            return std::nullopt;
        };
        return allocationSlices(a, lookup, ProjectColorPresentation::resolvedTokens(directions));
    }

    std::vector<QUuid> ids = [] {
        std::vector<QUuid> v;
        for (int i = 0; i < 8; ++i)
            v.push_back(QUuid::createUuid());
        return v;
    }();
    std::vector<Direction> directions;
};

TEST_F(WeeklyFeedbackSlicesTest, SlicesNameEveryProjectAndEndWithTheUnassignedTime)
{
    Direction writing;
    writing.id = ids[0];
    writing.name = QStringLiteral("写作");
    writing.colorToken = ThemeColorToken::research;
    directions = { writing };
    const auto all = slices(allocation(2, 1800));
    ASSERT_EQ(all.size(), 3U);
    EXPECT_EQ(all[0], (Slice { ids[0].toString(QUuid::WithoutBraces).toUpper(), QStringLiteral("写作"), ThemeColorToken::research, 7200 }));
    EXPECT_EQ(all[1].name, QStringLiteral("已移除的 Project"));
    EXPECT_EQ(all[1].token, ThemeColorToken::unconfirmed);
    EXPECT_EQ(all[2], (Slice { QStringLiteral("unassigned"), QStringLiteral("未分配"), std::nullopt, 1800 }));
    EXPECT_EQ(slices(allocation(1, 0)).size(), 1U);
    EXPECT_EQ(slices(allocation(1, -5)).size(), 1U);

    struct Case {
        int projects;
        double unassigned;
        std::size_t rows;
        bool endsUnassigned;
    };
    for (const Case& c : { Case { 7, 0, 6, false }, Case { 6, 60, 6, true }, Case { 6, 0, 6, false }, Case { 7, 60, 6, true } }) {
        const auto legend = legendSlices(slices(allocation(c.projects, c.unassigned)));
        EXPECT_EQ(legend.size(), c.rows) << c.projects;
        EXPECT_EQ(legend.back().id == unassignedSliceID, c.endsUnassigned) << c.projects;
    }
}

TEST_F(WeeklyFeedbackSlicesTest, TheRingCoversTheTotalClockwiseFromTheTop)
{
    WeekActualAllocation a;
    a.projects = { { ids[0], 7200 } };
    a.unassignedDuration = 1800;
    a.overlappingDuration = 99999;
    const auto segments = ringSegments(slices(a), ringTotal(a));
    ASSERT_EQ(segments.size(), 2U);
    EXPECT_DOUBLE_EQ(segments[0].end, 0.8);
    EXPECT_DOUBLE_EQ(segments[1].start, 0.8);
    EXPECT_DOUBLE_EQ(segments[1].end, 1.0);
    EXPECT_FALSE(segments[1].token);
    EXPECT_EQ(ringAccessibleName(a), QStringLiteral("本周已记录 2h 30m"));
    // From 12 o'clock, clockwise: Qt's angles run counter-clockwise from 3 o'clock.
    EXPECT_EQ(arcAngles(segments[0]), std::make_pair(90 * 16, -288 * 16));
    EXPECT_EQ(arcAngles(segments[1]), std::make_pair(-198 * 16, -72 * 16));

    EXPECT_TRUE(ringSegments(slices(WeekActualAllocation {}), 0).empty());
    EXPECT_EQ(ringAccessibleName(WeekActualAllocation {}), QStringLiteral("本周已记录 0m"));
}

TEST_F(WeeklyFeedbackSlicesTest, OutsidePlanIsTimeOfProjectsWithoutAContext)
{
    auto a = allocation(3, 0);
    ProjectWeeklyContext planned;
    planned.projectID = ids[1]; // no goal and no time reference still counts as planned
    const auto items = outsidePlanItems(a, { planned });
    ASSERT_EQ(items.size(), 2U);
    EXPECT_EQ(items[0].projectID, ids[0]);
    EXPECT_EQ(items[1].projectID, ids[2]);
    ProjectWeeklyContext all[3];
    for (int i = 0; i < 3; ++i)
        all[i].projectID = ids[i];
    EXPECT_FALSE(showsOutsideSection(a, { all[0], all[1], all[2] }));
    a.unassignedDuration = 90;
    EXPECT_TRUE(showsOutsideSection(a, { all[0], all[1], all[2] }));
    EXPECT_EQ(projectDuration(a, ids[1]), 7200);
    EXPECT_EQ(projectDuration(a, ids[7]), 0);
}

TEST(WeeklyFeedbackPresentationTest, ReviewTextsAndTodoRows)
{
    ProjectWeeklyContext context;
    EXPECT_EQ(reviewAccessibilityValue(context, 5400, 2, true), QStringLiteral("没有目标文字，实际 1h 30m，2 个本周行动，已展开"));
    context.goalText = QStringLiteral("交稿");
    EXPECT_EQ(reviewAccessibilityValue(context, 0, 0, false), QStringLiteral("交稿，实际 0m，0 个本周行动，已收起"));

    struct Case {
        std::optional<WeeklyTimeReferenceKind> kind;
        std::optional<std::int64_t> minutes;
        const char* text;
    };
    for (const Case& c : { Case { WeeklyTimeReferenceKind::maximum, 90, "最多投入 1h 30m" },
             Case { WeeklyTimeReferenceKind::desired, 60, "希望投入 1h" }, Case { WeeklyTimeReferenceKind::desired, {}, "没有时间参照" },
             Case { {}, 60, "没有时间参照" } }) {
        context.timeReferenceKind = c.kind;
        context.durationMinutes = c.minutes;
        EXPECT_EQ(timeReferenceText(context), QString::fromUtf8(c.text));
    }

    ActionTodo todo;
    todo.title = QStringLiteral("写提纲");
    const auto open = todoRow(todo);
    EXPECT_EQ(open.symbol, QStringLiteral("square"));
    EXPECT_EQ(open.target, ActionTodoState::completed);
    EXPECT_EQ(open.accessibleName, QStringLiteral("将 写提纲 标记为已完成"));
    todo.state = ActionTodoState::completed;
    const auto done = todoRow(todo);
    EXPECT_EQ(done.accessibleName, QStringLiteral("将 写提纲 恢复为仍打开"));
    EXPECT_TRUE(done.struckThrough && done.processed);
    todo.state = ActionTodoState::dropped;
    const auto dropped = todoRow(todo);
    EXPECT_FALSE(dropped.target);
    EXPECT_FALSE(dropped.struckThrough);
    EXPECT_EQ(dropped.stateText, QStringLiteral("已放下"));
}

TEST(WeeklyFeedbackPresentationTest, ComponentStatusLinesFollowPhaseAndContent)
{
    struct Case {
        ReportComponentPhase phase;
        bool content;
        const char* line;
    };
    const std::vector<Case> cases { { ReportComponentPhase::idle, false, "" }, { ReportComponentPhase::loading, true, "" },
        { ReportComponentPhase::ready, true, "" }, { ReportComponentPhase::empty, false, "Ivra 这次没有补充。" },
        { ReportComponentPhase::failed, false, "这部分暂时未能生成，可重试。" },
        { ReportComponentPhase::failed, true, "更新未完成，保留上次内容。" },
        { ReportComponentPhase::unavailable, true, "更新未完成，保留上次内容。" } };
    for (const Case& c : cases)
        EXPECT_EQ(componentStatusLine(c.phase, c.content).value_or(QString()), QString::fromUtf8(c.line));

    WeeklyFeedbackReport report;
    EXPECT_FALSE(showsCopyButton(report));
    report.suggestions = { { QStringLiteral("一条"), QString(), {}, {}, {} } };
    EXPECT_TRUE(showsCopyButton(report));
    EXPECT_EQ(copyButton(true).text, QStringLiteral("已复制"));
    EXPECT_EQ(copyButton(false).symbol, QStringLiteral("doc.on.doc"));
}

} // namespace
