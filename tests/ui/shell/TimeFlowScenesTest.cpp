// The time flow as the user sees it, checked and, when PALLAMO_SCREENSHOT_DIR names a folder
// (scripts/screenshot-time-flow), written as PNG files.
#include "ShellStoreFixture.h"

#include "ui/drawer/DetailDrawerView.h"
#include "ui/drawer/DrawerSearchField.h"
#include "ui/drawer/ProjectAllocationButtons.h"
#include "ui/drawer/SemanticAssignmentPill.h"
#include "ui/drawer/TimeBlockProjectAllocationModal.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/SegmentedDateNavigator.h"
#include "ui/shell/ShellButton.h"
#include "ui/shell/TopToolbarView.h"
#include "ui/shell/WindowSheetHost.h"
#include "ui/today/TodayScreen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

void saveIfAsked(QWidget& window, const QString& name)
{
    const QString folder = qEnvironmentVariable("PALLAMO_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    window.grab().save(folder + QLatin1Char('/') + name);
}

// Yesterday, 30 seconds after it was chosen while capture goes on writing today.
TEST(TimeFlowScenes, YesterdayThirtySecondsAfterItWasChosen)
{
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(13);
    QApplication::setFont(font);
    ShellStoreFixture f;
    const QStringList titles { QStringLiteral("写周报"), QStringLiteral("评审合并请求"),
        QStringLiteral("午饭"), QStringLiteral("调试抓取服务"), QStringLiteral("阅读文档") };
    // Yesterday's day, as an earlier run stored it.
    TodayZedeRiviViewState yesterday = f.store->timeline().todayFlow();
    yesterday.date = f.local(2025, 3, 4);
    yesterday.blocks.clear();
    for (int i = 0; i < titles.size(); ++i) {
        TimeBlock block;
        block.id = QUuid::createUuidV5(QUuid(), titles[i]);
        block.startAt = f.local(2025, 3, 4, 9 + i * 2, 0);
        block.endAt = block.startAt.addSecs(90 * 60);
        block.title = titles[i];
        block.state = TimeBlockState::confirmed;
        yesterday.blocks.push_back(block);
    }
    f.store->repository()->save(yesterday);

    MainWindow window;
    window.setShell(new AppShellView(*f.store, ShellPages::standard(), nullptr, &window));
    window.resize(1280, 800);
    window.show();
    f.store->setSelectedSection(ShellSection::zedeRivi);
    QTest::mouseClick(window.shell()->toolbar()->navigator()->yesterdayButton(), Qt::LeftButton);

    CapturedActivityEvent today;
    today.id = QUuid::createUuid();
    today.startedAt = f.now;
    today.appName = QStringLiteral("Editor");
    today.bundleId = QStringLiteral("editor");
    today.windowTitle = QStringLiteral("notes.md");
    for (int second = 5; second <= 30; second += 5) {
        today.endedAt = f.now.addSecs(5);
        f.now = f.now.addSecs(5);
        f.store->repository()->appendActivityEvent(today);
        f.store->timeline().handleActivityCaptureUpdate({ today,
            second == 5 ? ActivityCaptureRefreshReason::activityChanged
                        : ActivityCaptureRefreshReason::sampleUpdated,
            f.now });
        QTest::qWait(20);
    }
    EXPECT_EQ(f.store->timeline().todayFlow().date, f.local(2025, 3, 4));
    ASSERT_EQ(f.store->timeline().todayFlow().blocks.size(), size_t(titles.size()));
    EXPECT_EQ(f.store->timeline().todayFlow().blocks.front().title, titles.front());
    EXPECT_TRUE(window.shell()->toolbar()->titleText().contains(QStringLiteral("3月4日")))
        << window.shell()->toolbar()->titleText().toStdString();
    saveIfAsked(window, QStringLiteral("time-flow-yesterday-30s.png"));
}

// The inspector of a block right after a project was created for it from the sheet's
// "搜索或新建 Project" field.
TEST(TimeFlowScenes, TheInspectorAfterCreatingAProjectFromTheSearchField)
{
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(13);
    QApplication::setFont(font);
    ShellStoreFixture f;
    MainWindow window;
    window.setShell(new AppShellView(*f.store, ShellPages::standard(), nullptr, &window));
    window.resize(1280, 800);
    window.show();
    f.store->setSelectedSection(ShellSection::zedeRivi);
    TimeBlock block
        = f.addBlock(f.local(2025, 3, 5, 9, 0), f.local(2025, 3, 5, 10, 30), TimeBlockState::confirmed);
    f.store->timeline().selectBlock(block.id);
    TimeBlockProjectAllocationButton* control = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return (control = window.findChild<TimeBlockProjectAllocationButton*>(QStringLiteral("projectControl")));
    }, 10000));
    control->face()->click();
    ASSERT_NE(control->sheet(), nullptr);
    control->sheet()->searchField()->lineEdit()->setText(QStringLiteral("抽屉重构"));
    QApplication::processEvents();
    QAbstractButton* create = nullptr;
    for (auto* button : control->sheet()->findChildren<QAbstractButton*>(QStringLiteral("createChoice"))) {
        if (!button->isHidden())
            create = button;
    }
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create->text(), QStringLiteral("新建「抽屉重构」"));
    create->click();
    const auto shownTheme = [&]() -> std::optional<Theme> {
        for (const TimeBlock& b : f.store->timeline().todayFlow().blocks) {
            if (b.id == block.id)
                return b.theme;
        }
        return std::nullopt;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownTheme().has_value(); }, 5000))
        << "creating the project from the inspector gave the block no project";
    EXPECT_EQ(shownTheme()->name, QStringLiteral("抽屉重构"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.findChild<WindowSheetHost*>() == nullptr; }, 5000))
        << "the sheet closed";
    saveIfAsked(window, QStringLiteral("inspector-after-creating-a-project.png"));
}

} // namespace
