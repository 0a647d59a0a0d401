#include "app/todos/TodoPanelsPresentation.h"

#include "core/Json.h"

#include <gtest/gtest.h>

namespace {

using namespace TodoPanelsPresentation;
using Schedule = ActionTodoRecurrenceSchedule;

TEST(TodoPanelsPresentationTest, WeekdayNamesAndTheRepetitionMenuToggle)
{
    EXPECT_EQ(weekdayName(2), QStringLiteral("周一"));
    EXPECT_EQ(weekdayName(1), QStringLiteral("周日"));
    EXPECT_EQ(weekdayShortName(7), QStringLiteral("六"));
    for (int outside : { 0, 8, -1 }) {
        EXPECT_TRUE(weekdayName(outside).isEmpty());
        EXPECT_TRUE(weekdayShortName(outside).isEmpty());
    }
    EXPECT_EQ(recurrenceHelp(Schedule::onWeekdays({ 4, 2 })), QStringLiteral("周一、周三"));

    struct Case {
        const char* name;
        std::optional<Schedule> before;
        int weekday;
        std::optional<Schedule> after;
        QString symbol;
        QString help;
    };
    const Case cases[] = {
        { "daily becomes the one day", Schedule::daily(), 6, Schedule::onWeekdays({ 6 }),
            QStringLiteral("repeat.circle.fill"), QStringLiteral("周五") },
        { "the last day turns repetition off", Schedule::onWeekdays({ 6 }), 6, std::nullopt, QStringLiteral("repeat"),
            QStringLiteral("重复") },
        { "none starts a set", std::nullopt, 1, Schedule::onWeekdays({ 1 }), QStringLiteral("repeat.circle.fill"),
            QStringLiteral("周日") },
        { "a day is added", Schedule::onWeekdays({ 2 }), 4, Schedule::onWeekdays({ 2, 4 }),
            QStringLiteral("repeat.circle.fill"), QStringLiteral("周一、周三") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto after = toggledWeekday(c.before, c.weekday);
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(recurrenceSymbol(after), c.symbol);
        EXPECT_EQ(recurrenceHelp(after), c.help);
    }
    // All seven one by one stay apart from daily.
    std::optional<Schedule> all;
    for (int d : weekdaysMondayFirst)
        all = toggledWeekday(all, d);
    EXPECT_EQ(all, Schedule::onWeekdays({ 1, 2, 3, 4, 5, 6, 7 }));
    EXPECT_FALSE(isWeekdayChosen(Schedule::daily(), 2));
    EXPECT_TRUE(isWeekdayChosen(Schedule::onWeekdays({ 2, 4 }), 4));
}

TEST(TodoPanelsPresentationTest, ProjectsOfferedAndFound)
{
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), archived = QUuid::createUuid();
    const std::vector<Theme> themes { { a, QStringLiteral("Same"), ThemeColorToken::focus, false },
        { archived, QStringLiteral("Old"), ThemeColorToken::research, true },
        { b, QStringLiteral("Same"), ThemeColorToken::research, false } };
    const auto offered = offeredThemes(themes);
    ASSERT_EQ(offered.size(), 2U);
    EXPECT_EQ(offered[0].id, a);
    EXPECT_EQ(offered[1].id, b);
    EXPECT_FALSE(theme(themes, archived, false));
    EXPECT_TRUE(theme(themes, archived, true));
    EXPECT_FALSE(theme(themes, std::nullopt, true));
    EXPECT_FALSE(theme(themes, QUuid::createUuid(), true));
}

ActionTodo occurrence(const QString& key, ActionTodoState state)
{
    ActionTodo todo;
    todo.id = QUuid::createUuid();
    todo.title = QStringLiteral("t");
    todo.address = ActionTodoAddress::day(key);
    todo.state = state;
    return todo;
}

TEST(TodoPanelsPresentationTest, MarkersAndTodaysHabitStatus)
{
    const auto markers = occurrenceMarkers({ occurrence(QStringLiteral("2026-03-05"), ActionTodoState::completed),
        occurrence(QStringLiteral("2026-03-04"), ActionTodoState::dropped) });
    ASSERT_EQ(markers.size(), 2U);
    EXPECT_EQ(markers[0].symbol, QStringLiteral("circle.fill"));
    EXPECT_EQ(markers[0].help, QStringLiteral("2026-03-05 · 已完成"));
    EXPECT_EQ(markers[1].symbol, QStringLiteral("circle"));
    EXPECT_EQ(markers[1].help, QStringLiteral("2026-03-04 · 未标记"));
    EXPECT_EQ(markers[1].accessibleName, QStringLiteral("2026-03-04 未标记"));

    const Calendar utc(QStringLiteral("UTC"));
    const QDateTime thursday(QDate(2026, 3, 5), QTime(10, 0), Qt::UTC);
    ActionTodoRecurrenceDefinition mondays;
    mondays.schedule = Schedule::onWeekdays({ 2 });
    mondays.startsOn = QStringLiteral("2026-03-01");
    ActionTodoRecurrenceDefinition daily = mondays;
    daily.schedule = Schedule::daily();
    using Tone = HabitTodayStatus::Tone;
    EXPECT_EQ(habitTodayStatus(std::nullopt, mondays, thursday, utc),
        (HabitTodayStatus { false, QStringLiteral("minus.circle"), QStringLiteral("今天未安排"), {}, Tone::faint, {} }));
    EXPECT_EQ(habitTodayStatus(std::nullopt, daily, thursday, utc).text, QStringLiteral("今天 · 待生成"));
    for (ActionTodoState state : { ActionTodoState::open, ActionTodoState::dropped }) {
        const auto status = habitTodayStatus(occurrence(QStringLiteral("2026-03-05"), state), daily, thursday, utc);
        EXPECT_EQ(status.text, QStringLiteral("今天 · 未标记"));
        EXPECT_EQ(status.nextState, ActionTodoState::completed);
        EXPECT_EQ(status.accessibleName, QStringLiteral("标记为已完成"));
    }
    const auto done = habitTodayStatus(occurrence(QStringLiteral("2026-03-05"), ActionTodoState::completed), daily,
        thursday, utc);
    EXPECT_EQ(done.text, QStringLiteral("今天 · 已完成"));
    EXPECT_EQ(done.nextState, ActionTodoState::open);
    EXPECT_EQ(done.tone, Tone::success);
}

TEST(TodoPanelsPresentationTest, EditorTargetsAndHabitSaving)
{
    EXPECT_EQ(HabitEditorTarget {}.id(), QStringLiteral("new"));
    ActionTodoRecurrenceDefinition definition;
    definition.id = QUuid(QStringLiteral("{6a1b2c3d-0000-4000-8000-00000000abcd}"));
    EXPECT_EQ(HabitEditorTarget { definition }.id(), QStringLiteral("6A1B2C3D-0000-4000-8000-00000000ABCD"));
    BacklogItem item;
    item.id = definition.id;
    EXPECT_EQ(BacklogEditorTarget { item }.id(), QStringLiteral("6A1B2C3D-0000-4000-8000-00000000ABCD"));

    EXPECT_FALSE(canSaveHabit(QStringLiteral("  \n"), false, {}));
    EXPECT_TRUE(canSaveHabit(QStringLiteral(" a "), false, {}));
    EXPECT_FALSE(canSaveHabit(QStringLiteral("a"), true, {}));
    EXPECT_TRUE(canSaveHabit(QStringLiteral("a"), true, { 3 }));
    // The chosen days only count while weekdays are chosen.
    EXPECT_EQ(habitSchedule(false, { 3 }), Schedule::daily());
}

BacklogItem item(const QString& idText, int minute, BacklogItemState state)
{
    BacklogItem i;
    i.id = QUuid(idText);
    i.title = idText;
    i.state = state;
    i.updatedAt = QDateTime(QDate(2026, 3, 5), QTime(10, minute), Qt::UTC);
    return i;
}

TEST(TodoPanelsPresentationTest, TheLaterListsTexts)
{
    EXPECT_EQ(processedLabel(3), QStringLiteral("已处理 3"));
    EXPECT_EQ(backlogHeader(0), QStringLiteral("0 个候选"));
    EXPECT_EQ(droppedLabel(2), QStringLiteral("已丢弃 2"));
    const auto targets = moveTargets(BacklogBucket::nextMonth);
    ASSERT_EQ(targets.size(), 2U);
    EXPECT_EQ(moveTitle(targets[0]), QStringLiteral("移动到这个月"));
    EXPECT_EQ(moveTitle(targets[1]), QStringLiteral("移动到某天"));

    const QString low = QStringLiteral("{00000000-0000-4000-8000-000000000001}");
    const QString high = QStringLiteral("{00000000-0000-4000-8000-000000000002}");
    const QString newest = QStringLiteral("{00000000-0000-4000-8000-000000000003}");
    const auto dropped = droppedBacklogItems({ item(high, 1, BacklogItemState::dropped),
        item(newest, 5, BacklogItemState::dropped), item(QStringLiteral("{00000000-0000-4000-8000-000000000004}"), 9,
                                                        BacklogItemState::open),
        item(low, 1, BacklogItemState::dropped) });
    ASSERT_EQ(dropped.size(), 3U);
    EXPECT_EQ(dropped[0].id, QUuid(newest));
    EXPECT_EQ(dropped[1].id, QUuid(low));
    EXPECT_EQ(dropped[2].id, QUuid(high));
}

} // namespace
