#include "core/planning/ThoughtsPresentationState.h"
#include "core/planning/ThoughtsProjection.h"
#include "core/planning/ThoughtsWeekPresentation.h"

#include "PlanningTestSupport.h"

using namespace planning_test;

namespace {

const Calendar shanghai(QStringLiteral("Asia/Shanghai"));
const Calendar berlin(QStringLiteral("Europe/Berlin"));
const QString key = QStringLiteral("2025-03-05");

QDateTime at(int hour, int minute = 0)
{
    return local(shanghai, 2025, 3, 5, hour, minute);
}

TimeBlock noted(int n, const QDateTime& start, std::optional<QDateTime> end, std::optional<QString> note)
{
    TimeBlock b;
    b.id = id(n);
    b.startAt = start;
    b.endAt = std::move(end);
    b.title = QStringLiteral("Writing");
    b.userNote = std::move(note);
    return b;
}

ActionTodo notedTodo(int n, const QDateTime& created, std::optional<QString> note)
{
    ActionTodo t = todo(id(n), ActionTodoAddress::day(key), ActionTodoState::open, created);
    t.title = QStringLiteral("Call");
    t.note = std::move(note);
    return t;
}

std::vector<QString> titles(const ThoughtDay& day)
{
    std::vector<QString> result;
    for (const auto& item : day.items)
        result.push_back(item.sourceTitle);
    return result;
}

TEST(ThoughtsProjection, ItemsFromTheThreeSources)
{
    const MorningThought morning { QStringLiteral("2025-01-01"), QStringLiteral("  想清楚再做 \n"), utc(2025, 3, 5) };
    const ThoughtDay day = ThoughtsProjection::day(key, morning,
        { noted(1, at(9, 5), at(10, 40), QStringLiteral(" review ")), noted(2, at(11), std::nullopt, QStringLiteral("x")),
            noted(3, at(12), at(13), QStringLiteral("  ")), noted(4, at(14), at(15), std::nullopt) },
        { notedTodo(5, at(16), QStringLiteral("bring slides")), notedTodo(6, at(17), std::nullopt) }, shanghai);
    EXPECT_EQ(day.localDateKey, key);
    EXPECT_EQ(titles(day),
        (std::vector<QString> { "早上清空思绪", "09:05–10:40 · Writing", "11:00–现在 · Writing", "Todo · Call" }));
    ASSERT_EQ(day.items.size(), 4u);
    const ThoughtItem& first = day.items[0];
    EXPECT_EQ(first.id, ThoughtSourceID::morning(key)); // the key passed in, not the thought's own
    EXPECT_EQ(first.primaryText, "想清楚再做");
    EXPECT_FALSE(first.timestamp);
    EXPECT_EQ(day.items[1].primaryText, "review");
    EXPECT_EQ(day.items[1].timestamp, at(9, 5));
    EXPECT_EQ(day.items[3].id, ThoughtSourceID::todo(id(5)));
    EXPECT_EQ(day.items[3].primaryText, "bring slides");
    for (const auto& item : day.items)
        EXPECT_FALSE(item.secondaryText);

    const MorningThought blank { key, QStringLiteral("   \n"), utc(2025, 3, 5) };
    EXPECT_TRUE(ThoughtsProjection::day(key, blank, {}, {}, shanghai).items.empty());
}

TEST(ThoughtsProjection, OrderByTimeThenSourceText)
{
    const MorningThought morning { key, QStringLiteral("m"), utc(2025, 3, 5) };
    const ThoughtDay day = ThoughtsProjection::day(key, morning,
        { noted(20, at(8), at(9), QStringLiteral("b20")), noted(3, at(10), at(11), QStringLiteral("b3")),
            noted(2, at(10), at(11), QStringLiteral("b2")) },
        { notedTodo(1, at(7, 30), QStringLiteral("t1")), notedTodo(9, at(10), QStringLiteral("t9")) }, shanghai);
    std::vector<QString> texts;
    for (const auto& item : day.items)
        texts.push_back(item.primaryText);
    EXPECT_EQ(texts, (std::vector<QString> { "m", "t1", "b20", "b2", "b3", "t9" }));
}

TEST(ThoughtsProjection, BlockTimesFollowTheCalendar)
{
    const ThoughtDay day = ThoughtsProjection::day(
        key, std::nullopt, { noted(1, utc(2025, 3, 5, 8), utc(2025, 3, 5, 9, 30), QStringLiteral("n")) }, {}, berlin);
    EXPECT_EQ(titles(day), (std::vector<QString> { "09:00–10:30 · Writing" }));
}

TEST(ThoughtSourceID, TextForms)
{
    EXPECT_EQ(ThoughtSourceID::morning(key).text(), "morning(localDateKey: \"2025-03-05\")");
    const QUuid block = QUuid::fromString(QStringLiteral("a1b2c3d4-0000-4000-8000-00000000abcd"));
    EXPECT_EQ(ThoughtSourceID::timeBlock(block).text(), "timeBlock(A1B2C3D4-0000-4000-8000-00000000ABCD)");
    EXPECT_EQ(ThoughtSourceID::todo(block).text(), "todo(A1B2C3D4-0000-4000-8000-00000000ABCD)");
}

TEST(ThoughtsWeekPresentation, MondayStartsSevenMidnightsAndTitle)
{
    const QDateTime monday = local(shanghai, 2025, 3, 3);
    for (const QDateTime& date : { local(shanghai, 2025, 3, 5, 14), local(shanghai, 2025, 3, 9, 23, 59),
             local(shanghai, 2025, 3, 3, 23, 59), monday })
        EXPECT_EQ(ThoughtsWeekPresentation::weekStart(date, shanghai), monday);

    const auto days = ThoughtsWeekPresentation::dates(monday, shanghai);
    ASSERT_EQ(days.size(), 7u);
    EXPECT_EQ(days.back(), local(shanghai, 2025, 3, 9));

    const auto springWeek = ThoughtsWeekPresentation::dates(local(berlin, 2025, 3, 24), berlin);
    for (size_t n = 0; n < springWeek.size(); ++n) {
        EXPECT_EQ(berlin.fields(springWeek[n]).hour, 0) << n;
        EXPECT_EQ(berlin.fields(springWeek[n]).day, 24 + static_cast<int>(n)) << n;
    }

    const std::pair<QDateTime, const char*> titles[] = {
        { monday, "3月3日 - 9日" },
        { local(shanghai, 2025, 3, 31), "3月31日 - 4月6日" },
        { local(shanghai, 2025, 12, 29), "12月29日 - 1月4日" },
    };
    for (const auto& [start, title] : titles)
        EXPECT_EQ(ThoughtsWeekPresentation::rangeTitle(start, shanghai), QString::fromUtf8(title));
}

TEST(ThoughtsPresentationState, EqualityAndModes)
{
    const ThoughtsPresentationState initial;
    EXPECT_EQ(initial.mode, ThoughtsPresentationMode::day);
    EXPECT_FALSE(initial.isExpanded);
    ThoughtsPresentationState anchored = initial;
    anchored.anchor = ThoughtSourceID::todo(id(1));
    EXPECT_NE(initial, anchored);
    EXPECT_EQ(Json::enumFromName<ThoughtsPresentationMode>("recent"), ThoughtsPresentationMode::recent);
    EXPECT_EQ(Json::enumFromName<ThoughtsPresentationMode>("Recent"), std::nullopt);
}

} // namespace
