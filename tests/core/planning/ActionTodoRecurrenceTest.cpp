#include "core/planning/ActionTodoRecurrenceDefinition.h"

#include "PlanningTestSupport.h"
#include "core/planning/PayloadCase.h"

using namespace planning_test;

namespace {

const Calendar shanghai(QStringLiteral("Asia/Shanghai"));
const Calendar berlin(QStringLiteral("Europe/Berlin"));

ActionTodoRecurrenceDefinition definition(
    const char* startsOn, std::optional<QString> endedAfter = std::nullopt, ActionTodoRecurrenceSchedule schedule = {})
{
    ActionTodoRecurrenceDefinition d;
    d.id = id(1);
    d.title = QStringLiteral("读书");
    d.schedule = std::move(schedule);
    d.startsOn = QString::fromLatin1(startsOn);
    d.endedAfter = std::move(endedAfter);
    d.createdAt = utc(2024, 1, 1);
    d.updatedAt = utc(2024, 1, 1);
    return d;
}

struct DayCase {
    int year, month, day;
    bool scheduled;
};

void expectDays(const ActionTodoRecurrenceDefinition& d, std::initializer_list<DayCase> days)
{
    for (const DayCase& c : days) {
        // Late in the local day too: only the local day counts.
        for (int hour : { 0, 23 })
            EXPECT_EQ(d.isScheduled(local(shanghai, c.year, c.month, c.day, hour), shanghai), c.scheduled)
                << c.year << "-" << c.month << "-" << c.day << " " << hour << "h";
    }
}

TEST(ActionTodoRecurrenceScheduled, BoundsCountInclusively)
{
    expectDays(definition("2025-03-05", QStringLiteral("2025-03-10")),
        { { 2025, 3, 4, false }, { 2025, 3, 5, true }, { 2025, 3, 10, true }, { 2025, 3, 11, false } });
    expectDays(definition("2025-03-05", QStringLiteral("2025-03-05")),
        { { 2025, 3, 4, false }, { 2025, 3, 5, true }, { 2025, 3, 6, false } });
}

TEST(ActionTodoRecurrenceScheduled, AcrossMonthEndsAndLeapDays)
{
    expectDays(definition("2024-02-28", QStringLiteral("2024-03-01")),
        { { 2024, 2, 27, false }, { 2024, 2, 28, true }, { 2024, 2, 29, true }, { 2024, 3, 1, true },
            { 2024, 3, 2, false } });
    expectDays(definition("2025-01-31", QStringLiteral("2025-02-01")),
        { { 2025, 1, 30, false }, { 2025, 1, 31, true }, { 2025, 2, 1, true }, { 2025, 2, 2, false } });
    expectDays(definition("2025-12-31"), { { 2025, 12, 30, false }, { 2025, 12, 31, true }, { 2026, 1, 1, true } });
    // 29 February 2024 is a Thursday.
    expectDays(definition("2024-01-01", std::nullopt, ActionTodoRecurrenceSchedule::onWeekdays({ 5 })),
        { { 2024, 2, 28, false }, { 2024, 2, 29, true }, { 2024, 3, 1, false }, { 2024, 3, 7, true } });
}

TEST(ActionTodoRecurrenceScheduled, WeekdaySetsSelectTheirDaysOnly)
{
    // 3 March 2025 is a Monday.
    expectDays(definition("2025-01-01", std::nullopt, ActionTodoRecurrenceSchedule::onWeekdays({ 2, 4, 6 })),
        { { 2025, 3, 3, true }, { 2025, 3, 4, false }, { 2025, 3, 5, true }, { 2025, 3, 6, false },
            { 2025, 3, 7, true }, { 2025, 3, 8, false }, { 2025, 3, 9, false } });
    expectDays(definition("2025-01-01", std::nullopt, ActionTodoRecurrenceSchedule::onWeekdays({ 1 })),
        { { 2025, 3, 8, false }, { 2025, 3, 9, true }, { 2025, 3, 10, false } });
    expectDays(definition("2025-01-01", std::nullopt, ActionTodoRecurrenceSchedule::onWeekdays({})),
        { { 2025, 3, 8, false }, { 2025, 3, 9, false } });
}

TEST(ActionTodoRecurrenceScheduled, ClockChangeDaysAreWholeDays)
{
    // Berlin moves its clocks on Sunday 30 March and Sunday 26 October 2025: both days
    // still fall on Sundays from their first to their last instant.
    const auto sundays = definition("2025-03-30", QStringLiteral("2025-10-26"), ActionTodoRecurrenceSchedule::onWeekdays({ 1 }));
    for (const int month : { 3, 10 }) {
        const int day = month == 3 ? 30 : 26;
        const QDateTime start = berlin.startOfDay(local(berlin, 2025, month, day, 12));
        const QDateTime next = berlin.startOfDay(berlin.addingDays(1, start));
        EXPECT_TRUE(sundays.isScheduled(start, berlin)) << month;
        EXPECT_TRUE(sundays.isScheduled(next.addMSecs(-1), berlin)) << month;
        EXPECT_FALSE(sundays.isScheduled(next, berlin)) << month;
        EXPECT_FALSE(sundays.isScheduled(start.addMSecs(-1), berlin)) << month;
    }
    EXPECT_FALSE(sundays.isScheduled(local(berlin, 2025, 3, 23, 12), berlin)); // before the first day
    EXPECT_FALSE(sundays.isScheduled(local(berlin, 2025, 11, 2, 12), berlin)); // after the last
}

TEST(ActionTodoRecurrenceScheduled, DayAndWeekdayComeFromTheCalendarPassedIn)
{
    // Sunday 21:00 in Berlin is Monday 04:00 in Shanghai.
    const QDateTime moment = utc(2025, 3, 9, 20);
    const auto sundays = definition("2025-01-01", std::nullopt, ActionTodoRecurrenceSchedule::onWeekdays({ 1 }));
    EXPECT_TRUE(sundays.isScheduled(moment, berlin));
    EXPECT_FALSE(sundays.isScheduled(moment, shanghai));
    const auto startingMonday = definition("2025-03-10");
    EXPECT_FALSE(startingMonday.isScheduled(moment, berlin));
    EXPECT_TRUE(startingMonday.isScheduled(moment, shanghai));
}

TEST(ActionTodoRecurrenceSchedule, ValidityAndDisplayText)
{
    struct Case {
        ActionTodoRecurrenceSchedule schedule;
        bool valid;
        QString text;
    };
    using S = ActionTodoRecurrenceSchedule;
    const Case cases[] = {
        { S::daily(), true, QStringLiteral("每天") },
        { S::onWeekdays({ 2, 4, 6 }), true, QStringLiteral("周一、周三、周五") },
        { S::onWeekdays({ 1, 7 }), true, QStringLiteral("周六、周日") },
        { S::onWeekdays({ 1, 2, 3, 4, 5, 6, 7 }), true, QStringLiteral("周一、周二、周三、周四、周五、周六、周日") },
        { S::onWeekdays({}), false, QString() },
        { S::onWeekdays({ 0 }), false, QString() },
        { S::onWeekdays({ 8 }), false, QString() },
        { S::onWeekdays({ 3, 9 }), false, QStringLiteral("周二") },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.schedule.isValid(), c.valid) << c.text.toStdString();
        EXPECT_EQ(c.schedule.displayText(), c.text);
    }
}

TEST(ActionTodoRecurrenceSchedule, JsonForms)
{
    EXPECT_EQ(ActionTodoRecurrenceSchedule::daily().toJson(), object(R"({"daily":{}})"));
    EXPECT_EQ(ActionTodoRecurrenceSchedule::onWeekdays({ 6, 2, 4 }).toJson(), object(R"({"weekdays":{"_0":[2,4,6]}})"));
    EXPECT_EQ(decodeObject<ActionTodoRecurrenceSchedule>(R"({"weekdays":{"_0":[3,3,5]}})"),
        ActionTodoRecurrenceSchedule::onWeekdays({ 3, 5 }));
    EXPECT_EQ(decodeObject<ActionTodoRecurrenceSchedule>(R"({"daily":{},"note":1})"), ActionTodoRecurrenceSchedule::daily());
    // Members are checked by isValid before saving, not while reading.
    EXPECT_EQ(decodeObject<ActionTodoRecurrenceSchedule>(R"({"weekdays":{"_0":[9]}})"),
        ActionTodoRecurrenceSchedule::onWeekdays({ 9 }));

    EXPECT_EQ(decodingFailure<ActionTodoRecurrenceSchedule>(R"({"daily":{},"weekdays":{"_0":[2]}})").detail(),
        QString::fromLatin1(PayloadCase::invalidKeyCountMessage));
    EXPECT_EQ(decodingFailure<ActionTodoRecurrenceSchedule>(R"({"daily":true})").kind(),
        Json::DecodingErrorKind::typeMismatch);
    EXPECT_EQ(decodingFailure<ActionTodoRecurrenceSchedule>(R"({"weekdays":{"_0":[2.5]}})").kind(),
        Json::DecodingErrorKind::dataCorrupted);
    EXPECT_EQ(decodingFailure<ActionTodoRecurrenceSchedule>(R"({"weekdays":{}})").kind(),
        Json::DecodingErrorKind::keyNotFound);
}

TEST(ActionTodoRecurrenceDefinition, JsonRoundTripAndRequiredKeys)
{
    auto d = definition("2025-03-05", QStringLiteral("2025-04-01"), ActionTodoRecurrenceSchedule::onWeekdays({ 2 }));
    d.note = QStringLiteral("每次 20 页");
    d.projectID = id(4);
    EXPECT_EQ(Json::decodeText<ActionTodoRecurrenceDefinition>(Json::encodeText(d)), d);

    const auto bare = definition("2025-03-05");
    const QJsonObject json = bare.toJson();
    for (const char* key : { "note", "projectID", "endedAfter" })
        EXPECT_FALSE(json.contains(QLatin1String(key))) << key;
    for (const char* key : { "id", "title", "schedule", "startsOn", "createdAt", "updatedAt" }) {
        QJsonObject missing = json;
        missing.remove(QLatin1String(key));
        EXPECT_THROW(Json::decode<ActionTodoRecurrenceDefinition>(missing), Json::DecodingError) << key;
    }
    const ActionTodoRecurrenceSnapshot snapshot { id(2), ActionTodoRecurrenceSchedule::daily() };
    EXPECT_EQ(snapshot.toJson(),
        object(R"({"definitionID":"00000000-0000-0000-0000-000000000002","schedule":{"daily":{}}})"));
}

TEST(ActionTodoRecurrenceDefinition, StorableDefinitions)
{
    EXPECT_TRUE(definition("2025-03-05").isStorable());
    EXPECT_TRUE(definition("2025-03-05", QStringLiteral("2025-03-04")).isStorable()); // dates are not compared
    auto blank = definition("2025-03-05");
    blank.title = QStringLiteral(" \n");
    EXPECT_FALSE(blank.isStorable());
    EXPECT_FALSE(definition("2025-3-5").isStorable());
    EXPECT_FALSE(definition("2025-03-05", QStringLiteral("later")).isStorable());
    EXPECT_FALSE(definition("2025-03-05", std::nullopt, ActionTodoRecurrenceSchedule::onWeekdays({})).isStorable());
}

} // namespace
