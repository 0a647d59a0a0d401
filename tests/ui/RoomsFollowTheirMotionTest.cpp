// One table of the changes that add or remove something in a column inside an animation:
// the room grows and shrinks over the animation's own curve, so what stands below slides
// (on a frame half-way it stands strictly between where it started and where it ends), and
// never under reduced motion; and of the disclosures whose indicator turns as they open.
// Each row drives the running animation's time, never a clock.
#include "ui/notch/NotchSurfaceFixture.h"
#include "ui/shell/ShellStoreFixture.h"

#include "app/account/AccountSessionController.h"
#include "app/onboarding/OnboardingTitleAccess.h"
#include "core/notch/NotchSurfaceRules.h"
#include "platform/linux/desktop/ReducedMotion.h"
#include "ui/controls/TopEdgeReveal.h"
#include "ui/dailyclose/DailyHandoffReportSections.h"
#include "ui/notch/NotchControls.h"
#include "ui/notch/NotchPanels.h"
#include "ui/notch/NotchTransitions.h"
#include "ui/onboarding/GettingStartedModal.h"
#include "ui/onboarding/OnboardingButton.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/ShellButton.h"
#include "ui/shell/ShellPages.h"
#include "ui/shell/SidebarView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Until the layouts nested in scroll areas have all answered their requests.
void settle()
{
    for (int pass = 0; pass < 4; ++pass) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// A scene built by a row: what it measures (where the widget below stands, or the angle of
// an indicator), the change, and the animations the change started, one per room that moves
// (none: at once).
struct Scene {
    std::shared_ptr<void> keep;
    std::function<double()> measure;
    std::function<void()> change;
    std::function<std::vector<QVariantAnimation*>()> animations;
};

std::vector<QVariantAnimation*> one(QVariantAnimation* animation)
{
    return animation ? std::vector { animation } : std::vector<QVariantAnimation*> {};
}

struct Row {
    const char* name;
    std::function<Scene()> build;
    int durationMs; // 0: the change has no motion of its own
};

std::vector<QVariantAnimation*> runningTransitions(NotchSurfaceFixture& f)
{
    std::vector<QVariantAnimation*> running;
    for (NotchEdgeTransition* t : f.widget->panel()->findChildren<NotchEdgeTransition*>())
        if (t->animation())
            running.push_back(t->animation());
    return running;
}

double topIn(const QWidget* w, const QWidget* root) { return w ? w->mapTo(root, QPoint()).y() : -1; }

// The angle a right-pointing chevron stands at: 0 right, 90 down.
double chevronAngle(const QString& symbol, double turn)
{
    return (symbol == QStringLiteral("chevron.down") ? 90 : 0) + turn;
}

// The angle an up-or-down chevron stands at: 0 down, 180 up.
double upDownAngle(const NotchPainting::Chevron& chevron)
{
    return (chevron.symbol == QStringLiteral("chevron.up") ? 180 : 0) + chevron.turn;
}

// The top panel's toggle below its todos, whichever way it reads.
NotchButton* todoToggle(NotchSurfaceFixture& f)
{
    for (NotchButton* b : f.widget->panel()->findChildren<NotchButton*>())
        if (b->symbol().startsWith(QStringLiteral("chevron.")) && !NotchEdgeTransition::isLeaving(b))
            return b;
    return nullptr;
}

Scene topPanelTodos(bool chevron)
{
    auto f = std::make_shared<NotchSurfaceFixture>();
    f->reduceMotion = ReducedMotion::isReduced();
    f->addTodo(QStringLiteral("写完季度复盘"), DayPlanDestination::core);
    for (const char* title : { "回复评审", "更新发布说明", "整理纪要", "检查备份" })
        f->addTodo(QString::fromUtf8(title), DayPlanDestination::task);
    f->hover();
    NotchSurfaceFixture* s = f.get();
    // The footer below the list, or the toggle's chevron.
    std::function<double()> measure = [s] {
        return topIn(s->widget->button(NotchTexts::focusFooter.arg(s->view->selectedFocusDurationText())), s->widget.get());
    };
    if (chevron)
        measure = [s] {
            NotchButton* toggle = todoToggle(*s);
            return toggle ? upDownAngle({ toggle->symbol(), toggle->symbolTurn() }) : -1;
        };
    return { f, measure,
        [s] {
            s->widget->button(QStringLiteral("还有 2 个"))->click();
            s->settle();
        },
        [s] { return runningTransitions(*s); } };
}

Scene receiptProjectList(bool chevron)
{
    auto f = std::make_shared<NotchSurfaceFixture>();
    f->reduceMotion = ReducedMotion::isReduced();
    TodayZedeRiviViewState day = f->store->timeline().todayFlow();
    for (const char* name : { "Pallamo 桌面版", "研究", "写作" }) {
        Theme theme;
        theme.id = QUuid::createUuid();
        theme.name = QString::fromUtf8(name);
        theme.colorToken = ThemeColorToken::focus;
        day.themes.push_back(theme);
    }
    f->store->timeline().setTodayFlow(day);
    f->store->focus().startFocusFromMenuBar();
    f->settle(100);
    f->settle(400);
    NotchSurfaceFixture* s = f.get();
    std::function<double()> measure = [s] { return topIn(s->widget->button(QStringLiteral("好的")), s->widget.get()); };
    if (chevron)
        measure = [s] { return upDownAngle(s->widget->panel()->projectChevron()); };
    return { f, measure,
        [s] {
            s->widget->button(QStringLiteral("Project"))->click();
            s->settle();
        },
        [s] { return runningTransitions(*s); } };
}

// The report's grouped sources over a line that follows them.
struct SourcesColumn {
    QWidget column;
    DailyHandoffSourceReferences* references = nullptr;
    QLabel* below = nullptr;
    SourcesColumn()
    {
        auto* layout = new QVBoxLayout(&column);
        references = new DailyHandoffSourceReferences(
            { QStringLiteral("09:00-10:00 写文档"), QStringLiteral("11:00-11:30 评审"), QStringLiteral("14:00-15:35 写接口文档") },
            &column);
        layout->addWidget(references);
        below = new QLabel(QStringLiteral("下一段"), &column);
        layout->addWidget(below);
        layout->addStretch(1);
        column.resize(420, 300);
        column.show();
        settle();
    }
};

Scene handoffSources(bool chevron)
{
    auto c = std::make_shared<SourcesColumn>();
    SourcesColumn* s = c.get();
    auto* disclosure = static_cast<ShellButton*>(s->references->disclosure());
    std::function<double()> measure = [s] { return topIn(s->below, &s->column); };
    if (chevron)
        measure = [disclosure] { return chevronAngle(disclosure->symbol(), disclosure->symbolTurn()); };
    return { c, measure, [disclosure] { disclosure->click(); }, [s] { return one(s->references->reveal()->animation()); } };
}

// The getting-started sheet opened from the sidebar; a closed topic opens under the open one.
struct GuideSheet {
    ShellStoreFixture fixture;
    MainWindow window;
    GettingStartedModal* sheet = nullptr;
    GuideSheet()
    {
        auto* shell = new AppShellView(*fixture.store, ShellPages::standard(), nullptr, &window);
        window.setShell(shell);
        window.resize(1280, 760);
        window.show();
        settle();
        QTest::mouseClick(shell->sidebar()->gettingStartedEntry(), Qt::LeftButton);
        settle();
        sheet = shell->gettingStartedSheet();
        // Only the last topic opens: nothing closes above what is measured.
        sheet->setExpandedTopicID(std::nullopt);
        settle();
    }
};

Scene guideTopic()
{
    auto g = std::make_shared<GuideSheet>();
    GuideSheet* s = g.get();
    const QString opening = QStringLiteral("time-flow");
    const QString below = QStringLiteral("day-plan");
    return { g, [s, below] { return topIn(s->sheet->titleButton(below), s->sheet); },
        [s, opening] { QTest::mouseClick(s->sheet->titleButton(opening), Qt::LeftButton); },
        [s] { return one(s->sheet->isAnimatingExpansion() ? s->sheet->findChild<QVariantAnimation*>() : nullptr); } };
}

// The first run's title step with its "隐私与其他选项" group.
struct TitleStep {
    ShellStoreFixture fixture;
    OnboardingTitleAccess::Reading reading { SettingsPermissions::Session::x11, std::nullopt };
    OnboardingTitleAccess access { { [this] { return reading; }, [] {}, [] { return false; }, [] {},
        [this] { return reading; }, [](QObject*, std::function<void()>) {} } };
    std::unique_ptr<AccountSessionController> account = AccountSessionController::unconfigured();
    std::unique_ptr<OnboardingView> view;
    TitleStep()
    {
        view = std::make_unique<OnboardingView>(
            *account, access, fixture.store->userDefaults(), OnboardingStep::accessibility, OnboardingView::Actions {});
        view->resize(1180, 760);
        view->show();
        settle();
    }
};

Scene onboardingDetails()
{
    auto t = std::make_shared<TitleStep>();
    OnboardingButton* details = t->view->detailsButton();
    return { t, [details] { return chevronAngle(details->trailingSymbol(), 0); },
        [details] { QTest::mouseClick(details, Qt::LeftButton); }, [] { return one(nullptr); } };
}

} // namespace

TEST(TransitionsTable, WhatStandsBelowSlidesWithTheRoomAndIndicatorsTurn)
{
    const Row rows[] = {
        { "top panel: the todos from the fourth on", [] { return topPanelTodos(false); }, 180 },
        { "top panel: the todo toggle's chevron", [] { return topPanelTodos(true); }, 180 },
        { "receipt: the project list", [] { return receiptProjectList(false); }, 180 },
        { "receipt: the Project trigger's chevron", [] { return receiptProjectList(true); }, 180 },
        { "daily handoff: the grouped sources", [] { return handoffSources(false); }, 160 },
        { "daily handoff: the sources' chevron", [] { return handoffSources(true); }, 160 },
        { "getting started: a topic's body", guideTopic, 160 },
        { "first run: 隐私与其他选项's chevron", onboardingDetails, 0 },
    };
    for (const Row& row : rows) {
        for (const bool reduced : { false, true }) {
            SCOPED_TRACE(std::string(row.name) + (reduced ? ", reduced motion" : ""));
            ReducedMotion::setOverride(reduced);
            Scene scene = row.build();
            const double before = scene.measure();
            scene.change();
            const std::vector<QVariantAnimation*> animations = scene.animations();
            if (row.durationMs == 0 || reduced) {
                EXPECT_TRUE(animations.empty()) << "at once";
                settle();
                EXPECT_NE(scene.measure(), before) << "the change shows";
                continue;
            }
            ASSERT_FALSE(animations.empty());
            // Held, so that only the test moves their time; the first frame laid out as painted.
            const auto at = [&](int ms) {
                for (QVariantAnimation* animation : animations)
                    animation->setCurrentTime(ms);
                settle();
            };
            for (QVariantAnimation* animation : animations) {
                EXPECT_EQ(animation->duration(), row.durationMs);
                animation->pause();
            }
            at(0);
            EXPECT_EQ(scene.measure(), before) << "nothing jumps at the start";
            at(row.durationMs / 2);
            const double midway = scene.measure();
            // Three quarters in, the curve is not at its end, nor is the room.
            at(row.durationMs * 3 / 4);
            const double late = scene.measure();
            at(row.durationMs);
            const double after = scene.measure();
            EXPECT_NE(late, after) << "the room follows the curve to its end";
            EXPECT_NE(after, before);
            const bool between = after > before ? before < midway && midway < after : after < midway && midway < before;
            EXPECT_TRUE(between) << "half-way it stands between: " << before << ", " << midway << ", " << after;
        }
    }
    ReducedMotion::setOverride(std::nullopt);
}
