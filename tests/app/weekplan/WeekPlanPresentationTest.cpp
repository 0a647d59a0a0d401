#include "app/weekplan/DurationText.h"
#include "app/weekplan/WeekPlanPagePresentation.h"

#include <gtest/gtest.h>

namespace {

using DurationText::UnitStyle;

TEST(DurationTextTest, ReadsHoursAndMinutesTheCLocaleWay)
{
    const struct {
        const char* typed;
        std::optional<std::int64_t> minutes;
    } cases[] = {
        { "1.5h", 90 }, { "90m", 90 }, { "90M", 90 }, { "1.5", 90 }, { " \t1.5H\t ", 90 }, { "2", 120 },
        { ".5h", 30 }, { "0.5m", 1 }, { "-1h", -60 }, { "1e1m", 10 }, { "0x1.8p0h", 90 }, { "200h", 12000 },
        { "1,5h", std::nullopt }, { "1.5 h", std::nullopt }, { "h", std::nullopt }, { "1h30m", std::nullopt },
        { "", std::nullopt }, { "\n1h", std::nullopt }, { "inf", std::nullopt }, { "nanh", std::nullopt },
        { "1e300h", std::nullopt }, { "１h", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DurationText::parse(QString::fromUtf8(c.typed)), c.minutes) << c.typed;
}

TEST(DurationTextTest, WritesHoursWithOneDecimalRoundingHalvesToEven)
{
    const struct {
        std::int64_t minutes;
        const char* compact;
        const char* full;
        const char* editing;
    } cases[] = {
        { 90, "1.5h", "1.5 小时", "1.5" }, { 120, "2h", "2 小时", "2" }, { 100, "1.7h", "1.7 小时", "1.7" },
        { 15, "0.2h", "0.2 小时", "0.2" }, { 45, "0.8h", "0.8 小时", "0.8" }, { 240, "4h", "4 小时", "4" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DurationText::display(c.minutes, UnitStyle::compact), QString::fromUtf8(c.compact));
        EXPECT_EQ(DurationText::display(c.minutes, UnitStyle::full), QString::fromUtf8(c.full));
        EXPECT_EQ(DurationText::decimalHours(c.minutes), QString::fromUtf8(c.editing));
    }
}

TEST(WeekPlanPagePresentationTest, TitlesNameTheWeeksDaysWithoutTheYear)
{
    const Calendar calendar(QStringLiteral("Asia/Shanghai"));
    const struct {
        const char* key;
        const char* title;
    } cases[] = {
        { "2025-03-03", "3月3日 - 9日" },
        { "2025-03-31", "3月31日 - 4月6日" },
        { "2024-12-30", "12月30日 - 1月5日" },
        { "week", "week" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(WeekPlanPagePresentation::weekTitle(QString::fromLatin1(c.key), calendar), QString::fromUtf8(c.title));
    EXPECT_EQ(WeekPlanPagePresentation::contextPanelWidth(1119.5), 340);
    EXPECT_EQ(WeekPlanPagePresentation::contextPanelWidth(1120), 380);
}

TEST(WeekPlanPagePresentationTest, DeleteMessageCountsTheTodosThatStay)
{
    auto todos = [](std::initializer_list<ActionTodoState> states) {
        std::vector<ActionTodo> result;
        for (const auto state : states) {
            ActionTodo todo;
            todo.state = state;
            result.push_back(todo);
        }
        return result;
    };
    using S = ActionTodoState;
    EXPECT_EQ(WeekPlanPagePresentation::deleteMessage(todos({ S::open, S::open, S::open, S::completed, S::dropped }),
                  QStringLiteral("写作")),
        QStringLiteral("目标会被移除；下面的 4 个 Todo 仍保留为 写作 的 This Week Todo。"));
    EXPECT_EQ(WeekPlanPagePresentation::deleteMessage(todos({ S::open }), std::nullopt),
        QStringLiteral("目标会被移除；下面的 1 个 Todo 仍保留为 这个 Project 的 This Week Todo。"));
    EXPECT_EQ(WeekPlanPagePresentation::deleteMessage(todos({ S::dropped }), QStringLiteral("写作")),
        QStringLiteral("目标会从本周目标和本周方向中移除。"));
}

TEST(WeekPlanPagePresentationTest, RailAndJudgmentLines)
{
    QStringList titles;
    for (const auto& item : WeekPlanPagePresentation::contextItems())
        titles << item.title + (item.startsNewGroup ? QStringLiteral("|") : QString());
    EXPECT_EQ(titles, (QStringList { "上周留下", "本周目标", "习惯|", "Backlog" }));
    EXPECT_TRUE(WeekPlanPagePresentation::contextTitle(WeekPlanContextSource::previousJudgment).isEmpty());
    EXPECT_EQ(WeekPlanPagePresentation::judgmentLines(QStringLiteral("a\r\nb\rc\n\nd")),
        (QStringList { "a", "b", "c", "", "d" }));
}

} // namespace
