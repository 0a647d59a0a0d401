// Texts held to a number of lines, given a text far longer than their room, through the real
// shell over a real store and database file: each shows its lines whole from its top, the last
// one ending in "…", and keeps the whole text for assistive tools.
#include "../accessibility/ShellKeyboard.h"
#include "ShellStoreFixture.h"
#include "app/dayplan/DayPlanStore.h"
#include "app/focus/FocusStore.h"
#include "app/thoughts/ThoughtsStore.h"
#include "app/timeline/TimelineStore.h"
#include "app/weekplan/WeekPlanStore.h"
#include "core/planning/ActionTodoRecurrenceSchedule.h"
#include "ui/controls/ClampedTextLabel.h"
#include "ui/dayplan/DayPlanView.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/ShellPages.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const QChar ellipsis(0x2026);

// What the page shows besides its section: the day plan's nearby lens, or a week goal opened
// in the planning context.
enum class Shows { page, nearbyLens, openWeekGoal };

struct Case {
    const char* what;
    ShellSection section;
    std::optional<DayPlanContextSource> source; // the planning context's source, on the day plan
    const char* label; // object name
    int lines;
    Shows shows = Shows::page;
    bool focusing = false; // a focus session runs, its intention the long text
};

const Case cases[] = {
    { "a habit's title", ShellSection::dayPlan, DayPlanContextSource::habits, "habitTitle", 2 },
    { "a habit's project", ShellSection::dayPlan, DayPlanContextSource::habits, "habitProject", 1 },
    { "a later entry's note", ShellSection::dayPlan, DayPlanContextSource::backlog, "backlogNote", 2 },
    { "a later entry's project", ShellSection::dayPlan, DayPlanContextSource::backlog, "backlogProject", 1 },
    { "a week todo's title", ShellSection::weekPlan, std::nullopt, "weekTodoTitle", 2 },
    { "an insight finding's detail", ShellSection::insights, std::nullopt, "insightFindingDetail", 2 },
    { "a focus session's intention", ShellSection::focus, std::nullopt, "focus-hero-intention", 2, Shows::page, true },
    { "a nearby day's todo title", ShellSection::dayPlan, std::nullopt, "nearbyTodoTitle", 2, Shows::nearbyLens },
    { "a nearby day's todo project", ShellSection::dayPlan, std::nullopt, "nearbyTodoProject", 1, Shows::nearbyLens },
    { "a nearby day's morning thought", ShellSection::dayPlan, std::nullopt, "nearbyThoughtText", 3, Shows::nearbyLens },
    { "a week goal's todo title", ShellSection::dayPlan, DayPlanContextSource::weeklyContext, "weeklyTodoTitle", 2,
        Shows::openWeekGoal },
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

class ClampedTexts : public ::testing::TestWithParam<Case> {};

TEST_P(ClampedTexts, ALongTextShowsItsLinesWholeAndEndsTheLastInAnEllipsis)
{
    const Case& c = GetParam();
    ShellStoreFixture f;
    const QString sentence = QStringLiteral("把第一章的提纲、资料和开头三段都整理出来，再约编辑聊一次进度和下一步。");
    const QString longText = sentence.repeated(4);
    const QString projectName = QStringLiteral("一个名字很长很长的方向，长到任何一行都放不下它的全部文字为止").repeated(3);
    const auto project = f.store->timeline().addProject(projectName, ThemeColorToken::focus);
    ASSERT_TRUE(project);
    ASSERT_TRUE(f.store->dayPlan().createActionTodoRecurrence(
        longText, std::nullopt, *project, ActionTodoRecurrenceSchedule::daily(), f.now, f.calendar));
    ASSERT_TRUE(f.store->dayPlan().createBacklogItem(
        QStringLiteral("整理书架"), longText, *project, BacklogBucket::thisMonth, f.now));
    ASSERT_TRUE(f.store->weekPlan().createWeekPlanGoal(QStringLiteral("写完第一章"), *project, std::nullopt, std::nullopt, f.now));
    ASSERT_TRUE(f.store->weekPlan().createWeekPlanTodo(longText, *project, f.now));
    // Today's todo and morning thought, which the nearby lens shows in today's column.
    ASSERT_TRUE(f.store->dayPlan().createActionTodo(
        longText, std::nullopt, *project, ActionTodoBucket::today, std::nullopt, f.now, f.calendar));
    ASSERT_TRUE(f.store->thoughts().saveMorningThought(longText, f.now, f.now, f.calendar));
    // An hour of the day under a long title, which the insights quote in a finding's detail.
    f.addBlock(f.now.addSecs(-2 * 3600), f.now.addSecs(-3600), TimeBlockState::confirmed);
    TodayZedeRiviViewState day = f.store->timeline().todayFlow();
    day.blocks.back().title = longText.repeated(3);
    f.store->timeline().setTodayFlow(day);
    f.store->repository()->save(f.store->timeline().todayFlow());
    if (c.focusing)
        f.store->focus().startFocus(f.now, FocusLaunchContext { longText, std::nullopt });

    AppShellView shell { *f.store, ShellPages::standard() };
    ASSERT_TRUE(ShellKeyboard::showActive(shell));
    ShellKeyboard::showSection(shell, c.section);
    if (testing::Test::HasFatalFailure())
        return;
    if (c.source)
        f.store->dayPlan().setPlanningContextSource(*c.source);
    if (c.shows == Shows::nearbyLens) {
        DayPlanView* page = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (page = shell.findChild<DayPlanView*>()) != nullptr; }));
        page->toggleDisplayMode();
    } else if (c.shows == Shows::openWeekGoal) {
        QAbstractButton* toggle = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            toggle = shell.findChild<QAbstractButton*>(QStringLiteral("weeklyGoalToggle"));
            return toggle && toggle->isVisible();
        }, 10000)) << "no week goal";
        QTest::mouseClick(toggle, Qt::LeftButton);
    }
    ClampedTextLabel* label = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        label = nullptr;
        for (auto* w : shell.findChildren<ClampedTextLabel*>(QString::fromLatin1(c.label)))
            if (w->isVisible() && !w->visibleRegion().isEmpty()
                && (w->text().contains(longText.left(24)) || w->text().contains(projectName)))
                label = w;
        const auto animations = shell.findChildren<QAbstractAnimation*>();
        return label
            && std::none_of(animations.begin(), animations.end(),
                [](const QAbstractAnimation* a) { return a->state() == QAbstractAnimation::Running; });
    }, 10000)) << "no " << c.what << [&] {
        QStringList seen;
        for (auto* w : shell.findChildren<ClampedTextLabel*>(QString::fromLatin1(c.label)))
            seen << w->text().left(40);
        return seen.join(u'|').toStdString();
    }();
    QApplication::processEvents();

    const QString whole = label->text();
    EXPECT_EQ(label->accessibleName(), whole);
    const QStringList lines = label->visibleLines(label->width());
    ASSERT_EQ(lines.size(), c.lines) << c.what;
    EXPECT_TRUE(lines.last().endsWith(ellipsis)) << lines.join(u'|').toStdString();
    QString shown;
    for (int i = 0; i < lines.size(); ++i) {
        EXPECT_FALSE(lines[i].isEmpty()) << "line " << i;
        if (i + 1 < lines.size())
            EXPECT_FALSE(lines[i].contains(ellipsis)) << "line " << i;
        shown += lines[i];
    }
    // What the lines show is the text's start.
    shown.chop(1);
    EXPECT_TRUE(whole.startsWith(shown)) << shown.toStdString();
    // Every line stands whole in the label, and the label whole where it stands.
    const QFontMetrics metrics(label->font());
    EXPECT_GE(label->height(), c.lines * metrics.height());
    for (const QString& line : lines)
        EXPECT_LE(metrics.horizontalAdvance(line), label->width()) << line.toStdString();
    EXPECT_EQ(label->visibleRegion().boundingRect(), label->rect()) << c.what << " is cut by what holds it";
}

// A todo's project name has no line limit: a long one wraps inside the todo panel, whole,
// instead of widening the panel past its room, where the panel's edge would cut it.
TEST(LongNames, ATodosLongProjectNameWrapsInsideThePanel)
{
    ShellStoreFixture f;
    const QString projectName = QStringLiteral("一个名字很长很长的方向，长到任何一行都放不下它的全部文字为止").repeated(3);
    const auto project = f.store->timeline().addProject(projectName, ThemeColorToken::focus);
    ASSERT_TRUE(project);
    ASSERT_TRUE(f.store->dayPlan().createActionTodo(
        QStringLiteral("写周报"), std::nullopt, *project, ActionTodoBucket::today, std::nullopt, f.now, f.calendar));
    AppShellView shell { *f.store, ShellPages::standard() };
    ASSERT_TRUE(ShellKeyboard::showActive(shell));
    // The time flow's drawer, on its todo tab.
    f.store->timeline().setActionFeedbackDrawerRootTab(ActionFeedbackDrawerRootTab::todo);
    ShellKeyboard::showSection(shell, ShellSection::zedeRivi);
    if (testing::Test::HasFatalFailure())
        return;
    QLabel* name = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        name = nullptr;
        for (auto* w : shell.findChildren<QLabel*>(QStringLiteral("todoProject")))
            if (w->isVisible() && !w->visibleRegion().isEmpty())
                name = w;
        return name != nullptr;
    }, 10000));
    QApplication::processEvents();
    EXPECT_EQ(name->text(), projectName);
    EXPECT_LT(name->width(), QFontMetrics(name->font()).horizontalAdvance(projectName)) << "not wrapped";
    EXPECT_GE(name->height(), 2 * QFontMetrics(name->font()).height());
    EXPECT_EQ(name->visibleRegion().boundingRect(), name->rect()) << "cut by what holds it";
}

INSTANTIATE_TEST_SUITE_P(Texts, ClampedTexts, ::testing::ValuesIn(cases),
    [](const ::testing::TestParamInfo<Case>& info) { return std::to_string(info.index); });

} // namespace
