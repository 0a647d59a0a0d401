#include "app/online/reports/DailyHandoffReportRequest.h"
#include "app/online/reports/ReportText.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "ReportTestBlocks.h"

namespace {

const Calendar shanghai(QStringLiteral("Asia/Shanghai"));

QDateTime at(int day, int hour, int minute = 0, int second = 0, int ms = 0)
{
    return shanghai.date(2026, 3, day, hour, minute, second)->addMSecs(ms);
}


DailyHandoffReportRequest::Inputs inputs()
{
    DailyHandoffReportRequest::Inputs in;
    in.requestId = QUuid(QStringLiteral("{aaaaaaaa-0000-0000-0000-000000000001}"));
    in.date = at(5, 12);
    in.now = at(6, 1);
    in.client = { QStringLiteral("0.1.0"), QStringLiteral("zh-Hans"), QStringLiteral("Asia/Shanghai") };
    return in;
}

TEST(DailyHandoffReportRequestTest, BlocksAreCutToTheThreeOClockDayAndNamedInOrder)
{
    auto in = inputs();
    in.blocks = {
        reportTestBlock(QStringLiteral("late"), at(5, 23, 40), at(6, 0, 35)),
        reportTestBlock(QStringLiteral("night"), at(6, 1, 10), at(6, 2, 30)),
        reportTestBlock(QStringLiteral("early"), at(5, 2, 0), at(5, 3, 30)),
        reportTestBlock(QStringLiteral("gone"), at(5, 9), at(5, 10), TimeBlockState::skipped),
        reportTestBlock(QStringLiteral("outside"), at(4, 9), at(4, 10)),
        reportTestBlock(QStringLiteral("tiny"), at(5, 12), at(5, 12, 0, 0, 400)),
        reportTestBlock(QStringLiteral("half"), at(5, 13), at(5, 13, 1, 30, 500), TimeBlockState::needsConfirmation),
        reportTestBlock(QStringLiteral("open"), at(6, 0, 50), std::nullopt, TimeBlockState::recording),
    };
    const auto request = DailyHandoffReportRequest::make(in, shanghai);
    struct Expect {
        const char* description;
        const char* timeRange;
        const char* relation;
        long long seconds;
    };
    const std::vector<Expect> expected {
        { "early", "03:00-03:30", "reviewDay", 1800 },
        { "tiny", "12:00-12:00", "reviewDay", 1 },
        { "half", "13:00-13:01", "reviewDay", 91 },
        { "late", "23:40-次日 00:35", "spansFollowingEarlyMorning", 3300 },
        { "记录中", "次日 00:50-01:00", "followingEarlyMorning", 600 },
        { "night", "次日 01:10-02:30", "followingEarlyMorning", 4800 },
    };
    ASSERT_EQ(request.blocks.size(), expected.size());
    long long total = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& b = request.blocks[i];
        EXPECT_EQ(b.sourceId, QStringLiteral("b%1").arg(i + 1));
        EXPECT_EQ(b.description, QString::fromUtf8(expected[i].description));
        EXPECT_EQ(b.timeRange, QString::fromUtf8(expected[i].timeRange)) << i;
        EXPECT_EQ(b.dayRelation, QString::fromUtf8(expected[i].relation)) << i;
        EXPECT_EQ(b.durationSeconds, expected[i].seconds) << i;
        total += expected[i].seconds;
    }
    EXPECT_EQ(request.totalDurationSeconds, total);
    EXPECT_EQ(request.blockCount, 6);
    EXPECT_EQ(request.pendingCount, 2); // needs confirmation and recording
    EXPECT_EQ(request.sourceBlockIDs().at(QStringLiteral("b4")), in.blocks[0].id);
}

TEST(DailyHandoffReportRequestTest, TheJsonLeavesAbsentFieldsAndLocalIdentifiersOut)
{
    auto in = inputs();
    ActionTodo todo;
    todo.id = QUuid::createUuid();
    todo.title = QStringLiteral("  写周报  ");
    todo.createdAt = at(5, 8);
    in.todos = { todo };
    in.coreTodoID = todo.id;
    in.selectedTodoIDs = { todo.id };
    DailyReview previous;
    previous.progressDecision = DailyProgressDecision::notProvided();
    in.previousReview = previous;
    DailyCloseDraft draft;
    draft.progressDecision = DailyProgressDecision::noClearProgress();
    in.draft = draft;
    const auto request = DailyHandoffReportRequest::make(in, shanghai);
    const auto bytes = request.encoded();
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(bytes->startsWith("{\"blockCount\":0,\"blocks\":[],\"client\":{\"appVersion\":\"0.1.0\""));
    const QJsonObject root = QJsonDocument::fromJson(*bytes).object();
    EXPECT_FALSE(root.contains(QStringLiteral("generationBatchId")));
    EXPECT_FALSE(root.contains(QStringLiteral("component")));
    EXPECT_FALSE(root.contains(QStringLiteral("draftContext")));
    EXPECT_EQ(root.value(QStringLiteral("priorHandoff")).toObject(), QJsonObject());
    const QJsonObject sent = root.value(QStringLiteral("todos")).toArray().first().toObject();
    EXPECT_EQ(sent.value(QStringLiteral("title")).toString(), QStringLiteral("写周报"));
    EXPECT_EQ(sent.value(QStringLiteral("role")).toString(), QStringLiteral("core"));
    EXPECT_FALSE(sent.contains(QStringLiteral("localTodoID")));
    EXPECT_FALSE(bytes->contains(todo.id.toString(QUuid::WithoutBraces).toUpper().toLatin1()));
}

TEST(ReportTextTest, CutsCountUserPerceivedCharactersAndRoundHalvesAway)
{
    const QString family = QStringLiteral("👨‍👩‍👧"); // one character, several code points
    EXPECT_EQ(ReportText::cut(QStringLiteral("  ") + family + family + QStringLiteral("ab "), 2), family + family);
    EXPECT_EQ(ReportText::cut(QStringLiteral("e\u0301x"), 1), QStringLiteral("e\u0301"));
    EXPECT_FALSE(ReportText::optionalBounded(QStringLiteral("   "), 5));
    EXPECT_EQ(ReportText::roundedSeconds(0.4), 0);
    EXPECT_EQ(ReportText::roundedSeconds(90.5), 91);
    EXPECT_EQ(ReportText::roundedSeconds(2.5), 3);
}

} // namespace
