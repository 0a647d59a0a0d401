#include "app/dailyclose/DailyHandoffPagePresentation.h"
#include "core/Json.h"

#include <gtest/gtest.h>

namespace {

const Calendar shanghai(QStringLiteral("Asia/Shanghai"));

QDateTime at(int day, int hour, int minute = 0) { return *shanghai.date(2026, 3, day, hour, minute); }

TEST(DailyHandoffLayoutTest, ColumnsFollowThePageWidth)
{
    struct Case {
        int page;
        bool collapsed;
        int context, rail, main;
    };
    for (const Case& c : { Case { 1119, false, 356, 356, 763 }, Case { 1120, false, 392, 392, 728 },
             Case { 1119, true, 356, 52, 1067 }, Case { 1600, true, 392, 52, 1548 } }) {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(DailyHandoffLayout::contextWidth(c.page), c.context);
        EXPECT_EQ(DailyHandoffLayout::railWidth(c.page, c.collapsed), c.rail);
        EXPECT_EQ(DailyHandoffLayout::mainWidth(c.page, c.collapsed), c.main);
    }
    struct Main {
        int main;
        int writing, gutter, composer, composerX, locator;
    };
    for (const Main& m : { Main { 400, 390, 60, 420, 24, 10 }, Main { 500, 390, 60, 452, 24, 110 },
             Main { 839, 390, 92, 640, 99, 449 }, Main { 840, 430, 92, 640, 100, 410 },
             Main { 1000, 430, 110, 640, 180, 570 }, Main { 2000, 430, 200, 640, 680, 1570 } }) {
        SCOPED_TRACE(m.main);
        EXPECT_EQ(DailyHandoffLayout::writingColumnWidth(m.main), m.writing);
        EXPECT_EQ(DailyHandoffLayout::leadingGutter(m.main), m.gutter);
        EXPECT_EQ(DailyHandoffLayout::composerWidth(m.main), m.composer);
        EXPECT_EQ(DailyHandoffLayout::composerOrigin(m.main), QPoint(m.composerX, 92));
        EXPECT_EQ(DailyHandoffLayout::locatorSize(m.main, 700), QSize(m.locator, 628));
    }
    // A page shorter than the header leaves no locator height.
    EXPECT_EQ(DailyHandoffLayout::locatorSize(300, 40), QSize(0, 0));
}

class DailyReviewQueueTest : public ::testing::Test {
protected:
    ActionTodo todo(const QString& title, ActionTodoState state = ActionTodoState::open)
    {
        ActionTodo t;
        t.id = QUuid::createUuid();
        t.title = title;
        t.state = state;
        todos.push_back(t);
        return t;
    }
    std::vector<DailyReviewDraftItem> items(int count)
    {
        DailyCloseDraft d;
        for (int i = 0; i < count; ++i)
            d.additionalTodos.push_back(DailyCloseExtraTodo::existing(todo(QString::number(i)).id));
        return DailyReviewQueue::taskItems(d, todos);
    }
    std::vector<QString> rowNames(const std::vector<DailyReviewDraftItem>& list, std::optional<int> dragged,
        std::optional<DayPlanDragTarget> target)
    {
        std::vector<QString> names;
        const std::optional<QUuid> id = dragged ? std::optional(list[*dragged].id()) : std::nullopt;
        for (const auto& row : DailyReviewQueue::rows(list, id, target))
            names.push_back(row.isPlaceholder() ? row.id() : row.item()->title());
        return names;
    }
    std::vector<ActionTodo> todos;
};

TEST_F(DailyReviewQueueTest, TheCoreAndTheTasksShowOnlyOpenTodosAndTheNewCoreUsesTheReviewID)
{
    DailyCloseDraft draft;
    draft.reviewID = QUuid::createUuid();
    const auto done = todo(QStringLiteral("done"), ActionTodoState::completed);
    const auto open = todo(QStringLiteral("open"));
    const auto dropped = todo(QStringLiteral("dropped"), ActionTodoState::dropped);
    draft.tomorrowDecision = DailyCloseTomorrowDecision::todo(done.id);
    EXPECT_FALSE(DailyReviewQueue::coreItem(draft, todos));
    draft.tomorrowDecision = DailyCloseTomorrowDecision::todo(open.id);
    EXPECT_EQ(DailyReviewQueue::coreItem(draft, todos)->id(), open.id);
    draft.tomorrowDecision = DailyCloseTomorrowDecision::none();
    EXPECT_FALSE(DailyReviewQueue::coreItem(draft, todos));
    const QUuid project = QUuid::createUuid();
    draft.tomorrowDecision = DailyCloseTomorrowDecision::newTodo(QStringLiteral("写方案"), project);
    const auto core = DailyReviewQueue::coreItem(draft, todos);
    ASSERT_TRUE(core);
    EXPECT_FALSE(core->isExisting());
    EXPECT_EQ(core->id(), draft.reviewID);
    EXPECT_EQ(core->projectID(), project);
    EXPECT_FALSE(DailyReviewQueue::coreItem(std::nullopt, todos));

    const QUuid fresh = QUuid::createUuid();
    draft.additionalTodos = { DailyCloseExtraTodo::existing(done.id), DailyCloseExtraTodo::newTodo(fresh, QStringLiteral("新"), std::nullopt),
        DailyCloseExtraTodo::existing(dropped.id), DailyCloseExtraTodo::existing(open.id),
        DailyCloseExtraTodo::existing(QUuid::createUuid()) };
    const auto tasks = DailyReviewQueue::taskItems(draft, todos);
    ASSERT_EQ(tasks.size(), 2U);
    EXPECT_EQ(tasks[0].id(), fresh);
    EXPECT_EQ(tasks[1].id(), open.id);
    EXPECT_TRUE(DailyReviewQueue::taskItems(std::nullopt, todos).empty());
}

TEST_F(DailyReviewQueueTest, APlaceholderOpensWhereTheDragWouldLand)
{
    const auto list = items(3);
    const QString p0 = QStringLiteral("placeholder-0"), p1 = QStringLiteral("placeholder-1"), p2 = QStringLiteral("placeholder-2"),
                  p3 = QStringLiteral("placeholder-3");
    struct Case {
        std::optional<int> dragged;
        std::optional<DayPlanDragTarget> target;
        std::vector<QString> rows;
    };
    const std::vector<Case> cases {
        { std::nullopt, std::nullopt, { "0", "1", "2" } },
        { 0, DayPlanDragTarget::core(), { "0", "1", "2" } },
        // A system drag from outside: every row counts.
        { std::nullopt, DayPlanDragTarget::task(0), { p0, "0", "1", "2" } },
        { std::nullopt, DayPlanDragTarget::task(3), { "0", "1", "2", p3 } },
        { std::nullopt, DayPlanDragTarget::task(4), { "0", "1", "2" } },
        // The dragged row keeps its place and is not counted.
        { 0, DayPlanDragTarget::task(1), { "0", "1", p1, "2" } },
        { 2, DayPlanDragTarget::task(0), { p0, "0", "1", "2" } },
        { 1, DayPlanDragTarget::task(1), { "0", "1", p1, "2" } },
        { 1, DayPlanDragTarget::task(2), { "0", "1", "2", p2 } },
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rowNames(list, cases[i].dragged, cases[i].target), cases[i].rows);
    }
    // Rows are kept by identity; the placeholder is never counted among the items.
    EXPECT_EQ(DailyReviewQueue::rows(list, std::nullopt, std::nullopt)[0].id(), QStringLiteral("item-") + Json::uuidText(list[0].id()));
    EXPECT_EQ(rowNames({}, std::nullopt, DayPlanDragTarget::task(0)), std::vector<QString> { p0 });
    EXPECT_TRUE(rowNames({}, std::nullopt, DayPlanDragTarget::task(1)).empty());
    EXPECT_EQ(DailyReviewQueue::trailingTarget(list, list[1].id()), DayPlanDragTarget::task(2));
    EXPECT_EQ(DailyReviewQueue::trailingTarget(list, std::nullopt), DayPlanDragTarget::task(3));
}

TEST_F(DailyReviewQueueTest, TheCorePlaceholderNeverShowsForTheCoreItself)
{
    const QUuid core = QUuid::createUuid(), other = QUuid::createUuid();
    EXPECT_TRUE(DailyReviewQueue::showsCorePlaceholder(DayPlanDragTarget::core(), other, core));
    EXPECT_FALSE(DailyReviewQueue::showsCorePlaceholder(DayPlanDragTarget::core(), core, core));
    EXPECT_FALSE(DailyReviewQueue::showsCorePlaceholder(DayPlanDragTarget::core(), std::nullopt, std::nullopt));
    EXPECT_TRUE(DailyReviewQueue::showsCorePlaceholder(DayPlanDragTarget::core(), other, std::nullopt));
    EXPECT_FALSE(DailyReviewQueue::showsCorePlaceholder(DayPlanDragTarget::task(0), other, core));
}

TEST_F(DailyReviewQueueTest, DraftOnlyItemsChangeInOneStep)
{
    DailyCloseDraft draft;
    draft.reviewID = QUuid::createUuid();
    const QUuid project = QUuid::createUuid();
    const auto stored = todo(QStringLiteral("stored"));
    const QUuid task = QUuid::createUuid();
    draft.tomorrowDecision = DailyCloseTomorrowDecision::newTodo(QStringLiteral("核心"), project);
    draft.additionalTodos = { DailyCloseExtraTodo::existing(stored.id), DailyCloseExtraTodo::newTodo(task, QStringLiteral("任务"), std::nullopt) };

    // Demoting the new core: the first task under a fresh id, and no core, in one draft.
    const QUuid fresh = QUuid::createUuid();
    const auto demoted = DailyReviewQueue::demotingNewCore(draft, fresh);
    ASSERT_TRUE(demoted);
    EXPECT_FALSE(demoted->tomorrowDecision);
    ASSERT_EQ(demoted->additionalTodos.size(), 3U);
    EXPECT_EQ(demoted->additionalTodos[0], DailyCloseExtraTodo::newTodo(fresh, QStringLiteral("核心"), project));
    auto other = draft;
    other.tomorrowDecision = DailyCloseTomorrowDecision::todo(stored.id);
    EXPECT_FALSE(DailyReviewQueue::demotingNewCore(other, fresh));

    // Removing: the new core clears the core only; a new task leaves its entry only.
    const auto withoutCore = DailyReviewQueue::removingNewItem(draft, draft.reviewID);
    EXPECT_FALSE(withoutCore.tomorrowDecision);
    EXPECT_EQ(withoutCore.additionalTodos, draft.additionalTodos);
    const auto withoutTask = DailyReviewQueue::removingNewItem(draft, task);
    EXPECT_EQ(withoutTask.tomorrowDecision, draft.tomorrowDecision);
    EXPECT_EQ(withoutTask.additionalTodos, std::vector { DailyCloseExtraTodo::existing(stored.id) });

    // Renaming.
    struct Case {
        QUuid id;
        QString title;
        bool changes;
    };
    for (const Case& c : { Case { draft.reviewID, QStringLiteral("  新核心 \n"), true }, Case { task, QStringLiteral(" 新任务"), true },
             Case { stored.id, QStringLiteral("改名"), false }, Case { QUuid::createUuid(), QStringLiteral("x"), false },
             Case { task, QStringLiteral(" \n "), false } }) {
        SCOPED_TRACE(c.title.toStdString());
        auto copy = draft;
        EXPECT_EQ(DailyReviewDraftTodoEditor::update(copy, c.id, c.title, std::nullopt), c.changes);
        if (!c.changes) {
            EXPECT_EQ(copy.tomorrowDecision, draft.tomorrowDecision);
            EXPECT_EQ(copy.additionalTodos, draft.additionalTodos);
        }
    }
    auto renamed = draft;
    DailyReviewDraftTodoEditor::update(renamed, draft.reviewID, QStringLiteral("  新核心 \n"), std::nullopt);
    EXPECT_EQ(renamed.tomorrowDecision, DailyCloseTomorrowDecision::newTodo(QStringLiteral("新核心"), std::nullopt));
    DailyReviewDraftTodoEditor::update(renamed, task, QStringLiteral(" 新任务"), project);
    // In place, same id.
    EXPECT_EQ(renamed.additionalTodos[1], DailyCloseExtraTodo::newTodo(task, QStringLiteral("新任务"), project));
}

TimeBlock block(QDateTime start, std::optional<QDateTime> end, TimeBlockState state = TimeBlockState::confirmed,
    const QString& title = QStringLiteral("写作"))
{
    TimeBlock b;
    b.id = QUuid::createUuid();
    b.title = title;
    b.startAt = start;
    b.endAt = end;
    b.state = state;
    return b;
}

TEST(DailyHandoffSourceLabelsTest, LabelsNameTheRangeTheTitleAndTheState)
{
    struct Case {
        TimeBlock block;
        QString label; // empty: none
    };
    TimeBlock blank = block(at(5, 14), at(5, 15), TimeBlockState::confirmed, QStringLiteral("\n"));
    TimeBlock rejected = block(at(5, 16), at(5, 17), TimeBlockState::confirmed, QStringLiteral("原题"));
    rejected.suggestion = TimeBlockSuggestion {};
    rejected.suggestion->status = TimeBlockSuggestionStatus::rejected;
    rejected.suggestion->proposedTitle = QStringLiteral("建议");
    rejected.suggestion->proposedDescription = QStringLiteral("建议");
    const std::vector<Case> cases {
        { block(at(5, 23, 30), at(6, 0, 40)), QStringLiteral("23:30-次日 00:40 · 写作") },
        { block(at(6, 0, 10), at(6, 0, 50)), QStringLiteral("次日 00:10-00:50 · 写作") },
        { block(at(5, 9), std::nullopt, TimeBlockState::recording), QStringLiteral("09:00-10:15 · 写作 · 记录中") },
        { block(at(5, 9), at(5, 10), TimeBlockState::idle), QStringLiteral("09:00-10:00 · 写作 · 待确认") },
        { block(at(5, 9), at(5, 10), TimeBlockState::mergeSuggested), QStringLiteral("09:00-10:00 · 写作 · 待确认") },
        { block(at(5, 9), at(5, 10), TimeBlockState::skipped), QStringLiteral("09:00-10:00 · 写作") },
        { block(at(5, 9), at(5, 9)), QString() },
        { block(at(5, 11), std::nullopt, TimeBlockState::recording), QString() }, // starts after now
        { rejected, QStringLiteral("16:00-17:00 · 原题") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        const auto labels = DailyHandoffReportSourcePresentation::blockLabels({ c.block.id }, { c.block }, at(5, 12), at(5, 10, 15), shanghai);
        if (c.label.isEmpty())
            EXPECT_TRUE(labels.empty());
        else
            EXPECT_EQ(labels, std::vector { c.label });
    }
    // A title that normalizes to nothing: the label names an unnamed block.
    const auto unnamed = DailyHandoffReportSourcePresentation::blockLabels({ blank.id }, { blank }, at(5, 12), at(5, 20), shanghai);
    ASSERT_EQ(unnamed.size(), 1U);
    EXPECT_TRUE(unnamed[0].startsWith(QStringLiteral("14:00-15:00 · ")));
    // Unknown ids give nothing; a repeated id gives its label twice.
    const auto a = block(at(5, 8), at(5, 9));
    const auto labels = DailyHandoffReportSourcePresentation::blockLabels(
        { a.id, QUuid::createUuid(), a.id }, { a }, at(5, 12), at(5, 20), shanghai);
    EXPECT_EQ(labels, (std::vector<QString> { QStringLiteral("08:00-09:00 · 写作"), QStringLiteral("08:00-09:00 · 写作") }));
}

TEST(DailyHandoffSourceLabelsTest, OneLabelIsALineSeveralAreASummary)
{
    using Kind = DailyHandoffReportSourcePresentation::SourceList::Kind;
    EXPECT_EQ(DailyHandoffReportSourcePresentation::sourceList({}, true).kind, Kind::empty);
    const auto single = DailyHandoffReportSourcePresentation::sourceList({ QStringLiteral("A") }, false);
    EXPECT_EQ(single.kind, Kind::single);
    EXPECT_EQ(single.text, QStringLiteral("依据时间块 · A"));
    const std::vector<QString> twelve(12, QStringLiteral("x"));
    const auto grouped = DailyHandoffReportSourcePresentation::sourceList(twelve, true);
    EXPECT_EQ(grouped.kind, Kind::grouped);
    EXPECT_EQ(grouped.text, QStringLiteral("依据时间块 · 12 段"));
    EXPECT_EQ(grouped.labels, twelve);
    EXPECT_TRUE(grouped.isExpanded);
}

TEST(DailyHandoffAIReportPresentationTest, StatusLinesFollowThePhaseAndWhetherThereIsContent)
{
    using C = DailyHandoffReportComponent;
    using P = ReportComponentPhase;
    struct Case {
        C component;
        P phase;
        bool content;
        QString text; // empty: no line
        bool retry;
    };
    const std::vector<Case> cases {
        { C::mainAdvance, P::idle, false, {}, false },
        { C::mainAdvance, P::ready, true, {}, true },
        { C::reflections, P::loading, false, QStringLiteral("正在梳理这一部分。"), false },
        { C::reflections, P::loading, true, QStringLiteral("正在更新，仍显示上一次结果。"), false },
        { C::mainAdvance, P::empty, true, QStringLiteral("这次没有形成明确的主要推进。"), true },
        { C::reflections, P::empty, false, QStringLiteral("这次没有形成想补充的看法。"), true },
        { C::tomorrowEntry, P::empty, false, QStringLiteral("这次没有找到合适的明天入口。"), true },
        { C::tomorrowEntry, P::unavailable, true, QStringLiteral("这一部分暂时不可用。"), false },
        { C::mainAdvance, P::failed, false, QStringLiteral("这一部分暂时没有生成。"), true },
        { C::mainAdvance, P::failed, true, QStringLiteral("刷新失败，仍显示上一次结果。"), true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto text = DailyHandoffAIReportPresentation::statusText(c.component, { c.phase, ReportErrorCategory::server }, c.content);
        EXPECT_EQ(text.value_or(QString()), c.text);
        EXPECT_EQ(DailyHandoffAIReportPresentation::isRetryEnabled(c.phase), c.retry);
    }
    EXPECT_EQ(QStringLiteral("重新生成") + DailyHandoffAIReportPresentation::title(C::reflections), QStringLiteral("重新生成Ivra 的看法"));
    EXPECT_FALSE(DailyHandoffAIReportPresentation::showsBlock(std::nullopt, ReportPhase::idle));
    EXPECT_TRUE(DailyHandoffAIReportPresentation::showsBlock(std::nullopt, ReportPhase::loading));
    EXPECT_TRUE(DailyHandoffAIReportPresentation::showsBlock(DailyHandoffReport {}, ReportPhase::idle));
    DailyHandoffReport report;
    EXPECT_FALSE(DailyHandoffAIReportPresentation::hasContent(C::mainAdvance, report));
    report.candidateJudgment = DailyHandoffReportSection {};
    EXPECT_TRUE(DailyHandoffAIReportPresentation::hasContent(C::mainAdvance, report));
    EXPECT_FALSE(DailyHandoffAIReportPresentation::hasContent(C::tomorrowEntry, report));
}

TEST(DailyReviewTodoReportTest, TheReviewDaysOwnTodosInCreationOrder)
{
    const QString day = QStringLiteral("2026-03-05");
    std::vector<ActionTodo> todos;
    const auto add = [&](const QString& title, ActionTodoState state, ActionTodoAddress address, int minute, bool habit = false) {
        ActionTodo t;
        t.id = QUuid::createUuid();
        t.title = title;
        t.state = state;
        t.address = address;
        t.createdAt = at(5, 9, minute);
        if (habit)
            t.recurrence = ActionTodoRecurrenceSnapshot {};
        todos.push_back(t);
    };
    add(QStringLiteral("c"), ActionTodoState::open, ActionTodoAddress::day(day), 3);
    add(QStringLiteral("a"), ActionTodoState::completed, ActionTodoAddress::day(day), 1);
    add(QStringLiteral("b"), ActionTodoState::open, ActionTodoAddress::day(day), 2);
    add(QStringLiteral("d"), ActionTodoState::completed, ActionTodoAddress::day(day), 4);
    add(QStringLiteral("e"), ActionTodoState::open, ActionTodoAddress::day(day), 5);
    add(QStringLiteral("dropped"), ActionTodoState::dropped, ActionTodoAddress::day(day), 0);
    add(QStringLiteral("habit"), ActionTodoState::open, ActionTodoAddress::day(day), 0, true);
    add(QStringLiteral("week"), ActionTodoState::open, ActionTodoAddress::week(QStringLiteral("2026-03-02")), 0);
    add(QStringLiteral("other day"), ActionTodoState::open, ActionTodoAddress::day(QStringLiteral("2026-03-04")), 0);
    const auto reviewed = DailyReviewTodoReport::reviewedTodos(todos, day);
    std::vector<QString> titles;
    for (const auto& t : reviewed)
        titles.push_back(t.title);
    EXPECT_EQ(titles, (std::vector<QString> { "a", "b", "c", "d", "e" }));
    EXPECT_EQ(DailyReviewTodoReport::countLine(reviewed), QStringLiteral("完成 2 · 未完成 3"));
    EXPECT_EQ(DailyReviewTodoReport::countLine({}), QStringLiteral("完成 0 · 未完成 0"));
    EXPECT_TRUE(DailyReviewTodoReport::reviewedTodos(todos, std::nullopt).empty());

    // Created together: ordered by their identifiers' text.
    auto twins = std::vector { todos[0], todos[2] };
    twins[0].createdAt = twins[1].createdAt;
    const auto ordered = DailyReviewTodoReport::reviewedTodos(twins, day);
    EXPECT_LT(Json::uuidText(ordered[0].id), Json::uuidText(ordered[1].id));

    DailyCloseDraft draft;
    draft.localDateKey = day;
    DailyReview review;
    review.localDateKey = QStringLiteral("2026-03-04");
    EXPECT_EQ(DailyReviewTodoReport::reviewedTodoKey(draft, review), day);
    EXPECT_EQ(DailyReviewTodoReport::reviewedTodoKey(std::nullopt, review), review.localDateKey);
    EXPECT_FALSE(DailyReviewTodoReport::reviewedTodoKey(std::nullopt, std::nullopt));
}

TEST(DailyHandoffSaveBarTest, TheButtonNeedsAReadyDraftAndThePageAllowingIt)
{
    DailyCloseDraft ready;
    DailyCloseDraft blankCore;
    blankCore.tomorrowDecision = DailyCloseTomorrowDecision::newTodo(QStringLiteral("  "), std::nullopt);
    EXPECT_TRUE(DailyHandoffSaveBar::isEnabled(true, ready));
    EXPECT_FALSE(DailyHandoffSaveBar::isEnabled(false, ready));
    EXPECT_FALSE(DailyHandoffSaveBar::isEnabled(true, std::nullopt));
    EXPECT_FALSE(DailyHandoffSaveBar::isEnabled(true, blankCore));
    EXPECT_TRUE(DailyHandoffSaveBar::showsWarning(true, false));
    EXPECT_TRUE(DailyHandoffSaveBar::showsWarning(false, true));
    EXPECT_FALSE(DailyHandoffSaveBar::showsWarning(false, false));
}

} // namespace
