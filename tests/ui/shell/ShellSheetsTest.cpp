#include "ShellStoreFixture.h"

#include "ui/drawer/ProjectAllocationButtons.h"
#include "ui/drawer/ProjectAndLabelPickers.h"
#include "ui/drawer/ProjectSelectionModal.h"
#include "ui/drawer/SemanticAssignmentPill.h"
#include "ui/drawer/TimeBlockProjectAllocationModal.h"
#include "ui/settings/SettingsView.h"
#include "ui/shell/AppShellView.h"
#include "ui/onboarding/GettingStartedModal.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/ShellButton.h"
#include "ui/shell/SidebarView.h"
#include "ui/shell/WindowSheetHost.h"
#include "ui/style/AppColor.h"

#include <QCheckBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A sheet drawn inside `window` over its scrim: no window of its own, its host covering the window.
void expectInside(QWidget* sheet, QWidget* window)
{
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->isWindow());
    EXPECT_EQ(sheet->window(), window);
    WindowSheetHost* host = WindowSheetHost::hostFor(sheet);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->geometry(), window->rect());
    EXPECT_TRUE(host->geometry().contains(host->sheetGeometry()));
}

// The getting-started sheet opens inside the main window: the sidebar lies under its scrim
// and its buttons read as active ones.
TEST(ShellSheetsTest, TheGettingStartedSheetIsDrawnInsideTheMainWindow)
{
    ShellStoreFixture f;
    MainWindow window;
    auto* shell = new AppShellView(*f.store, ShellPages::standard(), nullptr, &window);
    window.setShell(shell);
    window.show();
    Q_EMIT shell->sidebar()->gettingStartedClicked();
    GettingStartedModal* sheet = shell->gettingStartedSheet();
    expectInside(sheet, &window);
    const QPoint onSidebar = shell->sidebar()->mapTo(&window, QPoint(20, shell->sidebar()->height() / 2));
    EXPECT_EQ(window.childAt(onSidebar), WindowSheetHost::hostFor(sheet))
        << "the scrim takes the sidebar's clicks";
    QCheckBox* understood = sheet->checkbox(QStringLiteral("time-flow"));
    ASSERT_NE(understood, nullptr);
    EXPECT_TRUE(understood->isEnabled());
    if (const QString folder = qEnvironmentVariable("PALLAMO_SCREENSHOT_DIR"); !folder.isEmpty())
        window.grab().save(folder + QStringLiteral("/getting-started-in-window.png"));
    // Going to a topic closes the sheet and leaves the window as it was.
    sheet->setExpandedTopicID(QStringLiteral("project"));
    QTest::mouseClick(sheet->actionButton(QStringLiteral("project")), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(f.store->selectedSection(), ShellSection::project);
    EXPECT_EQ(window.findChild<WindowSheetHost*>(), nullptr);
}

// In the smallest window the sheet keeps the host's margins on every side and its topics
// scroll; in a large one it keeps its 920 × 720.
TEST(ShellSheetsTest, TheGettingStartedSheetFitsTheSmallestWindowAndScrolls)
{
    ShellStoreFixture f;
    MainWindow window;
    auto* shell = new AppShellView(*f.store, ShellPages::standard(), nullptr, &window);
    window.setShell(shell);
    window.resize(1280, 720);
    window.show();
    QCoreApplication::processEvents();
    Q_EMIT shell->sidebar()->gettingStartedClicked();
    GettingStartedModal* sheet = shell->gettingStartedSheet();
    expectInside(sheet, &window);
    WindowSheetHost* host = WindowSheetHost::hostFor(sheet);
    const QRect placed = host->sheetGeometry();
    EXPECT_GE(placed.top(), 20);
    EXPECT_LE(placed.bottom(), window.height() - 20) << "the sheet's foot lies inside the window";
    EXPECT_EQ(placed.width(), 920);
    QScrollArea* topics = nullptr;
    for (QScrollArea* area : sheet->findChildren<QScrollArea*>())
        topics = area;
    ASSERT_NE(topics, nullptr);
    QCoreApplication::processEvents();
    EXPECT_GT(topics->verticalScrollBar()->maximum(), 0) << "what does not fit scrolls";
    window.resize(1600, 1000);
    QCoreApplication::processEvents();
    EXPECT_EQ(host->sheetGeometry().size(), QSize(920, 720));
}

// "去开启视觉辅助" opens settings on the 视觉辅助 row, not at the top of the page.
TEST(ShellSheetsTest, TheGuidesVisualAssistanceTopicOpensSettingsAtItsRow)
{
    ShellStoreFixture f;
    MainWindow window;
    auto* shell = new AppShellView(*f.store, ShellPages::standard(), nullptr, &window);
    window.setShell(shell);
    window.resize(1280, 760);
    window.show();
    Q_EMIT shell->sidebar()->gettingStartedClicked();
    GettingStartedModal* sheet = shell->gettingStartedSheet();
    ASSERT_NE(sheet, nullptr);
    sheet->setExpandedTopicID(QStringLiteral("visual-assistance"));
    QTest::mouseClick(sheet->actionButton(QStringLiteral("visual-assistance")), Qt::LeftButton);
    ASSERT_TRUE(f.store->isSettingsPresented());
    SettingsView* settings = shell->settingsView();
    ASSERT_NE(settings, nullptr);
    QWidget* row = settings->visualAssistSection();
    ASSERT_NE(row, nullptr);
    const auto rowInView = [&] {
        const QRect inViewport(row->mapTo(settings->scrollArea()->viewport(), QPoint(0, 0)), row->size());
        return settings->scrollArea()->viewport()->rect().contains(inViewport.topLeft());
    };
    EXPECT_TRUE(QTest::qWaitFor(rowInView, 5000)) << "the row is on screen";
    EXPECT_GT(settings->scrollArea()->verticalScrollBar()->value(), 0) << "not the page's top";
}

// The allocation sheet and the project picker of the drawer open inside their window too.
TEST(ShellSheetsTest, TheDrawersSheetsAreDrawnInsideTheirWindow)
{
    const Theme writing { QUuid::createUuid(), QStringLiteral("Writing"), ThemeColorToken::focus, false };
    QWidget window;
    window.resize(1000, 800);
    TimeBlock block;
    block.id = QUuid::createUuid();
    auto* allocation = new TimeBlockProjectAllocationButton(block, { writing }, {}, {}, {}, &window);
    ProjectPickerButton::Inputs inputs;
    inputs.themes = { writing };
    auto* picker = new ProjectPickerButton(inputs, &window);
    window.show();

    allocation->face()->click();
    expectInside(allocation->sheet(), &window);
    allocation->sheet()->closeSheet();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(allocation->isPresented());

    picker->face()->click();
    expectInside(picker->sheet(), &window);
}

} // namespace
