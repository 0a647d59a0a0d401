#include "app/focus/FocusStore.h"
#include "app/focus/FocusStoreFixture.h"

#include "core/TimeBlockLabel.h"
#include "ui/direction/DirectionEditDrawer.h"
#include "ui/direction/DirectionSheets.h"
#include "ui/direction/DirectionView.h"
#include "ui/focus/FocusView.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/ShellPages.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>

#include "ui/TypingSupport.h"
#include "ui/drawer/DrawerScreenshotSupport.h"

// Renders the focus page (ready, running, paused, the Flow stage with its apply row) and
// the directions page (drawer open, the new direction sheet, the label manager) in the
// whole window over the real store and checks what each picture shows; with
// PALLAMO_SCREENSHOT_DIR set (scripts/screenshot-focusview) the images are written there.

namespace {

class FocusViewScreenshots : public FocusStoreTest {
protected:
    std::unique_ptr<AppShellView> shell;

    void SetUp() override
    {
        DrawerScreenshotSupport::prepareApplication();
        appendEvent(1, CapturedActivityEventType::appActive, at(9, 20), at(10, 30), QStringLiteral("Visual Studio Code"));
        clock = at(9, 30);
        start();
        // The first shell's guide is behind this user, so its dim layer does not cover the page.
        store->userDefaults().setValue(QStringLiteral("gettingStarted.firstShellGuide.v1.completed"), true);
        shell = std::make_unique<AppShellView>(*store, ShellPages::standard());
        shell->resize(1440, 900);
        shell->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shell.get()));
    }

    // The window as it is now must show `texts`.
    void save(const QString& name, const QStringList& texts)
    {
        SCOPED_TRACE(name.toStdString());
        DrawerScreenshotSupport::finishMotion(shell.get());
        DrawerScreenshotSupport::expectScreen(shell.get(), name, texts, false);
    }

    template <typename T> T* page(ShellSection section)
    {
        store->setSelectedSection(section);
        DrawerScreenshotSupport::finishMotion(shell.get());
        return shell->findChild<T*>();
    }
};

} // namespace

TEST_F(FocusViewScreenshots, FocusPage)
{
    store->timeline().reloadCapturedActivityEvents(clock);
    FocusView* focus = page<FocusView>(ShellSection::focus);
    ASSERT_NE(focus, nullptr);
    store->userDefaults().setValue(FocusView::intentionKey, QStringLiteral("重构专注计时的暂停逻辑"));
    save(QStringLiteral("focus-ready.png"), { QStringLiteral("重构专注计时的暂停逻辑"), QStringLiteral("专注") });

    store->focus().selectFocusSound(SoundMode::flow);
    focus->setFlowBoardPosition({ 0.3, 0.7 });
    save(QStringLiteral("focus-ready-flow.png"), { QStringLiteral("Flow") });

    store->focus().selectFocusDuration(FocusDuration::m45);
    focus->startCurrentFocus();
    clock = at(9, 48);
    focus->focusHero()->tick();
    focus->setFlowBoardPosition({ 0.75, 0.3 });
    save(QStringLiteral("focus-running-flow-apply.png"), { QStringLiteral("重构专注计时的暂停逻辑"), QStringLiteral("专注中") });

    store->focus().selectFocusSound(SoundMode::deep);
    clock = at(9, 52);
    store->focus().pauseFocus(clock);
    save(QStringLiteral("focus-paused.png"), { QStringLiteral("已暂停") });

    store->focus().resumeFocus(clock);
    save(QStringLiteral("focus-running.png"), { QStringLiteral("专注中"), QStringLiteral("结束专注") });
}

TEST_F(FocusViewScreenshots, DirectionsPage)
{
    const QUuid pallamo = *store->projects().addDirection(QStringLiteral("Pallamo"), ThemeColorToken::focus, DirectionKind::invest);
    store->projects().addDirection(QStringLiteral("写作"), ThemeColorToken::communication, DirectionKind::invest);
    const QUuid latin = *store->projects().addDirection(QStringLiteral("学习 Latin"), ThemeColorToken::research, DirectionKind::invest);
    store->projects().updateDirectionExpectation(latin, ExpectationPeriod::weekly, 5, ExpectationUnit::hour);
    const QUuid life = *store->projects().addDirection(QStringLiteral("个人 / 生活"), ThemeColorToken::rest, DirectionKind::life);
    (void)life;
    const QUuid fun = *store->projects().addDirection(QStringLiteral("娱乐"), ThemeColorToken::deviate, DirectionKind::boundary);
    store->projects().updateDirectionExpectation(fun, ExpectationPeriod::daily, 30, ExpectationUnit::minute);
    for (TimeBlockLabel l : { TimeBlockLabel::coding, TimeBlockLabel::design, TimeBlockLabel::research })
        store->projects().toggleDirectionLabel(pallamo, *stableDirectionLabelID(l));
    store->projects().toggleDirectionLabel(fun, *stableDirectionLabelID(TimeBlockLabel::entertainment));
    store->projects().updateDirectionExpectation(pallamo, ExpectationPeriod::daily, 3, ExpectationUnit::hour);

    DirectionView* directions = page<DirectionView>(ShellSection::direction);
    ASSERT_NE(directions, nullptr);
    save(QStringLiteral("directions.png"), { QStringLiteral("Pallamo"), QStringLiteral("学习 Latin"), QStringLiteral("娱乐") });
    directions->openDirection(pallamo);
    save(QStringLiteral("directions-drawer.png"), { QStringLiteral("Label 设置") });

    NewDirectionSheet* sheet = directions->showNewDirection();
    typeText(sheet->nameField(), QStringLiteral("阅读"));
    save(QStringLiteral("directions-new-sheet.png"), { QStringLiteral("阅读") });
    sheet->create();
    DrawerScreenshotSupport::finishMotion(shell.get());

    directions->showLabelManager();
    save(QStringLiteral("directions-label-manager.png"), { QStringLiteral("Label 设置") });
}
