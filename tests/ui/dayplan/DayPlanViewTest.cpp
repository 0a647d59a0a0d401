#include "support/CubicCurve.h"
#include "support/StripBrightness.h"
#include "support/TabChain.h"
#include "ui/ShadowBelowPixels.h"
#include "app/weekplan/WeekPlanStore.h"
#include "ui/drawer/DrawerScreenshotSupport.h"
#include "ui/drawer/DrawerStoreFixture.h"

#include "app/dayplan/DayPlanStore.h"
#include "app/dayplan/DayPlanComposer.h"
#include "core/planning/ActionFeedbackCalendar.h"
#include "persistence/LocalSQLiteDatabase.h"
#include "ui/dayplan/DayPlanComposerSaveIssue.h"
#include "ui/dayplan/DayPlanCalendarPanel.h"
#include "ui/dayplan/DayPlanContextView.h"
#include "ui/dayplan/DayPlanQuickComposer.h"
#include "platform/linux/desktop/ReducedMotion.h"
#include "ui/shell/SegmentedDateNavigator.h"
#include "ui/dayplan/DayPlanBoardView.h"
#include "ui/dayplan/DayPlanSourceCard.h"
#include "ui/dayplan/DayPlanTaskCard.h"
#include "ui/dayplan/DayPlanView.h"
#include "ui/dayplan/DayPlanWeeklyTodoComposer.h"
#include "ui/controls/ClampedTextLabel.h"
#include "ui/drawer/DetailDrawerView.h"
#include "ui/drawer/DrawerRootPanels.h"
#include "ui/projects/NewProjectSheet.h"
#include "ui/shell/GlobalCapturePanelController.h"
#include "ui/shell/GlobalCapturePanelView.h"
#include "ui/shell/GlobalRightContextView.h"
#include "ui/shell/ShellPages.h"
#include "ui/shell/WindowSheetHost.h"

#include <QGraphicsDropShadowEffect>
#include <QPointer>
#include <QAccessible>
#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QVariantAnimation>
#include <QGraphicsOpacityEffect>
#include "ui/controls/ScaleFadeEffect.h"
#include "app/thoughts/ThoughtsStore.h"
#include "app/dailyclose/DailyCloseStore.h"
#include <QMouseEvent>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <sys/stat.h>

namespace {

// A day plan page over a real store and database file, 5 March 2026 10:00 in Shanghai.
class DayPlanViewTest : public ::testing::Test, public DrawerStoreFixture {
public:
    void SetUp() override
    {
        DrawerScreenshotSupport::prepareApplication();
        store = makeStore();
    }

    ActionTodo todo(const QString& title, int dayOffset = 0)
    {
        const QDateTime day = calendar().addingDays(dayOffset, now);
        const auto id
            = store->dayPlan().createDayPlanTodo(title, std::nullopt, DayPlanDestination::task, day, now, calendar());
        EXPECT_TRUE(id);
        return find(*id);
    }
    ActionTodo find(const QUuid& id) const
    {
        for (const auto& t : store->dayPlan().actionTodos())
            if (t.id == id)
                return t;
        throw std::runtime_error("missing todo");
    }
    // A new project "Alpha" with this week's goal "Ship the beta" in the direction (`adjust` sets
    // more of the goal); none when the project could not be made.
    std::optional<QUuid> alphaWithAWeeklyGoal(const std::function<void(ProjectWeeklyContext&)>& adjust = {})
    {
        const auto alpha = store->timeline().addProject(QStringLiteral("Alpha"), ThemeColorToken::focus);
        if (!alpha)
            return std::nullopt;
        ProjectWeeklyContext goal;
        goal.localWeekStartKey = store->weekPlan().weekPlanWeekKey();
        goal.projectID = *alpha;
        goal.goalText = QStringLiteral("Ship the beta");
        goal.isInDirection = true;
        if (adjust)
            adjust(goal);
        store->weekPlan().setWeekPlanContexts({ goal });
        return alpha;
    }
    // This week's goal for a new project "Alpha" with one week todo; false when a write failed.
    bool weeklyGoalWithATodo()
    {
        const auto alpha = alphaWithAWeeklyGoal();
        return alpha && store->weekPlan().createWeekPlanTodo(QStringLiteral("write the notes"), *alpha, now).has_value();
    }
    std::unique_ptr<DayPlanView> page()
    {
        auto view = std::make_unique<DayPlanView>(*store, now);
        view->resize(1280, 800);
        view->show();
        QApplication::processEvents();
        return view;
    }
    template <typename T> static std::vector<T*> visible(QWidget* root)
    {
        std::vector<T*> result;
        for (T* w : root->findChildren<T*>())
            if (w->isVisibleTo(root))
                result.push_back(w);
        return result;
    }
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            QTest::qWait(5);
        }
    }

    std::unique_ptr<AppStore> store;
};

TEST_F(DayPlanViewTest, TheDayPlanSectionShowsThePageOverTheStore)
{
    QWidget* section = ShellPages::standard().makeSection(ShellSection::dayPlan, *store, nullptr);
    auto* view = qobject_cast<DayPlanView*>(section);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->titleLabel()->text(), QStringLiteral("今天，3月5日，周四"));
    EXPECT_EQ(view->titleLabel()->textFormat(), Qt::PlainText);
    delete section;
}

TEST_F(DayPlanViewTest, SourceCardsAddRemoveAndGiveUpTodosOfToday)
{
    const ActionTodo yesterday = todo(QStringLiteral("leftover"), -1);
    store->dayPlan().reloadDayPlanSelection(now, now, calendar()); // the shell does so when the section opens
    auto view = page();
    EXPECT_EQ(store->dayPlan().planningContextSource(), DayPlanContextSource::handoff);
    settle();
    auto cards = visible<DayPlanSourceCard>(view->contextView());
    ASSERT_EQ(cards.size(), 1U);
    EXPECT_EQ(cards[0]->inputs().originText, QStringLiteral("昨天"));
    QTest::mouseClick(cards[0]->planButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(store->dayPlan().dayPlanSelection().contains(yesterday.id));
    EXPECT_TRUE(find(yesterday.id).address.isDay(ActionFeedbackCalendar::dayKey(now, calendar())));

    // Today's todos: the planned one shows the remove action, the trash gives it up.
    store->dayPlan().setPlanningContextSource(DayPlanContextSource::todos);
    settle();
    cards = visible<DayPlanSourceCard>(view->contextView());
    ASSERT_EQ(cards.size(), 1U);
    EXPECT_EQ(cards[0]->planButton()->toolTip(), QStringLiteral("移出今天"));
    QTest::mouseClick(cards[0]->planButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(store->dayPlan().dayPlanSelection().contains(yesterday.id));
    cards = visible<DayPlanSourceCard>(view->contextView());
    ASSERT_EQ(cards.size(), 1U);
    QTest::mouseClick(cards[0]->dropButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(find(yesterday.id).state, ActionTodoState::dropped);
    EXPECT_TRUE(visible<DayPlanSourceCard>(view->contextView()).empty());
    const auto labels = visible<QLabel>(view->contextView());
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
        [](QLabel* l) { return l->text() == QStringLiteral("今天还没有 Todo"); }));
}

// Lines laid over a section's or a row's edge take no room: the leftover section's title
// stands its 12 below the section's top, where the line is drawn, and the overview's rows are
// their 44 apart.
TEST_F(DayPlanViewTest, LinesOverEdgesLeaveTheStacksGaps)
{
    todo(QStringLiteral("leftover"), -1);
    todo(QStringLiteral("today"));
    store->dayPlan().reloadDayPlanSelection(now, now, calendar());
    auto view = page();
    settle();
    auto* section = view->contextView()->findChild<QWidget*>(QStringLiteral("leftoverSection"));
    ASSERT_NE(section, nullptr);
    const auto labels = visible<QLabel>(section);
    const auto title = std::find_if(
        labels.begin(), labels.end(), [](QLabel* l) { return l->text() == QStringLiteral("遗留任务"); });
    ASSERT_NE(title, labels.end());
    EXPECT_EQ((*title)->mapTo(section, QPoint(0, 0)).y(), 12);

    store->dayPlan().setPlanningContextSource(DayPlanContextSource::overview);
    settle();
    const auto rows = visible<QWidget>(view->contextView());
    std::vector<int> tops;
    for (QWidget* w : rows) {
        if (w->objectName() == QStringLiteral("overviewRow"))
            tops.push_back(w->mapTo(view->contextView(), QPoint(0, 0)).y());
    }
    ASSERT_GE(tops.size(), 2U);
    std::sort(tops.begin(), tops.end());
    EXPECT_EQ(tops[1] - tops[0], 44);

    // The week's goals: the card starts at the stack's top, its open list right under its header.
    ASSERT_TRUE(weeklyGoalWithATodo());
    store->dayPlan().setPlanningContextSource(DayPlanContextSource::weeklyContext);
    settle();
    auto* stack = view->contextView()->findChild<QWidget*>(QStringLiteral("weeklyGoalStack"));
    ASSERT_NE(stack, nullptr);
    auto* toggle = stack->findChild<QAbstractButton*>(QStringLiteral("weeklyGoalToggle"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->mapTo(stack, QPoint(0, 0)).y(), 0);
    QTest::mouseClick(toggle, Qt::LeftButton);
    settle();
    stack = view->contextView()->findChild<QWidget*>(QStringLiteral("weeklyGoalStack"));
    ASSERT_NE(stack, nullptr);
    toggle = stack->findChild<QAbstractButton*>(QStringLiteral("weeklyGoalToggle"));
    auto* row = stack->findChild<QWidget*>(QStringLiteral("weeklyTodoRow"));
    ASSERT_TRUE(toggle && row);
    EXPECT_EQ(row->mapTo(stack, QPoint(0, 0)).y(), toggle->mapTo(stack, QPoint(0, 0)).y() + toggle->height());
}

TEST_F(DayPlanViewTest, LastNightsHandoffOffersItsTodosUntilTheyArePlanned)
{
    const ActionTodo handed = todo(QStringLiteral("handed over"));
    store->dayPlan().removeFromDayPlan(handed.id, std::nullopt, now, calendar());
    DailyReview review;
    review.id = QUuid::createUuid();
    review.localDateKey = ActionFeedbackCalendar::dayKey(calendar().addingDays(-1, now), calendar());
    review.lastCompletedAt = calendar().addingDays(-1, now).addSecs(12 * 3600); // 22:00 local
    review.signalText = QStringLiteral("<i>slow start</i>");
    review.additionalTodoIDs = { handed.id };
    store->dailyClose().setPreviousDailyReview(review);
    auto view = page();
    settle();
    auto labels = visible<QLabel>(view->contextView());
    EXPECT_TRUE(std::any_of(
        labels.begin(), labels.end(), [](QLabel* l) { return l->text() == QStringLiteral("昨晚 · 22:00"); }));
    const auto words = std::find_if(labels.begin(), labels.end(),
        [](QLabel* l) { return l->text() == QStringLiteral("<i>slow start</i>"); });
    ASSERT_NE(words, labels.end());
    EXPECT_EQ((*words)->textFormat(), Qt::PlainText);
    auto cards = visible<DayPlanSourceCard>(view->contextView());
    ASSERT_EQ(cards.size(), 1U);
    EXPECT_EQ(cards[0]->inputs().originText, QStringLiteral("来自昨晚"));
    EXPECT_EQ(cards[0]->dropButton(), nullptr); // the confirmation action only
    QTest::mouseClick(cards[0]->planButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(store->dayPlan().dayPlanSelection().contains(handed.id));
    labels = visible<QLabel>(view->contextView());
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
        [](QLabel* l) { return l->text() == QStringLiteral("昨晚留下的 Todo 已放入今天"); }));
}

TEST_F(DayPlanViewTest, EditingFromTheContextSavesTitleAndNoteThroughTheComposer)
{
    const ActionTodo planned = todo(QStringLiteral("draft"));
    auto view = page();
    store->dayPlan().setPlanningContextSource(DayPlanContextSource::todos);
    settle();
    auto cards = visible<DayPlanSourceCard>(view->contextView());
    ASSERT_EQ(cards.size(), 1U);
    QTest::mouseClick(cards[0]->summaryButton(), Qt::LeftButton);
    ASSERT_TRUE(view->composer().isPresented);
    DayPlanQuickComposer* composer = view->quickComposer();
    EXPECT_TRUE(composer->noteField()->isVisibleTo(composer));
    EXPECT_TRUE(composer->coreSegment()->isVisibleTo(composer));
    EXPECT_EQ(composer->titleField()->text(), QStringLiteral("draft"));
    EXPECT_EQ(composer->saveButton()->toolTip(), QStringLiteral("保存"));

    // A blank title keeps the composer open and saves nothing.
    composer->titleField()->selectAll();
    QTest::keyClicks(composer->titleField(), QStringLiteral("   "));
    QTest::keyClick(composer->titleField(), Qt::Key_Return);
    EXPECT_TRUE(view->composer().isPresented);
    EXPECT_EQ(find(planned.id).title, QStringLiteral("draft"));

    composer->titleField()->selectAll();
    QTest::keyClicks(composer->titleField(), QStringLiteral("final words"));
    composer->noteField()->setPlainText(QStringLiteral("  with a note "));
    QTest::mouseClick(composer->coreSegment(), Qt::LeftButton);
    QTest::mouseClick(composer->saveButton(), Qt::LeftButton);
    EXPECT_FALSE(view->composer().isPresented);
    EXPECT_EQ(find(planned.id).title, QStringLiteral("final words"));
    EXPECT_EQ(find(planned.id).note, QStringLiteral("with a note"));
    EXPECT_EQ(store->dayPlan().dayPlanSelection().coreTodoID, planned.id);

    // Escape closes a composer opened again.
    view->openSourceTodoEditor(find(planned.id));
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_FALSE(view->composer().isPresented);
}

TEST_F(DayPlanViewTest, ComposerProjectPopoverOffersProjectsButNotPending)
{
    const auto alpha = store->timeline().addProject(QStringLiteral("Alpha"), ThemeColorToken::focus);
    ASSERT_TRUE(alpha);
    auto view = page();
    view->openComposer(DayPlanDestination::task);
    DayPlanQuickComposer* composer = view->quickComposer();
    EXPECT_EQ(composer->projectChip()->text(), QStringLiteral("Alpha")); // the default project
    composer->openProjectPopover();
    QWidget* popover = composer->projectPopover();
    ASSERT_NE(popover, nullptr);
    // Below the chip, its arrow on the chip's bottom edge: above the body only the arrow's tip,
    // over the chip's centre, is drawn.
    ShellButton* chip = composer->projectChip();
    const QPoint chipBottom = chip->mapToGlobal(QPoint(chip->width() / 2, chip->height()));
    EXPECT_GE(popover->y(), chipBottom.y());
    EXPECT_LE(popover->y(), chipBottom.y() + 4);
    const QImage face = popover->grab().toImage();
    const int tipX = chipBottom.x() - popover->x();
    const int tipRow = int(std::lround(2 * face.devicePixelRatio()));
    const int dpr = int(face.devicePixelRatio());
    EXPECT_GT(face.pixelColor(tipX * dpr, tipRow).alpha(), 0) << "the arrow over the chip's centre";
    EXPECT_EQ(face.pixelColor((tipX - 30) * dpr, tipRow).alpha(), 0);
    EXPECT_EQ(face.pixelColor((tipX + 30) * dpr, tipRow).alpha(), 0);
    if (const QString folder = qEnvironmentVariable("PALLAMO_SCREENSHOT_DIR"); !folder.isEmpty())
        face.save(folder + QStringLiteral("/composer-project-popover.png"));
    auto* none = popover->findChild<ShellButton*>(QStringLiteral("未分配"));
    ASSERT_NE(none, nullptr);
    QTest::mouseClick(none, Qt::LeftButton);
    EXPECT_EQ(composer->projectChip()->text(), QStringLiteral("未分配"));
    EXPECT_FALSE(composer->draft().projectID);
    // A project made in the new-project sheet becomes the draft's project.
    composer->openProjectPopover();
    auto* create = composer->projectPopover()->findChild<ShellButton*>(QStringLiteral("新建 Project"));
    ASSERT_NE(create, nullptr);
    QTest::mouseClick(create, Qt::LeftButton);
    auto* sheet = view->window()->findChild<NewProjectSheet*>();
    ASSERT_NE(sheet, nullptr);
    sheet->nameField()->setText(QStringLiteral("Beta"));
    ASSERT_TRUE(sheet->create());
    EXPECT_EQ(composer->projectChip()->text(), QStringLiteral("Beta"));
    EXPECT_TRUE(composer->draft().projectID);

    QTest::keyClicks(composer->titleField(), QStringLiteral("new task"));
    QTest::keyClick(composer->titleField(), Qt::Key_Return);
    EXPECT_FALSE(view->composer().isPresented);
    ASSERT_EQ(store->dayPlan().dayPlanTaskTodos(now, calendar()).size(), 1U);
    EXPECT_EQ(store->dayPlan().dayPlanTaskTodos(now, calendar())[0].title, QStringLiteral("new task"));
}

TEST_F(DayPlanViewTest, DatesLensAndOnePublishedPlan)
{
    auto view = page();
    EXPECT_TRUE(view->isViewingToday());
    QTest::mouseClick(view->lensButton(), Qt::LeftButton);
    EXPECT_EQ(view->displayMode(), DayPlanView::DisplayMode::nearby);
    EXPECT_EQ(view->lensButton()->text(), QStringLiteral("收起近日"));
    EXPECT_EQ(view->titleLabel()->text(), QStringLiteral("近日"));

    const QDateTime yesterday = calendar().addingDays(-1, now);
    view->selectDate(yesterday);
    EXPECT_EQ(view->displayMode(), DayPlanView::DisplayMode::day);
    EXPECT_FALSE(view->isPlanEditable());
    EXPECT_EQ(store->dayPlan().dayPlanSelection().localDateKey, ActionFeedbackCalendar::dayKey(yesterday, calendar()));
    EXPECT_EQ(view->titleLabel()->text(), QStringLiteral("昨天，3月4日，周三"));
    EXPECT_EQ(view->beginDrag(QUuid::createUuid()), nullptr);

    // Someone else publishing another day's plan: the page brings its own day back.
    store->dayPlan().reloadDayPlanSelection(now, now, calendar());
    settle();
    EXPECT_EQ(store->dayPlan().dayPlanSelection().localDateKey, ActionFeedbackCalendar::dayKey(yesterday, calendar()));
    // Leaving the page on another day gives the store today's plan, on the next turn.
    view->hide();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return store->dayPlan().dayPlanSelection().localDateKey == ActionFeedbackCalendar::dayKey(now, calendar());
    }));
}

TEST_F(DayPlanViewTest, DragsCarryTheUuidAndEndByDropOrByTheMouse)
{
    const ActionTodo a = todo(QStringLiteral("A"));
    const ActionTodo b = todo(QStringLiteral("B"));
    auto view = page();
    // A manual clock: steps run when the test advances time.
    struct Step {
        int at;
        std::function<void()> run;
    };
    auto steps = std::make_shared<std::vector<Step>>();
    auto clock = std::make_shared<int>(0);
    bool pressed = true;
    view->setDragCleanup({ [steps, clock](int ms, std::function<void()> run) {
                              steps->push_back({ *clock + ms, std::move(run) });
                          },
        [&pressed] { return pressed; } });
    auto advance = [&](int ms) {
        const int until = *clock + ms;
        for (bool ran = true; ran;) {
            ran = false;
            for (std::size_t i = 0; i < steps->size(); ++i) {
                if ((*steps)[i].at <= until) {
                    *clock = (*steps)[i].at;
                    auto run = std::move((*steps)[i].run);
                    steps->erase(steps->begin() + long(i));
                    run();
                    ran = true;
                    break;
                }
            }
        }
        *clock = until;
    };

    std::unique_ptr<QMimeData> payload(view->beginDrag(a.id));
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->text(), a.id.toString(QUuid::WithoutBraces).toUpper());
    advance(200);
    pressed = false;
    advance(39); // first look without a button at 220 ms, clean-up 80 ms later
    EXPECT_EQ(view->draggingTodoID(), a.id);
    advance(100);
    EXPECT_FALSE(view->draggingTodoID());
    EXPECT_GE(*clock, 240);

    // A drop on today's core slot makes the todo the core and flashes it.
    payload.reset(view->beginDrag(b.id));
    view->setDragTarget(DayPlanDragTarget { DayPlanDragTarget::Kind::core, 0 });
    view->performDrop();
    EXPECT_EQ(store->dayPlan().dayPlanSelection().coreTodoID, b.id);
    EXPECT_EQ(view->flashedTodoID(), b.id);
    EXPECT_FALSE(view->draggingTodoID());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->flashedTodoID(); }, 10000)) << "the flash never ended";
    // The old drag's clean-up leaves a newer drag alone.
    payload.reset(view->beginDrag(a.id));
    advance(1000);
    EXPECT_FALSE(view->draggingTodoID());

    // Tomorrow's core slot takes no drop.
    view->selectDate(calendar().addingDays(1, now));
    const ActionTodo later = todo(QStringLiteral("later"), 1);
    store->dayPlan().reloadDayPlanSelection(view->selectedDate(), now, calendar());
    payload.reset(view->beginDrag(later.id));
    view->setDragTarget(DayPlanDragTarget { DayPlanDragTarget::Kind::core, 0 });
    view->performDrop();
    EXPECT_FALSE(store->dayPlan().dayPlanSelection().coreTodoID);
    EXPECT_FALSE(view->flashedTodoID());
}

TEST_F(DayPlanViewTest, WeeklyGoalsOpenTheWeeklyComposerAndItMakesAWeekTodo)
{
    const auto alpha = alphaWithAWeeklyGoal([](ProjectWeeklyContext& goal) {
        goal.timeReferenceKind = WeeklyTimeReferenceKind::desired;
        goal.durationMinutes = 120;
    });
    ASSERT_TRUE(alpha);
    store->dayPlan().setPlanningContextSource(DayPlanContextSource::weeklyContext);
    auto view = page();
    settle();
    auto* add = view->contextView()->findChild<ShellButton*>(QStringLiteral("weeklyGoalAdd"));
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_TRUE(view->weeklyTodoContext());
    DayPlanWeeklyTodoComposer* weekly = view->weeklyComposer();
    EXPECT_EQ(weekly->caption()->text(), QStringLiteral("Alpha · This Week"));
    EXPECT_FALSE(weekly->saveButton()->isEnabled());
    // The title grows from one line to three, the card with it, centred again; more lines
    // scroll inside the field.
    const int oneLine = weekly->titleField()->height();
    const int cardHeight = weekly->height();
    EXPECT_EQ(weekly->titleLines(), 1);
    weekly->titleField()->setPlainText(QStringLiteral("a\nb"));
    settle();
    EXPECT_EQ(weekly->titleLines(), 2);
    EXPECT_GT(weekly->titleField()->height(), oneLine);
    weekly->titleField()->setPlainText(QStringLiteral("a\nb\nc\nd\ne"));
    settle();
    EXPECT_EQ(weekly->titleLines(), 3);
    const int threeLines = weekly->titleField()->height();
    EXPECT_GT(weekly->height(), cardHeight);
    EXPECT_NEAR(weekly->geometry().center().y(), view->rect().center().y(), 1);
    weekly->titleField()->setPlainText(QStringLiteral("a\nb\nc\nd\ne\nf"));
    settle();
    EXPECT_EQ(weekly->titleField()->height(), threeLines);
    weekly->titleField()->setPlainText(QStringLiteral("  write the notes \n"));
    QTest::mouseClick(weekly->saveButton(), Qt::LeftButton);
    EXPECT_FALSE(view->weeklyTodoContext());
    const auto todos = store->weekPlan().weekPlanTodos(*alpha, false);
    ASSERT_EQ(todos.size(), 1U);
    EXPECT_EQ(todos[0].title, QStringLiteral("write the notes"));
    settle();
    auto* toToday = view->contextView()->findChild<ShellButton*>(QStringLiteral("weeklyTodoToToday"));
    ASSERT_NE(toToday, nullptr);
    QTest::mouseClick(toToday, Qt::LeftButton);
    settle();
    EXPECT_TRUE(store->dayPlan().dayPlanSelection().contains(todos[0].id));
    // The remembered row stays under its goal, now marked as today's task.
    const auto labels = visible<QLabel>(view->contextView());
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
        [](QLabel* l) { return l->text() == QStringLiteral("今天 · 普通任务"); }));
}

// The weekly composer's caption stays on one line: a long project name ends it in "…", and the
// cancel and save buttons keep their place inside the card.
TEST_F(DayPlanViewTest, AWeeklyComposersLongCaptionEndsInAnEllipsis)
{
    const QString name = QStringLiteral("一个名字很长很长的方向，长到任何一行都放不下它的全部文字为止").repeated(2);
    const auto project = store->timeline().addProject(name, ThemeColorToken::focus);
    ASSERT_TRUE(project);
    ProjectWeeklyContext goal;
    goal.localWeekStartKey = store->weekPlan().weekPlanWeekKey();
    goal.projectID = *project;
    goal.goalText = QStringLiteral("Ship the beta");
    goal.isInDirection = true;
    store->weekPlan().setWeekPlanContexts({ goal });
    store->dayPlan().setPlanningContextSource(DayPlanContextSource::weeklyContext);
    auto view = page();
    settle();
    auto* add = view->contextView()->findChild<ShellButton*>(QStringLiteral("weeklyGoalAdd"));
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(add, Qt::LeftButton);
    DayPlanWeeklyTodoComposer* weekly = view->weeklyComposer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return weekly->isVisible() && weekly->caption()->width() > 0; }));
    QApplication::processEvents();
    ClampedTextLabel* caption = weekly->caption();
    EXPECT_EQ(caption->text(), name + QStringLiteral(" · This Week"));
    const QStringList lines = caption->visibleLines(caption->width());
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.front().endsWith(QChar(0x2026))) << lines.front().toStdString();
    EXPECT_NEAR(caption->geometry().center().y(), weekly->saveButton()->geometry().center().y(), 1) << "centred in its row";
    EXPECT_EQ(weekly->width(), 520);
    for (QWidget* button : { static_cast<QWidget*>(weekly->cancelButton()), static_cast<QWidget*>(weekly->saveButton()) })
        EXPECT_TRUE(weekly->rect().adjusted(22, 0, -22, 0).contains(button->geometry())) << "pushed off the card";
}

// From the keyboard: Space on a goal's 添加本周行动 opens the composer with the keyboard in its
// field, Return writes the todo and leaves the keyboard on that goal's 添加本周行动.
TEST_F(DayPlanViewTest, TheWeeklyComposerGivesTheKeyboardBackToItsGoalAfterReturn)
{
    const auto alpha = alphaWithAWeeklyGoal();
    ASSERT_TRUE(alpha);
    store->dayPlan().setPlanningContextSource(DayPlanContextSource::weeklyContext);
    auto view = page();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    settle();
    auto* add = view->contextView()->findChild<ShellButton*>(QStringLiteral("weeklyGoalAdd"));
    ASSERT_NE(add, nullptr);
    const QString addName = add->accessibleName();
    add->setFocus(Qt::TabFocusReason);
    QTest::keyClick(add, Qt::Key_Space);
    DayPlanWeeklyTodoComposer* weekly = view->weeklyComposer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return weekly->titleField()->hasFocus(); })) << "the composer took no keyboard";
    QTest::keyClicks(weekly->titleField(), QStringLiteral("notes"));
    QTest::keyClick(weekly->titleField(), Qt::Key_Return);
    ASSERT_EQ(store->weekPlan().weekPlanTodos(*alpha, false).size(), 1U);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        settle();
        QWidget* holder = QApplication::focusWidget();
        return holder && holder->isVisible() && holder->accessibleName() == addName;
    })) << (QApplication::focusWidget() ? QApplication::focusWidget()->accessibleName().toStdString() : "nothing");
}

// What Tab reaches on the page (the page itself included) that says nothing: a container or
// a control without a name.
QStringList silentTabStops(QWidget* page)
{
    QStringList silent;
    std::vector<QWidget*> stops = tabStopsAfter(page);
    stops.push_back(page);
    for (QWidget* stop : stops) {
        if (stop != page && !page->isAncestorOf(stop))
            continue;
        if (!(stop->focusPolicy() & Qt::TabFocus))
            continue;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(stop);
        const QString name = face ? face->text(QAccessible::Name) : QString();
        if (name.trimmed().isEmpty())
            silent << QStringLiteral("%1 '%2'").arg(QString::fromLatin1(stop->metaObject()->className()), stop->objectName());
    }
    return silent;
}

TEST_F(DayPlanViewTest, EveryTabStopOfThePageSaysWhatItIs)
{
    ASSERT_TRUE(weeklyGoalWithATodo());
    todo(QStringLiteral("A"));
    todo(QStringLiteral("B"));
    store->thoughts().saveMorningThought(QStringLiteral("a thought"), now, now, calendar());
    for (const DayPlanContextSource source : { DayPlanContextSource::handoff, DayPlanContextSource::weeklyContext,
             DayPlanContextSource::thoughts, DayPlanContextSource::calendar }) {
        store->dayPlan().setPlanningContextSource(source);
        auto view = page();
        settle();
        if (source == DayPlanContextSource::weeklyContext) {
            auto* toggle = view->contextView()->findChild<QAbstractButton*>(QStringLiteral("weeklyGoalToggle"));
            ASSERT_NE(toggle, nullptr);
            QTest::mouseClick(toggle, Qt::LeftButton);
            settle();
            ASSERT_NE(view->contextView()->findChild<QWidget*>(QStringLiteral("weeklyTodoRow")), nullptr);
        }
        EXPECT_EQ(silentTabStops(view.get()), QStringList()) << int(source);
        view->toggleDisplayMode();
        settle();
        EXPECT_EQ(silentTabStops(view.get()), QStringList()) << "nearby days, " << int(source);
    }
}

TEST_F(DayPlanViewTest, TheWeeklyContextsChevronIsNoTabStopAndAReadOnlyRowOffersNoCompletion)
{
    ASSERT_TRUE(weeklyGoalWithATodo());
    store->dayPlan().setPlanningContextSource(DayPlanContextSource::weeklyContext);
    auto view = page();
    settle();
    auto* toggle = view->contextView()->findChild<QAbstractButton*>(QStringLiteral("weeklyGoalToggle"));
    ASSERT_NE(toggle, nullptr);
    // The goal's one stop is its toggle, which Space opens; no stop inside it.
    for (QWidget* stop : tabStopsAfter(toggle))
        EXPECT_FALSE(toggle->isAncestorOf(stop)) << stop->metaObject()->className();
    toggle->setFocus(Qt::TabFocusReason);
    QTest::keyClick(toggle, Qt::Key_Space);
    settle();
    QWidget* row = view->contextView()->findChild<QWidget*>(QStringLiteral("weeklyTodoRow"));
    ASSERT_NE(row, nullptr) << "the goal opened from the keyboard";
    EXPECT_EQ(row->toolTip(), QStringLiteral("拖到核心任务或任务"));
    // The row's spacing (12) stands on both sides of its spacer of at least 8 before "放到今天".
    QWidget* title = row->findChild<QWidget*>(QStringLiteral("weeklyTodoTitle"));
    QWidget* toToday = row->findChild<QWidget*>(QStringLiteral("weeklyTodoToToday"));
    ASSERT_NE(title, nullptr);
    ASSERT_NE(toToday, nullptr);
    EXPECT_EQ(toToday->x() - (title->geometry().right() + 1), 32);

    // Yesterday's plan is read only: its weekly rows keep their help, but their completion
    // square is no button that offers anything.
    view->selectDate(calendar().addingDays(-1, now));
    settle();
    row = view->contextView()->findChild<QWidget*>(QStringLiteral("weeklyTodoRow"));
    if (!row) {
        toggle = view->contextView()->findChild<QAbstractButton*>(QStringLiteral("weeklyGoalToggle"));
        ASSERT_NE(toggle, nullptr);
        QTest::mouseClick(toggle, Qt::LeftButton);
        settle();
        row = view->contextView()->findChild<QWidget*>(QStringLiteral("weeklyTodoRow"));
    }
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->toolTip(), QStringLiteral("拖到核心任务或任务"));
    auto* box = row->findChild<QAbstractButton*>(QStringLiteral("weeklyTodoComplete"));
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isEnabled());
    EXPECT_TRUE(box->toolTip().isEmpty());
    EXPECT_TRUE(box->accessibleName().isEmpty());
}

TEST_F(DayPlanViewTest, CalendarConnectsTheDesktopCalendarFileAndShowsItsEvents)
{
    const QDir data(
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)); // the test-mode folder
    data.mkpath(QStringLiteral("evolution/calendar/system"));
    QFile file(data.filePath(QStringLiteral("evolution/calendar/system/calendar.ics")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nX-WR-CALNAME:个人\r\nBEGIN:VEVENT\r\nUID:x\r\nSUMMARY:<b>"
               "牙医</b>\r\n"
               "DTSTART:20260305T060000Z\r\nDTEND:20260305T070000Z\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    file.close();

    QWidget window;
    window.resize(600, 700);
    auto* panel = new DayPlanCalendarPanel(*store, now, nullptr, &window);
    panel->resize(400, 400);
    window.show();
    settle();
    auto* connect = panel->findChild<ShellButton*>(QStringLiteral("connectCalendar"));
    ASSERT_NE(connect, nullptr);
    QTest::mouseClick(connect, Qt::LeftButton);
    settle();
    auto* desktop = window.findChild<ShellButton*>(QStringLiteral("chooseDesktopCalendar"));
    ASSERT_NE(desktop, nullptr);
    QTest::mouseClick(desktop, Qt::LeftButton);
    settle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->model().isReading(); }, 10000));
    settle();
    ASSERT_EQ(panel->model().state().kind, DayPlanCalendarPanelState::Kind::events);
    EXPECT_EQ(store->userDefaults().value(QString::fromLatin1(DayPlanCalendarPanel::sourcesKey)),
        PreferenceValue(QStringList { file.fileName() }));
    const auto labels = visible<QLabel>(panel);
    const auto title = std::find_if(
        labels.begin(), labels.end(), [](QLabel* l) { return l->text() == QStringLiteral("<b>牙医</b>"); });
    ASSERT_NE(title, labels.end());
    EXPECT_EQ((*title)->textFormat(), Qt::PlainText);
    EXPECT_TRUE(std::any_of(
        labels.begin(), labels.end(), [](QLabel* l) { return l->text() == QStringLiteral("14:00–15:00"); }));
    QFile::remove(file.fileName());
}

// A remembered source that is a FIFO is refused in the panel with a sentence; the window never
// waits on it.
TEST_F(DayPlanViewTest, CalendarSourceThatIsNoFileIsRefusedInThePanel)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("日历.ics"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    store->userDefaults().setValue(QString::fromLatin1(DayPlanCalendarPanel::sourcesKey), QStringList { fifo });
    QWidget window;
    window.resize(600, 700);
    auto* panel = new DayPlanCalendarPanel(*store, now, nullptr, &window);
    panel->resize(400, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->model().state().kind == DayPlanCalendarPanelState::Kind::failed; }, 10000));
    settle();
    const auto labels = visible<QLabel>(panel);
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
        [](QLabel* l) { return l->text().remove(QChar(0x2060)) == QStringLiteral("“日历.ics”不是普通的日历文件，没有读取。"); }));
    EXPECT_NE(panel->findChild<ShellButton*>(QStringLiteral("retryCalendar")), nullptr);
}

TEST_F(DayPlanViewTest, DrawerPanelsForHandoffCalendarAndWeekAreThePlanningViews)
{
    for (DayPlanContextSource source : { DayPlanContextSource::handoff, DayPlanContextSource::weeklyContext,
             DayPlanContextSource::calendar }) {
        std::unique_ptr<QWidget> panel(DrawerRootPanels::make(*store, source, nullptr));
        EXPECT_NE(panel->objectName(), QStringLiteral("modulePlaceholder"));
    }
}

TEST_F(DayPlanViewTest, QuickCaptureAndDrawerUseTheSharedComposer)
{
    GlobalCapturePanelView capture(*store,
        GlobalCaptureRequest::todo(
            DayPlanComposerState { QString(), std::nullopt, DayPlanDestination::core, std::nullopt }));
    capture.show();
    QTest::keyClicks(capture.todoTitleField(), QStringLiteral(" call "));
    QTest::mouseClick(capture.saveButton(), Qt::LeftButton);
    const auto core = store->dayPlan().dayPlanCoreTodo(now, calendar());
    ASSERT_TRUE(core);
    EXPECT_EQ(core->title, QStringLiteral("call"));

    DetailDrawerView drawer(*store);
    drawer.resize(400, 700);
    drawer.show();
    drawer.openContextTodoEditor(*core);
    auto* composer = drawer.findChild<DayPlanQuickComposer*>();
    ASSERT_NE(composer, nullptr);
    EXPECT_FALSE(composer->noteField()->isVisibleTo(composer));
    EXPECT_FALSE(composer->coreSegment()->isVisibleTo(composer));
    drawer.todoComposerTitleField()->selectAll();
    QTest::keyClicks(drawer.todoComposerTitleField(), QStringLiteral("call back"));
    QTest::mouseClick(composer->saveButton(), Qt::LeftButton);
    EXPECT_FALSE(drawer.isTodoComposerPresented());
    EXPECT_EQ(store->dayPlan().dayPlanCoreTodo(now, calendar())->title, QStringLiteral("call back"));
}

// A new todo whose write fails stays in the composer where it was made, which says why in
// the store's plain words and saves it on "重试" once the file takes writes again: on the day
// plan page and in quick capture, over a real database file that refuses the write.
TEST_F(DayPlanViewTest, ANewTodoWhoseWriteFailsSaysSoInItsComposerAndItsRetrySavesIt)
{
    const auto sql = [this](const QString& script) {
        LocalSQLiteDatabase database(databasePath(), SQLiteOpenMode::readWrite, nullptr);
        database.executeBatch(script);
    };
    const auto storedTitles = [this] {
        QStringList titles;
        for (const ActionTodo& t : openRepository()->loadActionTodos())
            titles << t.title;
        return titles;
    };
    for (const bool quickCapture : { false, true }) {
        SCOPED_TRACE(quickCapture ? "quick capture" : "the day plan page");
        const QString title = quickCapture ? QStringLiteral("call the bank") : QStringLiteral("write the notes");
        std::unique_ptr<DayPlanView> view;
        std::unique_ptr<GlobalCapturePanelController> capture;
        DayPlanQuickComposer* composer = nullptr;
        std::function<bool()> isOpen;
        if (quickCapture) {
            capture = std::make_unique<GlobalCapturePanelController>(*store, store->userDefaults());
            store->setGlobalCaptureRequest(GlobalCaptureRequest::todo(
                DayPlanComposerState { QString(), std::nullopt, DayPlanDestination::task, std::nullopt }));
            ASSERT_TRUE(capture->panel());
            composer = capture->panel()->findChild<DayPlanQuickComposer*>();
            isOpen = [this] { return store->globalCaptureRequest().has_value(); };
        } else {
            view = page();
            view->openComposer(DayPlanDestination::task);
            composer = view->quickComposer();
            isOpen = [&view] { return view->composer().isPresented; };
        }
        ASSERT_TRUE(composer);
        sql(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON action_todos "
                           "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;"));
        QTest::keyClicks(composer->titleField(), title);
        QTest::mouseClick(composer->saveButton(), Qt::LeftButton);
        settle();
        EXPECT_TRUE(isOpen()) << "the draft is not lost";
        EXPECT_EQ(composer->titleField()->text(), title);
        ASSERT_TRUE(composer->saveIssue());
        EXPECT_TRUE(composer->retryButton()->isVisibleTo(composer));
        // A plain button is its label alone: the keyboard's ring lies outside it.
        const QFont retry = composer->retryButton()->look().font;
        EXPECT_EQ(composer->retryButton()->sizeHint(),
            QSize(int(std::ceil(QFontMetricsF(retry).horizontalAdvance(QStringLiteral("重试")))), QFontMetrics(retry).height()));
        EXPECT_EQ(composer->issueHeadline()->text(), QStringLiteral("Todo 还没有保存"));
        EXPECT_EQ(composer->issueDetail()->text(), QStringLiteral("磁盘已满"));
        EXPECT_FALSE(storedTitles().contains(title));
        // The card makes room for the words: between the title row and the buttons, inside its window.
        const auto below = [composer](QWidget* w) { return w->mapTo(composer, QPoint(0, w->height())).y(); };
        const auto above = [composer](QWidget* w) { return w->mapTo(composer, QPoint(0, 0)).y(); };
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return below(composer->titleField()->parentWidget()) <= above(composer->issueHeadline())
                && below(composer->issueDetail()) <= above(composer->saveButton())
                && composer->mapTo(composer->window(), QPoint(0, composer->height())).y() <= composer->window()->height();
        })) << "the words overlap the card's other lines or fall outside its window";
        if (const QString out = qEnvironmentVariable("PALLAMO_SCREENSHOT_DIR"); !out.isEmpty())
            composer->window()->grab().save(out
                + (quickCapture ? QStringLiteral("/capture-todo-not-saved.png") : QStringLiteral("/dayplan-todo-not-saved.png")));

        // Still refused: the retry says so again and keeps the draft.
        QTest::mouseClick(composer->retryButton(), Qt::LeftButton);
        settle();
        EXPECT_TRUE(isOpen());
        EXPECT_TRUE(composer->retryButton()->isVisibleTo(composer));

        sql(QStringLiteral("DROP TRIGGER refuse;"));
        QTest::mouseClick(composer->retryButton(), Qt::LeftButton);
        settle();
        EXPECT_FALSE(isOpen()) << "the saved todo closes its composer";
        EXPECT_TRUE(storedTitles().contains(title));
        const auto& todos = store->dayPlan().actionTodos();
        EXPECT_EQ(std::count_if(todos.begin(), todos.end(), [&](const ActionTodo& t) { return t.title == title; }), 1);
        EXPECT_TRUE(store->persistenceState().isActive());
    }
}

// What the composer says after a save that did not take: the store's cause in plain words,
// never storage's own text; an unconfirmed plan is the cause before any todo write.
TEST(DayPlanComposerSaveIssueTest, SaysTheStoresCauseInPlainWords)
{
    const DayPlanPersistenceIssue planSave { DayPlanPersistenceIssue::Operation::save, QStringLiteral("2026-03-05"),
        QStringLiteral("database is locked") };
    const DayPlanPersistenceIssue planLoad { DayPlanPersistenceIssue::Operation::load, QStringLiteral("2026-03-05"),
        QStringLiteral("file is not a database") };
    struct Case {
        const char* name;
        PersistenceState state;
        std::optional<DayPlanPersistenceIssue> planIssue;
        std::optional<DayPlanComposerSaveIssue> shown;
    };
    const Case cases[] = {
        { "storage works", PersistenceState::active(), std::nullopt, std::nullopt },
        { "a full disk", PersistenceState::saveFailed(QStringLiteral("database or disk is full")), std::nullopt,
            DayPlanComposerSaveIssue { QStringLiteral("Todo 还没有保存"), QStringLiteral("磁盘已满") } },
        { "a read-only file", PersistenceState::saveFailed(QStringLiteral("attempt to write a readonly database")),
            std::nullopt, DayPlanComposerSaveIssue { QStringLiteral("Todo 还没有保存"), QStringLiteral("数据库文件是只读的") } },
        { "no repository", PersistenceState::unavailable(QStringLiteral("Todo repository unavailable.")), std::nullopt,
            DayPlanComposerSaveIssue { QStringLiteral("Todo 还没有保存"), QStringLiteral("本地数据库不可用") } },
        { "a failed write the store does not name", PersistenceState::saveFailed(QStringLiteral("disk I/O error")),
            std::nullopt, DayPlanComposerSaveIssue { QStringLiteral("Todo 还没有保存"), QStringLiteral("写入数据库时出错") } },
        { "storage that never opened", PersistenceState::unavailable(QStringLiteral("disk I/O error")), std::nullopt,
            DayPlanComposerSaveIssue { QStringLiteral("Todo 还没有保存"), QStringLiteral("本地数据库不可用") } },
        { "an unconfirmed plan", PersistenceState::saveFailed(QStringLiteral("database is locked")), planSave,
            DayPlanComposerSaveIssue { QStringLiteral("这次调整还没有保存"), QStringLiteral("保存 · 2026-03-05") } },
        { "a plan that could not be read", PersistenceState::active(), planLoad,
            DayPlanComposerSaveIssue { QStringLiteral("今天的选择暂时无法读取"), QStringLiteral("读取 · 2026-03-05") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto shown = DayPlanComposerSaveIssue::after(c.state, c.planIssue);
        ASSERT_EQ(shown.has_value(), c.shown.has_value());
        if (shown) {
            EXPECT_EQ(shown->headline.toStdString(), c.shown->headline.toStdString());
            EXPECT_EQ(shown->detail.toStdString(), c.shown->detail.toStdString());
        }
    }
}

// Renders the page and its pieces and checks what each shows; writes them when
// PALLAMO_SCREENSHOT_DIR is set.
TEST_F(DayPlanViewTest, Screenshots)
{
    auto shot = [](QWidget* view, const QString& name, const QStringList& texts) {
        SCOPED_TRACE(name.toStdString());
        DrawerScreenshotSupport::expectScreen(view, name, texts);
    };
    const auto alpha = store->timeline().addProject(QStringLiteral("Pallamo 发布"), ThemeColorToken::focus);
    todo(QStringLiteral("整理昨天的会议纪要"), -1);
    todo(QStringLiteral("回复设计评审意见"), -2);
    const ActionTodo today = todo(QStringLiteral("写周报"));
    store->dayPlan().updateActionTodo(today.id, today.title, alpha, now);
    ProjectWeeklyContext goal;
    goal.localWeekStartKey = store->weekPlan().weekPlanWeekKey();
    goal.projectID = *alpha;
    goal.goalText = QStringLiteral("完成测试版发布");
    goal.isInDirection = true;
    goal.timeReferenceKind = WeeklyTimeReferenceKind::desired;
    goal.durationMinutes = 600;
    store->weekPlan().setWeekPlanContexts({ goal });
    store->weekPlan().createWeekPlanTodo(QStringLiteral("准备发布说明"), *alpha, now);

    // A connected calendar with today's events (Shanghai; now is 10:00).
    QTemporaryDir calendars;
    QFile ics(calendars.filePath(QStringLiteral("工作.ics")));
    ASSERT_TRUE(ics.open(QIODevice::WriteOnly));
    ics.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nX-WR-CALNAME:工作\r\n"
              "BEGIN:VEVENT\r\nUID:a\r\nSUMMARY:产品例会\r\nDTSTART;TZID=Asia/"
              "Shanghai:20260305T093000\r\nDTEND;TZID=Asia/Shanghai:20260305T101500\r\nEND:VEVENT\r\n"
              "BEGIN:VEVENT\r\nUID:b\r\nSUMMARY:与设计团队评审新版日程面板和拖放交互的细节\r\nDTSTART;TZID="
              "Asia/Shanghai:20260305T140000\r\nDURATION:PT1H30M\r\nEND:VEVENT\r\n"
              "BEGIN:VEVENT\r\nUID:c\r\nSUMMARY:夜间部署\r\nDTSTART;TZID=Asia/"
              "Shanghai:20260305T223000\r\nDTEND;TZID=Asia/Shanghai:20260306T013000\r\nEND:VEVENT\r\n"
              "END:VCALENDAR\r\n");
    ics.close();
    store->userDefaults().setValue(
        QString::fromLatin1(DayPlanCalendarPanel::sourcesKey), QStringList { ics.fileName() });
    store->dayPlan().reloadDayPlanSelection(now, now, calendar());
    for (DayPlanContextSource source : { DayPlanContextSource::handoff, DayPlanContextSource::weeklyContext,
             DayPlanContextSource::calendar, DayPlanContextSource::todos }) {
        auto view = page();
        store->dayPlan().setPlanningContextSource(source);
        view->resize(1400, 860);
        settle();
        for (auto* calendarPanel : view->findChildren<DayPlanCalendarPanel*>())
            ASSERT_TRUE(QTest::qWaitFor([&] { return !calendarPanel->model().isReading(); }, 10000));
        settle();
        if (source == DayPlanContextSource::weeklyContext) {
            if (auto* toggle
                = view->contextView()->findChild<QAbstractButton*>(QStringLiteral("weeklyGoalToggle")))
                QTest::mouseClick(toggle, Qt::LeftButton);
            settle();
        }
        const QStringList shown = source == DayPlanContextSource::calendar ? QStringList { QStringLiteral("产品例会") }
            : source == DayPlanContextSource::weeklyContext                ? QStringList { QStringLiteral("完成测试版发布") }
            : source == DayPlanContextSource::todos                        ? QStringList { QStringLiteral("当日 Todo") }
                                                                           : QStringList {};
        shot(view.get(), QStringLiteral("dayplan-") + Json::enumName(source) + QStringLiteral(".png"),
            shown + QStringList { QStringLiteral("写周报") });
        if (source == DayPlanContextSource::todos) {
            // The header halfway through the switch to the nearby lens, then the lens at rest.
            view->toggleDisplayMode();
            if (auto* motion = view->headerMotion()) {
                motion->pause();
                motion->setCurrentTime(DayPlanView::headerMs / 2);
                shot(view.get(), QStringLiteral("dayplan-lens-switching.png"), {});
                motion->setCurrentTime(motion->duration());
            }
            if (auto* fade = view->board()->modeSwitchFade())
                fade->setCurrentTime(fade->duration());
            settle();
            shot(view.get(), QStringLiteral("dayplan-nearby.png"), { QStringLiteral("近日") });
            view->toggleDisplayMode();
            if (auto* motion = view->headerMotion())
                motion->setCurrentTime(motion->duration());
            if (auto* fade = view->board()->modeSwitchFade())
                fade->setCurrentTime(fade->duration());
            view->openSourceTodoEditor(find(today.id));
            if (auto* motion = view->quickComposerMotion())
                motion->setCurrentTime(DayPlanView::overlayMs);
            settle();
            shot(view.get(), QStringLiteral("dayplan-composer.png"), { QStringLiteral("写周报") });
            view->closeComposer();
            view->selectDate(calendar().addingDays(-1, now));
            settle();
            shot(view.get(), QStringLiteral("dayplan-past-day.png"), { QStringLiteral("整理昨天的会议纪要") });
        }
    }

    // A drag over the queue, its drop slot held halfway through its fade in.
    auto view = page();
    view->resize(1400, 860);
    settle();
    std::unique_ptr<QMimeData> payload(view->beginDrag(today.id));
    view->setDragTarget(DayPlanDragTarget::task(0));
    DayPlanDropPlaceholder* slot = view->board()->queuePlaceholder();
    ASSERT_NE(slot, nullptr);
    ASSERT_NE(slot->transition(), nullptr);
    slot->transition()->pause();
    slot->transition()->setCurrentTime(DayPlanDropPlaceholder::transitionMs / 2);
    shot(view.get(), QStringLiteral("dayplan-drop-slot-fading.png"), { QStringLiteral("任务") });
    EXPECT_GT(slot->presence(), 0.2);
    EXPECT_LT(slot->presence(), 0.9);
}

} // namespace

namespace {

QWidget* weeklyRow(QWidget* root, const QUuid& id)
{
    for (auto* row : root->findChildren<QWidget*>(QStringLiteral("weeklyTodoRow")))
        if (row->property("todoID").toUuid() == id && row->isVisibleTo(root))
            return row;
    return nullptr;
}

double opacity(QWidget* widget)
{
    auto* effect = widget ? qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect()) : nullptr;
    return effect ? effect->opacity() : 1.0;
}

} // namespace

// A week todo's row under its goal is a drag source: the page takes the todo, the row fades
// to 0.32 while it is dragged, and a drop on the core slot makes it today's core task, still
// shown under its goal.
TEST_F(DayPlanViewTest, AWeekTodoIsDraggedFromItsGoalOntoTheBoard)
{
    const auto alpha = alphaWithAWeeklyGoal();
    ASSERT_TRUE(alpha);
    const auto id = store->weekPlan().createWeekPlanTodo(QStringLiteral("draft the plan"), *alpha, now);
    ASSERT_TRUE(id);
    store->dayPlan().setPlanningContextSource(DayPlanContextSource::weeklyContext);
    auto view = page();
    settle();
    auto* toggle = view->contextView()->findChild<QAbstractButton*>(QStringLiteral("weeklyGoalToggle"));
    ASSERT_NE(toggle, nullptr);
    QTest::mouseClick(toggle, Qt::LeftButton);
    settle();
    QWidget* row = weeklyRow(view->contextView(), *id);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->toolTip(), QStringLiteral("拖到核心任务或任务"));
    EXPECT_EQ(opacity(row), 1.0);

    // Seen from inside the drag's own loop when the platform runs one, else just after it.
    std::optional<QUuid> dragged;
    double faded = 1.0;
    bool looked = false;
    QTimer::singleShot(30, view.get(), [&] {
        looked = true;
        settle();
        dragged = view->draggingTodoID();
        faded = opacity(weeklyRow(view->contextView(), *id));
        if (const QString out = qEnvironmentVariable("PALLAMO_SCREENSHOT_DIR"); !out.isEmpty())
            view->grab().save(out + QStringLiteral("/dayplan-weekly-row-dragged.png"));
        QDrag::cancel();
    });
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, row->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(row, &event);
    };
    send(QEvent::MouseButtonPress, QPoint(120, 20), Qt::LeftButton);
    send(QEvent::MouseMove, QPoint(120, 60), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return looked; }, 10000)) << "the look during the drag never ran";
    settle();
    EXPECT_EQ(dragged, id);
    EXPECT_DOUBLE_EQ(faded, 0.32);

    view->setDraggingTodoID(*id);
    view->setDragTarget(DayPlanDragTarget::core());
    view->performDrop();
    settle();
    EXPECT_EQ(store->dayPlan().dayPlanSelection().coreTodoID, *id);
    EXPECT_EQ(openRepository()->loadDayPlanSelection(ActionFeedbackCalendar::dayKey(now, calendar()))->coreTodoID, *id);
    // Remembered from the drag, the todo stays under its goal as today's core task.
    const auto labels = visible<QLabel>(view->contextView());
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
        [](QLabel* l) { return l->text() == QStringLiteral("今天 · 核心任务"); }));
    EXPECT_EQ(opacity(weeklyRow(view->contextView(), *id)), 1.0);
}

// A planning card's help names the day its drag lands on.
TEST_F(DayPlanViewTest, APlanningCardSaysWhichDayItIsDraggedInto)
{
    const ActionTodo t = todo(QStringLiteral("A"));
    struct Case {
        DayPlanContextMode mode;
        bool editable;
        QString help;
    };
    for (const Case& c : { Case { DayPlanContextMode::dayPlan, true, QStringLiteral("拖入今天") },
             Case { DayPlanContextMode::dailyReview, true, QStringLiteral("拖入明天") },
             Case { DayPlanContextMode::dailyReview, false, QStringLiteral("历史 Day Plan") } }) {
        DayPlanSourceCard::Inputs inputs;
        inputs.todo = t;
        inputs.mode = c.mode;
        inputs.isEditable = c.editable;
        DayPlanSourceCard card(*store, inputs);
        EXPECT_EQ(card.toolTip(), c.help);
    }
}

// The planning context's thoughts are those of the day being planned, not of the time flow's day.
TEST_F(DayPlanViewTest, ThoughtsShowTheDayBeingPlanned)
{
    const QDateTime tomorrow = calendar().addingDays(1, now);
    ASSERT_TRUE(store->thoughts().saveMorningThought(QStringLiteral("今天的念头"), now, now, calendar()));
    ASSERT_TRUE(store->thoughts().saveMorningThought(QStringLiteral("明天的念头"), tomorrow, now, calendar()));
    store->dayPlan().setPlanningContextSource(DayPlanContextSource::thoughts);
    auto view = page();
    const auto shows = [&](const QString& text) {
        const auto labels = visible<QLabel>(view->contextView());
        return std::any_of(labels.begin(), labels.end(), [&](QLabel* l) { return l->text().contains(text); });
    };
    settle();
    EXPECT_TRUE(shows(QStringLiteral("今天的念头")));
    view->selectDate(tomorrow);
    settle();
    ASSERT_TRUE(calendar().isSameDay(store->timeline().todayFlow().date, now));
    EXPECT_TRUE(shows(QStringLiteral("明天的念头")));
    EXPECT_FALSE(shows(QStringLiteral("今天的念头")));
}

double easeOutAt(double progress) { return cubicAt(0, 0, 0.58, 1, progress); }

// The core slot's and the queue's drop slots enter and leave over the ease-out of 0.14 s,
// fading and growing from 0.985; a refresh at the same place keeps the slot as it stands, a
// new place enters afresh; under reduced motion both changes land at once.
TEST_F(DayPlanViewTest, DropSlotsEnterAndLeaveWithAFadeAndAScale)
{
    todo(QStringLiteral("A"));
    const ActionTodo b = todo(QStringLiteral("B"));
    auto view = page();
    DayPlanBoardView* board = view->board();
    std::unique_ptr<QMimeData> payload(view->beginDrag(b.id));
    const double mid = easeOutAt(0.5);
    struct Case {
        const char* name;
        DayPlanDragTarget target;
        std::function<DayPlanDropPlaceholder*()> slot;
    };
    const std::vector<Case> cases {
        { "queue", DayPlanDragTarget::task(0), [board] { return board->queuePlaceholder(); } },
        { "core", DayPlanDragTarget::core(), [board] { return board->corePlaceholder(); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->setDragTarget(c.target);
        DayPlanDropPlaceholder* slot = c.slot();
        ASSERT_NE(slot, nullptr);
        QVariantAnimation* in = slot->transition();
        ASSERT_NE(in, nullptr);
        EXPECT_EQ(in->duration(), 140);
        in->setCurrentTime(0);
        EXPECT_EQ(slot->presence(), 0);
        EXPECT_NEAR(slot->scale(), 0.985, 1e-9);
        in->setCurrentTime(70);
        EXPECT_NEAR(slot->presence(), mid, 0.01);
        EXPECT_NEAR(slot->scale(), 0.985 + 0.015 * mid, 1e-3);
        in->setCurrentTime(140);
        EXPECT_EQ(slot->presence(), 1);
        EXPECT_EQ(slot->scale(), 1);

        // Another refresh at the same place: the same slot, nothing restarts.
        board->refresh();
        EXPECT_EQ(c.slot(), slot);
        EXPECT_EQ(slot->presence(), 1);
        EXPECT_TRUE(slot->isPresent());

        view->setDragTarget(std::nullopt);
        ASSERT_TRUE(slot->isLeaving());
        EXPECT_TRUE(slot->isVisibleTo(board)) << "it fades where it stood";
        QVariantAnimation* out = slot->transition();
        ASSERT_NE(out, nullptr);
        out->setCurrentTime(70);
        EXPECT_NEAR(slot->presence(), 1 - mid, 0.01);
        out->setCurrentTime(140);
        EXPECT_EQ(slot->presence(), 0);
        EXPECT_FALSE(slot->isVisibleTo(board));
    }

    // The queue's slot moving to a new place is a new slot: it enters from nothing, opening room
    // as it fades in, while the slot it replaces closes where it stood, so the rows glide.
    QWidget* queueArea = board->findChild<QWidget*>(QStringLiteral("dayPlanTaskQueue"));
    ASSERT_NE(queueArea, nullptr);
    view->setDragTarget(DayPlanDragTarget::task(0));
    QPointer<DayPlanDropPlaceholder> first = board->queuePlaceholder();
    first->transition()->setCurrentTime(140);
    EXPECT_EQ(first->height(), 70);
    view->setDragTarget(DayPlanDragTarget::task(1));
    DayPlanDropPlaceholder* moved = board->queuePlaceholder();
    ASSERT_NE(moved, first.data());
    ASSERT_NE(moved->transition(), nullptr);
    moved->transition()->setCurrentTime(0);
    EXPECT_EQ(moved->presence(), 0);
    EXPECT_EQ(moved->height(), 0);
    ASSERT_TRUE(first->isLeaving());
    first->transition()->setCurrentTime(70);
    moved->transition()->setCurrentTime(70);
    queueArea->layout()->activate();
    EXPECT_EQ(first->height(), std::lround(70 * (1 - mid)));
    EXPECT_EQ(moved->height(), std::lround(70 * mid));
    const QWidget* a = board->taskCards().front();
    EXPECT_EQ(a->y(), first->y() + first->height() + 10) << "A stands below the closing slot";
    const QWidget* bCard = board->taskCards().back();
    EXPECT_EQ(moved->y(), bCard->y() + bCard->height() + 10) << "the new slot opens after the dragged B";
    first->transition()->setCurrentTime(140);
    EXPECT_FALSE(first->isVisibleTo(board));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "a closed slot goes";
    queueArea->layout()->activate();
    EXPECT_EQ(board->taskCards().front()->y(), 0);

    ReducedMotion::setOverride(true);
    view->setDragTarget(std::nullopt);
    EXPECT_FALSE(moved->isVisibleTo(board)) << "gone at once under reduced motion";
    view->setDragTarget(DayPlanDragTarget::core());
    EXPECT_EQ(board->corePlaceholder()->presence(), 1) << "in place at once under reduced motion";
    EXPECT_EQ(board->corePlaceholder()->transition(), nullptr);
    ReducedMotion::setOverride(std::nullopt);
}

// The reminder panel and its scrim fade in and out over the ease-out of 0.14 s; at once
// under reduced motion. The panel's state changes at once either way.
TEST_F(DayPlanViewTest, TheReminderEditorFadesInAndOut)
{
    auto view = page();
    DayPlanBoardView* board = view->board();
    const double mid = easeOutAt(0.5);
    board->openReminderEditor();
    EXPECT_TRUE(board->reminderEditor().isPresented);
    QVariantAnimation* in = board->reminderFade();
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->duration(), 140);
    in->setCurrentTime(0);
    EXPECT_EQ(board->reminderOpacity(), 0);
    EXPECT_TRUE(board->reminderPanel()->isVisible());
    in->setCurrentTime(70);
    EXPECT_NEAR(board->reminderOpacity(), mid, 0.01);
    auto* effect = qobject_cast<ScaleFadeEffect*>(board->reminderPanel()->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_NEAR(effect->opacity(), mid, 0.01);
    EXPECT_NEAR(effect->scale(), 0.985 + 0.015 * mid, 1e-3) << "grows into place about its centre";
    EXPECT_EQ(effect->anchor(), QPointF(0.5, 0.5));
    in->setCurrentTime(140);
    EXPECT_EQ(board->reminderOpacity(), 1);
    // Its effect stays once shown: it casts the panel's shadow, at full opacity and size.
    ASSERT_EQ(board->reminderPanel()->graphicsEffect(), effect);
    EXPECT_EQ(effect->opacity(), 1);
    EXPECT_EQ(effect->scale(), 1);

    board->cancelReminderEditor();
    EXPECT_FALSE(board->reminderEditor().isPresented);
    QVariantAnimation* out = board->reminderFade();
    ASSERT_NE(out, nullptr);
    out->setCurrentTime(70);
    EXPECT_NEAR(board->reminderOpacity(), 1 - mid, 0.01);
    EXPECT_TRUE(board->reminderPanel()->isVisible());
    out->setCurrentTime(140);
    EXPECT_FALSE(board->reminderPanel()->isVisible());

    ReducedMotion::setOverride(true);
    board->openReminderEditor();
    EXPECT_EQ(board->reminderOpacity(), 1);
    EXPECT_TRUE(board->reminderPanel()->isVisible());
    board->confirmReminder();
    EXPECT_FALSE(board->reminderPanel()->isVisible());
    ReducedMotion::setOverride(std::nullopt);
}

// The quick composer comes and goes over an ease-out of 0.14 s, growing from 0.985 about its
// top trailing corner with its scrim fading and its shadow fading with it; it stays in view
// until it has left. The same with reduced motion.
class DayPlanQuickComposerMotion : public DayPlanViewTest, public ::testing::WithParamInterface<bool> {
protected:
    void TearDown() override { ReducedMotion::setOverride(std::nullopt); }
};

TEST_P(DayPlanQuickComposerMotion, ItComesAndGoesOverItsEaseOutWithItsShadow)
{
    ReducedMotion::setOverride(GetParam());
    auto view = page();
    DayPlanQuickComposer* quick = view->quickComposer();
    view->openComposer(DayPlanDestination::task);
    QVariantAnimation* in = view->quickComposerMotion();
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->duration(), 140);
    in->setCurrentTime(70);
    auto* grow = qobject_cast<ScaleFadeEffect*>(quick->graphicsEffect());
    ASSERT_NE(grow, nullptr);
    const double p = cubicAt(0, 0, 0.58, 1, 0.5);
    EXPECT_NEAR(grow->opacity(), p, 0.01);
    EXPECT_NEAR(grow->scale(), 0.985 + 0.015 * p, 1e-3);
    EXPECT_EQ(grow->anchor(), QPointF(1, 0));
    {
        // Mid-fade the shadow (radius 24, 12 down) darkens the scrim just below the composer.
        const QImage picture = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const auto [below, beyond] = brightnessBelow(picture, QRect(quick->mapTo(view.get(), QPoint(0, 0)), quick->size()));
        EXPECT_LT(below, beyond - 3) << "no shadow while it fades in: " << below << " against " << beyond;
    }
    in->setCurrentTime(140);
    EXPECT_NE(qobject_cast<QGraphicsDropShadowEffect*>(quick->graphicsEffect()), nullptr);

    view->closeComposer();
    EXPECT_FALSE(view->composer().isPresented);
    QVariantAnimation* out = view->quickComposerMotion();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->duration(), 140);
    out->setCurrentTime(70);
    EXPECT_TRUE(quick->isVisible()) << "still leaving";
    out->setCurrentTime(140);
    EXPECT_TRUE(quick->isHidden());
}

INSTANTIATE_TEST_SUITE_P(Motion, DayPlanQuickComposerMotion, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "reduced" : "full"; });

// A display-mode switch fades the arrangement it brings in over an ease-in-out of 0.28 s;
// under reduced motion it is there at once, even while an earlier fade runs.
TEST_F(DayPlanViewTest, AModeSwitchFadesInTheNewArrangement)
{
    auto view = page();
    DayPlanBoardView* board = view->board();
    view->toggleDisplayMode();
    QVariantAnimation* fade = board->modeSwitchFade();
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->duration(), 280);
    fade->setCurrentTime(0);
    EXPECT_EQ(fade->currentValue().toDouble(), 0);
    fade->setCurrentTime(70);
    EXPECT_NEAR(fade->currentValue().toDouble(), cubicAt(0.42, 0, 0.58, 1, 0.25), 0.01);
    QWidget* lens = board->nearbyLens();
    while (lens && !qobject_cast<QScrollArea*>(lens))
        lens = lens->parentWidget();
    ASSERT_NE(lens, nullptr);
    auto* grow = qobject_cast<ScaleFadeEffect*>(lens->graphicsEffect());
    ASSERT_NE(grow, nullptr) << "the lens is fading in";
    const double p = cubicAt(0.42, 0, 0.58, 1, 0.25);
    EXPECT_NEAR(grow->opacity(), p, 0.01);
    EXPECT_NEAR(grow->scale(), 0.99 + 0.01 * p, 1e-3) << "from 0.99 about its top leading corner";
    EXPECT_EQ(grow->anchor(), QPointF(0, 0));
    // The day's arrangement leaves over the same curve, shrinking to 0.985 about its top
    // trailing corner while it fades out.
    QPointer<QWidget> leaving = board->modeSwitchLeaving();
    ASSERT_NE(leaving, nullptr) << "the day's arrangement leaves in view";
    EXPECT_TRUE(leaving->isVisible());
    auto* shrink = qobject_cast<ScaleFadeEffect*>(leaving->graphicsEffect());
    ASSERT_NE(shrink, nullptr);
    EXPECT_NEAR(shrink->opacity(), 1 - p, 0.01);
    EXPECT_NEAR(shrink->scale(), 1 - 0.015 * p, 1e-3);
    EXPECT_EQ(shrink->anchor(), QPointF(1, 0));
    EXPECT_TRUE(leaving->testAttribute(Qt::WA_TransparentForMouseEvents));
    fade->setCurrentTime(280);
    EXPECT_EQ(lens->graphicsEffect(), nullptr);
    QTRY_VERIFY(leaving.isNull());

    // Back to the day: its column grows from 0.985 about its top trailing corner.
    view->toggleDisplayMode();
    QVariantAnimation* back = board->modeSwitchFade();
    ASSERT_NE(back, nullptr);
    back->setCurrentTime(0);
    QWidget* column = board->dayPanel();
    while (column && !qobject_cast<ScaleFadeEffect*>(column->graphicsEffect()))
        column = column->parentWidget();
    ASSERT_NE(column, nullptr);
    auto* dayGrow = qobject_cast<ScaleFadeEffect*>(column->graphicsEffect());
    EXPECT_NEAR(dayGrow->scale(), 0.985, 1e-9);
    EXPECT_EQ(dayGrow->anchor(), QPointF(1, 0));
    ASSERT_NE(board->modeSwitchLeaving(), nullptr) << "the lens leaves in view";
    auto* lensShrink = qobject_cast<ScaleFadeEffect*>(board->modeSwitchLeaving()->graphicsEffect());
    ASSERT_NE(lensShrink, nullptr);
    EXPECT_EQ(lensShrink->opacity(), 1.0);
    EXPECT_EQ(lensShrink->anchor(), QPointF(0, 0));
    back->setCurrentTime(280);
    view->toggleDisplayMode();
    fade = board->modeSwitchFade();
    ASSERT_NE(fade, nullptr);
    fade->setCurrentTime(70);

    // Under reduced motion: a plain fade over the 0.12 s ease-out, no scale.
    ReducedMotion::setOverride(true);
    view->toggleDisplayMode();
    EXPECT_EQ(lens->graphicsEffect(), nullptr) << "the interrupted fade ended where it was going";
    QVariantAnimation* plain = board->modeSwitchFade();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->duration(), 120);
    plain->setCurrentTime(30);
    QWidget* dayColumn = board->dayPanel();
    while (dayColumn && !qobject_cast<ScaleFadeEffect*>(dayColumn->graphicsEffect()))
        dayColumn = dayColumn->parentWidget();
    ASSERT_NE(dayColumn, nullptr);
    auto* reducedFade = qobject_cast<ScaleFadeEffect*>(dayColumn->graphicsEffect());
    EXPECT_NEAR(reducedFade->opacity(), cubicAt(0, 0, 0.58, 1, 0.25), 0.01);
    EXPECT_EQ(reducedFade->scale(), 1.0);
    plain->setCurrentTime(120);
    EXPECT_EQ(dayColumn->graphicsEffect(), nullptr);
    settle();
    EXPECT_EQ(board->modeSwitchFade(), nullptr);
    ReducedMotion::setOverride(std::nullopt);
}

// The writing margin enters and leaves with the lens switch on its own: it fades while it moves
// in from (and back out to) the leading edge by its width; under reduced motion it only fades.
struct MarginMotionCase {
    const char* what;
    bool reduced;
    int duration;
    double x1, y1, x2, y2; // the curve
};

void PrintTo(const MarginMotionCase& c, std::ostream* out) { *out << c.what; }

class DayPlanMarginMotion : public DayPlanViewTest, public ::testing::WithParamInterface<MarginMotionCase> {
protected:
    void TearDown() override { ReducedMotion::setOverride(std::nullopt); }
};

TEST_P(DayPlanMarginMotion, TheMarginFadesAndMovesFromTheLeadingEdge)
{
    const MarginMotionCase& c = GetParam();
    ReducedMotion::setOverride(c.reduced);
    auto view = page();
    DayPlanBoardView* board = view->board();
    QWidget* margin = board->writingMarginColumn();
    ASSERT_TRUE(margin->isVisible());
    const double width = margin->width();
    const double p = cubicAt(c.x1, c.y1, c.x2, c.y2, 0.25);

    view->toggleDisplayMode();
    QVariantAnimation* away = board->modeSwitchFade();
    ASSERT_NE(away, nullptr);
    EXPECT_EQ(away->duration(), c.duration);
    away->setCurrentTime(c.duration / 4);
    QPointer<QWidget> leaving = board->modeSwitchLeavingMargin();
    ASSERT_NE(leaving, nullptr) << "the margin leaves in view";
    EXPECT_EQ(leaving->geometry(), QRect(margin->mapTo(board, QPoint(0, 0)), margin->size()));
    auto* out = qobject_cast<ScaleFadeEffect*>(leaving->graphicsEffect());
    ASSERT_NE(out, nullptr);
    EXPECT_NEAR(out->opacity(), 1 - p, 0.01);
    EXPECT_NEAR(out->offset().x(), c.reduced ? 0 : -width * p, 0.5);
    EXPECT_EQ(out->scale(), 1.0);
    {
        // Its picture is only what it draws: the dark page shows through its empty part.
        const QImage shown = view->grab().toImage();
        const qreal ratio = shown.devicePixelRatio();
        const QPoint empty = board->mapTo(view.get(), leaving->geometry().bottomLeft() + QPoint(leaving->width() / 2, -40));
        EXPECT_LT(qGray(shown.pixel(int(empty.x() * ratio), int(empty.y() * ratio))), 80);
    }
    away->setCurrentTime(c.duration);
    QTRY_VERIFY(leaving.isNull());

    view->toggleDisplayMode();
    QVariantAnimation* back = board->modeSwitchFade();
    ASSERT_NE(back, nullptr);
    back->setCurrentTime(c.duration / 4);
    ASSERT_TRUE(margin->isVisible());
    auto* in = qobject_cast<ScaleFadeEffect*>(margin->graphicsEffect());
    ASSERT_NE(in, nullptr) << "the margin enters with its own transition";
    EXPECT_NEAR(in->opacity(), p, 0.01);
    EXPECT_NEAR(in->offset().x(), c.reduced ? 0 : -width * (1 - p), 0.5);
    EXPECT_EQ(in->scale(), 1.0);
    back->setCurrentTime(c.duration);
    EXPECT_EQ(margin->graphicsEffect(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Motion, DayPlanMarginMotion,
    ::testing::Values(MarginMotionCase { "full", false, 280, 0.42, 0, 0.58, 1 },
        MarginMotionCase { "reduced", true, 120, 0, 0, 0.58, 1 }),
    [](const ::testing::TestParamInfo<MarginMotionCase>& info) { return std::string(info.param.what); });

// A lens switch slides the header's titles in from the leading edge over an ease-in-out of
// 0.28 s while the old ones leave; under reduced motion they only fade, over 0.12 s. Choosing a
// day from the nearby lens switches back the same way.
TEST_F(DayPlanViewTest, TheHeaderSwitchesItsTitlesWithTheLens)
{
    auto view = page();
    const QRect lensAt(view->lensButton()->mapTo(view.get(), QPoint(0, 0)), view->lensButton()->size());
    QTest::mouseClick(view->lensButton(), Qt::LeftButton);
    QPointer<QVariantAnimation> motion = view->headerMotion();
    ASSERT_NE(motion, nullptr);
    EXPECT_EQ(motion->duration(), 280);
    motion->setCurrentTime(70);
    EXPECT_NEAR(motion->currentValue().toDouble(), cubicAt(0.42, 0, 0.58, 1, 0.25), 0.01);
    {
        // The lens button keeps its shadow while it changes: the page is darker just below
        // where it stood (and mostly still shows) than beyond the shadow's reach.
        const QImage picture = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const int x0 = lensAt.left() + lensAt.width() / 4;
        const int x1 = lensAt.right() - lensAt.width() / 4;
        const double below = stripBrightness(picture, QRect(QPoint(x0, lensAt.bottom() + 2), QPoint(x1, lensAt.bottom() + 4)));
        const double beyond = stripBrightness(picture, QRect(QPoint(x0, lensAt.bottom() + 24), QPoint(x1, lensAt.bottom() + 26)));
        EXPECT_LT(below, beyond - 1.5) << "no shadow under the lens button: " << below << " against " << beyond;
    }
    // What the header now holds is already the nearby lens underneath.
    EXPECT_EQ(view->titleLabel()->text(), QStringLiteral("近日"));
    EXPECT_EQ(view->lensButton()->accessibleName(), QStringLiteral("收起近日"));
    EXPECT_EQ(view->lensButton()->accessibleDescription(), QStringLiteral("近日面板已展开"));
    EXPECT_FALSE(view->dateNavigator()->isVisible());
    motion->setCurrentTime(280);
    QTRY_VERIFY(motion.isNull());

    view->selectDate(calendar().addingDays(1, now));
    motion = view->headerMotion();
    ASSERT_NE(motion, nullptr) << "a date chosen in the nearby lens brings the day lens back in motion";
    motion->setCurrentTime(280);
    QTRY_VERIFY(motion.isNull());
    view->selectDate(now);
    EXPECT_EQ(view->headerMotion(), nullptr) << "a date change within the day lens keeps the header still";

    ReducedMotion::setOverride(true);
    QTest::mouseClick(view->lensButton(), Qt::LeftButton);
    motion = view->headerMotion();
    ASSERT_NE(motion, nullptr);
    EXPECT_EQ(motion->duration(), 120);
    motion->setCurrentTime(30);
    EXPECT_NEAR(motion->currentValue().toDouble(), cubicAt(0, 0, 0.58, 1, 0.25), 0.01);
    ReducedMotion::setOverride(std::nullopt);
}

TEST_F(DayPlanViewTest, AFlashedCardsOutlineFadesInAndOutOverItsEaseOut)
{
    const ActionTodo b = todo(QStringLiteral("B"));
    auto view = page();
    std::unique_ptr<QMimeData> payload(view->beginDrag(b.id));
    view->setDragTarget(DayPlanDragTarget { DayPlanDragTarget::Kind::core, 0 });
    view->performDrop();
    DayPlanTaskCard* card = view->board()->coreCard();
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->isFlashed());
    QVariantAnimation* in = card->flashAnimation();
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->duration(), 160);
    in->setCurrentTime(0);
    EXPECT_NEAR(card->flashOpacity(), 0, 1e-9);
    // Ease-out (0, 0), (0.58, 1): past two thirds at half the time.
    in->setCurrentTime(80);
    EXPECT_NEAR(card->flashOpacity(), 0.685, 0.01);
    in->setCurrentTime(160);
    EXPECT_EQ(card->flashOpacity(), 1);

    card->setFlashed(false);
    QVariantAnimation* out = card->flashAnimation();
    ASSERT_NE(out, nullptr);
    out->setCurrentTime(80);
    EXPECT_NEAR(card->flashOpacity(), 1 - 0.685, 0.01);
    out->setCurrentTime(160);
    EXPECT_EQ(card->flashOpacity(), 0);

    ReducedMotion::setOverride(true);
    card->setFlashed(true);
    EXPECT_EQ(card->flashOpacity(), 1) << "at once under reduced motion";
    ReducedMotion::setOverride(std::nullopt);
}
