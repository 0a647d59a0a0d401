#include "app/focus/FocusStore.h"
#include "app/focus/FocusStoreFixture.h"

#include "app/inspector/AppStoreInspectorBridge.h"
#include "app/preferences/PreferenceStore.h"
#include "platform/linux/desktop/ReducedMotion.h"
#include "ui/controls/ClampedTextLabel.h"
#include "ui/controls/TopEdgeReveal.h"
#include "ui/focus/FocusControls.h"
#include "ui/focus/FocusView.h"
#include "ui/inspector/FocusSessionDetailView.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/BottomStatusBarView.h"
#include "ui/shell/ShellButton.h"
#include "ui/shell/ShellPages.h"
#include "ui/style/AppColor.h"

#include <QAccessible>
#include <QApplication>
#include <QGraphicsEffect>
#include <QVariantAnimation>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include "ui/TypingSupport.h"

// The focus page over the real store and a database file: each control acts through the
// store and the page follows what the store publishes.

namespace {

class FocusPage : public FocusStoreTest {
protected:
    QWidget window;
    FocusView* page = nullptr;

    void SetUp() override
    {
        start();
        window.resize(1200, 1400);
        page = new FocusView(*store, &window);
        page->resize(window.size());
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        QApplication::processEvents();
    }

    ReadyHero& ready() { return *page->readyHero(); }
    FocusHero& hero() { return *page->focusHero(); }
    void click(QAbstractButton* button)
    {
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    void chooseDuration(FocusDuration duration)
    {
        std::unique_ptr<QMenu> menu(ready().durationMenu()->makeMenu(nullptr));
        for (QAction* action : menu->actions()) {
            if (action->data().toInt() == static_cast<int>(duration))
                action->trigger();
        }
        QApplication::processEvents();
    }
};

} // namespace

TEST_F(FocusPage, AfterALaunchWithoutASessionItShowsTheReadyHeroAndTheStoresChoice)
{
    EXPECT_TRUE(ready().isVisible());
    EXPECT_FALSE(page->activeContent()->isVisible());
    EXPECT_EQ(ready().clockLabel()->text(), QStringLiteral("45:00"));
    EXPECT_EQ(ready().captionLabel()->text(), QStringLiteral("到点结束"));
    EXPECT_EQ(ready().startButton()->text(), QStringLiteral("开始专注 · Focus"));
    EXPECT_EQ(ready().durationMenu()->accessibleName(), QStringLiteral("时长，45 分钟"));
    EXPECT_EQ(page->flowBoardPosition(), FlowBoardPosition::centered());
    EXPECT_EQ(ready().activityLabel()->text(), QStringLiteral("当前活动暂不可用"));
    EXPECT_EQ(page->topBar()->dateText(), QStringLiteral("3月5日 · 周四"));
    EXPECT_EQ(ready().intentionField()->placeholderText(), QStringLiteral("写下这次专注的目标（可选）"));
}

// The intention field's line lies over its bottom edge in the border colour: one row, the
// field no higher for it.
TEST_F(FocusPage, TheIntentionFieldsLineLiesOverItsBottomEdge)
{
    QLineEdit* field = ready().intentionField();
    QApplication::processEvents();
    const QImage shown = window.grab(QRect(field->mapTo(&window, QPoint(0, 0)), field->size())).toImage();
    const qreal dpr = shown.devicePixelRatio();
    QImage expected(1, 1, QImage::Format_ARGB32_Premultiplied);
    expected.fill(AppColor::panel());
    {
        QPainter painter(&expected);
        painter.fillRect(expected.rect(), AppColor::border());
    }
    const int x = int(field->width() / 2 * dpr);
    const QColor line = shown.pixelColor(x, shown.height() - 1);
    EXPECT_LE(std::abs(line.red() - expected.pixelColor(0, 0).red()), 2) << line.name().toStdString();
    EXPECT_LE(std::abs(line.blue() - expected.pixelColor(0, 0).blue()), 2) << line.name().toStdString();
    EXPECT_EQ(shown.pixelColor(x, shown.height() - 1 - int(dpr)), AppColor::panel()) << "a second row";
    const int text = QFontMetrics(field->font()).height();
    // The text, its padding of 8 above and below, and the pixel Qt's line edit keeps on each side.
    EXPECT_LE(field->height(), text + 2 * 8 + 2) << "a border row adds to the field's height";
}

TEST_F(FocusPage, AnIntentionTypedOnTheReadyHeroBecomesTheSessionsAndOutlivesIt)
{
    QLineEdit* field = ready().intentionField();
    field->setFocus();
    typeText(field, QStringLiteral("  写周报 "));
    EXPECT_EQ(store->userDefaults().stringValue(FocusView::intentionKey), QStringLiteral("  写周报 "));
    QTest::keyClick(field, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_TRUE(store->focus().focus().activeSession);
    EXPECT_EQ(store->focus().focus().activeSession->intention, QStringLiteral("写周报"));
    ASSERT_TRUE(store->focus().activeFocusLaunchContext());
    EXPECT_TRUE(hero().isVisible());
    EXPECT_EQ(hero().intentionLabel()->text(), QStringLiteral("写周报"));
    EXPECT_EQ(storedManual(store->focus().focus().activeSession->id)->intention, QStringLiteral("写周报"));

    click(hero().endButton());
    EXPECT_TRUE(ready().isVisible());
    EXPECT_EQ(field->text(), QStringLiteral("  写周报 "));
}

TEST_F(FocusPage, ABlankIntentionStartsWithoutALaunchContext)
{
    store->userDefaults().setValue(FocusView::intentionKey, QStringLiteral(" \n "));
    click(ready().startButton());
    ASSERT_TRUE(store->focus().focus().activeSession);
    EXPECT_FALSE(store->focus().activeFocusLaunchContext());
    EXPECT_FALSE(store->focus().focus().activeSession->intention);
    EXPECT_EQ(hero().intentionLabel()->text(), QStringLiteral("这段专注"));
}

TEST_F(FocusPage, TheIntentionFollowsAChangeMadeElsewhere)
{
    store->userDefaults().setValue(FocusView::intentionKey, QStringLiteral("来自顶部面板"));
    EXPECT_EQ(ready().intentionField()->text(), QStringLiteral("来自顶部面板"));
}

TEST_F(FocusPage, PauseResumeAndEndActThroughTheStore)
{
    chooseDuration(FocusDuration::m25);
    click(ready().startButton());
    EXPECT_EQ(hero().detailLabel()->text(), QStringLiteral("10:00 开始 · 25m"));
    EXPECT_EQ(hero().statusLabel()->text(), QStringLiteral("专注中"));
    EXPECT_EQ(hero().chipTexts().last(), QStringLiteral("声音 Focus"));
    EXPECT_EQ(hero().dial()->state().clockText, QStringLiteral("25:00"));
    EXPECT_TRUE(page->activeChooser()->model().isLive());

    clock = at(10, 5);
    hero().tick();
    EXPECT_EQ(hero().dial()->state().clockText, QStringLiteral("20:00"));
    click(hero().pauseButton());
    EXPECT_EQ(store->focus().focus().phase(), FocusPhase::paused);
    EXPECT_EQ(hero().statusLabel()->text(), QStringLiteral("已暂停"));
    EXPECT_FALSE(hero().pauseButton()->isVisible());
    EXPECT_FALSE(page->activeChooser()->model().isLive());
    EXPECT_EQ(hero().dial()->state().noteText, QStringLiteral("已暂停 · 随时继续"));

    clock = at(10, 15);
    click(hero().resumeButton());
    EXPECT_EQ(store->focus().focus().phase(), FocusPhase::active);
    EXPECT_TRUE(page->activeChooser()->model().isLive());
    EXPECT_EQ(hero().dial()->state().clockText, QStringLiteral("20:00"));

    click(hero().endButton());
    EXPECT_EQ(store->focus().focus().phase(), FocusPhase::ended);
    EXPECT_TRUE(ready().isVisible());
    EXPECT_TRUE(storedManual(store->focus().focus().lastEndedSession->id)->endedAt);
}

TEST_F(FocusPage, StartingFromTheRestSceneKeepsTheChosenSound)
{
    store->focus().selectFocusScene(FocusScene::rest);
    store->focus().selectFocusSound(SoundMode::calm);
    click(ready().startButton());
    ASSERT_TRUE(store->focus().focus().activeSession);
    EXPECT_EQ(store->focus().focus().activeSession->scene, FocusScene::develop);
    EXPECT_EQ(store->focus().focus().activeSession->sound, SoundMode::calm);
}

TEST_F(FocusPage, DurationMenuSoundTilesAndTheRestButton)
{
    std::unique_ptr<QMenu> menu(ready().durationMenu()->makeMenu(nullptr));
    QStringList titles;
    for (QAction* a : menu->actions())
        titles << a->text() + (a->icon().isNull() ? QString() : QStringLiteral("✓"));
    EXPECT_EQ(titles, (QStringList { "不设时长", "25 分钟", "45 分钟✓", "60 分钟", "90 分钟" }));
    chooseDuration(FocusDuration::open);
    EXPECT_EQ(store->focus().focus().selectedDuration, FocusDuration::open);
    EXPECT_EQ(ready().clockLabel()->text(), QStringLiteral("∞"));
    EXPECT_EQ(ready().captionLabel()->text(), QStringLiteral("自然结束"));

    click(page->readyHero()->chooser()->tile(SoundMode::deep));
    EXPECT_EQ(store->focus().focus().selectedSound, SoundMode::deep);
    EXPECT_EQ(ready().startButton()->text(), QStringLiteral("开始专注 · Deep"));
    EXPECT_TRUE(page->readyHero()->chooser()->tile(SoundMode::deep)->isSelected());

    click(ready().breakButton());
    EXPECT_TRUE(store->focus().hasActiveManualBreak());
    EXPECT_EQ(store->focus().focus().phase(), FocusPhase::ready);
    EXPECT_TRUE(ready().isVisible());
}

TEST_F(FocusPage, TheFlowPadAppliesAtOnceBeforeASessionAndWaitsForApplyDuringOne)
{
    FocusSoundHierarchy* chooser = ready().chooser();
    click(chooser->flowTitle());
    EXPECT_EQ(store->focus().focus().selectedSound, SoundMode::flow);
    ASSERT_TRUE(chooser->stage()->isVisible());
    FlowSoundField* pad = chooser->stage()->field();
    pad->setFocus();
    QTest::keyClick(pad, Qt::Key_Right);
    QTest::keyClick(pad, Qt::Key_Up);
    EXPECT_NEAR(page->flowBoardPosition().x, 0.6, 1e-9);
    EXPECT_NEAR(store->focus().flowSoundControl().x, 0.6f, 1e-6);
    EXPECT_NEAR(store->focus().flowSoundControl().y, 0.6f, 1e-6);
    EXPECT_FALSE(chooser->stage()->applyRow()->isVisible());
    EXPECT_EQ(chooser->flowTitle()->content().stateText, QStringLiteral("平衡"));

    // A click jumps the thumb to the spot.
    QTest::mouseClick(pad, Qt::LeftButton, {}, QPoint(30, 28));
    EXPECT_EQ(page->flowBoardPosition(), (FlowBoardPosition { 0, 1 }));
    EXPECT_FLOAT_EQ(store->focus().flowSoundControl().x, 0);

    click(ready().startButton());
    FocusSoundHierarchy* live = page->activeChooser();
    ASSERT_TRUE(live->stage()->isVisible());
    FlowSoundField* livePad = live->stage()->field();
    livePad->setFocus();
    QTest::keyClick(livePad, Qt::Key_Right);
    EXPECT_FLOAT_EQ(store->focus().flowSoundControl().x, 0);
    ASSERT_TRUE(live->stage()->applyRow()->isVisible());
    click(live->stage()->applyButton());
    EXPECT_NEAR(store->focus().flowSoundControl().x, 0.1f, 1e-6);
    EXPECT_FALSE(live->stage()->applyRow()->isVisible());
}

TEST_F(FocusPage, TheAppliedPointIsReadBackClampedWhenTheContentChanges)
{
    store->focus().setFlowSoundControl({ 1.3f, -0.2f });
    click(ready().startButton());
    EXPECT_EQ(page->flowBoardPosition(), (FlowBoardPosition { 1, 0 }));
}

TEST_F(FocusPage, TheOneSecondTickRepaintsTheDialWithoutAStorePublish)
{
    click(ready().startButton());
    EXPECT_EQ(hero().tickTimer()->interval(), 1000);
    QApplication::processEvents();
    QSignalSpy published(&store->focus(), &FocusStore::focusChanged);
    const QStringList chips = hero().chipTexts();
    const int before = hero().dial()->paintCount();
    clock = clock.addSecs(1);
    hero().tick();
    EXPECT_TRUE(QTest::qWaitFor([&] { return hero().dial()->paintCount() > before; }, 10000)) << "the dial was not repainted";
    EXPECT_EQ(hero().dial()->state().clockText, QStringLiteral("44:59"));
    EXPECT_EQ(published.count(), 0);
    EXPECT_EQ(hero().chipTexts(), chips);
}

// A five-minute rest shows where a running focus would: on the page's rest button and in the
// shell's status bar, each with the time left, and either ends it.
TEST_F(FocusPage, ARunningRestShowsOnThePageAndTheStatusBarAndEndsFromEither)
{
    AppShellView shell(*store, ShellPages::standard());
    shell.resize(1280, 800);
    shell.show();
    QApplication::processEvents();
    BottomStatusBarView* bar = shell.statusBar();
    const auto barButton = [&](const QString& title) -> QAbstractButton* {
        for (ShellButton* b : bar->buttons())
            if (b->text() == title)
                return b;
        return nullptr;
    };
    EXPECT_EQ(ready().breakButton()->text(), QStringLiteral("休息 5 分钟"));

    for (const bool fromStatusBar : { false, true }) {
        clock = clock.addSecs(600);
        click(ready().breakButton());
        ASSERT_TRUE(store->focus().hasActiveManualBreak());
        EXPECT_EQ(ready().breakButton()->text(), QStringLiteral("休息中 5:00 · 结束休息"));
        EXPECT_TRUE(page->restTick().isActive());
        EXPECT_EQ(bar->leadingText(), QStringLiteral("休息中"));
        EXPECT_EQ(bar->centerTexts(), QStringList { QStringLiteral("休息 5:00") });
        ASSERT_NE(barButton(QStringLiteral("结束休息")), nullptr);
        ASSERT_NE(barButton(QStringLiteral("开始专注")), nullptr);

        // Each second's tick reads the clock again.
        clock = clock.addSecs(61);
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return ready().breakButton()->text() == QStringLiteral("休息中 3:59 · 结束休息")
                && bar->centerTexts() == QStringList { QStringLiteral("休息 3:59") };
        }, 10000));
        if (const QString out = qEnvironmentVariable("PALLAMO_SCREENSHOT_DIR"); !out.isEmpty() && !fromStatusBar) {
            store->setSelectedSection(ShellSection::focus);
            QTest::qWait(1100);
            shell.grab().save(out + QStringLiteral("/focus-page-rest.png"));
        }

        click(fromStatusBar ? barButton(QStringLiteral("结束休息")) : ready().breakButton());
        EXPECT_FALSE(store->focus().manualBreak(clock.addSecs(1)));
        const auto stored = openRepository()->loadBreakSessions(at(3, 0), at(3, 0).addDays(1));
        ASSERT_FALSE(stored.empty());
        EXPECT_EQ(stored.back().endedAt, clock);
        EXPECT_EQ(ready().breakButton()->text(), QStringLiteral("休息 5 分钟"));
        EXPECT_FALSE(page->restTick().isActive());
        EXPECT_NE(bar->leadingText(), QStringLiteral("休息中"));
        EXPECT_TRUE(bar->centerTexts().isEmpty());
    }
}

// Duration and sound chosen on the page are the ones a restarted program's page shows.
TEST_F(FocusPage, TheChosenDurationAndSoundShowAfterARestart)
{
    preferences = std::make_shared<PreferenceSuites>(folder.filePath(QStringLiteral("config")));
    delete page;
    start();
    page = new FocusView(*store, &window);
    page->resize(window.size());
    page->show();
    QApplication::processEvents();
    chooseDuration(FocusDuration::m25);
    click(ready().chooser()->tile(SoundMode::calm));
    delete page;
    preferences = std::make_shared<PreferenceSuites>(folder.filePath(QStringLiteral("config")));
    start();
    page = new FocusView(*store, &window);
    page->resize(window.size());
    page->show();
    QApplication::processEvents();
    EXPECT_EQ(ready().clockLabel()->text(), QStringLiteral("25:00"));
    EXPECT_EQ(ready().startButton()->text(), QStringLiteral("开始专注 · Calm"));
    EXPECT_TRUE(ready().chooser()->tile(SoundMode::calm)->isSelected());
}

TEST_F(FocusPage, WithoutAnAudioOutputTheChooserSaysSoInsteadOfOfferingSounds)
{
    click(ready().startButton());
    // A sound played during the session: the store now hears from the device.
    store->focus().selectFocusSound(SoundMode::deep);
    ASSERT_FALSE(sound->calls.empty());
    FocusSoundHierarchy* live = page->activeChooser();
    ASSERT_TRUE(live->isVisible());
    EXPECT_FALSE(live->unavailableNotice()->isVisible());
    sound->setAvailable(false);
    QApplication::processEvents();
    ASSERT_TRUE(live->unavailableNotice()->isVisible());
    EXPECT_EQ(live->unavailableNotice()->text(), QStringLiteral("没有可用的音频输出，专注声音暂时无法播放。"));
    EXPECT_FALSE(live->flowTitle()->isVisible());
    EXPECT_FALSE(live->tile(SoundMode::deep)->isVisible());
    // The focus goes on; once a later start finds the output the choices are back.
    EXPECT_EQ(store->focus().focus().phase(), FocusPhase::active);
    sound->setAvailable(true);
    QApplication::processEvents();
    EXPECT_FALSE(live->unavailableNotice()->isVisible());
    EXPECT_TRUE(live->tile(SoundMode::deep)->isVisible());
}

// The store hears from its sound output from the start: a desktop without an output is
// told beside the choice before anything plays, and an output that appears brings the
// choices back without a restart.
TEST_F(FocusPage, TheReadyChooserSaysThereIsNoOutputBeforeAnyPlay)
{
    FocusSoundHierarchy* chooser = ready().chooser();
    ASSERT_TRUE(chooser->isVisible());
    sound->setAvailable(false);
    QApplication::processEvents();
    EXPECT_TRUE(sound->calls.empty()) << "nothing has played";
    EXPECT_TRUE(chooser->unavailableNotice()->isVisible());
    EXPECT_FALSE(chooser->tile(SoundMode::deep)->isVisible());
    sound->setAvailable(true);
    QApplication::processEvents();
    EXPECT_FALSE(chooser->unavailableNotice()->isVisible());
    EXPECT_TRUE(chooser->tile(SoundMode::deep)->isVisible());
    EXPECT_TRUE(chooser->flowTitle()->isVisible());
}

TEST_F(FocusPage, TheFlowStageComesDownFadingInAndGoesBackUp)
{
    FocusSoundHierarchy* chooser = ready().chooser();
    TopEdgeReveal* reveal = chooser->stageReveal();
    ASSERT_FALSE(reveal->isRevealed());
    click(chooser->flowTitle());
    ASSERT_TRUE(reveal->isRevealed());
    QVariantAnimation* in = reveal->animation();
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->duration(), 160);
    const int full = chooser->stage()->sizeHint().height();
    // Ease-in-out: at a quarter of the time about an eighth of the way (0.129).
    in->setCurrentTime(40);
    EXPECT_NEAR(reveal->progress(), 0.129, 0.01);
    EXPECT_NEAR(reveal->height(), full * 0.129, 2);
    EXPECT_LT(chooser->stage()->y(), 0) << "it comes down from above its place";
    EXPECT_EQ(chooser->stage()->graphicsEffect() != nullptr, true) << "and fades in";
    // The title's arrow turns open over the same curve.
    SoundGroupTitle* title = chooser->flowTitle();
    QVariantAnimation* turn = title->disclosureAnimation();
    ASSERT_NE(turn, nullptr);
    EXPECT_EQ(turn->duration(), 160);
    turn->setCurrentTime(40);
    EXPECT_NEAR(title->disclosureTurn(), 0.129, 0.01);
    in->setCurrentTime(160);
    turn->setCurrentTime(160);
    EXPECT_EQ(reveal->progress(), 1);
    EXPECT_EQ(title->disclosureTurn(), 1);
    EXPECT_EQ(chooser->stage()->y(), 0);
    EXPECT_EQ(chooser->stage()->graphicsEffect(), nullptr);

    click(chooser->flowTitle());
    ASSERT_FALSE(reveal->isRevealed());
    QVariantAnimation* out = reveal->animation();
    ASSERT_NE(out, nullptr);
    out->setCurrentTime(80);
    EXPECT_NEAR(reveal->progress(), 0.5, 0.01);
    EXPECT_TRUE(reveal->isVisible());
    ASSERT_NE(title->disclosureAnimation(), nullptr);
    title->disclosureAnimation()->setCurrentTime(80);
    EXPECT_NEAR(title->disclosureTurn(), 0.5, 0.01) << "and back";
    title->disclosureAnimation()->setCurrentTime(160);
    EXPECT_EQ(title->disclosureTurn(), 0);
    out->setCurrentTime(160);
    QApplication::processEvents();
    EXPECT_FALSE(reveal->isVisible());

    ReducedMotion::setOverride(true);
    click(chooser->flowTitle());
    EXPECT_EQ(reveal->progress(), 1) << "at once under reduced motion";
    EXPECT_EQ(reveal->animation(), nullptr);
    EXPECT_EQ(title->disclosureTurn(), 1);
    EXPECT_EQ(title->disclosureAnimation(), nullptr);
    ReducedMotion::setOverride(std::nullopt);
}

TEST_F(FocusPage, ThePadTellsAssistiveToolsWhereItStands)
{
    FocusSoundHierarchy* chooser = ready().chooser();
    click(chooser->flowTitle());
    FlowSoundField* pad = chooser->stage()->field();
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(pad);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::Slider);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Flow 声场控制"));
    EXPECT_EQ(face->text(QAccessible::Value), page->flowBoardPosition().stateLabel());
    pad->setFocus();
    QTest::keyClick(pad, Qt::Key_Up);
    QTest::keyClick(pad, Qt::Key_Up);
    QTest::keyClick(pad, Qt::Key_Up);
    EXPECT_EQ(face->text(QAccessible::Value), page->flowBoardPosition().stateLabel());
    EXPECT_NE(face->text(QAccessible::Value), QStringLiteral("平衡")) << "the value follows the move";
}

TEST_F(FocusPage, TheSoundChooserSaysWhichSoundIsSelected)
{
    FocusSoundHierarchy* chooser = ready().chooser();
    const auto checked = [](QWidget* w) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
        return face && face->state().checkable && face->state().checked;
    };
    const auto expectOnlySelected = [&](const std::optional<SoundMode>& selectedTile, bool flowSelected) {
        for (SoundMode s : { SoundMode::focus, SoundMode::deep, SoundMode::calm, SoundMode::rest, SoundMode::silent }) {
            BasicSoundOption* tile = chooser->tile(s);
            EXPECT_TRUE(QAccessible::queryAccessibleInterface(tile)->state().checkable) << Json::enumName(s).toStdString();
            EXPECT_EQ(QAccessible::queryAccessibleInterface(tile)->role(), QAccessible::Button) << "an exclusive choice, not a check box";
            EXPECT_EQ(checked(tile), selectedTile == s) << Json::enumName(s).toStdString();
        }
        EXPECT_EQ(checked(chooser->flowTitle()), flowSelected);
        // The basic sounds' heading is text that says whether one of them is chosen.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(chooser->basicTitle())->role(), QAccessible::StaticText);
        EXPECT_EQ(checked(chooser->basicTitle()), !flowSelected);
    };
    expectOnlySelected(store->focus().focus().selectedSound, false);

    // Each press selects through the store; pressing the selected choice again keeps it selected.
    const struct {
        const char* name;
        std::function<QAbstractButton*()> press;
        SoundMode sound;
    } presses[] = {
        { "a tile", [&] { return chooser->tile(SoundMode::deep); }, SoundMode::deep },
        { "the same tile again", [&] { return chooser->tile(SoundMode::deep); }, SoundMode::deep },
        { "the Flow title", [&] { return chooser->flowTitle(); }, SoundMode::flow },
        { "the Flow title again", [&] { return chooser->flowTitle(); }, SoundMode::flow },
        { "another tile", [&] { return chooser->tile(SoundMode::calm); }, SoundMode::calm },
    };
    for (const auto& p : presses) {
        SCOPED_TRACE(p.name);
        click(p.press());
        EXPECT_EQ(store->focus().focus().selectedSound, p.sound);
        expectOnlySelected(p.sound == SoundMode::flow ? std::nullopt : std::optional(p.sound), p.sound == SoundMode::flow);
    }

    // The assistive tools' press selects as a click does.
    QAccessibleInterface* rest = QAccessible::queryAccessibleInterface(chooser->tile(SoundMode::rest));
    ASSERT_TRUE(rest->actionInterface());
    rest->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QApplication::processEvents();
    EXPECT_EQ(store->focus().focus().selectedSound, SoundMode::rest);
    expectOnlySelected(SoundMode::rest, false);

    // A new process over the same file shows the stored choice as selected.
    delete page;
    start();
    page = new FocusView(*store, &window);
    page->resize(window.size());
    page->show();
    QApplication::processEvents();
    chooser = ready().chooser();
    expectOnlySelected(SoundMode::rest, false);
}

TEST_F(FocusPage, ThePadReportsWhereItStandsAsItsValue)
{
    FocusSoundHierarchy* chooser = ready().chooser();
    click(chooser->flowTitle());
    FlowSoundField* pad = chooser->stage()->field();
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(pad);
    ASSERT_NE(face, nullptr);
    QAccessibleValueInterface* value = face->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toString(), QStringLiteral("平衡"));
    pad->setFocus();
    QTest::keyClick(pad, Qt::Key_Left);
    QTest::keyClick(pad, Qt::Key_Left);
    QTest::keyClick(pad, Qt::Key_Left);
    EXPECT_EQ(value->currentValue().toString(), page->flowBoardPosition().stateLabel());
    EXPECT_EQ(value->currentValue().toString(), face->text(QAccessible::Value));
    EXPECT_NE(value->currentValue().toString(), QStringLiteral("平衡")) << "the value follows the move";
    // Before a session the move is heard at once, so the store holds it too.
    EXPECT_LT(store->focus().flowSoundControl().x, 0.5f);
}

TEST_F(FocusPage, TheFocusSessionInspectorsCloseButtonIsNamedAndClosesIt)
{
    click(ready().startButton());
    clock = clock.addSecs(20 * 60);
    store->focus().endFocus(clock);
    ASSERT_FALSE(store->timeline().todayFlow().focusSessions.empty());
    const QUuid id = store->timeline().todayFlow().focusSessions.front().id();
    store->timeline().selectFocusSession(id);
    ASSERT_EQ(store->timeline().todayFlow().selectedFocusSessionId, id);
    const auto projections = store->focus().projectedFocusSessions();
    ASSERT_FALSE(projections.empty());
    AppStoreInspectorBridge bridge(*store);
    FocusSessionDetailView inspector(bridge, projections.front());
    auto* close = inspector.findChild<QAbstractButton*>(QStringLiteral("closeDetail"));
    ASSERT_NE(close, nullptr);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(close);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("关闭详情"));
    close->click();
    EXPECT_FALSE(store->timeline().todayFlow().selectedFocusSessionId.has_value());
}

TEST_F(FocusPage, TheHeroStandsSideBySideOnlyWhenItsWidestRowFitsBesideTheDial)
{
    // The dial and its gap leave the detail column the rest of the card, about 800 pixels here.
    struct Case {
        const char* intention;
        bool stacked;
        bool cut = false; // more than two lines: the second ends in "…"
    };
    const QByteArray threeLines = QByteArray("整理复盘材料并逐条核对数据来源和图表说明，").repeated(8);
    const Case cases[] = {
        { "写周报", false },
        { threeLines.constData(), true, true },
        // One line of this is far wider than the room beside the dial: the dial goes above.
        { "把这一季度所有项目的复盘材料整理成一份完整的报告并逐条核对每一个数据来源和每一张图表的说明文字是否准确无误然后再交给团队里的每一位同事分别审阅", true },
    };
    for (const Case& c : cases) {
        if (store->focus().focus().activeSession)
            store->focus().endFocus(store->now());
        typeText(ready().intentionField(), QString::fromUtf8(c.intention));
        click(ready().startButton());
        QApplication::processEvents();
        EXPECT_EQ(hero().isStacked(), c.stacked) << c.intention;
        const QStringList lines = hero().intentionLabel()->visibleLines(hero().intentionLabel()->width());
        const QString shown = lines.join(QLatin1Char('\n'));
        EXPECT_EQ(shown.endsWith(QChar(0x2026)), c.cut) << shown.toStdString();
        EXPECT_LE(lines.size(), 2);
        ready().intentionField()->clear();
    }
}
