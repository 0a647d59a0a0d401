#include "../drawer/DrawerStoreFixture.h"

#include "support/TabChain.h"

#include "persistence/LocalSQLiteDatabase.h"

#include "ui/controls/ButtonReturnKey.h"
#include "ui/projects/NewProjectSheet.h"
#include "ui/projects/ProjectConfirmationSheet.h"
#include "ui/projects/ProjectControls.h"
#include "ui/projects/ProjectDetailModal.h"
#include "ui/projects/ProjectFilterTab.h"
#include "ui/projects/ProjectLedger.h"
#include "ui/projects/ProjectView.h"
#include "ui/shell/ShellButton.h"
#include "ui/shell/ShellPages.h"
#include "ui/style/AppSpacing.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

// The Project page over the real store and a database file: every control acts through
// the store, and what it did is in the file.

namespace {

class ProjectPage : public ::testing::Test, protected DrawerStoreFixture {
protected:
    void SetUp() override
    {
        store = makeStore();
        window.resize(1200, 860);
        page = new ProjectView(*store, std::nullopt, &window);
        page->resize(window.size());
        window.show();
        settle();
    }

    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        page->flushRebuild();
    }

    Theme create(const QString& name)
    {
        auto t = store->timeline().createProject(name, ThemeColorToken::research);
        EXPECT_TRUE(t.has_value());
        settle();
        return t.value_or(Theme {});
    }

    ProjectLedgerRow* row(const QString& name)
    {
        for (auto* r : page->rows()) {
            if (r->openButton()->accessibleName().startsWith(name + QStringLiteral("，")))
                return r;
        }
        return nullptr;
    }

    std::optional<ProjectCatalogRecord> stored(const QUuid& id)
    {
        for (const auto& r : openRepository()->loadProjectCatalog()) {
            if (r.id == id)
                return r;
        }
        return std::nullopt;
    }

    // With PALLAMO_SCREENSHOT_DIR set, the whole screen (popups are windows of their own).
    static void saveScreen(const QString& name)
    {
        const QString dir = qEnvironmentVariable("PALLAMO_SCREENSHOT_DIR");
        if (dir.isEmpty() || !QGuiApplication::primaryScreen())
            return;
        QTest::qWait(200);
        QGuiApplication::primaryScreen()->grabWindow(0).save(dir + u'/' + name);
    }

    std::unique_ptr<AppStore> store;
    QWidget window;
    ProjectView* page = nullptr;
};

} // namespace

TEST_F(ProjectPage, TheShellShowsThisPageForTheProjectSection)
{
    QWidget* made = ShellPages::standard().makeSection(ShellSection::project, *store, &window);
    EXPECT_NE(qobject_cast<ProjectView*>(made), nullptr);
    delete made;
}

TEST_F(ProjectPage, TabGoesFromTheSearchFieldThroughTheRowsAsShown)
{
    create(QStringLiteral("写作"));
    // A page whose ledger is built after the window made another control, as the shell's
    // overlay is made right after the page.
    delete page;
    page = new ProjectView(*store, std::nullopt, &window);
    page->resize(window.size());
    page->show();
    auto* overlay = new QPushButton(QStringLiteral("覆盖"), &window);
    overlay->show();
    settle();
    create(QStringLiteral("阅读")); // its row is made after all of them
    std::vector<std::string> expected;
    for (auto* r : page->rows())
        expected.push_back(r->openButton()->accessibleName().toStdString());
    ASSERT_EQ(expected.size(), 2u);
    expected.push_back("other");
    auto owners = tabOwnersAfter(
        page->findChild<QWidget*>(QStringLiteral("project-search")), [&](QWidget* stop) -> std::string {
            for (auto* r : page->rows())
                if (holds(r, stop))
                    return r->openButton()->accessibleName().toStdString();
            return holds(page, stop) ? "" : "other";
        });
    owners.resize(std::min(owners.size(), expected.size()));
    EXPECT_EQ(owners, expected);
}

TEST_F(ProjectPage, TheNewProjectSheetCreatesAndWarnsOfADuplicate)
{
    create(QStringLiteral("Café"));
    QTest::mouseClick(page->createButton(), Qt::LeftButton);
    NewProjectSheet* sheet = page->newProjectSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->window(), &window); // drawn inside the window
    sheet->nameField()->setText(QStringLiteral("CAFE"));
    EXPECT_TRUE(sheet->duplicateWarning()->isVisible());
    EXPECT_FALSE(sheet->createButton()->isEnabled());
    sheet->nameField()->setText(QStringLiteral("  Alpha\n"));
    EXPECT_FALSE(sheet->duplicateWarning()->isVisible());
    EXPECT_EQ(sheet->swatches()->button(ThemeColorToken::plum)->toolTip(), QStringLiteral("选择 Project 颜色"));
    // The footer's row keeps its own spacing: 取消 stands 8 before 创建 (a nested row took 0).
    QAbstractButton* cancel = nullptr;
    for (QAbstractButton* button : sheet->findChildren<QAbstractButton*>())
        cancel = button->text() == QStringLiteral("取消") ? button : cancel;
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(sheet->createButton()->geometry().left() - cancel->geometry().right() - 1, 8);
    QTest::mouseClick(sheet->swatches()->button(ThemeColorToken::plum), Qt::LeftButton);
    QTest::mouseClick(sheet->createButton(), Qt::LeftButton);
    settle();
    const auto catalog = openRepository()->loadProjectCatalog();
    ASSERT_EQ(catalog.size(), 2u);
    const auto alpha = std::find_if(
        catalog.begin(), catalog.end(), [](const auto& r) { return r.name == QStringLiteral("Alpha"); });
    ASSERT_NE(alpha, catalog.end());
    EXPECT_EQ(alpha->colorToken, ThemeColorToken::plum);
    EXPECT_EQ(page->newProjectSheet(), nullptr);
    EXPECT_NE(row(QStringLiteral("Alpha")), nullptr);
}

// Return on a colour swatch picks its colour as a click does, and creates nothing: only the
// name field's Return and 创建 create.
TEST_F(ProjectPage, ReturnOnAColourSwatchPicksItsColour)
{
    // Return presses the focused button, as the window's filter has it.
    ButtonReturnKey::install();
    QTest::mouseClick(page->createButton(), Qt::LeftButton);
    NewProjectSheet* sheet = page->newProjectSheet();
    ASSERT_NE(sheet, nullptr);
    sheet->nameField()->setText(QStringLiteral("Gamma"));
    QAbstractButton* plum = sheet->swatches()->button(ThemeColorToken::plum);
    plum->setFocus(Qt::TabFocusReason);
    QTest::keyClick(plum, Qt::Key_Return);
    settle();
    EXPECT_EQ(sheet->color(), ThemeColorToken::plum);
    EXPECT_EQ(page->newProjectSheet(), sheet) << "Return on the swatch closed the sheet";
    EXPECT_TRUE(openRepository()->loadProjectCatalog().empty()) << "Return on the swatch created a project";
}

TEST_F(ProjectPage, TheDetailRenamesEndsRestartsAndDeletesThroughTheStore)
{
    const Theme alpha = create(QStringLiteral("Alpha"));
    ASSERT_NE(row(QStringLiteral("Alpha")), nullptr);
    QTest::mouseClick(row(QStringLiteral("Alpha"))->openButton(), Qt::LeftButton);
    settle();
    ProjectDetailModal* modal = page->detailModal();
    ASSERT_NE(modal, nullptr);
    EXPECT_TRUE(modal->detail().has_value());

    // Rename in place; Return commits once, the focus loss after it changes nothing.
    QTest::mouseClick(modal->nameChip(), Qt::LeftButton);
    ASSERT_TRUE(modal->isEditingName());
    modal->nameField()->setText(QStringLiteral("  Beta "));
    QTest::keyClick(modal->nameField(), Qt::Key_Return);
    settle();
    EXPECT_EQ(stored(alpha.id)->name, QStringLiteral("Beta"));
    EXPECT_FALSE(modal->isEditingName());

    // Ending asks first; cancel changes nothing.
    QTest::mouseClick(modal->lifecycleButton(), Qt::LeftButton);
    ASSERT_NE(page->confirmation(), nullptr);
    QTest::mouseClick(page->confirmation()->cancelButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(stored(alpha.id)->status, ProjectLifecycleStatus::ongoing);
    QTest::mouseClick(modal->lifecycleButton(), Qt::LeftButton);
    QTest::mouseClick(page->confirmation()->actionButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(stored(alpha.id)->status, ProjectLifecycleStatus::ended);
    EXPECT_EQ(page->status(), ProjectLifecycleStatus::ended);
    ASSERT_EQ(page->detailModal(), modal);

    // Restarting asks nothing.
    QTest::mouseClick(modal->lifecycleButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(page->confirmation(), nullptr);
    EXPECT_EQ(stored(alpha.id)->status, ProjectLifecycleStatus::ongoing);
    EXPECT_EQ(page->status(), ProjectLifecycleStatus::ongoing);

    QTest::mouseClick(modal->deleteButton(), Qt::LeftButton);
    ASSERT_NE(page->confirmation(), nullptr);
    QTest::mouseClick(page->confirmation()->actionButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(stored(alpha.id).has_value());
    EXPECT_EQ(page->detailModal(), nullptr);
    EXPECT_FALSE(page->selectedProjectID().has_value());
}

TEST_F(ProjectPage, TheColourAndStatusControlsChangeTheStoredProject)
{
    const Theme alpha = create(QStringLiteral("Alpha"));
    ProjectLedgerRow* alphaRow = row(QStringLiteral("Alpha"));
    ASSERT_NE(alphaRow, nullptr);
    // Each control reports a choice while its popup is still open, and the popup closes after.
    ProjectStatusSelect* status = alphaRow->statusSelect();
    std::optional<bool> statusPopupOpenWhenHeard;
    QObject::connect(status, &ProjectStatusSelect::statusChanged, status,
        [&, status] { statusPopupOpenWhenHeard = status->popup() && status->popup()->isVisible(); });
    QTest::mouseClick(status, Qt::LeftButton);
    ASSERT_NE(status->popup(), nullptr);
    status->choose(ProjectLifecycleStatus::ended);
    EXPECT_EQ(statusPopupOpenWhenHeard, std::optional(true));
    settle();
    EXPECT_EQ(stored(alpha.id)->status, ProjectLifecycleStatus::ended);
    EXPECT_EQ(page->status(), ProjectLifecycleStatus::ongoing); // the tab stays
    EXPECT_EQ(row(QStringLiteral("Alpha")), nullptr);
    ASSERT_NE(page->emptyStateLabel(), nullptr);
    EXPECT_EQ(page->emptyStateLabel()->text(), QStringLiteral("这里还没有进行中的 Project"));

    QTest::mouseClick(page->tabButton(ProjectLifecycleStatus::ended), Qt::LeftButton);
    settle();
    QTest::mouseClick(row(QStringLiteral("Alpha"))->openButton(), Qt::LeftButton);
    settle();
    ASSERT_NE(page->detailModal(), nullptr);
    ProjectColorSelect* color = page->detailModal()->colorSelect();
    std::optional<bool> palettePopupOpenWhenHeard;
    QObject::connect(color, &ProjectColorSelect::colorSelected, color,
        [&, color] { palettePopupOpenWhenHeard = color->popup() && color->popup()->isVisible(); });
    QTest::mouseClick(color, Qt::LeftButton);
    ASSERT_NE(color->popup(), nullptr);
    // The palette's swatches carry no tooltip of their own.
    for (const QAbstractButton* swatch : color->popup()->findChildren<QAbstractButton*>())
        EXPECT_TRUE(swatch->toolTip().isEmpty()) << swatch->accessibleDescription().toStdString();
    color->choose(ThemeColorToken::lime);
    EXPECT_EQ(palettePopupOpenWhenHeard, std::optional(true));
    EXPECT_FALSE(color->popup() && color->popup()->isVisible());
    settle();
    EXPECT_EQ(stored(alpha.id)->colorToken, ThemeColorToken::lime);
    QTest::mouseClick(page->detailModal()->closeButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(page->detailModal(), nullptr);
}

TEST_F(ProjectPage, AFailedDetailLoadOffersARetry)
{
    const Theme alpha = create(QStringLiteral("Alpha"));
    {
        LocalSQLiteDatabase db(databasePath(), SQLiteOpenMode::readWrite, nullptr);
        db.executeBatch(QStringLiteral("ALTER TABLE time_blocks RENAME TO time_blocks_away;"));
    }
    QTest::mouseClick(row(QStringLiteral("Alpha"))->openButton(), Qt::LeftButton);
    settle();
    ASSERT_NE(page->detailModal(), nullptr);
    ASSERT_NE(page->detailModal()->retryButton(), nullptr);
    {
        LocalSQLiteDatabase db(databasePath(), SQLiteOpenMode::readWrite, nullptr);
        db.executeBatch(QStringLiteral("ALTER TABLE time_blocks_away RENAME TO time_blocks;"));
    }
    QTest::mouseClick(page->detailModal()->retryButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(page->detailModal()->detail().has_value());
    EXPECT_EQ(page->detailModal()->retryButton(), nullptr);
    EXPECT_TRUE(store->projects().projectDetails().contains(alpha.id));
}

TEST_F(ProjectPage, SearchFiltersWithoutChangingTheCounts)
{
    create(QStringLiteral("Alpha"));
    create(QStringLiteral("Beta"));
    page->setQuery(QStringLiteral("ALP"));
    settle();
    ASSERT_EQ(page->rows().size(), 1u);
    EXPECT_TRUE(page->tabButton(ProjectLifecycleStatus::ongoing)->text().endsWith(QStringLiteral("2")));
    page->setQuery(QStringLiteral("zzz"));
    settle();
    ASSERT_NE(page->emptyStateLabel(), nullptr);
    EXPECT_EQ(page->emptyStateLabel()->text(), QStringLiteral("没有匹配的 Project"));

    // The clear button shows while there is text, is its 12-point symbol alone and empties the search.
    auto* clear = page->findChild<ShellButton*>(QStringLiteral("project-clear-search"));
    ASSERT_NE(clear, nullptr);
    ASSERT_TRUE(clear->isVisible());
    EXPECT_EQ(clear->size(), QSize(12, 12));
    QTest::mouseClick(clear, Qt::LeftButton);
    settle();
    EXPECT_TRUE(page->findChild<QLineEdit*>(QStringLiteral("project-search"))->text().isEmpty());
    EXPECT_FALSE(clear->isVisible());
    EXPECT_EQ(page->rows().size(), 2u);
}

TEST_F(ProjectPage, TheTabCountsKeepTheirWidthAndTheSearchFieldItsTrailingInset)
{
    create(QStringLiteral("P1"));
    auto* tab = dynamic_cast<ProjectFilterTab*>(page->tabButton(ProjectLifecycleStatus::ongoing));
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->name(), QStringLiteral("进行中"));
    EXPECT_EQ(tab->countText(), QStringLiteral("1"));
    const int one = tab->sizeHint().width();
    for (int i = 2; i <= 8; ++i)
        create(QStringLiteral("P%1").arg(i));
    EXPECT_EQ(tab->countText(), QStringLiteral("8"));
    EXPECT_EQ(tab->sizeHint().width(), one); // equal-width digits
    EXPECT_GE(tab->width(), tab->sizeHint().width());

    QWidget* field = page->findChild<QLineEdit*>(QStringLiteral("project-search"))->parentWidget();
    EXPECT_EQ(field->layout()->contentsMargins().right(), AppSpacing::x3);
    EXPECT_EQ(field->layout()->contentsMargins().left(), AppSpacing::x3);
}

TEST_F(ProjectPage, FiveHundredProjectsOpenWithTheRowsInViewAndTheRestAsTheyScrollIn)
{
    {
        auto repository = openRepository();
        DirectionViewState state = repository->loadDirectionState(DirectionViewState {});
        for (int i = 0; i < 500; ++i) {
            Direction d;
            d.id = QUuid(QStringLiteral("70000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0')));
            d.name = QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0'));
            d.colorToken = ThemeColorToken::research;
            d.kind = DirectionKind::invest;
            state.directions.push_back(d);
        }
        repository->saveDirectionState(state);
    }
    delete page;
    store = makeStore();
    page = new ProjectView(*store, std::nullopt, &window);
    page->resize(window.size());
    page->show();
    settle();
    ASSERT_EQ(page->filteredProjects().size(), 500u);
    const std::size_t first = page->rows().size();
    EXPECT_GT(first, 0u);
    EXPECT_LT(first, 100u);
    QScrollArea* scroll = page->ledgerScroll();
    ASSERT_NE(scroll, nullptr);
    // The list is as long as all of its rows from the start.
    const int fullHeight = page->rows().front()->sizeHint().height() * 500;
    EXPECT_GE(scroll->widget()->sizeHint().height(), fullHeight - page->rows().front()->sizeHint().height());
    for (int step = 0; step < 200 && page->rows().size() < 500; ++step) {
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        settle();
    }
    ASSERT_EQ(page->rows().size(), 500u);
    EXPECT_TRUE(page->rows().back()->openButton()->accessibleName().startsWith(
        page->filteredProjects().back().name + QStringLiteral("，")));
}

// A capture refresh redraws the ledger's rows in place: the list stays scrolled where the
// user left it and a row's open status popup stays open.
TEST_F(ProjectPage, ACaptureRefreshKeepsTheListScrolledAndTheStatusPopupOpen)
{
    loadToday(*store);
    for (int i = 0; i < 16; ++i)
        create(QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')));
    QScrollArea* scroll = page->ledgerScroll();
    ASSERT_NE(scroll, nullptr);
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    const int scrolled = scroll->verticalScrollBar()->value();
    ProjectLedgerRow* last = page->rows().back();
    QTest::mouseClick(last->statusSelect(), Qt::LeftButton);
    QWidget* popup = last->statusSelect()->popup();
    ASSERT_NE(popup, nullptr);

    QSignalSpy published(&store->timeline(), &TimelineStore::todayFlowChanged);
    CapturedActivityEvent event;
    event.id = QUuid::createUuid();
    event.eventType = CapturedActivityEventType::appActive;
    event.startedAt = now.addSecs(-300);
    event.endedAt = now;
    event.appName = QStringLiteral("Editor");
    event.bundleId = QStringLiteral("editor");
    event.windowTitle = QStringLiteral("notes.md");
    store->repository()->appendActivityEvent(event);
    now = now.addSecs(5);
    store->timeline().reloadCapturedActivityEvents(now);
    ASSERT_TRUE(QTest::qWaitFor([&] { return published.count() > 0; }, 10000));
    settle();
    EXPECT_EQ(page->rows().back(), last);
    EXPECT_EQ(last->statusSelect()->popup(), popup);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(scroll->verticalScrollBar()->value(), scrolled);
    saveScreen(QStringLiteral("project-page-after-capture-refresh.png"));

    // A rename redraws that row in place too.
    const QUuid id = last->inputs().project.id;
    ASSERT_TRUE(store->projects().setProjectName(id, QStringLiteral("P15 renamed")));
    settle();
    EXPECT_EQ(row(QStringLiteral("P15 renamed")), last);
    EXPECT_EQ(last->statusSelect()->popup(), popup);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), scrolled);
}

// At the window's smallest size the detail keeps its width, fits the height and scrolls its
// body; while it is open a new day state redraws its body and leaves an open colour palette.
TEST_F(ProjectPage, TheDetailFitsTheSmallestWindowAndFollowsTheDay)
{
    window.resize(1280, 720);
    page->resize(window.size());
    create(QStringLiteral("Alpha"));
    QTest::mouseClick(row(QStringLiteral("Alpha"))->openButton(), Qt::LeftButton);
    settle();
    ProjectDetailModal* modal = page->detailModal();
    ASSERT_NE(modal, nullptr);
    const auto inWindow = [&](QWidget* w) { return QRect(w->mapTo(&window, QPoint(0, 0)), w->size()); };
    EXPECT_TRUE(window.rect().contains(inWindow(modal)));
    EXPECT_EQ(modal->width(), 820);
    EXPECT_LE(modal->height(), 720 - 48);
    EXPECT_TRUE(inWindow(modal).contains(inWindow(modal->lifecycleButton())));
    EXPECT_TRUE(inWindow(modal).contains(inWindow(modal->deleteButton())));
    window.resize(1440, 900);
    settle();
    EXPECT_EQ(modal->size(), QSize(820, 720));

    QTest::mouseClick(modal->colorSelect(), Qt::LeftButton);
    QWidget* palette = modal->colorSelect()->popup();
    ASSERT_NE(palette, nullptr);
    const QPointer<QWidget> body(modal->body()->widget());
    auto flow = store->timeline().todayFlow();
    flow.now = now.addSecs(3600);
    store->timeline().setTodayFlow(flow);
    settle();
    EXPECT_TRUE(body.isNull());
    EXPECT_EQ(modal->colorSelect()->popup(), palette);
}

