#include "app/store/StoreTestSupport.h"

#include "app/dayplan/DayPlanStore.h"
#include "app/dayplan/DayPlanBoardRules.h"
#include "app/dayplan/DayPlanComposer.h"
#include "app/dayplan/DayPlanTexts.h"
#include "core/Json.h"

#include <gtest/gtest.h>

namespace {

const Calendar utc(QStringLiteral("UTC"));
QDateTime at(int month, int day, int hour = 10) { return QDateTime(QDate(2025, month, day), QTime(hour, 0), Qt::UTC); }

const QUuid A = QUuid::createUuid(), B = QUuid::createUuid(), C = QUuid::createUuid(), D = QUuid::createUuid(),
            E = QUuid::createUuid(), X = QUuid::createUuid();

TEST(DayPlanQueueInsertionTarget, HoverPositionsGiveIndexesAmongTheOtherRows)
{
    const std::vector<QUuid> abc { A, B, C };
    struct Case {
        QUuid hovering;
        bool below;
        std::vector<QUuid> ids;
        std::optional<QUuid> dragging;
        int expected;
    };
    const Case cases[] = {
        { C, false, abc, B, 1 }, { C, true, abc, B, 2 }, { A, true, abc, B, 1 }, { B, false, abc, B, 1 },
        { B, true, abc, B, 1 }, // over itself: never moves
        { A, false, abc, X, 0 }, { X, false, abc, X, 3 }, { D, true, abc, std::nullopt, 3 },
        { B, true, { A, B }, std::nullopt, 2 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DayPlanQueueInsertionTarget::index(c.hovering, c.below, c.ids, c.dragging), c.expected);
}

TEST(DayPlanSelectedTaskDragTarget, RowStridesTurnIntoTargets)
{
    using T = std::optional<DayPlanDragTarget>;
    const std::vector<QUuid> five { A, B, C, D, E };
    struct Case {
        QUuid dragging;
        double dy, stride;
        T expected;
    };
    const Case cases[] = {
        { A, -79, 40, std::nullopt }, { A, -80, 40, DayPlanDragTarget::core() }, { C, 19, 40, std::nullopt },
        { C, 20, 40, DayPlanDragTarget::task(3) }, { C, 60, 40, DayPlanDragTarget::task(4) },
        { C, 200, 40, DayPlanDragTarget::task(4) }, { C, -60, 40, DayPlanDragTarget::task(0) },
        { C, -100, 40, DayPlanDragTarget::task(0) }, { C, -160, 40, DayPlanDragTarget::core() },
        { C, 60, 0, std::nullopt }, { C, 60, -40, std::nullopt }, { X, 60, 40, std::nullopt },
        { C, std::numeric_limits<double>::infinity(), 40, std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DayPlanSelectedTaskDragTarget::target(c.dragging, c.dy, c.stride, five), c.expected)
            << c.dy << " stride " << c.stride;
    EXPECT_EQ(DayPlanSelectedTaskDragTarget::target(A, 60, 40, {}), std::nullopt);
}

TEST(DayPlanBoardLayout, MarginAndDropHeightFollowTheViewport)
{
    using M = std::optional<int>;
    const std::pair<double, M> margins[] = { { 607, std::nullopt }, { 608, 180 }, { 708, 280 }, { 1000, 280 } };
    for (const auto& [width, expected] : margins)
        EXPECT_EQ(DayPlanBoardLayout::writingMarginWidth(width, DayPlanDisplayMode::day), expected) << width;
    EXPECT_EQ(DayPlanBoardLayout::writingMarginWidth(1000, DayPlanDisplayMode::nearby), std::nullopt);
    EXPECT_EQ(DayPlanBoardLayout::taskDropMinimumHeight(700, true, true), 320);
    EXPECT_EQ(DayPlanBoardLayout::taskDropMinimumHeight(280, false, false), 72);
    EXPECT_EQ(DayPlanBoardLayout::taskDropMinimumHeight(700, false, false), 472);
    EXPECT_EQ(DayPlanReminderReadLayout::height(180), 112);
    EXPECT_EQ(DayPlanReminderReadLayout::height(600), 300);
    const std::pair<double, double> editors[] = { { 1200, 760 }, { 700, 636 }, { 400, 440 } };
    for (const auto& [viewport, expected] : editors)
        EXPECT_EQ(DayPlanReminderEditorLayout::width(viewport), expected) << viewport;
}

ActionTodo todo(QUuid id, const QString& title = {})
{
    ActionTodo t;
    t.id = id;
    t.title = title;
    return t;
}

QStringList rowIDs(const std::vector<DayPlanQueueRow>& rows)
{
    QStringList ids;
    for (const auto& row : rows)
        ids << (row.isPlaceholder() ? row.id() : row.todo()->title);
    return ids;
}

TEST(DayPlanQueueRules, PlaceholdersOpenWhereADraggedTodoLands)
{
    const std::vector<ActionTodo> abc { todo(A, "A"), todo(B, "B"), todo(C, "C") };
    struct Case {
        std::optional<QUuid> dragging;
        std::optional<DayPlanDragTarget> target;
        bool direct;
        QStringList expected;
    };
    const Case cases[] = {
        { X, DayPlanDragTarget::task(1), false, { "A", "placeholder-1", "B", "C" } },
        { X, DayPlanDragTarget::task(0), false, { "placeholder-0", "A", "B", "C" } },
        { X, DayPlanDragTarget::task(3), false, { "A", "B", "C", "placeholder-3" } },
        { B, DayPlanDragTarget::task(2), false, { "A", "B", "C", "placeholder-2" } },
        { B, DayPlanDragTarget::task(0), false, { "placeholder-0", "A", "B", "C" } },
        { X, DayPlanDragTarget::task(4), false, { "A", "B", "C" } },
        { X, DayPlanDragTarget::core(), false, { "A", "B", "C" } },
        { B, DayPlanDragTarget::task(0), true, { "A", "B", "C" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(rowIDs(DayPlanQueueRules::rows(abc, c.dragging, c.target, c.direct)), c.expected);
    EXPECT_EQ(rowIDs(DayPlanQueueRules::rows({}, X, DayPlanDragTarget::task(0), false)),
        QStringList { "placeholder-0" });
    EXPECT_TRUE(DayPlanQueueRules::rows({}, X, DayPlanDragTarget::task(1), false).empty());
    EXPECT_EQ(DayPlanQueueRow { todo(A) }.id(), QStringLiteral("todo-") + A.toString(QUuid::WithoutBraces).toUpper());

    // The card's halves: p.y = 35 is still the upper half.
    EXPECT_EQ(DayPlanQueueRules::hoverTarget(A, 35, abc, X), DayPlanDragTarget::task(0));
    EXPECT_EQ(DayPlanQueueRules::hoverTarget(A, 35.5, abc, X), DayPlanDragTarget::task(1));
    EXPECT_EQ(DayPlanQueueRules::hoverTarget(std::nullopt, 0, abc, B), DayPlanDragTarget::task(2));
}

TEST(DayPlanQueueRules, DirectDragsMarkTheirTargetWithAnEdge)
{
    const std::vector<ActionTodo> abc { todo(A), todo(B), todo(C) };
    const std::vector<QUuid> ids { A, B, C };
    EXPECT_EQ(DayPlanQueueRules::directDragTarget(B, -40, ids, true), DayPlanDragTarget::task(0));
    EXPECT_EQ(DayPlanQueueRules::directDragTarget(B, -39, ids, true), std::nullopt);
    EXPECT_EQ(DayPlanQueueRules::directDragTarget(B, 80, ids, true), DayPlanDragTarget::task(2));
    EXPECT_EQ(DayPlanQueueRules::directDragTarget(C, 200, ids, true), std::nullopt);
    EXPECT_EQ(DayPlanQueueRules::directDragTarget(A, -160, ids, true), DayPlanDragTarget::core());
    EXPECT_EQ(DayPlanQueueRules::directDragTarget(A, -160, ids, false), std::nullopt);

    using Edge = DayPlanQueueRules::Edge;
    const auto edge = [&](QUuid x, std::optional<DayPlanDragTarget> t, bool direct = true) {
        return DayPlanQueueRules::directInsertionEdge(x, abc, B, t, direct);
    };
    EXPECT_EQ(edge(A, DayPlanDragTarget::task(0)), Edge::top);
    EXPECT_EQ(edge(C, DayPlanDragTarget::task(0)), std::nullopt);
    EXPECT_EQ(edge(C, DayPlanDragTarget::task(2)), Edge::bottom); // past the last of A, C
    EXPECT_EQ(edge(A, DayPlanDragTarget::task(0), false), std::nullopt);
    EXPECT_EQ(edge(A, DayPlanDragTarget::core()), std::nullopt);
}

TEST(DayPlanBoardRules, WhatEachDayAllows)
{
    const QDateTime now = at(5, 12, 9);
    EXPECT_TRUE(DayPlanBoardRules::canMutateTodoState(at(5, 12, 23), now, utc));
    EXPECT_TRUE(DayPlanBoardRules::canMutateTodoState(at(5, 11), now, utc));
    EXPECT_FALSE(DayPlanBoardRules::canMutateTodoState(at(5, 13, 0), now, utc));
    EXPECT_TRUE(DayPlanBoardRules::canAdd(DayPlanDestination::core, true, true));
    EXPECT_FALSE(DayPlanBoardRules::canAdd(DayPlanDestination::core, true, false));
    EXPECT_TRUE(DayPlanBoardRules::canAdd(DayPlanDestination::task, true, false));
    EXPECT_FALSE(DayPlanBoardRules::canAdd(DayPlanDestination::task, false, false));
    EXPECT_FALSE(DayPlanBoardRules::showsCoreSection(false, false));
    // Dragging the core todo over its own slot, or nothing at all, opens no placeholder.
    EXPECT_FALSE(DayPlanBoardRules::showsCorePlaceholder(DayPlanDragTarget::core(), A, A, false));
    EXPECT_FALSE(DayPlanBoardRules::showsCorePlaceholder(DayPlanDragTarget::core(), std::nullopt, std::nullopt, false));
    EXPECT_TRUE(DayPlanBoardRules::showsCorePlaceholder(DayPlanDragTarget::core(), B, A, false));
    EXPECT_FALSE(DayPlanBoardRules::showsCorePlaceholder(DayPlanDragTarget::core(), B, A, true));
    EXPECT_EQ(DayPlanBoardRules::issueDetail(true, "2025-05-12"), QStringLiteral("保存 · 2025-05-12"));
    EXPECT_EQ(DayPlanBoardRules::issueDetail(false, "2025-05-12"), QStringLiteral("读取 · 2025-05-12"));
    DayPlanHandoffProjection handoff;
    handoff.primary = todo(A);
    handoff.additional = { todo(B) };
    EXPECT_EQ(DayPlanBoardRules::handoffIDs(handoff), (std::set<QUuid> { A, B }));
    EXPECT_TRUE(DayPlanBoardRules::handoffIDs(std::nullopt).empty());
}

TEST(DayPlanMorningCaretRevealPolicy, KeepsTheCaretTwelveInsideTheDocument)
{
    const QRectF visible(0, 100, 300, 200), document(0, 0, 300, 1000);
    using R = std::optional<double>;
    const std::pair<QRectF, R> cases[] = {
        { QRectF(10, 150, 1, 16), std::nullopt },
        { QRectF(10, 320, 1, 16), 336 + 12 - 200 },
        { QRectF(10, 40, 1, 16), 28 },
        { QRectF(10, 4, 1, 16), 0 },
        { QRectF(10, 990, 1, 16), 800 },
    };
    for (const auto& [caret, expected] : cases)
        EXPECT_EQ(DayPlanMorningCaretRevealPolicy::targetOriginY(caret, visible, document, 12), expected);
    // A document shorter than the view: its top.
    EXPECT_EQ(DayPlanMorningCaretRevealPolicy::targetOriginY(
                  QRectF(10, 320, 1, 16), visible, QRectF(0, 0, 300, 150), 12),
        0);
}

ActionTodo dayTodo(const QString& title, const QString& key, ActionTodoState state, int minute, QUuid id = QUuid::createUuid())
{
    ActionTodo t = todo(id, title);
    t.address = ActionTodoAddress::day(key);
    t.state = state;
    t.createdAt = at(5, 1).addSecs(minute * 60);
    return t;
}

TEST(DayPlanNearbyPresentation, ColumnsListPreviewAndDescribeTheirDay)
{
    const QDateTime now = at(5, 14, 9); // a Wednesday
    const auto days = DayPlanNearbyPresentation::dates(now, utc);
    ASSERT_EQ(days.size(), 7U);
    EXPECT_EQ(days.front().date(), QDate(2025, 5, 13));
    EXPECT_EQ(days.back().date(), QDate(2025, 5, 19));
    const std::pair<int, std::pair<QString, QString>> labels[] = {
        { 13, { "昨天", "5月13日 · 周二" } }, { 14, { "今天", "5月14日 · 周三" } },
        { 15, { "明天", "5月15日 · 周四" } }, { 16, { "周五", "5月16日" } },
    };
    for (const auto& [day, texts] : labels) {
        EXPECT_EQ(DayPlanNearbyPresentation::shortLabel(at(5, day), now, utc), texts.first);
        EXPECT_EQ(DayPlanNearbyPresentation::dateLine(at(5, day), now, utc), texts.second);
    }

    const QString key = QStringLiteral("2025-05-14");
    const QUuid low("{00000000-0000-0000-0000-000000000001}"), high("{00000000-0000-0000-0000-00000000000f}");
    const std::vector<ActionTodo> stored { dayTodo("done", key, ActionTodoState::completed, 0),
        dayTodo("dropped", key, ActionTodoState::dropped, 1), dayTodo("high", key, ActionTodoState::open, 5, high),
        dayTodo("low", key, ActionTodoState::open, 5, low), dayTodo("first", key, ActionTodoState::open, 2),
        dayTodo("other day", "2025-05-15", ActionTodoState::open, 0) };
    const auto list = DayPlanNearbyPresentation::todos(now, stored, utc);
    QStringList titles;
    for (const auto& t : list)
        titles << t.title;
    EXPECT_EQ(titles, (QStringList { "first", "low", "high", "done" }));

    std::vector<ActionTodo> five = list;
    five.push_back(dayTodo("fifth", key, ActionTodoState::completed, 9));
    const auto previewTitles = [](const std::vector<ActionTodo>& preview) {
        QStringList t;
        for (const auto& x : preview)
            t << x.title;
        return t;
    };
    EXPECT_EQ(previewTitles(DayPlanNearbyPresentation::previewTodos(five, five[3].id)),
        (QStringList { "first", "low", "done" }));
    EXPECT_EQ(previewTitles(DayPlanNearbyPresentation::previewTodos(five, five[1].id)),
        (QStringList { "first", "low", "high" }));
    const std::vector<ActionTodo> three(list.begin(), list.begin() + 3);
    EXPECT_EQ(DayPlanNearbyPresentation::accessibilityPreview(three, {}, X),
        QStringLiteral("first，Project：未分配；low，Project：未分配；high，Project：未分配"));
    EXPECT_TRUE(DayPlanNearbyPresentation::accessibilityPreview(five, {}, std::nullopt).endsWith("；另 2 项"));
    EXPECT_EQ(DayPlanNearbyPresentation::accessibilityPreview({}, {}, std::nullopt), QStringLiteral("留白"));
    EXPECT_EQ(DayPlanNearbyPresentation::morningThoughtExcerpt(" \n "), std::nullopt);
    EXPECT_EQ(DayPlanNearbyPresentation::morningThoughtExcerpt(" a "), QStringLiteral("a"));
}

using DayPlanComposerSaveTest = StoreFixture;

TEST_F(DayPlanComposerSaveTest, AnEditTheStoreRefusesIsNotReportedAsSaved)
{
    auto env = environment();
    env.startsCapture = false;
    AppStore store(env);
    const QDateTime now = clock;
    DayPlanComposerState draft { QStringLiteral("kept"), std::nullopt, DayPlanDestination::task, std::nullopt };
    const auto id = DayPlanComposerMutation::persistedTodoID(draft, store.dayPlan(), std::nullopt, now, utc);
    ASSERT_TRUE(id);
    rawSQL(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON action_todos BEGIN SELECT RAISE(ABORT, 'disk is full'); END;"
                          "CREATE TRIGGER refuse_insert BEFORE INSERT ON action_todos BEGIN SELECT RAISE(ABORT, 'disk is full'); END;"));
    draft = { QStringLiteral("renamed"), std::nullopt, DayPlanDestination::task, id };
    EXPECT_EQ(DayPlanComposerMutation::persistedTodoID(draft, store.dayPlan(), now, now, utc), std::nullopt);
    EXPECT_EQ(store.dayPlan().dayPlanTaskTodos(now, utc).front().title, QStringLiteral("kept"));
    rawSQL(QStringLiteral("DROP TRIGGER refuse; DROP TRIGGER refuse_insert;"));
    EXPECT_EQ(DayPlanComposerMutation::persistedTodoID(draft, store.dayPlan(), now, now, utc), id);
}

} // namespace
