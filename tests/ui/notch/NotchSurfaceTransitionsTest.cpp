// The lists the top panel's toggles open and close over the real store: the recording
// panel's todos from the fourth on and the receipt's project list fade and come down from
// their top edge over the panel's ease-out, their room growing with them so what stands
// below follows, driven here to their middle and their end; under reduced motion or a frozen
// view they stand at once. Also the masthead bands' tooltips.
#include "NotchSurfaceFixture.h"

#include "app/focus/FocusStore.h"
#include "ui/notch/NotchControls.h"
#include "ui/notch/NotchPanels.h"
#include "ui/notch/NotchTransitions.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QHelpEvent>
#include <QScrollArea>
#include <QToolTip>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace {

using K = NotchSurfaceState::Kind;
using P = NotchPresentationMode;

void click(NotchSurfaceFixture& f, const QString& text)
{
    QAbstractButton* b = f.widget->button(text);
    ASSERT_NE(b, nullptr) << text.toStdString();
    b->click();
    // What started moving is held where it starts: only the test moves its time.
    if (f.widget->panel()) {
        for (NotchEdgeTransition* t : f.widget->panel()->findChildren<NotchEdgeTransition*>())
            if (t->animation())
                t->animation()->pause();
    }
    f.settle();
}

// Old panels and finished places go for good.
void collect(NotchSurfaceFixture& f)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    f.settle();
}

QList<NotchEdgeTransition*> moving(NotchSurfaceFixture& f)
{
    QList<NotchEdgeTransition*> list = f.widget->panel()->findChildren<NotchEdgeTransition*>();
    list.removeIf([](const NotchEdgeTransition* t) { return !t->animation(); });
    return list;
}

// Runs every transition of the panel to `ms` after its start.
void drive(NotchSurfaceFixture& f, int ms)
{
    for (NotchEdgeTransition* t : moving(f))
        t->animation()->setCurrentTime(ms);
    collect(f);
}

// How far a moving target stands above its place.
int lift(const NotchEdgeTransition* t)
{
    return -t->target()->y();
}

int top(NotchSurfaceFixture& f, const QWidget* w)
{
    return w->mapTo(f.widget->panel(), QPoint()).y();
}

double opacity(const QWidget* w)
{
    const auto* fade = qobject_cast<const QGraphicsOpacityEffect*>(w->graphicsEffect());
    return fade ? fade->opacity() : 1;
}

void addFiveTodos(NotchSurfaceFixture& f)
{
    f.addTodo(QStringLiteral("写完季度复盘"), DayPlanDestination::core);
    for (const char* title : { "回复评审", "更新发布说明", "整理纪要", "检查备份" })
        f.addTodo(QString::fromUtf8(title), DayPlanDestination::task);
}

std::vector<QRect> rowGeometries(NotchSurfaceFixture& f)
{
    std::vector<QRect> list;
    for (const NotchTodoRow* row : f.widget->todoRows())
        list.push_back(QRect(row->mapTo(f.widget->panel(), QPoint()), row->size()));
    return list;
}

void addProjects(NotchSurfaceFixture& f)
{
    TodayZedeRiviViewState day = f.store->timeline().todayFlow();
    for (const char* name : { "Pallamo 桌面版", "研究" }) {
        Theme theme;
        theme.id = QUuid::createUuid();
        theme.name = QString::fromUtf8(name);
        theme.colorToken = ThemeColorToken::focus;
        day.themes.push_back(theme);
    }
    f.store->timeline().setTodayFlow(day);
}

} // namespace

TEST(NotchSurfaceTransitionsTest, TheFourthTodoOnComesDownFadingInAndGoesBackUp)
{
    NotchSurfaceFixture f;
    addFiveTodos(f);
    f.hover();
    ASSERT_EQ(f.view->presentation(), P::hoverExpanded);
    const double collapsedHeight = f.widget->surfaceSize().height();
    const int collapsedPanel = f.widget->panel()->height();

    const int toggleBefore = top(f, f.widget->button(QStringLiteral("还有 2 个")));
    click(f, QStringLiteral("还有 2 个"));
    ASSERT_EQ(f.widget->todoRows().size(), 5);
    QList<NotchEdgeTransition*> entering = moving(f);
    ASSERT_EQ(entering.size(), 2);
    const QList<NotchTodoRow*> rows = f.widget->todoRows();
    const auto toggleTop = [&] { return top(f, f.widget->button(QStringLiteral("收起"))); };
    for (NotchEdgeTransition* t : entering) {
        EXPECT_EQ(t->direction(), NotchEdgeTransition::Direction::enter);
        EXPECT_EQ(t->animation()->duration(), 180);
        EXPECT_TRUE(t->target() == rows.at(3) || t->target() == rows.at(4));
        // It starts invisible, one own height above its place, in no room yet.
        EXPECT_LT(opacity(t->target()), 0.01);
        EXPECT_EQ(lift(t), t->target()->height());
        EXPECT_EQ(t->height(), 0);
    }
    EXPECT_EQ(toggleTop(), toggleBefore) << "what stands below has not moved yet";
    EXPECT_EQ(f.widget->surfaceSize().height(), collapsedHeight);
    // The first three rows never move.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rows.at(i)->graphicsEffect(), nullptr);

    // Half the time in, an ease-out is past half of the way, and so is the room.
    drive(f, 90);
    for (NotchEdgeTransition* t : moving(f)) {
        EXPECT_GT(opacity(t->target()), 0.5);
        EXPECT_LT(opacity(t->target()), 1);
        EXPECT_LT(lift(t), t->target()->height() / 2);
        EXPECT_GT(lift(t), 0);
        EXPECT_GT(t->height(), t->target()->height() / 2);
        EXPECT_LT(t->height(), t->target()->height());
    }
    const int toggleMidway = toggleTop();
    const double heightMidway = f.widget->surfaceSize().height();

    drive(f, 180);
    EXPECT_TRUE(moving(f).isEmpty());
    EXPECT_GT(toggleMidway, toggleBefore + (toggleTop() - toggleBefore) / 2) << "the toggle below slides with the rows";
    EXPECT_LT(toggleMidway, toggleTop());
    EXPECT_GT(heightMidway, collapsedHeight);
    EXPECT_LT(heightMidway, f.widget->surfaceSize().height()) << "and so does the surface's edge";
    const std::vector<QRect> animated = rowGeometries(f);
    ASSERT_EQ(animated.size(), 5u);
    for (size_t i = 1; i < animated.size(); ++i)
        EXPECT_EQ(animated[i].top(), animated[i - 1].bottom() + 1) << i;
    for (const NotchTodoRow* row : f.widget->todoRows())
        EXPECT_EQ(row->graphicsEffect(), nullptr);
    // The end stands where an unanimated list stands.
    NotchSurfaceFixture still;
    still.reduceMotion = true;
    addFiveTodos(still);
    still.hover();
    click(still, QStringLiteral("还有 2 个"));
    EXPECT_EQ(rowGeometries(still), animated);
    EXPECT_EQ(still.widget->surfaceSize(), f.widget->surfaceSize());
    const double expandedHeight = f.widget->surfaceSize().height();
    EXPECT_GT(expandedHeight, collapsedHeight);

    // Closing: the two rows go up fading out, their room shrinking as they go.
    const int toggleOpen = toggleTop();
    click(f, QStringLiteral("收起"));
    EXPECT_EQ(f.widget->todoRows().size(), 3);
    const QList<NotchEdgeTransition*> leaving = moving(f);
    ASSERT_EQ(leaving.size(), 2);
    for (NotchEdgeTransition* t : leaving) {
        EXPECT_EQ(t->direction(), NotchEdgeTransition::Direction::leave);
        EXPECT_TRUE(t->target()->testAttribute(Qt::WA_TransparentForMouseEvents));
    }
    ASSERT_NE(f.widget->button(QStringLiteral("还有 2 个")), nullptr);
    const auto collapsingTop = [&] { return top(f, f.widget->button(QStringLiteral("还有 2 个"))); };
    EXPECT_EQ(collapsingTop(), toggleOpen);
    EXPECT_EQ(f.widget->surfaceSize().height(), expandedHeight);
    drive(f, 90);
    for (NotchEdgeTransition* t : moving(f)) {
        EXPECT_LT(opacity(t->target()), 0.5);
        EXPECT_GT(lift(t), t->target()->height() / 2);
    }
    EXPECT_LT(collapsingTop(), toggleOpen);
    EXPECT_GT(collapsingTop(), toggleBefore) << "the toggle goes back up with them";
    EXPECT_LT(f.widget->surfaceSize().height(), expandedHeight);
    EXPECT_GT(f.widget->surfaceSize().height(), collapsedHeight);
    drive(f, 180);
    EXPECT_TRUE(moving(f).isEmpty());
    EXPECT_EQ(f.widget->panel()->findChildren<NotchTodoRow*>().size(), 3);
    EXPECT_EQ(collapsingTop(), toggleBefore);
    EXPECT_EQ(f.widget->surfaceSize().height(), collapsedHeight);
    // The panel itself is laid out again to its shorter content.
    EXPECT_EQ(f.widget->panel()->height(), collapsedPanel);
}

TEST(NotchSurfaceTransitionsTest, ReducedMotionOrAFrozenViewShowsTheRowsAtOnce)
{
    struct Case {
        const char* name;
        bool reduceMotion;
        bool frozen;
    };
    for (const Case c : { Case { "reduced motion", true, false }, Case { "fixed moments", false, true } }) {
        SCOPED_TRACE(c.name);
        NotchSurfaceFixture f(true, [&](NativeNotchView::Options& o) {
            if (c.frozen)
                o.presentationDate = QDateTime::fromMSecsSinceEpoch(1741142520000);
        });
        f.reduceMotion = c.reduceMotion;
        addFiveTodos(f);
        f.hover();
        const double collapsedHeight = f.widget->surfaceSize().height();
        click(f, QStringLiteral("还有 2 个"));
        EXPECT_TRUE(moving(f).isEmpty());
        const QList<NotchTodoRow*> rows = f.widget->todoRows();
        ASSERT_EQ(rows.size(), 5);
        for (const NotchTodoRow* row : rows)
            EXPECT_EQ(row->graphicsEffect(), nullptr);
        EXPECT_EQ(rows.at(3)->y(), rows.at(2)->geometry().bottom() + 1);
        click(f, QStringLiteral("收起"));
        collect(f);
        EXPECT_TRUE(moving(f).isEmpty());
        EXPECT_EQ(f.widget->panel()->findChildren<NotchTodoRow*>().size(), 3);
        EXPECT_EQ(f.widget->surfaceSize().height(), collapsedHeight);
    }
}

TEST(NotchSurfaceTransitionsTest, TheProjectListComesDownAndGoesUpWhenAProjectIsPicked)
{
    NotchSurfaceFixture f;
    addProjects(f);
    f.store->focus().startFocusFromMenuBar();
    f.settle(100);
    f.settle(400);
    ASSERT_EQ(f.view->surfaceState().kind, K::focusStartReceipt);
    ASSERT_TRUE(f.widget->panel()->isVisible());
    const double closedHeight = f.widget->surfaceSize().height();
    const int closedPanel = f.widget->panel()->height();

    // The button row below the menu: where it stands now, half-way and at the end.
    const auto buttonsTop = [&] { return top(f, f.widget->button(QStringLiteral("好的"))); };
    const int buttonsClosed = buttonsTop();
    click(f, QStringLiteral("Project"));
    QScrollArea* list = f.widget->panel()->projectList();
    ASSERT_NE(list, nullptr);
    const QList<NotchEdgeTransition*> entering = moving(f);
    ASSERT_EQ(entering.size(), 1);
    EXPECT_TRUE(entering.front()->target()->isAncestorOf(list));
    EXPECT_LT(opacity(entering.front()->target()), 0.01);
    EXPECT_EQ(buttonsTop(), buttonsClosed) << "the list takes no room yet";
    drive(f, 90);
    const int buttonsMidway = buttonsTop();
    const double heightMidway = f.widget->surfaceSize().height();
    drive(f, 180);
    EXPECT_TRUE(moving(f).isEmpty());
    EXPECT_EQ(entering.front()->target()->graphicsEffect(), nullptr);
    const QAbstractButton* trigger = f.widget->button(QStringLiteral("Project"));
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(top(f, list), trigger->geometry().bottom() + 1 + 4);
    EXPECT_EQ(f.widget->surfaceSize().height(), closedHeight + 4 + list->height());
    const int buttonsOpen = buttonsTop();
    EXPECT_EQ(buttonsOpen, buttonsClosed + 4 + list->height());
    // An ease-out half-way is past half of the way; the buttons slide, never jump.
    EXPECT_GT(buttonsMidway, buttonsClosed + (buttonsOpen - buttonsClosed) / 2);
    EXPECT_LT(buttonsMidway, buttonsOpen);
    EXPECT_GT(heightMidway, closedHeight);
    EXPECT_LT(heightMidway, f.widget->surfaceSize().height());

    // Picking a project closes the list: it goes, and its rows take no more clicks.
    click(f, QStringLiteral("研究"));
    EXPECT_FALSE(f.view->isProjectDropdownExpanded());
    ASSERT_TRUE(f.view->selectedReceiptTheme());
    EXPECT_EQ(f.view->selectedReceiptTheme()->name, QStringLiteral("研究"));
    EXPECT_EQ(f.widget->panel()->projectList(), nullptr);
    ASSERT_EQ(moving(f).size(), 1);
    EXPECT_EQ(moving(f).front()->direction(), NotchEdgeTransition::Direction::leave);
    EXPECT_EQ(f.widget->button(QStringLiteral("Pallamo 桌面版")), nullptr);
    EXPECT_EQ(buttonsTop(), buttonsOpen);
    drive(f, 90);
    EXPECT_LT(buttonsTop(), buttonsOpen) << "the buttons go back up with the list";
    EXPECT_GT(buttonsTop(), buttonsClosed);
    drive(f, 180);
    EXPECT_TRUE(moving(f).isEmpty());
    EXPECT_EQ(buttonsTop(), buttonsClosed);
    EXPECT_TRUE(f.widget->panel()->findChildren<QScrollArea*>().isEmpty());
    EXPECT_EQ(f.widget->surfaceSize().height(), closedHeight);
    EXPECT_EQ(f.widget->panel()->height(), closedPanel);
}

// The bands say where their tap leads to assistive technology only: no tooltip anywhere.
TEST(NotchSurfaceTransitionsTest, MastheadBandsNameWhereTheirTapLeadsWithoutATooltip)
{
    struct Case {
        const char* name;
        std::function<void(NotchSurfaceFixture&)> prepare;
        const char* hint;
    };
    const Case cases[] = {
        { "recording", [](NotchSurfaceFixture&) {}, "打开时间流" },
        { "focus", [](NotchSurfaceFixture& f) { f.startPlainFocus(); }, "打开专注" },
        { "break", [](NotchSurfaceFixture& f) { f.store->focus().startManualBreak(f.now.addSecs(-70)); }, "打开专注" },
        { "tracking paused", [](NotchSurfaceFixture& f) { f.store->timeline().toggleTrackingFromMenuBar(); }, "打开时间流" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NotchSurfaceFixture f;
        c.prepare(f);
        f.settle();
        f.hover();
        ASSERT_NE(f.view->presentation(), P::compact);
        EXPECT_EQ(f.widget->accessibleDescription(), QString::fromUtf8(c.hint));
        const QRectF surface = f.widget->surfaceRect();
        const auto frames = NotchExpandedMastheadGeometry::mastheadFrames(surface.width(), 190, 37.2);
        const double y = surface.top() + 12;
        for (const double x : { frames.leading.center().x(), frames.camera.center().x(), frames.trailing.center().x() }) {
            const QPoint at = QPointF(surface.left() + x, y).toPoint();
            QHelpEvent help(QEvent::ToolTip, at, f.widget->mapToGlobal(at));
            QApplication::sendEvent(f.widget.get(), &help);
            EXPECT_FALSE(help.isAccepted()) << x;
            EXPECT_FALSE(QToolTip::isVisible()) << x;
        }
        QToolTip::hideText();
    }
}

TEST(NotchSurfaceTransitionsTest, ThePillHasNoMastheadBands)
{
    NotchSurfaceFixture f(false);
    f.hover();
    ASSERT_NE(f.view->presentation(), P::compact);
    const QRectF surface = f.widget->surfaceRect();
    EXPECT_TRUE(f.widget->mastheadBandAt(surface.topLeft() + QPointF(60, 10)).isEmpty());
}
