#include "core/insights/InsightFixtures.h"
#include "core/insights/InsightQuestion.h"

#include <gtest/gtest.h>

using namespace InsightFixtures;
using Q = InsightQuestion;

// Routing typed text to one question, the prompts per range and the drawer's chips.

namespace {

const QDateTime now = at(2026, 3, 4, 10); // a Wednesday

InsightProjection todayRange() { return project(day(now, now), {}); }
InsightProjection yesterdayRange() { return project(day(at(2026, 3, 3), now), {}); }
InsightProjection currentWeek() { return project(week(now, now), {}); }
InsightProjection pastWeek() { return project(week(at(2026, 2, 23), now), {}); }

} // namespace

TEST(InsightQuestion, RoutesByRange)
{
    struct Case {
        const char* text;
        InsightProjection (*range)();
        Q question;
    } cases[] = {
        { " 总结 今天？ ", todayRange, Q::summary },
        { "总结今日", todayRange, Q::summary },
        { "今天", todayRange, Q::summary },
        { "今天", yesterdayRange, Q::unsupported },
        { "今天", currentWeek, Q::explore },
        { "今天", pastWeek, Q::unsupported },
        { "关闭 AI 通知", todayRange, Q::openSettings },
        { "设置方向", todayRange, Q::maintainDirection },
        { "方向是什么", todayRange, Q::explore },
        { "原始窗口", todayRange, Q::inspectRecords },
        { "修改这个时间块", todayRange, Q::correctData },
        { "修改一下", todayRange, Q::correctData },
        { "为什么今天效率低", todayRange, Q::unsupported },
        { "天气怎么样", todayRange, Q::unsupported },
        { "昨天怎么样", todayRange, Q::unsupported },
        { "昨天怎么样", yesterdayRange, Q::explore },
        { "本周怎么样", todayRange, Q::unsupported },
        { "本周怎么样", currentWeek, Q::explore },
        { "本周怎么样", pastWeek, Q::unsupported },
        { "本周有什么节奏", currentWeek, Q::patterns },
        { "这周有什么节奏", currentWeek, Q::explore },
        { "本周有什么节奏", pastWeek, Q::unsupported },
        { "这 周有什么节奏", currentWeek, Q::patterns },
        { "这 周有什么节奏", pastWeek, Q::unsupported },
        { "这 周有什么节奏", todayRange, Q::unsupported },
        { "", todayRange, Q::unsupported },
        { "  ？！ ", todayRange, Q::unsupported },
    };
    for (const auto& c : cases)
        EXPECT_EQ(InsightQuestions::route(QString::fromUtf8(c.text), c.range()), c.question) << c.text;
}

TEST(InsightQuestion, PromptsAndTheRefusalFollowTheRange)
{
    EXPECT_EQ(InsightQuestions::prompt(Q::focus, todayRange()), QStringLiteral("今天的 Focus 情况怎样？"));
    EXPECT_EQ(InsightQuestions::prompt(Q::stable, yesterdayRange()), QStringLiteral("这一天哪段最稳定？"));
    EXPECT_EQ(InsightQuestions::prompt(Q::summary, pastWeek()), QStringLiteral("总结这一周"));
    EXPECT_TRUE(InsightQuestions::prompt(Q::explore, todayRange()).isEmpty());
    EXPECT_EQ(InsightQuestions::answer(Q::unsupported, todayRange()),
        QStringLiteral("我只能解释当前时间数据，不能回答这个问题。可以试试“总结今天”“时间主要流向哪里”或“哪些时间还没确认”。"));
    EXPECT_EQ(InsightQuestions::normalizedPrompt(QStringLiteral("今天的 Focus 情况怎样？")), QStringLiteral("今天的focus情况怎样"));
}

TEST(InsightQuestion, OnlineQuestionsNeedEnoughData)
{
    for (const Q q : { Q::summary, Q::primaryFlow, Q::explore, Q::correctData, Q::unsupported })
        EXPECT_FALSE(InsightQuestions::canAskOnline(q, todayRange()));
    const Theme alpha = project(1, QStringLiteral("Alpha"));
    const auto ready = project(day(now, now),
        { block(1, at(2026, 3, 4, 7), at(2026, 3, 4, 8), alpha), block(2, at(2026, 3, 4, 8), at(2026, 3, 4, 9), alpha),
            block(3, at(2026, 3, 4, 9), at(2026, 3, 4, 9, 30), alpha, TimeBlockLabel::coding,
                TimeBlockState::needsConfirmation) });
    EXPECT_TRUE(InsightQuestions::canAskOnline(Q::summary, ready));
    EXPECT_FALSE(InsightQuestions::canAskOnline(Q::focus, ready));
    EXPECT_FALSE(InsightQuestions::canAskOnline(Q::openSettings, ready));
    EXPECT_EQ(InsightQuestions::source(Q::pending, ready)->label, QStringLiteral("未确认 · 1 段"));
    EXPECT_EQ(InsightQuestions::drawerSuggested(ready),
        (std::vector<Q> { Q::summary, Q::primaryFlow, Q::stable, Q::pending }));
    EXPECT_EQ(InsightQuestions::drawerSuggested(todayRange()), (std::vector<Q> { Q::summary, Q::patterns }));
}
