#include "timeline/TimeBlockDraftSummary.h"

#include "TimelineFixtures.h"

#include <gtest/gtest.h>

namespace {

using namespace TimeBlockDraftGenerator;
using Fixture::at;

TimeBlock makeBlock(const QString& title, TimeBlockState state, TimeBlockLabel label, const QDateTime& start,
    std::optional<QDateTime> end, bool switched = false)
{
    TimeBlock b;
    b.id = Fixture::id(title);
    b.title = title;
    b.state = state;
    b.label = label;
    b.startAt = start;
    b.endAt = end;
    if (switched)
        b.evidence.push_back({ Fixture::id("s"), EvidenceKind::switchFrequency, "切换", "1 次", std::nullopt });
    return b;
}

class Summary : public ::testing::Test {
protected:
    Calendar shanghai { QStringLiteral("Asia/Shanghai") };
};

TEST_F(Summary, EmptyDay)
{
    const auto s = summary({}, at(4, 0), shanghai); // 12:00 on Wednesday 5 March in Shanghai
    EXPECT_EQ(s.dateTitle, "今天 · 3月5日 · 周三");
    EXPECT_EQ(s.currentFocus, "未开始 · 0m");
    EXPECT_EQ(s.pendingCount, 0);
    EXPECT_EQ(s.entertainmentDelta, "0m");
    EXPECT_EQ(s.insight, "来自本机实时记录");
}

TEST_F(Summary, BeforeThreeTheDayIsNamedByTheEveningsDate)
{
    // 02:07 on Thursday 6 March in Shanghai still belongs to Wednesday's 03:00 day.
    const QDateTime night = *shanghai.date(2025, 3, 6, 2, 7);
    EXPECT_EQ(summary({}, night, shanghai).dateTitle, "今天 · 3月5日 · 周三");
    EXPECT_EQ(summary({}, night.addSecs(53 * 60), shanghai).dateTitle, "今天 · 3月6日 · 周四");
}

TEST_F(Summary, DateTitleInTheCalendarsZone)
{
    // 23:30 UTC on 15 December 2026 is already Wednesday 16 December in Shanghai.
    const QDateTime late(QDate(2026, 12, 15), QTime(23, 30), Qt::UTC);
    EXPECT_EQ(dateTitle(late, Calendar(QStringLiteral("UTC"))), "今天 · 12月15日 · 周二");
    EXPECT_EQ(dateTitle(late, shanghai), "今天 · 12月16日 · 周三");
    const QDateTime sunday(QDate(2025, 3, 9), QTime(12, 0), Qt::UTC);
    EXPECT_EQ(dateTitle(sunday, shanghai), "今天 · 3月9日 · 周日");
}

TEST_F(Summary, DateTitleDayIsTheCalendarsOwnFormat)
{
    // Across zones, clock changes, month and year ends and the date line.
    const std::vector<QString> zones { "UTC", "Asia/Shanghai", "America/New_York", "Pacific/Kiritimati",
        "Pacific/Pago_Pago", "Europe/London", "Australia/Lord_Howe" };
    const std::vector<QDateTime> moments { QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59), Qt::UTC),
        QDateTime(QDate(2027, 1, 1), QTime(0, 0), Qt::UTC), QDateTime(QDate(2025, 3, 9), QTime(6, 59), Qt::UTC),
        QDateTime(QDate(2025, 3, 30), QTime(1, 0), Qt::UTC), QDateTime(QDate(2024, 2, 29), QTime(12, 0), Qt::UTC),
        QDateTime(QDate(2025, 10, 5), QTime(15, 30), Qt::UTC), QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC) };
    for (const QString& zone : zones) {
        const Calendar calendar(zone);
        for (const QDateTime& moment : moments) {
            const QString title = dateTitle(moment, calendar);
            const QString day = calendar.format(moment, QStringLiteral("M月d日"));
            EXPECT_TRUE(title.startsWith(QStringLiteral("今天 · ") + day + QStringLiteral(" · ")))
                << zone.toStdString() << " " << moment.toString(Qt::ISODate).toStdString() << " " << title.toStdString();
        }
    }
}

TEST_F(Summary, CurrentFocusIsTheLastRecordingBlock)
{
    const QDateTime now = at(12, 0);
    const auto s = summary({ makeBlock("早", TimeBlockState::recording, TimeBlockLabel::coding, at(9, 0), std::nullopt),
                               makeBlock("晚", TimeBlockState::recording, TimeBlockLabel::coding, at(11, 59, 50), std::nullopt),
                               makeBlock("done", TimeBlockState::confirmed, TimeBlockLabel::coding, at(10, 0), at(11, 0)) },
        now, shanghai);
    EXPECT_EQ(s.currentFocus, "晚 · 10s");
    const auto future = summary(
        { makeBlock("将来", TimeBlockState::recording, TimeBlockLabel::coding, at(12, 5), std::nullopt) }, now, shanghai);
    EXPECT_EQ(future.currentFocus, "将来 · 1s");
}

TEST_F(Summary, PendingEntertainmentAndInsight)
{
    const QDateTime now = at(12, 0);
    const auto s = summary(
        {
            makeBlock("a", TimeBlockState::needsConfirmation, TimeBlockLabel::unclear, at(8, 0), at(8, 10)),
            makeBlock("b", TimeBlockState::idle, TimeBlockLabel::unclear, at(8, 10), at(8, 20)),
            makeBlock("c", TimeBlockState::mergeSuggested, TimeBlockLabel::coding, at(8, 20), at(8, 30)),
            makeBlock("d", TimeBlockState::confirmed, TimeBlockLabel::coding, at(8, 30), at(8, 40), true),
            makeBlock("e", TimeBlockState::skipped, TimeBlockLabel::entertainment, at(9, 0), at(9, 30)),
            makeBlock("f", TimeBlockState::deviated, TimeBlockLabel::entertainment, at(10, 0), at(10, 0, 0.2)),
            makeBlock("g", TimeBlockState::recording, TimeBlockLabel::entertainment, at(11, 30), std::nullopt),
        },
        now, shanghai);
    EXPECT_EQ(s.pendingCount, 3);
    EXPECT_EQ(s.entertainmentDelta, "1h"); // 30 min + 1 s + 30 min open up to now
    EXPECT_EQ(s.insight, "已有真实切换记录");

    const auto tiny = summary(
        { makeBlock("f", TimeBlockState::confirmed, TimeBlockLabel::entertainment, at(10, 0), at(10, 0, 0.2)) }, now,
        shanghai);
    EXPECT_EQ(tiny.entertainmentDelta, "1s");
    EXPECT_EQ(tiny.insight, "来自本机实时记录");
}

} // namespace
