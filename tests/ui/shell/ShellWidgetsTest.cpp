#include "ShellStoreFixture.h"

#include "app/preferences/PreferenceStore.h"
#include "app/shell/GlobalRightContextPolicy.h"
#include "app/shell/IvraHosting.h"
#include "ui/dailyclose/DailyHandoffView.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/BottomStatusBarView.h"
#include "app/onboarding/GettingStartedProgressStore.h"
#include "ui/onboarding/GettingStartedModal.h"
#include "ui/shell/GlobalRightContextView.h"
#include "ui/dayplan/DayPlanView.h"
#include "ui/shell/SegmentedDateNavigator.h"
#include "ui/shell/ShellButton.h"
#include "ui/shell/SidebarView.h"
#include "ui/shell/TopToolbarView.h"
#include "ui/style/AppColor.h"
#include "app/dailyclose/DailyCloseStore.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const Calendar shanghai(QStringLiteral("Asia/Shanghai"));

QDateTime at(int y, int m, int d, int h = 0, int mi = 0)
{
    return *shanghai.date(y, m, d, h, mi);
}

TEST(SegmentedDateNavigatorTest, SegmentsReportTheTimeFlowDaysAndThePickerReportsOnceAndCloses)
{
    const QDateTime now = at(2025, 3, 5, 1, 0); // before 03:00: the time-flow day is 4 March
    SegmentedDateNavigator navigator(CompactDateNavigatorDayBasis::evidenceDay, [now] { return now; }, shanghai);
    navigator.setSelectedDate(at(2025, 3, 5));
    navigator.show();
    QSignalSpy chosen(&navigator, &SegmentedDateNavigator::dateSelected);
    QTest::mouseClick(navigator.todayButton(), Qt::LeftButton);
    QTest::mouseClick(navigator.yesterdayButton(), Qt::LeftButton);
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen[0][0].toDateTime(), at(2025, 3, 4));
    EXPECT_EQ(chosen[1][0].toDateTime(), at(2025, 3, 3));
    // 5 March is neither of them: the date segment is the selected one.
    EXPECT_EQ(navigator.dateButton()->look().fill, AppColor::controlSelected());
    EXPECT_FALSE(navigator.todayButton()->look().fill.isValid());
    EXPECT_FALSE(navigator.yesterdayButton()->look().fill.isValid());

    navigator.setSelectedDate(at(2025, 1, 20));
    QTest::mouseClick(navigator.dateButton(), Qt::LeftButton);
    ASSERT_TRUE(navigator.isPickerPresented());
    EXPECT_EQ(navigator.picker()->titleText(), QStringLiteral("2025年1月"));
    QTest::mouseClick(navigator.picker()->nextMonthButton(), Qt::LeftButton);
    QTest::mouseClick(navigator.picker()->nextMonthButton(), Qt::LeftButton);
    EXPECT_EQ(navigator.picker()->titleText(), QStringLiteral("2025年3月"));
    navigator.closePicker(); // dismissed: nothing reported
    EXPECT_EQ(chosen.size(), 2);
    navigator.openPicker();
    EXPECT_EQ(navigator.picker()->titleText(), QStringLiteral("2025年1月"));
    // Assistive tools hear which day is the shown one.
    for (std::size_t i = 0; i < navigator.picker()->cells().size(); ++i) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(navigator.picker()->dayButtons()[i]);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->state().checked, navigator.picker()->cells()[i].date == at(2025, 1, 20)) << i;
    }

    // A faint day of the next month is chosen like any other.
    const auto& cells = navigator.picker()->cells();
    const auto last = std::find_if(cells.rbegin(), cells.rend(), [](const auto& c) { return !c.isInDisplayedMonth; });
    const std::size_t index = std::size_t(cells.rend() - last - 1);
    QTest::mouseClick(navigator.picker()->dayButtons()[index], Qt::LeftButton);
    ASSERT_EQ(chosen.size(), 3);
    EXPECT_EQ(chosen[2][0].toDateTime(), cells[index].date);
    EXPECT_FALSE(navigator.isPickerPresented());

    navigator.openPicker();
    QTest::mouseClick(navigator.picker()->quickButtons()[2], Qt::LeftButton); // 下周一 of 4 March
    ASSERT_EQ(chosen.size(), 4);
    EXPECT_EQ(chosen[3][0].toDateTime(), at(2025, 3, 10));
}

// The month picker hangs from the date segment by an arrow: above it, the arrow on the segment's
// top edge; below it, the arrow on the bottom edge, when the screen has no room above.
TEST(SegmentedDateNavigatorTest, ThePickerPointsItsArrowAtTheDateSegmentAboveOrBelowIt)
{
    const QDateTime now = at(2025, 3, 5, 12, 0);
    SegmentedDateNavigator navigator(CompactDateNavigatorDayBasis::civilDay, [now] { return now; }, shanghai);
    navigator.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&navigator));
    const QRect area = navigator.screen()->availableGeometry();
    navigator.openPicker();
    const int popupHeight = navigator.pickerPopup()->height();
    navigator.closePicker();
    ASSERT_GT(area.height(), popupHeight + 80);

    struct Case {
        int windowY;
        bool above;
    };
    for (const Case c : { Case { area.top() + popupHeight + 40, true }, Case { area.top(), false } }) {
        navigator.move(area.left() + 200, c.windowY);
        ASSERT_TRUE(QTest::qWaitFor([&] { return navigator.mapToGlobal(QPoint(0, 0)).y() >= c.windowY; }))
            << navigator.mapToGlobal(QPoint(0, 0)).y() << " for " << c.windowY;
        navigator.openPicker();
        QWidget* popup = navigator.pickerPopup();
        ASSERT_TRUE(navigator.isPickerPresented());
        const QRect segment(navigator.dateButton()->mapToGlobal(QPoint(0, 0)), navigator.dateButton()->size());
        const QRect frame = popup->geometry();
        if (c.above)
            EXPECT_EQ(frame.bottom() + 1, segment.top());
        else
            EXPECT_EQ(frame.top(), segment.bottom() + 1);
        const QImage face = popup->grab().toImage();
        const int tip = segment.center().x() - frame.left();
        const int arrowRow = c.above ? face.height() - 3 : 2; // inside the arrow, outside the body
        EXPECT_GT(face.pixelColor(tip, arrowRow).alpha(), 200) << (c.above ? "above" : "below");
        EXPECT_EQ(face.pixelColor(tip - 14, arrowRow).alpha(), 0) << (c.above ? "above" : "below");
        const int bodyRow = c.above ? 2 : face.height() - 3;
        EXPECT_GT(face.pixelColor(tip, bodyRow).alpha(), 200) << (c.above ? "above" : "below");
        navigator.closePicker();
    }
}

TEST(SegmentedDateNavigatorTest, ThePickersDayCellsAndQuickChoicesShowNoFillWhilePressed)
{
    const QDateTime now = at(2025, 3, 5, 12, 0);
    SegmentedDateNavigator navigator(CompactDateNavigatorDayBasis::civilDay, [now] { return now; }, shanghai);
    navigator.setSelectedDate(at(2025, 3, 5));
    navigator.show();
    navigator.openPicker();
    ASSERT_TRUE(navigator.isPickerPresented());
    const auto& cells = navigator.picker()->cells();
    // A day that is neither the shown day nor today, and the quick choice "明天".
    const auto plainDay = std::find_if(cells.begin(), cells.end(), [](const auto& c) { return c.date == at(2025, 3, 12); });
    ASSERT_NE(plainDay, cells.end());
    for (ShellButton* button :
        { navigator.picker()->dayButtons()[std::size_t(plainDay - cells.begin())], navigator.picker()->quickButtons()[1] }) {
        const QImage rest = button->grab().toImage();
        QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        ASSERT_TRUE(button->isDown());
        const QImage pressed = button->grab().toImage();
        QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(-40, -40));
        EXPECT_TRUE(pressed == rest) << button->text().toStdString() << " fills while pressed";
    }
}

TEST(SidebarViewTest, EightRowsTheHighlightFollowsTheSectionAndEveryClickIsReported)
{
    SidebarView sidebar;
    int rows = 0;
    for (const ShellSection s : ShellSections::sidebar)
        rows += sidebar.rowButton(s) ? 1 : 0;
    EXPECT_EQ(rows, 8);
    EXPECT_EQ(sidebar.rowButton(ShellSection::insights), nullptr);
    sidebar.setDisplayedSection(ShellSection::dailyShutdown);
    EXPECT_EQ(sidebar.highlightedSection(), ShellSection::dayPlan);
    sidebar.setDisplayedSection(ShellSection::insights);
    EXPECT_EQ(sidebar.highlightedSection(), std::nullopt);
    sidebar.setDisplayedSection(ShellSection::records);
    sidebar.show();
    QSignalSpy clicked(&sidebar, &SidebarView::sectionClicked);
    QTest::mouseClick(sidebar.rowButton(ShellSection::records), Qt::LeftButton);
    QTest::mouseClick(sidebar.rowButton(ShellSection::settings), Qt::LeftButton);
    ASSERT_EQ(clicked.size(), 2);
    EXPECT_EQ(clicked[0][0].value<ShellSection>(), ShellSection::records);
    EXPECT_EQ(clicked[1][0].value<ShellSection>(), ShellSection::settings);
    EXPECT_EQ(sidebar.width(), 200);
    sidebar.setAccountEmail(QStringLiteral("a.very.long.address.for.testing@example-university.edu.cn"));
    const QString detail = sidebar.accountPopover()->detailText();
    EXPECT_TRUE(detail.startsWith(QStringLiteral("a.very")));
    EXPECT_TRUE(detail.endsWith(QStringLiteral(".cn")));
    EXPECT_EQ(sidebar.gettingStartedEntry()->subtitle(), QStringLiteral("下一步：看懂时间流"));
}

// A row is tinted while the pointer is over it and at no other time: Space held on a row
// from the keyboard, the pointer far away, leaves its fill as it was.
TEST(SidebarViewTest, SpaceOnARowShowsNoHoverTint)
{
    QWidget window;
    window.resize(400, 720);
    auto* sidebar = new SidebarView(&window);
    sidebar->resize(200, 720);
    sidebar->setDisplayedSection(ShellSection::records);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::mouseMove(&window, QPoint(390, 700));
    for (QAbstractButton* button : { static_cast<QAbstractButton*>(sidebar->rowButton(ShellSection::dayPlan)),
             static_cast<QAbstractButton*>(sidebar->accountButton()) }) {
        ASSERT_FALSE(button->underMouse());
        button->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        // On the sidebar's own ground.
        const auto shown = [&] { return sidebar->grab(QRect(button->mapTo(sidebar, QPoint(0, 0)), button->size())).toImage(); };
        const QImage rest = shown();
        QTest::keyPress(button, Qt::Key_Space);
        ASSERT_TRUE(button->isDown()) << button->accessibleName().toStdString();
        const QImage held = shown();
        QTest::keyRelease(button, Qt::Key_Space);
        EXPECT_TRUE(held == rest) << button->accessibleName().toStdString() << " is tinted by Space";
    }
}

TEST(SidebarViewTest, TheAccountLabelIsItsOwnRectangleWithAMutedChevron)
{
    SidebarView sidebar;
    sidebar.resize(200, 720);
    sidebar.show();
    QApplication::processEvents();
    ShellButton* account = sidebar.accountButton();
    const QFont font = account->look().font;
    // As high as its line, centred in the band, at the band's margin.
    EXPECT_EQ(account->height(), QFontMetrics(font).height());
    EXPECT_NEAR(account->y() + account->height() / 2.0, 24, 1);
    const QImage band = sidebar.grab(QRect(0, 0, 200, 48)).toImage();
    const QColor ground = band.pixelColor(2, 2);
    auto distance = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    auto ink = [&](int x, int y) { return distance(band.pixelColor(x, y), ground); };
    int first = -1;
    int last = -1;
    for (int x = 0; x < band.width(); ++x)
        for (int y = 0; y < band.height(); ++y)
            if (ink(x, y) > 60) {
                if (first < 0)
                    first = x;
                last = x;
            }
    EXPECT_GE(first, 16);
    EXPECT_LE(first, 18) << "\"Pallamo\" starts at the band's margin";
    // The chevron is the ink furthest right; its strongest pixel is muted, not primary.
    QColor strongest = ground;
    for (int x = last - 10; x <= last; ++x)
        for (int y = 0; y < band.height(); ++y)
            if (ink(x, y) > distance(strongest, ground))
                strongest = band.pixelColor(x, y);
    EXPECT_LT(distance(strongest, AppColor::textMuted()), distance(strongest, AppColor::textPrimary()));
}

TEST(GlobalRightContextViewTest, ACollapseByHandIsRememberedAndWidensTheViewByEighty)
{
    PreferenceStore defaults;
    GlobalRightContextView::Options options;
    options.width = 400;
    options.items = GlobalRightContextPolicy::dayPlanItems();
    options.availableSources = QSet<QString> { QStringLiteral("thoughts"), QStringLiteral("handoff") };
    GlobalRightContextView view(options, &defaults);
    EXPECT_FALSE(view.isRailCollapsed()); // fresh profile: expanded
    EXPECT_EQ(view.totalWidth(), 480);
    view.show();
    EXPECT_EQ(defaults.integerValue(QStringLiteral("globalRightContextRailDiscoveryLaunchCount")), 1);
    EXPECT_FALSE(view.rail()->sourceButton(QStringLiteral("calendar"))->isEnabled());
    EXPECT_TRUE(view.rail()->sourceButton(QStringLiteral("handoff"))->isEnabled());
    QSignalSpy selected(&view, &GlobalRightContextView::sourceSelected);
    QTest::mouseClick(view.rail()->sourceButton(QStringLiteral("handoff")), Qt::LeftButton);
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0][0].toString(), QStringLiteral("handoff"));

    QTest::mouseClick(view.rail()->collapseButton(), Qt::LeftButton);
    EXPECT_TRUE(view.isRailCollapsed());
    EXPECT_EQ(view.totalWidth(), 400);
    // The narrowing glides and ends at the collapsed widths.
    QTRY_COMPARE_WITH_TIMEOUT(view.width(), 400, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(view.rail()->width(), 52, 10000);
    EXPECT_EQ(defaults.boolValue(QStringLiteral("globalRightContextRailCollapsed")), true);
    EXPECT_EQ(defaults.boolValue(QStringLiteral("globalRightContextRailHasManualPreference")), true);
    GlobalRightContextView later(options, &defaults);
    EXPECT_TRUE(later.isRailCollapsed());

    GlobalRightContextView::Options fixed = options;
    fixed.allowsExpansion = false;
    GlobalRightContextView iconsOnly(fixed, &defaults);
    EXPECT_TRUE(iconsOnly.isRailCollapsed());
    EXPECT_EQ(iconsOnly.rail()->collapseButton(), nullptr);
    EXPECT_EQ(iconsOnly.rail()->railWidth(), 52);
}

class RecordingIvra : public IvraRuntime {
public:
    std::vector<IvraRuntimeEvent> events;
    void send(const IvraRuntimeEvent& event) override { events.push_back(event); }
    std::vector<IvraSurfaceContext::Kind> surfaces() const
    {
        std::vector<IvraSurfaceContext::Kind> kinds;
        for (const auto& e : events) {
            if (const auto* s = std::get_if<IvraRuntimeEvent::SurfaceChanged>(&e.value))
                kinds.push_back(s->surface.kind);
        }
        return kinds;
    }
};

TEST(AppShellViewTest, SettingsLieOverTheWorkbenchWhichKeepsItsPage)
{
    ShellStoreFixture f;
    AppShellView shell(*f.store, ShellPages::standard());
    shell.resize(1280, 760);
    shell.show();
    f.store->setSelectedSection(ShellSection::records);
    QWidget* page = shell.currentPage();
    QTest::mouseClick(shell.sidebar()->rowButton(ShellSection::settings), Qt::LeftButton);
    EXPECT_TRUE(f.store->isSettingsPresented());
    EXPECT_EQ(f.store->selectedSection(), ShellSection::records);
    EXPECT_TRUE(shell.isShowingSettings());
    EXPECT_FALSE(shell.workbench()->isVisible());
    QTest::keyClick(&shell, Qt::Key_Escape);
    EXPECT_FALSE(f.store->isSettingsPresented());
    EXPECT_EQ(shell.currentPage(), page);
    EXPECT_TRUE(shell.workbench()->isVisible());
    f.store->selectShellSection(ShellSection::settings, f.now, f.calendar);
    QTest::mouseClick(shell.closeSettingsButton(), Qt::LeftButton);
    EXPECT_FALSE(f.store->isSettingsPresented());
}

TEST(AppShellViewTest, PagesAreRebuiltOnlyWhenTheBranchChanges)
{
    ShellStoreFixture f;
    AppShellView shell(*f.store, ShellPages::standard());
    f.store->setSelectedSection(ShellSection::weekPlan);
    QWidget* week = shell.currentPage();
    f.store->setSelectedSection(ShellSection::weeklyFeedback);
    EXPECT_EQ(shell.currentPage(), week);
    f.store->setSelectedSection(ShellSection::dayPlan);
    EXPECT_NE(shell.currentPage(), week);
    EXPECT_NE(qobject_cast<DayPlanView*>(shell.currentPage()), nullptr);
    f.store->setSelectedSection(ShellSection::zedeRivi);
    ASSERT_NE(shell.toolbar(), nullptr);
    EXPECT_EQ(shell.toolbar()->titleText(), QStringLiteral("3月5日  周三"));
}

TEST(AppShellViewTest, TheShellTellsTheCompanionEverySectionItShows)
{
    ShellStoreFixture f;
    RecordingIvra ivra;
    AppShellView shell(*f.store, ShellPages::standard(), &ivra);
    ASSERT_FALSE(ivra.events.empty());
    EXPECT_EQ(ivra.surfaces(), (std::vector { IvraSurfaceContext::Kind::zedeRivi }));
    f.store->setSelectedSection(ShellSection::insights);
    f.store->setSelectedSection(ShellSection::records);
    f.store->setIsSettingsPresented(true); // no new surface for the settings page
    EXPECT_EQ(ivra.surfaces(), (std::vector { IvraSurfaceContext::Kind::zedeRivi, IvraSurfaceContext::Kind::unsupported,
                                   IvraSurfaceContext::Kind::records }));
    const auto& first = ivra.events[1];
    ASSERT_TRUE(std::holds_alternative<IvraRuntimeEvent::PendingReviewSnapshot>(first.value));
    EXPECT_EQ(std::get<IvraRuntimeEvent::PendingReviewSnapshot>(first.value).dayKey, QStringLiteral("2025-03-05"));
}

TEST(AppShellViewTest, TheStatusBarShowsRecordingAndItsButtonResumesTrackingOrOpensFocus)
{
    ShellStoreFixture f;
    AppShellView shell(*f.store, ShellPages::standard());
    shell.show();
    EXPECT_EQ(shell.statusBar()->leadingText(), QString());
    f.addBlock(f.now.addSecs(-600), std::nullopt, TimeBlockState::recording);
    EXPECT_EQ(shell.statusBar()->leadingText(), QStringLiteral("记录中"));

    f.store->timeline().setIsTrackingPaused(true);
    EXPECT_EQ(shell.statusBar()->leadingText(), QStringLiteral("已暂停"));
    ASSERT_EQ(shell.statusBar()->buttons().size(), 1u);
    EXPECT_EQ(shell.statusBar()->buttons()[0]->text(), QStringLiteral("恢复采集"));
    QTest::mouseClick(shell.statusBar()->buttons()[0], Qt::LeftButton);
    EXPECT_FALSE(f.store->timeline().isTrackingPaused());
    EXPECT_EQ(f.store->selectedSection(), ShellSection::zedeRivi);
    QApplication::processEvents(); // the buttons are remade
    ASSERT_EQ(shell.statusBar()->buttons().size(), 1u);
    EXPECT_EQ(shell.statusBar()->buttons()[0]->text(), QStringLiteral("开始专注"));
    QTest::mouseClick(shell.statusBar()->buttons()[0], Qt::LeftButton);
    EXPECT_EQ(f.store->selectedSection(), ShellSection::focus);
    EXPECT_FALSE(f.store->timeline().isTrackingPaused());
}

TEST(AppShellViewTest, AnotherDayShowsNoRecordingAndTheToolbarNamesTheShownDay)
{
    ShellStoreFixture f;
    AppShellView shell(*f.store, ShellPages::standard());
    shell.show();
    f.addBlock(f.now.addSecs(-600), std::nullopt, TimeBlockState::recording);
    ASSERT_NE(shell.toolbar(), nullptr);
    QSignalSpy chosen(shell.toolbar(), &TopToolbarView::dateChosen);
    QTest::mouseClick(shell.toolbar()->navigator()->yesterdayButton(), Qt::LeftButton);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0][0].toDateTime(), f.local(2025, 3, 4));

    // The store shows yesterday: its recording block is not today's.
    TodayZedeRiviViewState day = f.store->timeline().todayFlow();
    day.date = f.local(2025, 3, 4);
    day.summary.dateTitle = QStringLiteral("昨天 · 3月4日 · 周二");
    f.store->timeline().setTodayFlow(day);
    EXPECT_EQ(shell.statusBar()->leadingText(), QString());
    EXPECT_EQ(shell.toolbar()->titleText(), QStringLiteral("3月4日  周二"));
    EXPECT_EQ(shell.toolbar()->navigator()->yesterdayButton()->look().fill, AppColor::controlSelected());
}

} // namespace

namespace {

TEST(GettingStartedSheetTest, TheCardOpensTheGuideWhoseProgressMovesTheNextTopicOn)
{
    ShellStoreFixture f;
    AppShellView shell(*f.store, ShellPages::standard());
    shell.show();
    EXPECT_EQ(shell.sidebar()->gettingStartedEntry()->subtitle(), QStringLiteral("下一步：看懂时间流"));
    Q_EMIT shell.sidebar()->gettingStartedClicked();
    GettingStartedModal* sheet = shell.gettingStartedSheet();
    ASSERT_NE(sheet, nullptr);
    QTest::mouseClick(sheet->checkbox(QStringLiteral("time-flow")), Qt::LeftButton);
    EXPECT_EQ(shell.sidebar()->gettingStartedEntry()->subtitle(), QStringLiteral("下一步：用 Day Plan 选出今天"));
    EXPECT_EQ(f.store->userDefaults().value(QString::fromLatin1(GettingStartedProgressStore::key)),
        PreferenceValue(QStringList { "time-flow" }));
    sheet->setExpandedTopicID(QStringLiteral("project"));
    QTest::mouseClick(sheet->actionButton(QStringLiteral("project")), Qt::LeftButton);
    EXPECT_EQ(f.store->selectedSection(), ShellSection::project);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(shell.gettingStartedSheet(), nullptr);
    EXPECT_FALSE(shell.sidebar()->gettingStartedEntry()->isHidden());
}

// The card is 56 high with its content centred and no inset above or below; before the chevron
// the row's 12 stand on both sides of the space of at least 4.
TEST(GettingStartedSheetTest, TheCardCentresItsContentAndKeepsItsGapBeforeTheChevron)
{
    ShellStoreFixture f;
    AppShellView shell(*f.store, ShellPages::standard());
    shell.show();
    QApplication::processEvents();
    GettingStartedSidebarEntry* card = shell.sidebar()->gettingStartedEntry();
    EXPECT_EQ(card->height(), 56);
    auto* row = qobject_cast<QHBoxLayout*>(card->layout());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->contentsMargins().top(), 0);
    EXPECT_EQ(row->contentsMargins().bottom(), 0);
    QRect texts;
    QWidget* chevron = nullptr;
    for (int i = 0; i < row->count(); ++i) {
        if (QLayout* column = row->itemAt(i)->layout()) {
            for (int j = 0; j < column->count(); ++j)
                if (QWidget* w = column->itemAt(j)->widget())
                    texts |= w->geometry();
        } else if (QWidget* w = row->itemAt(i)->widget()) {
            chevron = w;
        }
    }
    ASSERT_TRUE(texts.isValid());
    ASSERT_NE(chevron, nullptr);
    EXPECT_NEAR(texts.top(), card->height() - 1 - texts.bottom(), 1) << "centred";
    EXPECT_EQ(chevron->x() - (texts.x() + texts.width()), 12 + 4 + 12);
}

} // namespace

namespace {

TEST(AppShellViewTest, TheDailyCloseWithoutAHandoffLeavesTheColumnEmpty)
{
    ShellStoreFixture f;
    AppShellView shell(*f.store, ShellPages::standard());
    // Opening the section begins today's close, composed on the handoff page.
    f.store->setSelectedSection(ShellSection::dailyShutdown);
    EXPECT_EQ(f.store->dailyClose().dailyHandoffRoute(), DailyHandoffRoute::composing);
    EXPECT_NE(qobject_cast<DailyHandoffView*>(shell.currentPage()), nullptr);
    EXPECT_EQ(shell.sidebar()->highlightedSection(), ShellSection::dayPlan);
    // Discarded in place: nothing to show, the column stays empty.
    f.store->dailyClose().discardDailyHandoffPresentation();
    EXPECT_EQ(f.store->selectedSection(), ShellSection::dailyShutdown);
    ASSERT_NE(shell.currentPage(), nullptr);
    EXPECT_EQ(qobject_cast<DailyHandoffView*>(shell.currentPage()), nullptr);
}

} // namespace
