#include "app/online/reports/WeeklyFeedbackReportRequest.h"

#include "core/planning/WeekPlanCalendar.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "ReportTestBlocks.h"

namespace {

const Calendar shanghai(QStringLiteral("Asia/Shanghai"));

// Monday 2 March 2026 to Monday 9 March.
QDateTime at(int day, int hour, int minute = 0, int second = 0, int ms = 0)
{
    return shanghai.date(2026, 3, day, hour, minute, second)->addMSecs(ms);
}

QUuid id(int n)
{
    return QUuid(QStringLiteral("{00000000-0000-0000-0000-%1}").arg(n, 12, 10, QLatin1Char('0')));
}


WeeklyFeedbackReportRequest::Inputs inputs()
{
    WeeklyFeedbackReportRequest::Inputs in;
    in.requestId = QUuid(QStringLiteral("{aaaaaaaa-0000-0000-0000-00000000000a}"));
    in.interval = *WeekPlanCalendar::interval(QStringLiteral("2026-03-02"), shanghai);
    in.now = at(12, 9); // the week is over
    in.client = { QStringLiteral("0.1.0"), QStringLiteral("zh-Hans"), QStringLiteral("Asia/Shanghai") };
    return in;
}

TEST(WeeklyFeedbackReportRequestTest, BlocksAreCutToTheWeekAndToNow)
{
    auto in = inputs();
    in.now = at(6, 12); // Friday noon: the current week counts up to now
    Theme writing { id(1), QStringLiteral("写作") };
    Theme reading { id(2), QStringLiteral("阅读") };
    auto shared = reportTestBlock(QStringLiteral("shared"), at(3, 9), at(3, 10));
    shared.theme = writing;
    shared.secondaryProjectAllocation = TimeBlockProjectAllocation { reading, 0.4 };
    in.blocks = {
        reportTestBlock(QStringLiteral("open"), at(6, 11), std::nullopt, TimeBlockState::recording),
        reportTestBlock(QStringLiteral("before"), at(1, 23), at(2, 1)),
        reportTestBlock(QStringLiteral("night"), at(4, 23, 30), at(5, 0, 30), TimeBlockState::deviated),
        reportTestBlock(QStringLiteral("overlap"), at(4, 23, 50), at(5, 0, 40), TimeBlockState::needsConfirmation),
        reportTestBlock(QStringLiteral("tiny"), at(3, 12), at(3, 12, 0, 0, 400)),
        reportTestBlock(QStringLiteral("half"), at(3, 13), at(3, 13, 1, 30, 500)),
        reportTestBlock(QStringLiteral("gone"), at(3, 14), at(3, 15), TimeBlockState::skipped),
        reportTestBlock(QStringLiteral("past now"), at(6, 11, 30), at(6, 13)),
        reportTestBlock(QStringLiteral("after now"), at(6, 12, 30), at(6, 13)),
        shared,
    };
    const auto request = WeeklyFeedbackReportRequest::make(in, shanghai);
    struct Expect {
        const char* description;
        const char* day;
        const char* timeRange;
        long long seconds;
        const char* certainty;
    };
    const std::vector<Expect> expected {
        { "before", "2026-03-02", "00:00-01:00", 3600, "confirmed" },
        { "shared", "2026-03-03", "09:00-10:00", 3600, "confirmed" },
        { "tiny", "2026-03-03", "12:00-12:00", 1, "confirmed" },
        { "half", "2026-03-03", "13:00-13:01", 91, "confirmed" },
        { "night", "2026-03-04", "23:30-00:30", 3600, "confirmed" },
        { "overlap", "2026-03-04", "23:50-00:40", 3000, "pending" },
        { "记录中", "2026-03-06", "11:00-12:00", 3600, "recording" },
        { "past now", "2026-03-06", "11:30-12:00", 1800, "confirmed" },
    };
    ASSERT_EQ(request.blocks.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& b = request.blocks[i];
        EXPECT_EQ(b.sourceId, QStringLiteral("b%1").arg(i + 1));
        EXPECT_EQ(b.description, QString::fromUtf8(expected[i].description)) << i;
        EXPECT_EQ(b.day, QString::fromLatin1(expected[i].day)) << i;
        EXPECT_EQ(b.timeRange, QString::fromLatin1(expected[i].timeRange)) << i;
        EXPECT_EQ(b.durationSeconds, expected[i].seconds) << i;
        EXPECT_EQ(b.certainty, QString::fromLatin1(expected[i].certainty)) << i;
    }
    EXPECT_EQ(request.blocks[1].project, QStringLiteral("写作 / 阅读"));
    EXPECT_EQ(request.blocks[0].localStartAt, at(2, 0));
    EXPECT_EQ(request.sourceDates().at(in.blocks[1].id), at(2, 0));
    EXPECT_EQ(request.sourceBlockIDs().at(QStringLiteral("b5")), in.blocks[2].id);
    // Overlaps count once, and 0.4 s and 90.5 s add up before the sum is rounded.
    EXPECT_EQ(request.totalRecordedSeconds, 3600 + 3600 + 91 + 4200 + 3600);
    EXPECT_EQ(request.blockCount, 8);
    EXPECT_EQ(request.pendingCount, 2);
}

TEST(WeeklyFeedbackReportRequestTest, OnlyTheEarliestSixtyBlocksAreConsidered)
{
    auto in = inputs();
    for (int i = 0; i < 10; ++i) // before the week: they use up places
        in.blocks.push_back(reportTestBlock(QStringLiteral("old %1").arg(i), at(1, 10, i), at(1, 10, i + 1)));
    for (int i = 0; i < 60; ++i)
        in.blocks.push_back(reportTestBlock(QStringLiteral("in %1").arg(i), at(3, 8) .addSecs(i * 120), at(3, 8).addSecs(i * 120 + 60)));
    const auto request = WeeklyFeedbackReportRequest::make(in, shanghai);
    ASSERT_EQ(request.blocks.size(), 50u);
    EXPECT_EQ(request.blocks.back().description, QStringLiteral("in 49"));
    EXPECT_EQ(request.blocks.back().sourceId, QStringLiteral("b50"));

    // Equal starts go by identifier text, whatever the order they come in.
    auto tied = inputs();
    tied.blocks = { reportTestBlock(QStringLiteral("second"), at(3, 9), at(3, 10)), reportTestBlock(QStringLiteral("first"), at(3, 9), at(3, 10)) };
    tied.blocks[0].id = id(2);
    tied.blocks[1].id = id(1);
    EXPECT_EQ(WeeklyFeedbackReportRequest::make(tied, shanghai).blocks.front().description, QStringLiteral("first"));

    auto empty = inputs();
    empty.blocks = { reportTestBlock(QStringLiteral("next week"), at(10, 9), at(10, 10)) };
    const auto none = WeeklyFeedbackReportRequest::make(empty, shanghai);
    EXPECT_EQ(none.blockCount, 0);
    EXPECT_EQ(none.totalRecordedSeconds, 0);
}

TEST(WeeklyFeedbackReportRequestTest, ProjectsWithAContextComeFirstInContextOrder)
{
    auto in = inputs();
    const auto direction = [](int n, const char* name) {
        Direction d;
        d.id = id(n);
        d.name = QString::fromUtf8(name);
        return d;
    };
    in.directions = { direction(1, "写作"), direction(2, "阅读"), direction(3, "运动"), direction(4, "家务") };
    const auto context = [](int n, std::int64_t order) {
        ProjectWeeklyContext c;
        c.projectID = id(n);
        c.order = order;
        return c;
    };
    in.contexts = { context(1, 2), context(2, 0), context(3, 1) };
    in.contexts[1].goalText = QStringLiteral("  读完一本书  ");
    in.contexts[1].timeReferenceKind = WeeklyTimeReferenceKind::desired;
    in.contexts[1].durationMinutes = 300;
    in.allocation.projects = { { id(9), 9000 }, { id(1), 7200.5 }, { id(4), 600 }, { id(5), 600 } };
    in.allocation.unassignedDuration = 100;
    const auto request = WeeklyFeedbackReportRequest::make(in, shanghai);
    struct Expect {
        int project;
        const char* name;
        long long seconds;
        bool planned;
    };
    const std::vector<Expect> expected {
        { 2, "阅读", 0, true },
        { 3, "运动", 0, true },
        { 1, "写作", 7201, true },
        { 9, "已移除的 Project", 9000, false },
        { 4, "家务", 600, false },
        { 5, "已移除的 Project", 600, false }, // equal time: by identifier
    };
    ASSERT_EQ(request.projects.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& p = request.projects[i];
        EXPECT_EQ(p.sourceId, QStringLiteral("p%1").arg(i + 1));
        EXPECT_EQ(p.localProjectID, id(expected[i].project)) << i;
        EXPECT_EQ(p.name, QString::fromUtf8(expected[i].name)) << i;
        EXPECT_EQ(p.durationSeconds, expected[i].seconds) << i;
        EXPECT_EQ(p.planned, expected[i].planned) << i;
    }
    EXPECT_EQ(request.projects[0].goalText, QStringLiteral("读完一本书"));
    EXPECT_EQ(request.projects[0].timeReferenceKind, QStringLiteral("desired"));
    EXPECT_EQ(request.projects[0].durationMinutes, 300);
    EXPECT_FALSE(request.projects[1].timeReferenceKind);
}

TEST(WeeklyFeedbackReportRequestTest, TodosOfTheWeekWithAProjectAreSentInCreationOrder)
{
    auto in = inputs();
    Direction writing;
    writing.id = id(1);
    writing.name = QStringLiteral("写作");
    in.directions = { writing };
    struct Case {
        const char* title;
        std::optional<QUuid> project;
        ActionTodoAddress address;
        ActionTodoState state;
        bool sent;
    };
    const std::vector<Case> cases {
        { "week, dropped", id(1), ActionTodoAddress::week(QStringLiteral("2026-03-02")), ActionTodoState::dropped, true },
        { "no project", std::nullopt, ActionTodoAddress::day(QStringLiteral("2026-03-03")), ActionTodoState::open, false },
        { "next week's day", id(1), ActionTodoAddress::day(QStringLiteral("2026-03-09")), ActionTodoState::open, false },
        { "sunday", id(7), ActionTodoAddress::day(QStringLiteral("2026-03-08")), ActionTodoState::completed, true },
        { "last week", id(1), ActionTodoAddress::week(QStringLiteral("2026-02-23")), ActionTodoState::open, false },
        { "unreadable day", id(1), ActionTodoAddress::day(QStringLiteral("someday")), ActionTodoState::open, false },
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        ActionTodo todo;
        todo.id = id(100 + static_cast<int>(i));
        todo.title = QString::fromUtf8(cases[i].title);
        todo.projectID = cases[i].project;
        todo.address = cases[i].address;
        todo.state = cases[i].state;
        todo.createdAt = at(2, 8).addSecs(-static_cast<int>(i) * 60); // later cases are older
        todo.stateChangedAt = at(4, 22);
        in.todos.push_back(todo);
    }
    const auto request = WeeklyFeedbackReportRequest::make(in, shanghai);
    ASSERT_EQ(request.todos.size(), 2u);
    EXPECT_EQ(request.todoCount, 2);
    const auto& first = request.todos[0];
    EXPECT_EQ(first.title, QStringLiteral("sunday"));
    EXPECT_EQ(first.project, QStringLiteral("已移除的 Project"));
    EXPECT_EQ(first.state, QStringLiteral("completed"));
    EXPECT_EQ(first.addressKind, QStringLiteral("day"));
    EXPECT_EQ(first.addressKey, QStringLiteral("2026-03-08"));
    EXPECT_EQ(first.stateChangedDay, QStringLiteral("2026-03-04"));
    EXPECT_EQ(request.todos[1].title, QStringLiteral("week, dropped"));
    EXPECT_EQ(request.todos[1].state, QStringLiteral("dropped"));
    EXPECT_EQ(request.todos[1].addressKind, QStringLiteral("week"));
    EXPECT_EQ(request.sourceTodoIDs().at(QStringLiteral("t2")), id(100));
}

TEST(WeeklyFeedbackReportRequestTest, ReviewsKeepTheirNumbersWhenOneIsLeftOut)
{
    auto in = inputs();
    for (int day = 8; day >= 1; --day) { // 1 March is the week before
        DailyReview review;
        review.id = id(200 + day);
        review.localDateKey = QStringLiteral("2026-03-%1").arg(day, 2, 10, QLatin1Char('0'));
        review.progressDecision = DailyProgressDecision::makeText(QStringLiteral(" 第%1天 ").arg(day));
        in.reviews.push_back(review);
    }
    auto& blank = in.reviews[8 - 4]; // 4 March, the week's third review
    blank.progressDecision = DailyProgressDecision::notProvided();
    blank.signalText = QStringLiteral("   ");
    in.reviews[8 - 5].progressDecision = DailyProgressDecision::noClearProgress();
    in.reviews[8 - 6].progressDecision = DailyProgressDecision::notProvided();
    in.reviews[8 - 6].signalText = QStringLiteral(" 累 ");
    const auto request = WeeklyFeedbackReportRequest::make(in, shanghai);
    std::vector<QString> ids;
    for (const auto& review : request.reviews)
        ids.push_back(review.sourceId);
    EXPECT_EQ(ids, (std::vector<QString> { "r1", "r2", "r4", "r5", "r6", "r7" }));
    EXPECT_EQ(request.reviewCount, 6);
    EXPECT_EQ(request.reviews[0].day, QStringLiteral("2026-03-02"));
    EXPECT_EQ(request.reviews[0].progressDecision, QStringLiteral("第2天"));
    EXPECT_EQ(request.reviews[2].progressDecision, QStringLiteral("没有明显推进"));
    EXPECT_FALSE(request.reviews[3].progressDecision);
    EXPECT_EQ(request.reviews[3].signalText, QStringLiteral("累"));
    EXPECT_EQ(request.sourceReviewIDs().at(QStringLiteral("r4")), id(205));
}

TEST(WeeklyFeedbackReportRequestTest, UnassignedTimeStaysWithinTheRecordedTime)
{
    struct Case {
        double unassigned;
        long long sent;
    };
    for (const Case& c : { Case { 5000, 3600 }, Case { -20, 0 }, Case { 1200.5, 1201 } }) {
        auto in = inputs();
        in.blocks = { reportTestBlock(QStringLiteral("hour"), at(3, 9), at(3, 10)) };
        in.allocation.unassignedDuration = c.unassigned;
        EXPECT_EQ(WeeklyFeedbackReportRequest::make(in, shanghai).unassignedDurationSeconds, c.sent) << c.unassigned;
    }
    // Touching pairs merge; a pair inside another adds nothing.
    EXPECT_EQ(WeeklyFeedbackReportRequest::unionDuration(
                  { { at(3, 10), at(3, 11) }, { at(3, 9), at(3, 10) }, { at(3, 9, 30), at(3, 9, 40) } }),
        7200);
    EXPECT_EQ(WeeklyFeedbackReportRequest::unionDuration({}), 0);
}

TEST(WeeklyFeedbackReportRequestTest, TheJsonHasSortedKeysAndLeavesAbsentFieldsOut)
{
    auto in = inputs();
    in.previousAdjustment = QStringLiteral("   ");
    in.blocks = { reportTestBlock(QStringLiteral("hour"), at(3, 9), at(3, 10)) };
    const auto snapshot = WeeklyFeedbackReportRequest::make(in, shanghai);
    EXPECT_EQ(snapshot.requestId, QStringLiteral("AAAAAAAA-0000-0000-0000-00000000000A"));
    EXPECT_EQ(snapshot.weekStart, QStringLiteral("2026-03-02"));
    EXPECT_EQ(snapshot.weekEnd, QStringLiteral("2026-03-08"));
    const auto bytes = snapshot.encoded();
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(bytes->startsWith("{\"blockCount\":1,\"blocks\":[{\"certainty\":\"confirmed\",\"day\":\"2026-03-03\""
                                  ",\"description\":\"hour\",\"durationSeconds\":3600,\"sourceId\":\"b1\""))
        << bytes->constData();
    const QJsonObject root = QJsonDocument::fromJson(*bytes).object();
    for (const char* key : { "generationBatchId", "component", "previousAdjustment" })
        EXPECT_FALSE(root.contains(QLatin1String(key))) << key;
    EXPECT_FALSE(bytes->contains(in.blocks[0].id.toString(QUuid::WithoutBraces).toUpper().toLatin1()));
    EXPECT_FALSE(bytes->contains("localBlockID") || bytes->contains("localStartAt"));

    const auto component = snapshot.forComponent(
        QUuid(QStringLiteral("{cccccccc-0000-0000-0000-000000000001}")), id(77), WeeklyFeedbackReportComponent::nextWeek);
    const QJsonObject sent = QJsonDocument::fromJson(*component.encoded()).object();
    EXPECT_EQ(sent.value(QStringLiteral("component")).toString(), QStringLiteral("nextWeek"));
    EXPECT_EQ(sent.value(QStringLiteral("generationBatchId")).toString(), QStringLiteral("00000000-0000-0000-0000-000000000077"));
    EXPECT_EQ(sent.value(QStringLiteral("requestId")).toString(), QStringLiteral("CCCCCCCC-0000-0000-0000-000000000001"));
    EXPECT_EQ(sent.value(QStringLiteral("blocks")), root.value(QStringLiteral("blocks")));
}

} // namespace
