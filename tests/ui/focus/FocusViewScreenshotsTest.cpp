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

// Renders the focus page (ready, running, paused, the Flow stage with its apply row) and
// the directions page (drawer open, the new direction sheet, the label manager) in the
// whole window over the real store. Runs only when PALLAMO_SCREENSHOT_DIR names the folder
// (scripts/screenshot-focusview sets it).

namespace {

class FocusViewScreenshots : public FocusStoreTest {
protected:
    QString folder = qEnvironmentVariable("PALLAMO_SCREENSHOT_DIR");
    std::unique_ptr<AppShellView> shell;

    void SetUp() override
    {
        if (folder.isEmpty())
            GTEST_SKIP() << "set PALLAMO_SCREENSHOT_DIR to render the screenshots";
        ASSERT_TRUE(QDir().mkpath(folder));
        QFont font(QStringLiteral("Noto Sans CJK SC"));
        font.setPixelSize(13);
        QApplication::setFont(font);
        appendEvent(1, CapturedActivityEventType::appActive, at(9, 20), at(10, 30), QStringLiteral("Visual Studio Code"));
        clock = at(9, 30);
        start();
        shell = std::make_unique<AppShellView>(*store, ShellPages::standard());
        shell->resize(1440, 900);
        shell->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shell.get()));
    }

    void save(const QString& name)
    {
        QTest::qWait(250);
        QApplication::processEvents();
        EXPECT_TRUE(shell->grab().save(folder + QLatin1Char('/') + name));
    }

    template <typename T> T* page(ShellSection section)
    {
        store->setSelectedSection(section);
        QTest::qWait(50);
        QApplication::processEvents();
        return shell->findChild<T*>();
    }
};

} // namespace

TEST_F(FocusViewScreenshots, FocusPage)
{
    store->reloadCapturedActivityEvents(clock);
    FocusView* focus = page<FocusView>(ShellSection::focus);
    ASSERT_NE(focus, nullptr);
    store->userDefaults().setValue(FocusView::intentionKey, QStringLiteral("重构专注计时的暂停逻辑"));
    save(QStringLiteral("focus-ready.png"));

    store->selectFocusSound(SoundMode::flow);
    focus->setFlowBoardPosition({ 0.3, 0.7 });
    save(QStringLiteral("focus-ready-flow.png"));

    store->selectFocusDuration(FocusDuration::m45);
    focus->startCurrentFocus();
    clock = at(9, 48);
    focus->focusHero()->tick();
    focus->setFlowBoardPosition({ 0.75, 0.3 });
    save(QStringLiteral("focus-running-flow-apply.png"));

    store->selectFocusSound(SoundMode::deep);
    clock = at(9, 52);
    store->pauseFocus(clock);
    save(QStringLiteral("focus-paused.png"));

    store->resumeFocus(clock);
    save(QStringLiteral("focus-running.png"));
}

TEST_F(FocusViewScreenshots, DirectionsPage)
{
    const QUuid pallamo = *store->addDirection(QStringLiteral("Pallamo"), ThemeColorToken::focus, DirectionKind::invest);
    store->addDirection(QStringLiteral("写作"), ThemeColorToken::communication, DirectionKind::invest);
    const QUuid latin = *store->addDirection(QStringLiteral("学习 Latin"), ThemeColorToken::research, DirectionKind::invest);
    store->updateDirectionExpectation(latin, ExpectationPeriod::weekly, 5, ExpectationUnit::hour);
    const QUuid life = *store->addDirection(QStringLiteral("个人 / 生活"), ThemeColorToken::rest, DirectionKind::life);
    (void)life;
    const QUuid fun = *store->addDirection(QStringLiteral("娱乐"), ThemeColorToken::deviate, DirectionKind::boundary);
    store->updateDirectionExpectation(fun, ExpectationPeriod::daily, 30, ExpectationUnit::minute);
    for (TimeBlockLabel l : { TimeBlockLabel::coding, TimeBlockLabel::design, TimeBlockLabel::research })
        store->toggleDirectionLabel(pallamo, *stableDirectionLabelID(l));
    store->toggleDirectionLabel(fun, *stableDirectionLabelID(TimeBlockLabel::entertainment));
    store->updateDirectionExpectation(pallamo, ExpectationPeriod::daily, 3, ExpectationUnit::hour);

    DirectionView* directions = page<DirectionView>(ShellSection::direction);
    ASSERT_NE(directions, nullptr);
    save(QStringLiteral("directions.png"));
    directions->openDirection(pallamo);
    save(QStringLiteral("directions-drawer.png"));

    NewDirectionSheet* sheet = directions->showNewDirection();
    typeText(sheet->nameField(), QStringLiteral("阅读"));
    save(QStringLiteral("directions-new-sheet.png"));
    sheet->create();
    QTest::qWait(50);

    directions->showLabelManager();
    save(QStringLiteral("directions-label-manager.png"));
}
