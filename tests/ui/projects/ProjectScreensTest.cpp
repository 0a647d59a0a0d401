// Renders the Project, 思绪 and 记录 screens and checks what each shows; writes them as PNG files
// when PALLAMO_SCREENSHOT_DIR names a folder (scripts/screenshot-projects).
#include "../drawer/DrawerScreenshotSupport.h"
#include "app/weekplan/WeekPlanStore.h"
#include "../drawer/DrawerStoreFixture.h"

#include "core/recognition/EventLabelRecognitionRuleCatalog.h"
#include "ui/controls/ArrowPopup.h"
#include "ui/projects/NewProjectSheet.h"
#include "ui/projects/ProjectControls.h"
#include "ui/projects/ProjectDetailModal.h"
#include "ui/projects/ProjectLedger.h"
#include "ui/projects/ProjectView.h"
#include "ui/shell/ShellButton.h"
#include "ui/records/RecordsView.h"
#include "ui/thoughts/ThoughtsExpandedView.h"
#include "ui/style/AppColor.h"
#include "ui/thoughts/ThoughtsView.h"
#include "app/thoughts/ThoughtsStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QScrollArea>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

namespace {

class Screens : public ::testing::Test, protected DrawerStoreFixture {
protected:
    void SetUp() override
    {
        DrawerScreenshotSupport::prepareApplication();
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        store = makeStore();
        loadToday(*store);
    }

    void settle()
    {
        for (int i = 0; i < 4; ++i) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // The projects page filling `window` at `size`, shown and built.
    ProjectView* showPage(QWidget& window, QSize size)
    {
        window.resize(size);
        auto* page = new ProjectView(*store, std::nullopt, &window);
        page->resize(window.size());
        window.show();
        settle();
        page->flushRebuild();
        settle();
        return page;
    }

    void sampleProjects()
    {
        const char* names[] = { "Pallamo 桌面版", "写作计划", "Research notes", "客户沟通", "学习 Rust" };
        const ThemeColorToken colors[] = { ThemeColorToken::focus, ThemeColorToken::orange,
            ThemeColorToken::research, ThemeColorToken::communication, ThemeColorToken::lime };
        std::vector<Theme> themes;
        for (int i = 0; i < 5; ++i)
            themes.push_back(*store->timeline().createProject(QString::fromUtf8(names[i]), colors[i]));
        auto day = store->timeline().todayFlow();
        auto block = [&](const char* title, int h0, int m0, int h1, int m1, const Theme& theme) {
            TimeBlock b;
            b.id = QUuid::createUuidV5(QUuid(), QString::fromUtf8(title));
            b.title = QString::fromUtf8(title);
            b.startAt = at(h0, m0);
            b.endAt = at(h1, m1);
            b.theme = theme;
            b.state = TimeBlockState::confirmed;
            return b;
        };
        day.blocks = { block("整理发布说明", 8, 30, 9, 45, themes[0]),
            block("修复时间线缩放", 9, 45, 11, 0, themes[0]), block("第三章初稿", 11, 0, 12, 10, themes[1]) };
        day.blocks[1].secondaryProjectAllocation = TimeBlockProjectAllocation { themes[2], 0.25 };
        day.blocks[1].userNote = QStringLiteral("缩放时保持选中块居中，明天再看一下触控板手势。");
        openRepository()->save(day);
        loadToday(*store);
        store->projects().setProjectStatus(themes[4].id, ProjectLifecycleStatus::ended);
        store->weekPlan().reloadWeekPlan(now, now, calendar());
    }

    void sampleEvents()
    {
        auto repo = openRepository();
        auto add = [&](const char* id, CapturedActivityEventType type, int h0, int m0, int h1, int m1,
                       const char* app, const char* bundle, const char* title, const char* url = nullptr) {
            CapturedActivityEvent e;
            e.id = QUuid::createUuidV5(QUuid(), QString::fromLatin1(id));
            e.eventType = type;
            e.startedAt = at(h0, m0);
            e.endedAt = at(h1, m1);
            if (app)
                e.appName = QString::fromUtf8(app);
            if (bundle)
                e.bundleId = QString::fromUtf8(bundle);
            if (title)
                e.windowTitle = QString::fromUtf8(title);
            if (url)
                e.url = QUrl(QString::fromUtf8(url));
            if (type == CapturedActivityEventType::idle)
                e.idleSeconds = 312;
            repo->appendActivityEvent(e);
        };
        add("1", CapturedActivityEventType::appActive, 8, 30, 9, 12, "Code", "code",
            "timeline.cpp — pallamo");
        add("2", CapturedActivityEventType::urlActive, 9, 12, 9, 31, "Firefox", "org.mozilla.firefox",
            "Qt Documentation", "https://doc.qt.io");
        add("3", CapturedActivityEventType::idle, 9, 31, 9, 37, "Idle", nullptr, nullptr);
        add("4", CapturedActivityEventType::appActive, 9, 37, 9, 58, "Terminal", "org.gnome.Terminal",
            "build.log");
        add("5", CapturedActivityEventType::lockScreen, 9, 58, 10, 0, nullptr, nullptr, nullptr);
        loadToday(*store);
    }

    void save(QWidget& w, const QString& name, const QStringList& texts)
    {
        SCOPED_TRACE(name.toStdString());
        DrawerScreenshotSupport::expectScreen(&w, name, texts);
    }

    std::unique_ptr<AppStore> store;
};

} // namespace

TEST_F(Screens, ProjectPageAtItsWidths)
{
    sampleProjects();
    for (int width : { 719, 720, 840, 940 }) {
        QWidget window;
        window.resize(width, 560);
        auto* page = new ProjectView(*store, std::nullopt, &window);
        page->resize(window.size());
        window.show();
        settle();
        page->flushRebuild();
        save(window, QStringLiteral("project-%1.png").arg(width), { QStringLiteral("Pallamo 桌面版"), QStringLiteral("写作计划") });
    }
}

TEST_F(Screens, ProjectDetailConfirmationAndNewProjectSheet)
{
    sampleProjects();
    QWidget window;
    window.resize(1280, 860);
    auto* page = new ProjectView(*store, std::nullopt, &window);
    page->resize(window.size());
    window.show();
    settle();
    page->select(store->projects().projectCatalog().front());
    settle();
    save(window, QStringLiteral("project-detail.png"), { QStringLiteral("Pallamo 桌面版"), QStringLiteral("修复时间线缩放") });
    // The header has room for the whole name: its text area (the chip less its insets and pencil) holds it.
    auto* nameChip = window.findChild<QWidget*>(QStringLiteral("project-detail-name"));
    ASSERT_TRUE(nameChip);
    EXPECT_GE(nameChip->width() - 4 - 4 - 20 - 4,
        QFontMetricsF(nameChip->font()).horizontalAdvance(QStringLiteral("Pallamo 桌面版")));
    page->requestDelete(store->projects().projectCatalog().front());
    settle();
    save(window, QStringLiteral("project-delete-confirmation.png"), { QStringLiteral("Pallamo 桌面版"), QStringLiteral("删除") });
    page->closeDetail();
    settle();
    QWidget window2;
    window2.resize(1000, 700);
    auto* page2 = new ProjectView(*store, std::nullopt, &window2);
    page2->resize(window2.size());
    window2.show();
    settle();
    page2->openNewProject();
    page2->newProjectSheet()->nameField()->setText(QStringLiteral("写作计划"));
    settle();
    save(window2, QStringLiteral("project-new-duplicate.png"), { QStringLiteral("写作计划"), QStringLiteral("已") });
}

TEST_F(Screens, ThoughtsPanelAndExpandedView)
{
    sampleProjects();
    store->thoughts().saveMorningThought(
        QStringLiteral("先把发布说明收尾，再安心写第三章。\n午后不要开会。"), now, now, calendar());
    store->thoughts().saveMorningThought(
        QStringLiteral("昨天的想法：周末整理一下书架。"), now.addDays(-1), now, calendar());
    for (auto mode : { ThoughtsPresentationMode::day, ThoughtsPresentationMode::recent }) {
        QWidget window;
        window.resize(360, 640);
        window.setStyleSheet(QStringLiteral("background: #0E1215;"));
        auto* panel = new ThoughtsView(
            *store, [this] { return store->timeline().todayFlow().date; }, &window);
        panel->resize(window.size());
        window.show();
        panel->setMode(mode);
        settle();
        panel->flush();
        save(window,
            mode == ThoughtsPresentationMode::day ? QStringLiteral("thoughts-day.png")
                                                  : QStringLiteral("thoughts-recent.png"),
            { QStringLiteral("先把发布说明收尾") });
    }
    QWidget window;
    window.resize(1400, 900);
    auto* panel = new ThoughtsView(
        *store, [this] { return store->timeline().todayFlow().date; }, &window);
    panel->resize(360, 900);
    window.show();
    panel->expand();
    settle();
    save(window, QStringLiteral("thoughts-expanded.png"), { QStringLiteral("先把发布说明收尾") });
    // The chosen "全部" row reads as one fill: its labels paint nothing behind their text.
    auto* allDays = window.findChild<QWidget*>(QStringLiteral("thoughts-all-days"));
    auto* allTitle = allDays ? allDays->findChild<QWidget*>(QStringLiteral("allTitle")) : nullptr;
    ASSERT_TRUE(allTitle);
    const QImage row = allDays->grab().toImage();
    const qreal scale = row.devicePixelRatio();
    const QPoint aboveText(allTitle->geometry().center().x(), allTitle->geometry().top() + 2);
    const QColor behindLabel = row.pixelColor((QPointF(aboveText) * scale).toPoint());
    const QColor beside = row.pixelColor((QPointF(allTitle->geometry().right() + 6, aboveText.y()) * scale).toPoint());
    EXPECT_EQ(behindLabel.name().toStdString(), beside.name().toStdString());
    EXPECT_EQ(beside.name().toStdString(), AppColor::controlSelected().name().toStdString());
    if (auto* expanded = window.findChild<ThoughtsExpandedView*>())
        expanded->close();
    settle();
}

TEST_F(Screens, RecordsWithRowsSearchEmptyAndMenu)
{
    sampleEvents();
    auto shot = [&](const QString& name, const QStringList& texts, const std::function<void(RecordsView&)>& prepare) {
        QWidget window;
        window.resize(1100, 640);
        auto* page = new RecordsView(*store, &window);
        page->resize(window.size());
        window.show();
        prepare(*page);
        settle();
        page->flush();
        settle();
        save(window, name, texts);
    };
    shot(QStringLiteral("records.png"), { QStringLiteral("Code"), QStringLiteral("Terminal") }, [](RecordsView&) {});
    shot(QStringLiteral("records-search.png"), { QStringLiteral("Firefox") }, [](RecordsView& p) { p.setSearchText(QStringLiteral("qt")); });
    shot(QStringLiteral("records-no-match.png"), { QStringLiteral("没有这个") },
        [](RecordsView& p) { p.setSearchText(QStringLiteral("没有这个")); });
    store->timeline().selectZedeRiviDay(calendar().addingDays(-3, now), now, calendar());
    shot(QStringLiteral("records-empty-day.png"), { QStringLiteral("没有") }, [](RecordsView&) {});
    loadToday(*store);
    // The category menu as it opens over its row.
    QWidget window;
    window.resize(1100, 640);
    auto* page = new RecordsView(*store, &window);
    page->resize(window.size());
    window.show();
    settle();
    page->flush();
    settle();
    QMenu* menu = page->buildCategoryMenu(2, &window);
    ASSERT_NE(menu, nullptr);
    menu->setWindowFlags(Qt::Widget);
    menu->setParent(&window);
    menu->move(560, 130);
    menu->show();
    settle();
    save(window, QStringLiteral("records-menu.png"), { QStringLiteral("Terminal") });
    menu->close();
    // A row whose category has a label: that label carries the checkmark.
    QMenu* checked = page->buildCategoryMenu(5, &window);
    ASSERT_NE(checked, nullptr);
    checked->setWindowFlags(Qt::Widget);
    checked->setParent(&window);
    checked->move(760, 130);
    checked->show();
    settle();
    save(window, QStringLiteral("records-menu-checked.png"), { QStringLiteral("Code") });
}

// The header, toolbar and column-header lines lie on their bands' bottom edges (62, 54 and 38
// high) and each row's on its own (72 high), so the bands keep their heights between the lines;
// the tab track keeps its own height (two 26-high tabs inset 4), centred in the toolbar.
TEST_F(Screens, TheBandLinesLieOnTheBandsBottomEdges)
{
    sampleProjects();
    QWidget window;
    auto* page = showPage(window, QSize(840, 560));
    std::vector<int> lines;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if (w->height() == 1 && w->width() == page->width() && w->isVisible())
            lines.push_back(w->mapTo(page, QPoint(0, 0)).y());
    }
    std::sort(lines.begin(), lines.end());
    ASSERT_EQ(lines.size(), 3u + 4u) << "three bands and the four ongoing rows";
    EXPECT_EQ(lines[0], 62 - 1);
    EXPECT_EQ(lines[1], 62 + 54 - 1);
    EXPECT_EQ(lines[2], 62 + 54 + 38 - 1);
    for (int row = 1; row <= 4; ++row)
        EXPECT_EQ(lines[std::size_t(2 + row)], 62 + 54 + 38 + 72 * row - 1) << "row " << row;
    QWidget* track = page->tabButton(ProjectLifecycleStatus::ongoing)->parentWidget();
    const QRect trackRect(track->mapTo(page, QPoint(0, 0)), track->size());
    EXPECT_EQ(trackRect.height(), 26 + 2 * 4);
    EXPECT_EQ(trackRect.top(), 62 + (54 - 34) / 2);

    // The detail's 58-high header, likewise.
    page->select(store->projects().projectCatalog().front());
    settle();
    auto* modal = window.findChild<ProjectDetailModal*>();
    ASSERT_NE(modal, nullptr);
    // The bands around the body (the sections' lines scroll with it).
    QScrollArea* body = modal->findChild<QScrollArea*>();
    ASSERT_NE(body, nullptr);
    std::vector<int> modalLines;
    for (QWidget* w : modal->findChildren<QWidget*>()) {
        if (w->height() == 1 && w->width() == modal->width() && w->isVisible() && !body->isAncestorOf(w))
            modalLines.push_back(w->mapTo(modal, QPoint(0, 0)).y());
    }
    std::sort(modalLines.begin(), modalLines.end());
    ASSERT_FALSE(modalLines.empty());
    EXPECT_EQ(modalLines.front(), 58 - 1);
    // The action bar (20 + 32 + 20) with its line over its top edge.
    EXPECT_EQ(modalLines.back(), modal->height() - 72);
    // A section's line lies over its bottom edge, inside its 20 of inset.
    QLabel* weekValue = nullptr;
    for (QLabel* label : modal->findChildren<QLabel*>(QStringLiteral("project-detail-week-value"))) {
        if (label->isVisible())
            weekValue = label;
    }
    ASSERT_NE(weekValue, nullptr);
    QWidget* week = weekValue->parentWidget();
    bool weekLine = false;
    for (QWidget* w : week->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        weekLine |= w->height() == 1 && w->y() == week->height() - 1 && w->width() == week->width();
    EXPECT_TRUE(weekLine);
    // A day's label stands 4 above its rows, which follow one another without a gap.
    QLabel* day = nullptr;
    for (QLabel* label : modal->findChildren<QLabel*>(QStringLiteral("project-detail-day"))) {
        if (label->isVisible())
            day = label;
    }
    ASSERT_NE(day, nullptr);
    std::vector<QRect> blockRows;
    for (QWidget* r : modal->findChildren<QWidget*>()) {
        if (dynamic_cast<ProjectActualBlockRow*>(r) && r->isVisible())
            blockRows.push_back(QRect(r->mapTo(modal, QPoint(0, 0)), r->size()));
    }
    std::sort(blockRows.begin(), blockRows.end(), [](const QRect& a, const QRect& b) { return a.top() < b.top(); });
    ASSERT_GE(blockRows.size(), 2u) << "today's two blocks of the project";
    EXPECT_EQ(blockRows[0].top(), day->mapTo(modal, QPoint(0, day->height())).y() + 4);
    EXPECT_EQ(blockRows[1].top(), blockRows[0].bottom() + 1);
}

// A project with no time this week says so inset 20 above and below, also once shown: a label
// drops insets taller than the size it is first polished at.
TEST_F(Screens, AnEmptyWeekSaysSoInsetAboveAndBelow)
{
    sampleProjects();
    QWidget window;
    auto* page = showPage(window, QSize(840, 560));
    for (const ProjectCatalogRecord& record : store->projects().projectCatalog()) {
        if (record.name == QStringLiteral("客户沟通"))
            page->select(record);
    }
    const QString text = QStringLiteral("本周还没有属于这个 Project 的实际时间。");
    QLabel* none = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        settle();
        for (QLabel* label : window.findChildren<QLabel*>()) {
            if (label->text() == text && label->isVisible())
                none = label;
        }
        return none != nullptr;
    }));
    EXPECT_EQ(none->contentsMargins(), QMargins(0, 20, 0, 20));
    EXPECT_EQ(none->height(), none->fontMetrics().height() + 40);
}

// The colour palette, the status menu and the records calendar open below their controls as
// popovers whose arrow stands on the control's bottom edge, under its centre.
TEST_F(Screens, ThePopoversPointAtTheirControlsFromBelow)
{
    sampleProjects();
    // Small enough for any test screen (offscreen's is 800 wide): the popovers open in full view.
    QWidget window;
    auto* page = showPage(window, QSize(760, 560));
    const auto statuses = window.findChildren<ProjectStatusSelect*>();
    ASSERT_FALSE(statuses.isEmpty());
    ProjectStatusSelect* status = statuses.front();

    QWidget recordsWindow;
    recordsWindow.resize(760, 560);
    auto* records = new RecordsView(*store, &recordsWindow);
    records->resize(recordsWindow.size());
    recordsWindow.show();
    settle();
    QWidget* calendarButton = nullptr;
    for (auto* button : records->findChildren<QAbstractButton*>()) {
        if (button->accessibleName() == QStringLiteral("选择日期"))
            calendarButton = button;
    }
    ASSERT_NE(calendarButton, nullptr);

    struct Case {
        QString name;
        QWidget* anchor;
        std::function<QWidget*()> open;
    };
    const std::vector<Case> cases = {
        { QStringLiteral("project-status-menu.png"), status,
            [&] {
                status->click();
                return status->popup();
            } },
        { QStringLiteral("records-calendar.png"), calendarButton,
            [&] {
                records->toggleCalendar();
                return records->calendarPopup();
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QWidget* popup = c.open();
        settle();
        ASSERT_NE(popup, nullptr);
        auto* arrowed = dynamic_cast<ArrowPopup*>(popup);
        ASSERT_NE(arrowed, nullptr) << "an arrowed popover";
        EXPECT_TRUE(arrowed->arrowOnTop());
        const QPoint anchorBottom = c.anchor->mapToGlobal(QPoint(c.anchor->width() / 2, c.anchor->height()));
        EXPECT_GE(popup->geometry().top(), anchorBottom.y());
        EXPECT_NEAR(popup->geometry().left() + arrowed->tipX(), anchorBottom.x(), 1.0);
        const auto shot = DrawerScreenshotSupport::take(popup, c.name, false);
        const QImage& image = shot.image;
        const qreal scale = image.devicePixelRatio();
        auto alphaAt = [&](qreal x, qreal y) { return image.pixelColor(QPointF(x * scale, y * scale).toPoint()).alpha(); };
        // The arrow's tip region is painted; above the body beside the arrow nothing is.
        EXPECT_GT(alphaAt(arrowed->tipX(), ArrowPopup::arrow - 1), 200);
        EXPECT_EQ(alphaAt(arrowed->tipX() - ArrowPopup::arrow - 3, 2), 0);
        EXPECT_EQ(alphaAt(arrowed->tipX() + ArrowPopup::arrow + 3, 2), 0);
        popup->close();
        settle();
    }

    // The colour palette, from the project detail's header.
    page->select(store->projects().projectCatalog().front());
    settle();
    auto* color = window.findChild<ProjectColorSelect*>();
    ASSERT_NE(color, nullptr);
    color->click();
    settle();
    auto* palette = dynamic_cast<ArrowPopup*>(color->popup());
    ASSERT_NE(palette, nullptr);
    EXPECT_TRUE(palette->arrowOnTop());
    const QPoint colorBottom = color->mapToGlobal(QPoint(color->width() / 2, color->height()));
    EXPECT_GE(palette->geometry().top(), colorBottom.y());
    EXPECT_NEAR(palette->geometry().left() + palette->tipX(), colorBottom.x(), 1.0);
    // 144 x 68 of swatches inside 12 on every side, and the arrow's room above.
    EXPECT_EQ(palette->size(), QSize(144 + 24, 68 + 24 + ArrowPopup::arrow));
    DrawerScreenshotSupport::take(palette, QStringLiteral("project-color-palette.png"), false);
    palette->close();
    settle();
}
