#include "app/store/StoreTestSupport.h"

#include "app/dayplan/DayPlanStore.h"
#include "app/dayplan/DayPlanComposer.h"
#include "app/dayplan/DayPlanPageRules.h"
#include "app/dayplan/DayPlanTexts.h"
#include "core/planning/ActionFeedbackCalendar.h"

#include <gtest/gtest.h>

namespace {

const Calendar utc(QStringLiteral("UTC"));
QDateTime at(int month, int day, int hour = 10)
{
    return QDateTime(QDate(2025, month, day), QTime(hour, 0), Qt::UTC);
}

TEST(DayPlanPageRules, ContextAndComposerFollowThePageWidth)
{
    EXPECT_EQ(DayPlanPageRules::contextWidth(1119), 356);
    EXPECT_EQ(DayPlanPageRules::contextWidth(1120), 392);
    EXPECT_EQ(DayPlanPageRules::composerFrame(400, 166), QRect(24, 92, 420, 166));
    EXPECT_EQ(DayPlanPageRules::composerFrame(1000, 166), QRect(336, 92, 640, 166));
}

TEST(DayPlanPageRules, WeeklyReferenceTexts)
{
    struct Case {
        std::int64_t minutes;
        const char* text;
    };
    for (const Case& c : { Case { 30, "30m" }, Case { 60, "1h" }, Case { 90, "1h 30m" }, Case { 120, "2h" },
             Case { 10080, "168h" } })
        EXPECT_EQ(DayPlanPageRules::durationText(c.minutes), QString::fromUtf8(c.text));
    ProjectWeeklyContext context;
    context.timeReferenceKind = WeeklyTimeReferenceKind::desired;
    context.durationMinutes = 120;
    EXPECT_EQ(DayPlanPageRules::weeklyReferenceText(context), QStringLiteral("希望投入 2h"));
    context.timeReferenceKind = WeeklyTimeReferenceKind::maximum;
    context.durationMinutes = 90;
    EXPECT_EQ(DayPlanPageRules::weeklyReferenceText(context), QStringLiteral("最多投入 1h 30m"));
    context.durationMinutes.reset();
    EXPECT_FALSE(DayPlanPageRules::weeklyReferenceText(context));
    EXPECT_EQ(DayPlanPageRules::weeklyCaption(std::nullopt), QStringLiteral("已移除的 Project · This Week"));
    EXPECT_EQ(DayPlanPageRules::weeklyCaption(QStringLiteral("Alpha")), QStringLiteral("Alpha · This Week"));
}

TEST(DayPlanPageRules, HandoffSectionLeavesOutWhatIsPlannedAndSaysWhy)
{
    auto todo = [](const char* title) {
        ActionTodo t;
        t.id = QUuid::createUuid();
        t.title = QString::fromUtf8(title);
        return t;
    };
    DayPlanHandoffProjection full;
    full.savedWords = { QStringLiteral("good day") };
    full.primary = todo("primary");
    full.additional = { todo("more") };
    DayPlanSelection plan;
    plan.coreTodoID = full.primary->id;
    const DayPlanResidualTodo leftover { todo("left"), 3 };

    auto section = DayPlanPageRules::handoffSection(full, plan, { leftover }, false, true);
    ASSERT_EQ(section.handedOver.size(), 1U);
    EXPECT_EQ(section.handedOver[0].title, QStringLiteral("more"));
    EXPECT_TRUE(section.showsNote);
    EXPECT_EQ(section.leftovers.size(), 1U);

    plan.taskTodoIDs = { full.additional[0].id };
    struct Case {
        bool review;
        bool editable;
        std::vector<DayPlanResidualTodo> residual;
        std::optional<QString> empty;
        std::size_t handed;
    };
    for (const Case& c : {
             Case { false, true, {}, QStringLiteral("昨晚留下的 Todo 已放入今天"), 0 },
             Case { false, false, { leftover }, QStringLiteral("昨晚留下的 Todo 已在当日计划中"), 0 },
             Case { false, true, { leftover }, std::nullopt, 0 },
             Case { true, true, { leftover }, std::nullopt, 2 },
         }) {
        section = DayPlanPageRules::handoffSection(full, plan, c.residual, c.review, c.editable);
        EXPECT_EQ(section.emptyText, c.empty);
        EXPECT_EQ(section.handedOver.size(), c.handed);
        EXPECT_EQ(section.showsNote, !c.review);
    }
    EXPECT_EQ(DayPlanPageRules::handoffSection(std::nullopt, plan, {}, false, true).emptyText,
        QStringLiteral("昨晚没有留下可用的 Todo"));
}

TEST(DayPlanTexts, TitlesRangesAndProjects)
{
    EXPECT_EQ(
        DayPlanDatePresentation::title(at(5, 12), at(5, 12, 23), utc), QStringLiteral("今天，5月12日，周一"));
    EXPECT_EQ(
        DayPlanDatePresentation::title(at(5, 11), at(5, 12), utc), QStringLiteral("昨天，5月11日，周日"));
    EXPECT_EQ(DayPlanDatePresentation::title(at(5, 14), at(5, 12), utc), QStringLiteral("5月14日，周三"));
    EXPECT_EQ(DayPlanNearbyPresentation::rangeLabel(at(5, 30), utc), QStringLiteral("5月29日—6月4日"));
    EXPECT_EQ(DayPlanNearbyPresentation::rangeLabel(at(5, 10), utc), QStringLiteral("5月9日—15日"));
    EXPECT_FALSE(DayPlanDatePresentation::isPlanEditable(at(5, 11, 23), at(5, 12, 0), utc));
    EXPECT_TRUE(DayPlanDatePresentation::isPlanEditable(at(5, 12, 0), at(5, 12, 23), utc));

    Direction alpha { QUuid::createUuid(), QStringLiteral(" Alpha "), ThemeColorToken::focus,
        DirectionKind::invest };
    Direction blank { QUuid::createUuid(), QStringLiteral("  "), ThemeColorToken::research,
        DirectionKind::life };
    Direction pending { QUuid::createUuid(), QStringLiteral("P"), ThemeColorToken::research,
        DirectionKind::pending };
    const std::vector<Direction> directions { alpha, blank, pending };
    auto todo = [](std::optional<QUuid> project) {
        ActionTodo t;
        t.projectID = project;
        return t;
    };
    EXPECT_EQ(DayPlanProjectPresentation::make(todo(alpha.id), directions).name, QStringLiteral(" Alpha "));
    EXPECT_EQ(
        DayPlanProjectPresentation::make(todo(blank.id), directions).name, QStringLiteral("未命名 Project"));
    EXPECT_EQ(DayPlanProjectPresentation::make(todo(pending.id), directions),
        (DayPlanProjectPresentation { QStringLiteral("未分配"), ThemeColorToken::unconfirmed }));
    const auto counts = DayPlanOverviewProjectCount::make(
        { todo(pending.id), todo(alpha.id), todo(std::nullopt), todo(alpha.id) }, directions);
    ASSERT_EQ(counts.size(), 2U);
    EXPECT_EQ(counts[0],
        (DayPlanOverviewProjectCount { QStringLiteral("unassigned"), QStringLiteral("未分配"), 2 }));
    EXPECT_EQ(counts[1].value, 2);
}

using DayPlanComposerMutationTest = StoreFixture;

TEST_F(DayPlanComposerMutationTest, DraftsBecomeTodosEditsAndMovesThroughTheStore)
{
    auto env = environment();
    env.startsCapture = false;
    AppStore store(env);
    const QDateTime now = clock;
    DayPlanComposerState draft { QStringLiteral("  first "), std::nullopt, DayPlanDestination::task,
        std::nullopt };
    const auto id = DayPlanComposerMutation::persistedTodoID(draft, store.dayPlan(), std::nullopt, now, utc);
    ASSERT_TRUE(id);
    EXPECT_EQ(store.dayPlan().dayPlanTaskTodos(now, utc).size(), 1U);

    // An edit moving the todo into the core slot, then a nearby edit of its note.
    draft = { QStringLiteral("first, renamed"), std::nullopt, DayPlanDestination::core, id };
    EXPECT_EQ(DayPlanComposerMutation::persistedTodoID(draft, store.dayPlan(), now, now, utc), id);
    EXPECT_EQ(store.dayPlan().dayPlanSelection().coreTodoID, id);
    EXPECT_EQ(store.dayPlan().dayPlanCoreTodo(now, utc)->title, QStringLiteral("first, renamed"));
    EXPECT_EQ(DayPlanComposerMutation::persistNearbyEdit(
                  draft, QStringLiteral(" note "), store.dayPlan(), now, now.addSecs(60), utc),
        id);
    EXPECT_EQ(store.dayPlan().dayPlanCoreTodo(now, utc)->note, QStringLiteral("note"));
    // Another day is not this todo's day; blank titles save nothing.
    EXPECT_FALSE(
        DayPlanComposerMutation::persistNearbyEdit(draft, QString(), store.dayPlan(), now.addDays(1), now, utc));
    draft.title = QStringLiteral(" \n ");
    EXPECT_FALSE(DayPlanComposerMutation::persistedTodoID(draft, store.dayPlan(), std::nullopt, now, utc));
}

} // namespace
