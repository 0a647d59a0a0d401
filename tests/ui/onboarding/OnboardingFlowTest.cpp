#include "app/account/AccountSessionController.h"
#include "support/AccountTestDoubles.h"
#include "app/onboarding/FirstShellGuide.h"
#include "app/onboarding/GettingStartedGuideContent.h"
#include "app/onboarding/GettingStartedProgressStore.h"
#include "app/onboarding/OnboardingDesktopController.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/onboarding/OnboardingTitleAccess.h"
#include "app/store/AppStore.h"
#include "capture/CaptureSessionProblem.h"
#include "platform/linux/desktop/ReducedMotion.h"
#include "ui/account/AccountGateView.h"
#include "ui/onboarding/FirstShellGuideOverlay.h"
#include "ui/onboarding/GettingStartedDiagrams.h"
#include "ui/onboarding/GettingStartedModal.h"
#include "ui/onboarding/OnboardingButton.h"
#include "ui/controls/FocusRing.h"
#include "ui/controls/FocusRingOverlay.h"
#include "ui/onboarding/OnboardingMotion.h"
#include "ui/onboarding/OnboardingMovieView.h"
#include "ui/onboarding/OnboardingResources.h"
#include "ui/onboarding/OnboardingStoryView.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/onboarding/OnboardingWelcomeScene.h"
#include "ui/onboarding/OnboardingWindowHost.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/PallamoApp.h"
#include "ui/shell/ShellStoreFixture.h"
#include "ui/shell/ShellPages.h"
#include "ui/shell/ShellPainting.h"
#include "ui/shell/SidebarView.h"
#include "ui/shell/WindowSheetHost.h"
#include "ui/shell/WindowTitleBarView.h"

#include <QAccessible>
#include <QApplication>
#include <QVideoFrame>
#include <QVideoSink>
#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>
#include <QScreen>
#include <QFile>
#include <QLabel>
#include <QPropertyAnimation>
#include <QTextDocument>
#include <QMediaPlayer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>


namespace {

void settle(int ms = 0)
{
    QCoreApplication::processEvents();
    if (ms > 0)
        QTest::qWait(ms);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void shoot(QWidget* widget, const QString& name)
{
    if (const QString folder = qEnvironmentVariable("PALLAMO_SCREENSHOT_DIR"); !folder.isEmpty())
        widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// The whole screen, where the platform can grab it (the welcome over its scrim).
void shootScreen(const QString& name)
{
    const QString folder = qEnvironmentVariable("PALLAMO_SCREENSHOT_DIR");
    if (folder.isEmpty() || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    QGuiApplication::primaryScreen()->grabWindow(0).save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

struct StillMotion {
    StillMotion() { ReducedMotion::setOverride(true); }
    ~StillMotion() { ReducedMotion::setOverride(std::nullopt); }
};

// A title step over a session the test chooses.
// Its capture's status changes when the test calls captureChanged.
struct TitleDesktop {
    OnboardingTitleAccess::Reading reading { SettingsPermissions::Session::x11, std::nullopt };
    int asks = 0;
    int samples = 0;
    std::function<void()> captureChanged;
    OnboardingTitleAccess access { { [this] {
                                        ++samples;
                                        return reading;
                                    },
        [this] { ++asks; }, [] { return false; }, [] {}, [this] { return reading; },
        [this](QObject*, std::function<void()> changed) { captureChanged = std::move(changed); } } };
};

struct FlowFixture {
    StillMotion still;
    ShellStoreFixture shell;
    TitleDesktop titles;
    std::unique_ptr<AccountSessionController> account = AccountSessionController::unconfigured();
    int finished = 0;
    int returned = 0;
    std::unique_ptr<OnboardingView> view;

    explicit FlowFixture(OnboardingStep step = OnboardingStep::story, bool returnsToDesktop = true)
    {
        shell.store->userDefaults().remove(QString::fromLatin1(OnboardingModel::completedKey));
        OnboardingView::Actions actions;
        actions.onFinished = [this] { ++finished; };
        if (returnsToDesktop)
            actions.onReturnToDesktopWelcome = [this] { ++returned; };
        view = std::make_unique<OnboardingView>(
            *account, titles.access, shell.store->userDefaults(), step, std::move(actions));
        view->resize(1180, 760);
        view->show();
        settle();
    }
    std::optional<bool> flag() const
    {
        return shell.store->userDefaults().boolValue(QString::fromLatin1(OnboardingModel::completedKey));
    }
};

TEST(OnboardingFlowTest, TheStoryWalksItsStagesAndLeavesThroughItsEnds)
{
    FlowFixture f;
    OnboardingStoryView* story = f.view->story();
    EXPECT_TRUE(f.view->titleBarProduct()->isVisible());
    EXPECT_TRUE(f.view->titleBarProgress()->text().isEmpty());
    QTest::mouseClick(story->backButton(), Qt::LeftButton);
    EXPECT_EQ(f.returned, 1);
    EXPECT_EQ(f.view->step(), OnboardingStep::story);
    QTest::mouseClick(story->stageRow(OnboardingStoryStage::nextChoice), Qt::LeftButton);
    EXPECT_EQ(story->stage(), OnboardingStoryStage::nextChoice);
    EXPECT_EQ(story->continueButton()->text(), QStringLiteral("继续设置"));
    EXPECT_EQ(story->accessibleName(), QStringLiteral("Pallamo 安装引导，3 / 3"));
    shoot(f.view.get(), QStringLiteral("onboarding-story-3"));
    QTest::mouseClick(story->backButton(), Qt::LeftButton);
    EXPECT_EQ(story->stage(), OnboardingStoryStage::understandActual);
    shoot(f.view.get(), QStringLiteral("onboarding-story-2"));
    QTest::mouseClick(story->continueButton(), Qt::LeftButton);
    QTest::mouseClick(story->continueButton(), Qt::LeftButton);
    EXPECT_EQ(f.view->step(), OnboardingStep::accessibility);
    EXPECT_EQ(f.view->titleBarProgress()->text(), QStringLiteral("3 / 4"));
    QTest::mouseClick(f.view->footerBack(), Qt::LeftButton);
    EXPECT_EQ(f.view->step(), OnboardingStep::story);
    EXPECT_EQ(story->stage(), OnboardingStoryStage::nextChoice) << "the story shows the stage it was left on";
}

// 返回 on the title step shows the story at the stage it was left on, and the keyboard comes
// back on that stage's row, by keys and by the mouse alike.
TEST(OnboardingFlowTest, BackFromTheTitleStepLandsOnTheShownStagesRow)
{
    for (const bool byKeys : { true, false }) {
        SCOPED_TRACE(byKeys ? "by keys" : "by the mouse");
        FlowFixture f;
        OnboardingStoryView* story = f.view->story();
        f.view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.view.get()));
        QTest::mouseClick(story->stageRow(OnboardingStoryStage::nextChoice), Qt::LeftButton);
        QTest::mouseClick(story->continueButton(), Qt::LeftButton);
        ASSERT_EQ(f.view->step(), OnboardingStep::accessibility);
        if (byKeys) {
            f.view->footerBack()->setFocus(Qt::TabFocusReason);
            QTest::keyClick(f.view->footerBack(), Qt::Key_Space);
        } else {
            QTest::mouseClick(f.view->footerBack(), Qt::LeftButton);
        }
        settle();
        ASSERT_EQ(f.view->step(), OnboardingStep::story);
        EXPECT_EQ(story->stage(), OnboardingStoryStage::nextChoice);
        QWidget* holder = QApplication::focusWidget();
        EXPECT_EQ(holder, story->stageRow(OnboardingStoryStage::nextChoice))
            << "the keyboard is on " << (holder ? holder->accessibleName().toStdString() : std::string("nothing"));
        EXPECT_EQ(FocusRing::shows(holder), byKeys) << "the ring follows how 返回 was pressed";
    }
}

// A stage change exchanges the movies by a fade both ways over the selection's 0.2-second
// ease-out: the leaving movie's picture fades out over the new one; under reduced motion the
// new movie shows at once.
TEST(OnboardingFlowTest, AStageChangeFadesTheLeavingMovieOutAsTheNewOneFadesIn)
{
    FlowFixture f;
    OnboardingStoryView* story = f.view->story();
    const auto leaving = [&] { return story->findChild<QLabel*>(QStringLiteral("leavingMovie")); };
    QTest::mouseClick(story->stageRow(OnboardingStoryStage::understandActual), Qt::LeftButton);
    EXPECT_EQ(leaving(), nullptr) << "under reduced motion the exchange is immediate";
    EXPECT_EQ(story->movie()->graphicsEffect(), nullptr);

    ReducedMotion::setOverride(false);
    QTest::mouseClick(story->stageRow(OnboardingStoryStage::nextChoice), Qt::LeftButton);
    QLabel* picture = leaving();
    ASSERT_NE(picture, nullptr) << "the leaving movie vanished at once";
    EXPECT_EQ(picture->geometry(), story->movie()->geometry());
    const auto* out = qobject_cast<QGraphicsOpacityEffect*>(picture->graphicsEffect());
    const auto* in = qobject_cast<QGraphicsOpacityEffect*>(story->movie()->graphicsEffect());
    ASSERT_TRUE(out && in);
    const auto* outFade = picture->findChild<QPropertyAnimation*>();
    ASSERT_NE(outFade, nullptr);
    EXPECT_EQ(outFade->duration(), 200);
    EXPECT_EQ(outFade->easingCurve(), OnboardingMotion::easeOut());
    EXPECT_EQ(outFade->endValue().toDouble(), 0.0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return leaving() == nullptr; })) << "the leaving picture stays";
    EXPECT_TRUE(QTest::qWaitFor([&] { return story->movie()->graphicsEffect() == nullptr; }));
}

// A focused stage row's ring lies around it, outside its text, and takes no clicks.
TEST(OnboardingFlowTest, AStageRowsFocusRingLiesOutsideTheRow)
{
    FlowFixture f;
    f.view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.view.get()));
    QAbstractButton* row = f.view->story()->stageRow(OnboardingStoryStage::understandActual);
    row->setFocus(Qt::TabFocusReason);
    settle();
    FocusRingOverlay* ring = FocusRingOverlay::existing(row);
    ASSERT_NE(ring, nullptr);
    EXPECT_TRUE(ring->isVisible());
    const QRect inHost(row->mapTo(ring->parentWidget(), QPoint(0, 0)), row->size());
    const int outset = FocusRing::outset;
    EXPECT_EQ(ring->geometry(), inHost.marginsAdded(QMargins(outset, outset, outset, outset)));
    EXPECT_TRUE(ring->testAttribute(Qt::WA_TransparentForMouseEvents));
    f.view->story()->continueButton()->setFocus(Qt::TabFocusReason);
    settle();
    EXPECT_FALSE(ring->isVisible());
}

// Return presses the story's stage cards and its 继续 as Space does, and the footer's 继续 ends
// the flow: a user who tabs through the first run never needs the mouse.
TEST(OnboardingFlowTest, ReturnAndEnterPressTheStagesAndContinue)
{
    FlowFixture f;
    // The keys go to the window that has the keyboard: without a window manager no window gets
    // it by being shown, and once an earlier test's window held it, none has it.
    f.view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.view.get()));
    OnboardingStoryView* story = f.view->story();
    const auto press = [](QAbstractButton* button, Qt::Key key) {
        button->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return button->hasFocus(); }));
        QTest::keyClick(button, key);
        settle();
    };
    ASSERT_NO_FATAL_FAILURE(press(story->stageRow(OnboardingStoryStage::nextChoice), Qt::Key_Return));
    EXPECT_EQ(story->stage(), OnboardingStoryStage::nextChoice);
    ASSERT_NO_FATAL_FAILURE(press(story->stageRow(OnboardingStoryStage::understandActual), Qt::Key_Enter));
    EXPECT_EQ(story->stage(), OnboardingStoryStage::understandActual);
    ASSERT_NO_FATAL_FAILURE(press(story->continueButton(), Qt::Key_Return));
    EXPECT_EQ(story->stage(), OnboardingStoryStage::nextChoice);
    ASSERT_NO_FATAL_FAILURE(press(story->continueButton(), Qt::Key_Return));
    ASSERT_EQ(f.view->step(), OnboardingStep::accessibility);
    ASSERT_TRUE(f.view->footerContinue()->isEnabled());
    ASSERT_NO_FATAL_FAILURE(press(f.view->footerContinue(), Qt::Key_Return));
    EXPECT_EQ(f.finished, 1);
    EXPECT_EQ(f.flag(), true);
}

TEST(OnboardingFlowTest, OnX11TheTitleStepIsGrantedAtOnceAndTheFlowEndsOnce)
{
    FlowFixture f(OnboardingStep::accessibility);
    EXPECT_EQ(f.view->statusLabel()->text(), QStringLiteral("已开启"));
    EXPECT_TRUE(f.view->footerContinue()->isEnabled());
    EXPECT_FALSE(f.view->footerSkip()->isVisible());
    EXPECT_FALSE(f.view->requestButton()->isVisible());
    shoot(f.view.get(), QStringLiteral("onboarding-titles-x11"));
    QTest::mouseClick(f.view->footerContinue(), Qt::LeftButton);
    // Without account settings the account step counts as ready.
    EXPECT_EQ(f.finished, 1);
    EXPECT_EQ(f.flag(), true);
    f.view->transition(OnboardingStep::accessibility);
    f.view->transition(OnboardingStep::account);
    EXPECT_EQ(f.finished, 1);
}

TEST(OnboardingFlowTest, WhileTitlesAreNotReadContinueWaitsAndLaterSetupLeadsOn)
{
    FlowFixture f(OnboardingStep::accessibility);
    f.titles.reading = { SettingsPermissions::Session::wayland, CaptureSessionProblem::gnomeExtensionNotEnabled };
    f.view->transition(OnboardingStep::accessibility);
    EXPECT_EQ(f.view->statusLabel()->text(), QStringLiteral("尚未开启"));
    EXPECT_FALSE(f.view->footerContinue()->isEnabled());
    QTest::mouseClick(f.view->footerContinue(), Qt::LeftButton);
    EXPECT_EQ(f.view->step(), OnboardingStep::accessibility);
    QTest::mouseClick(f.view->requestButton(), Qt::LeftButton);
    EXPECT_EQ(f.titles.asks, 1);
    EXPECT_EQ(f.view->statusLabel()->text(), QStringLiteral("注销并重新登录后生效"));
    EXPECT_FALSE(f.view->requestButton()->isVisible());
    // Tools hear whether 隐私与其他选项 is open.
    const auto expanded = [&] {
        const QAccessible::State state = QAccessible::queryAccessibleInterface(f.view->detailsButton())->state();
        return std::pair { bool(state.expandable), bool(state.expanded) };
    };
    EXPECT_EQ(expanded(), std::pair(true, false));
    QTest::mouseClick(f.view->detailsButton(), Qt::LeftButton);
    EXPECT_EQ(expanded(), std::pair(true, true));
    EXPECT_TRUE(f.view->recheckButton()->isVisible());
    EXPECT_FALSE(f.view->openSettingsButton()->isVisible()) << "no Extensions app here";
    shoot(f.view.get(), QStringLiteral("onboarding-titles-gnome-after-request"));
    f.titles.reading = { SettingsPermissions::Session::wayland, CaptureSessionProblem::waylandWindowUnreadable };
    QTest::mouseClick(f.view->recheckButton(), Qt::LeftButton);
    EXPECT_EQ(f.view->statusLabel()->text(), QStringLiteral("此桌面不提供前台窗口的信息"));
    shoot(f.view.get(), QStringLiteral("onboarding-titles-no-source"));
    QTest::mouseClick(f.view->footerSkip(), Qt::LeftButton);
    EXPECT_EQ(f.finished, 1);
}

// Capture samples every few seconds anyway: the waiting step follows what it read and
// samples nothing itself.
TEST(OnboardingFlowTest, TheTitleStepNoticesAGrantFromCapturesOwnSample)
{
    FlowFixture f(OnboardingStep::accessibility);
    f.titles.reading = { SettingsPermissions::Session::wayland, CaptureSessionProblem::kwinScriptUnavailable };
    f.view->transition(OnboardingStep::accessibility);
    ASSERT_EQ(f.view->statusLabel()->text(), QStringLiteral("尚未开启"));
    ASSERT_TRUE(f.titles.captureChanged);
    // Activation re-checks on purpose; on a real X server it arrives a little after the show.
    (void)QTest::qWaitForWindowActive(f.view->window(), 2000);
    settle(0);
    const int samples = f.titles.samples;
    settle(900); // longer than a poll of the step would wait
    EXPECT_EQ(f.titles.samples, samples) << "no sampling while it waits";

    f.titles.captureChanged(); // a sample that still cannot read titles
    EXPECT_EQ(f.view->statusLabel()->text(), QStringLiteral("尚未开启"));
    f.titles.reading.problem.reset();
    f.titles.captureChanged();
    EXPECT_EQ(f.view->statusLabel()->text(), QStringLiteral("已开启"));
    EXPECT_TRUE(f.view->footerContinue()->isEnabled());
    EXPECT_FALSE(f.view->footerSkip()->isVisible());
    EXPECT_EQ(f.titles.samples, samples);
}

TEST(OnboardingFlowTest, AConfiguredSessionKeepsTheFlowOnTheSignInStep)
{
    StillMotion still;
    ShellStoreFixture shell;
    TitleDesktop titles;
    // No stored token: the session is signed out and the gate offers the browser sign-in.
    AccountSessionController::Collaborators c;
    c.oauth = std::make_unique<AccountTestDoubles::FakeOAuthService>();
    c.bootstrapClient = std::make_unique<AccountTestDoubles::FakeBootstrapClient>();
    c.credentialStore = std::make_unique<AccountTestDoubles::InMemoryAccountCredentialStore>();
    c.profileClient = std::make_unique<AccountTestDoubles::FakeProfileClient>();
    auto account = std::make_unique<AccountSessionController>(
        std::move(c), [] { return QDateTime(QDate(2025, 3, 5), QTime(2, 0), Qt::UTC); });
    int finished = 0;
    OnboardingView::Actions actions;
    actions.onFinished = [&] { ++finished; };
    OnboardingView view(*account, titles.access, shell.store->userDefaults(), OnboardingStep::account, actions);
    view.resize(1180, 760);
    view.show();
    settle();
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(view.gate()->isVisible());
    EXPECT_EQ(view.titleBarProgress()->text(), QStringLiteral("4 / 4"));
    shoot(&view, QStringLiteral("onboarding-account"));
    QTest::mouseClick(view.footerBack(), Qt::LeftButton);
    EXPECT_EQ(view.step(), OnboardingStep::accessibility);
}

TEST(OnboardingMovieTest, AMissingMovieSaysSoWithItsButtonsDisabled)
{
    OnboardingMovieView movie(OnboardingStoryStage::understandActual, std::nullopt);
    movie.resize(640, 432);
    movie.show();
    settle();
    EXPECT_TRUE(movie.showsFallback());
    EXPECT_EQ(movie.fallbackLabel()->text(), QStringLiteral("视频暂时无法播放"));
    EXPECT_FALSE(movie.playButton()->isEnabled());
    EXPECT_FALSE(movie.replayButton()->isEnabled());
    EXPECT_FALSE(movie.isPlaying());
    EXPECT_EQ(movie.findChild<QWidget*>()->accessibleName(), QStringLiteral("回看并收好今天演示视频"));
}

TEST(OnboardingMovieTest, AFileThatCannotBeDecodedFallsBackInsteadOfLeavingDeadControls)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("onboarding-scene1.mp4"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a movie");
    file.close();
    OnboardingMovieView movie(OnboardingStoryStage::timeHappens, path);
    movie.show();
    for (int i = 0; i < 50 && !movie.showsFallback(); ++i)
        settle(100);
    EXPECT_TRUE(movie.showsFallback());
    EXPECT_FALSE(movie.playButton()->isEnabled());
}

// The packaged movie on this desktop's backend: it plays to its end and rewinds.
TEST(OnboardingMovieTest, TheFirstPackagedMoviePlaysToItsEndAndRewinds)
{
    ReducedMotion::setOverride(false);
    const auto file = OnboardingResources::file(QStringLiteral("onboarding-scene1"), QStringLiteral("mp4"));
    ASSERT_TRUE(file.has_value()) << "the build puts the movies into the bundle beside the tests";
    OnboardingMovieView movie(OnboardingStoryStage::timeHappens, file);
    movie.resize(640, 432);
    movie.show();
    movie.player()->setPlaybackRate(4.0);
    settle();
    ReducedMotion::setOverride(std::nullopt);
    EXPECT_TRUE(movie.isPlaying());
    bool ended = false;
    QObject::connect(movie.player(), &QMediaPlayer::mediaStatusChanged, [&](QMediaPlayer::MediaStatus status) {
        ended = ended || status == QMediaPlayer::EndOfMedia;
    });
    for (int i = 0; i < 150 && !ended && !movie.showsFallback(); ++i)
        settle(100);
    ASSERT_FALSE(movie.showsFallback()) << "the packaged decoders play H.264 in MP4";
    EXPECT_TRUE(ended);
    settle(100);
    EXPECT_FALSE(movie.isPlaying());
    EXPECT_EQ(movie.player()->position(), 0);
    EXPECT_EQ(static_cast<QAbstractButton*>(movie.playButton())->accessibleName(), QStringLiteral("播放视频"));
}

// The story keeps one movie player for all its stages: thirty switches, each movie opened
// and playing, leave no lasting object behind. (The memory the switches hold is measured in
// the ui benchmarks, BM_StoryThirtyStageSwitches.)
TEST(OnboardingMovieTest, OnePlayerServesEveryStageAndThirtySwitchesLeaveNothingBehind)
{
    if (!OnboardingResources::file(QStringLiteral("onboarding-scene1"), QStringLiteral("mp4")))
        GTEST_SKIP() << "no packaged movies beside the tests";
    FlowFixture f;
    ReducedMotion::setOverride(false);
    OnboardingStoryView* story = f.view->story();
    ASSERT_NE(story->movie(), nullptr);
    QMediaPlayer* player = story->movie()->player();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return story->movie()->showsFallback() || player->mediaStatus() != QMediaPlayer::LoadingMedia; }, 15000))
        << "the first movie never finished loading";
    const auto switchTo = [&](int i) {
        const auto stage = OnboardingStoryStage(i % 3);
        QTest::mouseClick(story->stageRow(stage), Qt::LeftButton);
        ASSERT_EQ(story->movie()->stage(), stage);
        EXPECT_TRUE(QTest::qWaitFor([&] {
            const auto status = player->mediaStatus();
            return story->movie()->showsFallback() || status == QMediaPlayer::BufferedMedia
                || status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferingMedia;
        }, 15000)) << "a stage's movie never loaded, " << i;
        if (!story->movie()->showsFallback()) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return player->playbackState() == QMediaPlayer::PlayingState; }, 5000))
                << "a stage's movie plays on its first showing, " << i;
        }
    };
    // One round past every stage makes what the story keeps for good.
    for (int i = 1; i <= 3; ++i)
        switchTo(i);
    const auto objects = [&] { return story->findChildren<QObject*>().size(); };
    settle(300);
    const qsizetype afterOneRound = objects();
    for (int i = 4; i <= 30; ++i)
        switchTo(i);
    EXPECT_EQ(story->movie()->player(), player) << "one player for every stage";
    // Transitions end and take their objects with them; wait for that, not for a fixed time.
    EXPECT_TRUE(QTest::qWaitFor([&] { return objects() <= afterOneRound; }, 5000))
        << objects() << " objects under the story after thirty switches, " << afterOneRound << " after one round";
}

// What reaches the screen on a stage's first showing and after 重播: frames that move on
// and are not black, for every stage, over the one player.
TEST(OnboardingMovieTest, EveryStagesMovieShowsMovingPicturesOnItsFirstShowingAndAfterReplay)
{
    if (!OnboardingResources::file(QStringLiteral("onboarding-scene1"), QStringLiteral("mp4")))
        GTEST_SKIP() << "no packaged movies beside the tests";
    // Shown with motion from the start, as on a desktop without reduced motion.
    ReducedMotion::setOverride(false);
    OnboardingStoryStage stage = OnboardingStoryStage::timeHappens;
    OnboardingStoryView view(stage, [] {}, [] {});
    view.resize(1180, 760);
    view.show();
    OnboardingStoryView* story = &view;
    ASSERT_NE(story->movie(), nullptr);
    QMediaPlayer* player = story->movie()->player();
    ASSERT_NE(player->videoSink(), nullptr);
    qint64 latest = -1;
    bool lit = false;
    bool fromStart = false; // frames count from the movie's start on, not late ones of before
    QObject::connect(player->videoSink(), &QVideoSink::videoFrameChanged, story, [&](const QVideoFrame& frame) {
        if (!frame.isValid())
            return;
        fromStart = fromStart || frame.startTime() < 500'000;
        if (!fromStart)
            return;
        latest = std::max(latest, frame.startTime());
        if (!lit && frame.startTime() > 300'000) {
            // The movies draw a window over a dark desktop: some of it is well lit.
            const QImage image = frame.toImage();
            for (int y = 0; y < image.height() && !lit; y += 8) {
                for (int x = 0; x < image.width() && !lit; x += 8)
                    lit = qGray(image.pixel(x, y)) > 120;
            }
        }
    });
    const auto expectMoving = [&](const char* when) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return latest > 1'000'000 && lit; }, 15000))
            << when << ": last frame at " << latest << " us, lit " << lit << ", status " << int(player->mediaStatus())
            << ", state " << int(player->playbackState()) << ", position " << player->position() << ", error "
            << player->errorString().toStdString();
    };
    // The first stage shows on its own; then each other stage is chosen once.
    for (int i = 0; i < 3; ++i) {
        const auto stage = OnboardingStoryStage(i);
        SCOPED_TRACE(int(stage));
        latest = -1;
        lit = false;
        fromStart = false;
        if (i > 0)
            QTest::mouseClick(story->stageRow(stage), Qt::LeftButton);
        ASSERT_EQ(story->movie()->stage(), stage);
        ASSERT_FALSE(story->movie()->showsFallback()) << "the packaged movie opens";
        expectMoving("first showing");
        latest = -1;
        lit = false;
        fromStart = false;
        QTest::mouseClick(story->movie()->replayButton(), Qt::LeftButton);
        expectMoving("after 重播");
    }
    ReducedMotion::setOverride(std::nullopt);
}

// The start button is a Tab stop once it takes clicks: at rest the keyboard moves from the
// playing scene onto it, Tab keeps it there, it draws no ring, and Return on it starts.
TEST(OnboardingWelcomeTest, TheStartButtonHoldsTheKeyboardAtRestWithoutARing)
{
    ReducedMotion::setOverride(false);
    OnboardingWelcomeMotionView welcome(std::nullopt, false);
    welcome.resize(800, 520);
    welcome.show();
    welcome.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&welcome));
    settle();
    int started = 0;
    QObject::connect(&welcome, &OnboardingWelcomeMotionView::startRequested, [&] { ++started; });
    ASSERT_TRUE(welcome.isPlaying());
    EXPECT_EQ(QApplication::focusWidget(), &welcome) << "the playing scene holds the keyboard";
    QTest::keyClick(&welcome, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &welcome) << "Tab reached the start button before it takes clicks";
    QTest::keyClick(&welcome, Qt::Key_Return);
    ASSERT_TRUE(welcome.isSettled());
    EXPECT_EQ(started, 0);
    OnboardingButton* start = welcome.startButton();
    EXPECT_EQ(QApplication::focusWidget(), start) << "at rest the keyboard is on the start button";
    QTest::keyClick(start, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), start) << "Tab left the start button for the scene";
    ASSERT_TRUE(FocusRing::shows(start));
    const QRect around = start->geometry().adjusted(-6, -6, 6, 6);
    const QImage focused = welcome.grab(around).toImage();
    welcome.setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    const QImage unfocused = welcome.grab(around).toImage();
    EXPECT_EQ(focused, unfocused) << "the start button drew a ring";
    start->setFocus(Qt::TabFocusReason);
    QTest::keyClick(start, Qt::Key_Return);
    EXPECT_EQ(started, 1);
    ReducedMotion::setOverride(std::nullopt);
}

TEST(OnboardingWelcomeTest, AClickSkipsToRestAndReturnAtRestStarts)
{
    ReducedMotion::setOverride(false);
    OnboardingWelcomeMotionView welcome(std::nullopt, false);
    welcome.resize(800, 520);
    welcome.show();
    settle();
    EXPECT_TRUE(welcome.isPlaying());
    EXPECT_FALSE(welcome.startButton()->isEnabled());
    int started = 0;
    QObject::connect(&welcome, &OnboardingWelcomeMotionView::startRequested, [&] { ++started; });
    QTest::keyClick(&welcome, Qt::Key_Return);
    EXPECT_TRUE(welcome.isSettled());
    EXPECT_FALSE(welcome.isPlaying()) << "no timer at rest";
    EXPECT_EQ(started, 0);
    QTest::keyClick(&welcome, Qt::Key_Return);
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(welcome.startButton()->isEnabled());
    QTest::mouseClick(welcome.startButton(), Qt::LeftButton);
    EXPECT_EQ(started, 2);
    {
        // The copy's soft shadow (12, 3 down) lies under the start button at rest too.
        QImage picture(welcome.size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(QColor(128, 128, 128));
        welcome.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
        const QRect button = welcome.startButton()->geometry();
        const int x = button.center().x();
        const int beside = qGray(picture.pixel(x, button.bottom() + 5));
        const int far = qGray(picture.pixel(x, std::min(button.bottom() + 70, picture.height() - 1)));
        EXPECT_EQ(far, 128);
        EXPECT_LT(beside, far - 4) << "no shadow under the start button";
    }
    shoot(&welcome, QStringLiteral("welcome-rest"));
    {
        // In half the area the whole canvas is drawn at half size, the start button with it.
        const QSize full = welcome.startButton()->size();
        const QRectF atFull = QRectF(welcome.startButton()->geometry());
        welcome.resize(400, 260);
        const QRect half = welcome.startButton()->geometry();
        EXPECT_EQ(half.size(), QSize(int(std::lround(full.width() * 0.5)), int(std::lround(full.height() * 0.5))));
        EXPECT_LE(std::abs(half.left() - (200 + (atFull.left() - 400) * 0.5)), 1);
        EXPECT_LE(std::abs(half.top() - (130 + (atFull.top() - 260) * 0.5)), 1);
        welcome.resize(800, 520);
        EXPECT_EQ(welcome.startButton()->size(), full);
    }
    welcome.setFixedProgress(2.0 / 6.7);
    shoot(&welcome, QStringLiteral("welcome-2s"));
    {
        // The axis head is two filled circles in the signal's light colours: nothing around
        // it is darker than what lies beneath.
        QImage picture(welcome.size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(QColor(128, 128, 128));
        welcome.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
        const QPoint head(400, int(std::lround(WelcomeTiming::headY(2.0))));
        int darkest = 255;
        for (int dy = -5; dy <= 5; ++dy) {
            for (int dx = -5; dx <= 5; ++dx)
                darkest = std::min(darkest, qGray(picture.pixel(head + QPoint(dx, dy))));
        }
        EXPECT_GE(darkest, 120) << "a dark outline around the axis head";
    }
    // The start button fades in over the sequence's last 0.4 s, then draws directly.
    const auto buttonOpacity = [&](double seconds) {
        welcome.setFixedProgress(seconds / 6.7);
        if (welcome.startButton()->isHidden())
            return 0.0;
        const auto* fade = qobject_cast<QGraphicsOpacityEffect*>(welcome.startButton()->graphicsEffect());
        return fade ? fade->opacity() : 1.0;
    };
    EXPECT_EQ(buttonOpacity(6.2), 0.0);
    const double early = buttonOpacity(6.4);
    const double late = buttonOpacity(6.6);
    EXPECT_GT(early, 0.0);
    EXPECT_LT(early, late);
    EXPECT_LT(late, 1.0);
    EXPECT_EQ(buttonOpacity(6.7), 1.0);
    EXPECT_EQ(welcome.startButton()->graphicsEffect(), nullptr);
    ReducedMotion::setOverride(std::nullopt);
    OnboardingWelcomeMotionView reduced(std::nullopt, true);
    reduced.show();
    // Under reduced motion the resting scene fades in: ease-out, a quarter of a second.
    ASSERT_NE(reduced.revealAnimation(), nullptr);
    EXPECT_EQ(reduced.revealAnimation()->duration(), 250);
    EXPECT_EQ(reduced.revealAnimation()->easingCurve(), OnboardingMotion::easeOut());
    EXPECT_EQ(reduced.revealAnimation()->state(), QAbstractAnimation::Running);
    EXPECT_LT(reduced.revealOpacity(), 1.0);
    ASSERT_NE(reduced.graphicsEffect(), nullptr);
    settle();
    EXPECT_TRUE(reduced.isSettled());
    EXPECT_FALSE(reduced.isPlaying());
    EXPECT_TRUE(reduced.startButton()->isEnabled()) << "at rest at once, only faded in";
    ASSERT_TRUE(QTest::qWaitFor([&] { return reduced.revealAnimation()->state() == QAbstractAnimation::Stopped; }, 5000));
    EXPECT_EQ(reduced.revealOpacity(), 1.0);
    EXPECT_EQ(reduced.graphicsEffect(), nullptr);
}

// The first shell: the two guide steps over the whole workbench, then the sheet.
TEST(FirstShellGuideViewTest, TheGuideLeadsToTheSheetWhoseTopicsOpenTheirPages)
{
    StillMotion still;
    ShellStoreFixture f;
    f.store->userDefaults().remove(QString::fromLatin1(FirstShellGuideStore::completedKey));
    MainWindow window;
    auto* shell = new AppShellView(*f.store, ShellPages::standard(), nullptr, &window);
    window.setShell(shell);
    window.resize(1280, 760);
    window.show();
    settle();
    // The guide lies over the whole shell, title strip included, as the entry's place asks.
    EXPECT_EQ(shell->sidebar()->gettingStartedEntry()->geometry().translated(
                  shell->sidebar()->mapTo(shell, QPoint(0, 0))),
        QRect(8, 84, 184, 56));
    FirstShellGuideOverlay* overlay = shell->firstShellGuideOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->geometry(), shell->rect());
    const QPoint onSidebar = shell->sidebar()->mapTo(&window, QPoint(100, 300));
    EXPECT_EQ(window.childAt(onSidebar), overlay) << "nothing under the guide takes a click";
    // The card's text column: 360 with its 24 leading pad, 336 inside, beside the portrait.
    const QRect inside = overlay->card()->layout()->contentsRect();
    EXPECT_EQ(inside.left(), 24);
    EXPECT_EQ(inside.width(), 336);
    // It stands at the card's bottom, its own height: the button 24 above the card's edge,
    // the detail 16 above the button, the progress over them rather than at the card's top.
    QAbstractButton* guideAction = overlay->actionButton();
    EXPECT_EQ(guideAction->geometry().bottom() + 1, overlay->card()->height() - 24);
    QLabel* detailLabel = nullptr;
    QLabel* progressLabel = nullptr;
    for (QLabel* label : overlay->card()->findChildren<QLabel*>()) {
        if (label->wordWrap())
            detailLabel = label;
        if (label->text() == QStringLiteral("1 / 2"))
            progressLabel = label;
    }
    ASSERT_TRUE(detailLabel && progressLabel);
    EXPECT_EQ(guideAction->y() - (detailLabel->geometry().bottom() + 1), 16);
    EXPECT_GT(progressLabel->y(), 24);
    // Drawn plainly on their fills, the guide's buttons look the same pressed as at rest (the
    // mouse was used last: no ring either).
    // `quiet`: a place whose click does nothing, so the mouse is the last input.
    const auto pressedAsAtRest = [&](QAbstractButton* button, QWidget* quiet) {
        QTest::mouseClick(quiet, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        const QImage rest = button->grab().toImage();
        QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        EXPECT_TRUE(button->isDown());
        EXPECT_EQ(button->grab().toImage(), rest) << button->text().toStdString();
        QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(-50, -50));
    };
    pressedAsAtRest(guideAction, overlay);
    // The title strip is dimmed too, by a layer its window controls reach through.
    auto* titleDim = shell->findChild<QWidget*>(QStringLiteral("firstShellGuideTitleDim"));
    ASSERT_NE(titleDim, nullptr);
    EXPECT_TRUE(titleDim->isVisible());
    EXPECT_EQ(titleDim->geometry(), QRect(0, 0, shell->width(), WindowTitleBarView::height));
    EXPECT_TRUE(titleDim->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Step 1 follows capture's status as it changes after the guide appeared.
    ActivityCaptureStatus status = f.store->timeline().activityCaptureStatus();
    status.sessionProblem = CaptureSessionProblem::waylandWindowUnreadable;
    f.store->timeline().setActivityCaptureStatus(status);
    settle();
    const QString expected = FirstShellGuideLayout::detail(FirstShellGuideStep::zedeRivi,
        captureSessionProblemText(CaptureSessionProblem::waylandWindowUnreadable));
    bool shown = false;
    for (QLabel* label : overlay->card()->findChildren<QLabel*>()) {
        // The detail is set as spaced rich text: read what it shows.
        QTextDocument shownText;
        shownText.setHtml(label->text());
        shown = shown || label->text() == expected || shownText.toPlainText() == expected;
    }
    EXPECT_TRUE(shown) << "the detail names capture's new problem";
    status.sessionProblem.reset();
    f.store->timeline().setActivityCaptureStatus(status);
    settle();
    shoot(&window, QStringLiteral("guide-step-1"));
    QTest::keyClick(overlay->actionButton(), Qt::Key_Return);
    EXPECT_EQ(shell->firstShellGuide().step(), FirstShellGuideStep::gettingStarted);
    EXPECT_EQ(overlay->actionButton()->text(), QStringLiteral("打开开始使用"));
    shoot(&window, QStringLiteral("guide-step-2"));
    QTest::mouseClick(overlay->actionButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(shell->firstShellGuideOverlay(), nullptr);
    EXPECT_EQ(f.store->userDefaults().boolValue(QString::fromLatin1(FirstShellGuideStore::completedKey)), true);

    GettingStartedModal* sheet = shell->gettingStartedSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->size(), QSize(920, 720));
    EXPECT_EQ(sheet->summaryText(), QStringLiteral("已了解 0 / 9"));
    EXPECT_EQ(sheet->nextStepButton()->text(), QStringLiteral("下一步：看懂时间流"));
    EXPECT_EQ(sheet->expandedTopicID(), QStringLiteral("visual-assistance"));
    shoot(&window, QStringLiteral("getting-started-sheet"));
    QTest::mouseClick(sheet->nextStepButton(), Qt::LeftButton);
    EXPECT_EQ(sheet->expandedTopicID(), QStringLiteral("time-flow"));
    QTest::mouseClick(sheet->checkbox(QStringLiteral("time-flow")), Qt::LeftButton);
    EXPECT_EQ(sheet->nextStepButton()->text(), QStringLiteral("下一步：用 Day Plan 选出今天"));
    EXPECT_EQ(shell->sidebar()->gettingStartedEntry()->subtitle(), QStringLiteral("下一步：用 Day Plan 选出今天"));
    EXPECT_EQ(sheet->expandedTopicID(), QStringLiteral("time-flow")) << "ticking does not collapse";
    for (const char* topic : { "time-block", "day-plan", "daily-review" }) {
        QTest::mouseClick(sheet->titleButton(QString::fromLatin1(topic)), Qt::LeftButton);
        settle(1300);
        shoot(&window, QStringLiteral("diagram-") + QString::fromLatin1(topic));
    }
    QTest::mouseClick(sheet->titleButton(QStringLiteral("daily-review")), Qt::LeftButton);
    EXPECT_EQ(sheet->expandedTopicID(), std::nullopt);
    sheet->setExpandedTopicID(QStringLiteral("daily-review"));
    settle();
    pressedAsAtRest(sheet->actionButton(QStringLiteral("daily-review")), sheet);
    QTest::mouseClick(sheet->actionButton(QStringLiteral("daily-review")), Qt::LeftButton);
    settle();
    EXPECT_EQ(f.store->selectedSection(), ShellSection::dailyShutdown);
    EXPECT_EQ(shell->gettingStartedSheet(), nullptr);
    EXPECT_FALSE(shell->gettingStartedProgress().isCompleted(QStringLiteral("daily-review")));
}

// Opened from the sidebar: a topic opens and the one before closes in a 0.16-second eased
// animation (at once under reduced motion), and the next-step button always shows its whole text.
TEST(GettingStartedSheetTest, TopicsOpenInAShortEasedAnimationAndTheNextStepIsNeverCut)
{
    ReducedMotion::setOverride(false);
    ShellStoreFixture f;
    MainWindow window;
    auto* shell = new AppShellView(*f.store, ShellPages::standard(), nullptr, &window);
    window.setShell(shell);
    window.resize(1280, 760);
    window.show();
    settle();
    QTest::mouseClick(shell->sidebar()->gettingStartedEntry(), Qt::LeftButton);
    settle();
    GettingStartedModal* sheet = shell->gettingStartedSheet();
    ASSERT_NE(sheet, nullptr);
    const QString first = QStringLiteral("visual-assistance");
    const QString second = QStringLiteral("time-flow");
    ASSERT_TRUE(sheet->topicBody(first)->isVisible());
    const int firstHeight = sheet->topicBody(first)->height();

    QTest::mouseClick(sheet->titleButton(second), Qt::LeftButton);
    EXPECT_EQ(sheet->expandedTopicID(), second);
    EXPECT_EQ(sheet->titleButton(second)->accessibleDescription(), QStringLiteral("已展开"));
    ASSERT_TRUE(sheet->isAnimatingExpansion());
    auto* animation = sheet->findChild<QVariantAnimation*>();
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->duration(), 160);
    EXPECT_EQ(animation->easingCurve().type(), QEasingCurve::BezierSpline);
    EXPECT_NEAR(animation->easingCurve().valueForProgress(0.25), 0.1291, 0.01) << "ease-in-out";
    // Both bodies show while they move; the closing one is not yet gone.
    EXPECT_TRUE(sheet->topicBody(first)->isVisible());
    EXPECT_TRUE(sheet->topicBody(second)->isVisible());
    EXPECT_LE(sheet->topicBody(first)->maximumHeight(), firstHeight);
    for (int i = 0; i < 40 && sheet->isAnimatingExpansion(); ++i)
        settle(25);
    EXPECT_FALSE(sheet->isAnimatingExpansion());
    EXPECT_FALSE(sheet->topicBody(first)->isVisible());
    EXPECT_TRUE(sheet->topicBody(second)->isVisible());
    EXPECT_EQ(sheet->topicBody(second)->graphicsEffect(), nullptr) << "drawn directly at rest";

    ReducedMotion::setOverride(true);
    QTest::mouseClick(sheet->titleButton(second), Qt::LeftButton);
    EXPECT_FALSE(sheet->isAnimatingExpansion());
    EXPECT_FALSE(sheet->topicBody(second)->isVisible());
    ReducedMotion::setOverride(std::nullopt);

    // Every next topic's title fits on the button, the longest included.
    for (const auto& section : GettingStartedGuideContent::sections()) {
        for (const auto& topic : section.topics) {
            QAbstractButton* next = sheet->nextStepButton();
            if (!next)
                break;
            settle();
            const QFontMetricsF wide(ShellPainting::font(13, QFont::DemiBold));
            EXPECT_GE(next->width(), wide.horizontalAdvance(next->text()) + 8 + 11) << next->text().toStdString();
            shell->gettingStartedProgress().setCompleted(true, topic.id);
        }
    }
}

// Reduced motion turned on while a movie plays pauses it; turned off again it stays paused.
TEST(OnboardingMovieTest, TurningReducedMotionOnPausesThePlayingMovie)
{
    ReducedMotion::setOverride(false);
    const auto file = OnboardingResources::file(QStringLiteral("onboarding-scene1"), QStringLiteral("mp4"));
    ASSERT_TRUE(file.has_value());
    OnboardingMovieView movie(OnboardingStoryStage::timeHappens, file);
    movie.resize(640, 432);
    movie.show();
    settle();
    ASSERT_TRUE(movie.isPlaying());
    ReducedMotion::setOverride(true);
    EXPECT_FALSE(movie.isPlaying()) << "paused as the setting changes, not at a later poll";
    ReducedMotion::setOverride(false);
    settle(600);
    EXPECT_FALSE(movie.isPlaying());
    // Played again by hand, it keeps playing while the setting stays off.
    QTest::mouseClick(movie.playButton(), Qt::LeftButton);
    settle(600);
    EXPECT_TRUE(movie.isPlaying());
    ReducedMotion::setOverride(std::nullopt);
}

TEST(GettingStartedDiagramTest, TheDragRunsOnceAfterAShortWaitAndNotUnderReducedMotion)
{
    ReducedMotion::setOverride(false);
    GettingStartedDiagram drag(GettingStartedDiagram::Kind::manualTimeBlock);
    drag.resize(600, 240);
    drag.show();
    settle();
    EXPECT_EQ(drag.dragProgress(), 0);
    for (int i = 0; i < 40 && drag.dragProgress() < 1; ++i)
        settle(100);
    EXPECT_EQ(drag.dragProgress(), 1);
    ReducedMotion::setOverride(true);
    GettingStartedDiagram still(GettingStartedDiagram::Kind::manualTimeBlock);
    still.show();
    settle();
    EXPECT_EQ(still.dragProgress(), 1);
    ReducedMotion::setOverride(std::nullopt);
    for (const auto kind : { GettingStartedDiagram::Kind::manualTimeBlock, GettingStartedDiagram::Kind::dayPlanSources,
             GettingStartedDiagram::Kind::dailyReviewLocation }) {
        GettingStartedDiagram narrow(kind);
        EXPECT_EQ(narrow.heightForWidth(300) - narrow.heightForWidth(900) >= 0, true);
        EXPECT_GT(narrow.heightForWidth(900), narrow.pictureHeight());
    }
}

// The first run in the main window keeps the keyboard where the user is: the welcome holds it
// from its showing, and the shell's guide behind the flow, redrawn as capture's state moves,
// takes it only once it is on screen.
TEST(OnboardingEndToEndTest, TheWelcomeAndTheFlowKeepTheKeyboardFromTheHiddenGuide)
{
    StillMotion still;
    ShellStoreFixture f;
    f.store->userDefaults().remove(QString::fromLatin1(FirstShellGuideStore::completedKey));
    f.store->userDefaults().remove(QString::fromLatin1(OnboardingModel::completedKey));
    auto account = AccountSessionController::unconfigured();
    PallamoApp::Options options;
    options.observesSystemSleep = false;
    options.account = account.get();
    PallamoApp app(*f.store, options);
    app.start();
    settle();
    OnboardingWelcomeMotionView* welcome = app.onboardingHost()->welcome();
    if (!welcome)
        GTEST_SKIP() << "the welcome has a window of its own on this desktop";
    MainWindow* window = app.mainWindow();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    auto captureMoves = [&, n = 0]() mutable {
        ActivityCaptureStatus status = f.store->timeline().activityCaptureStatus();
        status.isRunning = true;
        status.lastCapturedAt = f.now.addSecs(++n * 5);
        f.store->timeline().setActivityCaptureStatus(status);
        settle(50);
    };
    const auto held = [] {
        QWidget* w = QApplication::focusWidget();
        return w ? w->metaObject()->className() + QStringLiteral(" ") + w->accessibleName() : QStringLiteral("nothing");
    };
    // At rest (motion is still here) the keyboard is on the start button.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == welcome->startButton(); })) << held().toStdString();
    captureMoves();
    ASSERT_EQ(QApplication::focusWidget(), welcome->startButton()) << held().toStdString();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(app.onboarding()->phase(), OnboardingDesktopController::Phase::panel);
    settle(300);
    OnboardingView* flow = app.onboardingHost()->flow();
    ASSERT_NE(flow, nullptr);
    FirstShellGuideOverlay* guide = window->shell()->firstShellGuideOverlay();
    ASSERT_NE(guide, nullptr);
    for (int i = 0; i < 3; ++i) {
        captureMoves();
        QWidget* holder = QApplication::focusWidget();
        ASSERT_NE(holder, guide->actionButton()) << "the hidden guide took the keyboard";
        ASSERT_TRUE(holder && holder->isVisible() && flow->isAncestorOf(holder)) << held().toStdString();
    }
    // Nothing pressed the hidden guide.
    EXPECT_EQ(window->shell()->firstShellGuideOverlay()->presentation()->step, FirstShellGuideStep::zedeRivi);
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(flow->story()->continueButton(), Qt::LeftButton);
    if (!flow->footerContinue()->isEnabled())
        QTest::mouseClick(flow->footerSkip(), Qt::LeftButton);
    else
        QTest::mouseClick(flow->footerContinue(), Qt::LeftButton);
    settle();
    ASSERT_FALSE(window->isShowingOnboarding());
    // The window's own holder (offscreen, the top panel's window may be the active one now).
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->focusWidget() == guide->actionButton(); }));
    EXPECT_TRUE(guide->actionButton()->isVisible());
    QTest::keyClick(window->focusWidget(), Qt::Key_Space);
    settle();
    EXPECT_EQ(guide->presentation()->step, FirstShellGuideStep::gettingStarted) << "Space on the shown guide goes on";
    app.quit();
}

// Escape on the welcome in the main window minimises it: the program stays in the taskbar
// and showing it again brings the welcome back, while capture goes on.
TEST(OnboardingEndToEndTest, EscapeOnTheWelcomeMinimisesTheWindowAndReopeningShowsItAgain)
{
    StillMotion still;
    ShellStoreFixture f;
    f.store->userDefaults().remove(QString::fromLatin1(OnboardingModel::completedKey));
    auto account = AccountSessionController::unconfigured();
    PallamoApp::Options options;
    options.observesSystemSleep = false;
    options.account = account.get();
    PallamoApp app(*f.store, options);
    app.start();
    settle();
    OnboardingWelcomeMotionView* welcome = app.onboardingHost()->welcome();
    if (!welcome)
        GTEST_SKIP() << "the welcome has a window of its own on this desktop";
    MainWindow* window = app.mainWindow();
    QTest::keyClick(welcome, Qt::Key_Escape);
    settle();
    EXPECT_TRUE(window->isVisible()) << "never hidden";
    EXPECT_TRUE(window->isMinimized());
    EXPECT_EQ(app.onboarding()->phase(), OnboardingDesktopController::Phase::welcome);
    EXPECT_TRUE(app.onboarding()->reopen());
    settle();
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(app.onboardingHost()->isShowingWelcome());
    app.quit();
}

// The welcome in a window of its own, closed by the window manager: its scrim goes and the
// main window is left minimised; activating the program brings the welcome back.
TEST(OnboardingWindowsTest, AWelcomeWindowClosedByTheDesktopLeavesNoScrimAndAWindowToReach)
{
    StillMotion still;
    MainWindow window;
    OnboardingDesktopController* controller = nullptr;
    CompositedOnboardingWindows windows(
        window, [] {}, [&] { controller->dismissWelcome(); }, [&] { controller->welcomeClosed(); });
    OnboardingDesktopController desktop(windows, false);
    controller = &desktop;
    window.show();
    desktop.attach();
    settle();
    ASSERT_NE(windows.welcomeWindow(), nullptr);
    ASSERT_NE(windows.scrimWindow(), nullptr);
    EXPECT_FALSE(windows.isMainReachable());
    windows.welcomeWindow()->close(); // what the window manager's close does
    settle();
    EXPECT_EQ(windows.scrimWindow(), nullptr);
    EXPECT_EQ(windows.welcomeWindow(), nullptr);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.isMinimized());
    desktop.applicationDidBecomeActive();
    settle();
    ASSERT_NE(windows.welcomeWindow(), nullptr);
    EXPECT_TRUE(windows.welcomeWindow()->isVisible());

    // Escape there minimises the welcome: nothing else of the program can be reached.
    QTest::keyClick(windows.welcomeWindow()->findChild<OnboardingWelcomeMotionView*>(), Qt::Key_Escape);
    settle();
    ASSERT_NE(windows.welcomeWindow(), nullptr);
    EXPECT_TRUE(windows.welcomeWindow()->isMinimized());
    EXPECT_EQ(windows.scrimWindow(), nullptr);
    // Removed by the program itself, the close reports nothing.
    desktop.finish();
    settle();
    EXPECT_EQ(windows.welcomeWindow(), nullptr);
    EXPECT_EQ(desktop.phase(), OnboardingDesktopController::Phase::finished);
}

// The welcome window is placed before it is first shown, so it never shows anywhere else.
TEST(OnboardingWindowsTest, TheWelcomeWindowIsCentredWhenItIsShown)
{
    StillMotion still;
    MainWindow window;
    CompositedOnboardingWindows windows(window, [] {}, [] {});
    windows.showWelcome();
    QWidget* welcome = windows.welcomeWindow();
    ASSERT_NE(welcome, nullptr);
    EXPECT_TRUE(welcome->isVisible());
    const QRect visible = welcome->screen()->availableGeometry();
    const QSize size = OnboardingModel::welcomeSize(QSizeF(visible.size())).toSize();
    EXPECT_EQ(welcome->geometry().size(), size);
    const QRect at = welcome->geometry();
    EXPECT_LE(std::abs((at.left() - visible.left()) - (visible.right() - at.right())), 1) << "centred across";
    EXPECT_LE(std::abs((at.top() - visible.top()) - (visible.bottom() - at.bottom())), 1) << "centred down";
    windows.removeWelcome();
}

// Back to the welcome while the main window fades in: the welcome stays opaque and the main
// window hidden once every fade has ended.
TEST(OnboardingWindowsTest, ReturningToTheWelcomeDuringTheRevealKeepsTheWelcomeShown)
{
    MainWindow window;
    CompositedOnboardingWindows windows(window, [] {}, [] {});
    OnboardingDesktopController desktop(windows, true);
    window.show();
    desktop.attach();
    QTRY_VERIFY(windows.welcomeWindow() && windows.welcomeWindow()->isVisible());
    desktop.start();
    desktop.panelContentAttached();
    QPointer<QWidget> welcome = windows.welcomeWindow();
    ASSERT_NE(welcome, nullptr);
    // The reveal's cross-fade: 0.35 s at the default pacing, the main window and the welcome alike.
    int crossFades = 0;
    for (QWidget* w : { welcome.data(), static_cast<QWidget*>(&window) }) {
        for (const QVariantAnimation* fade : w->findChildren<QVariantAnimation*>()) {
            if (fade->state() == QAbstractAnimation::Running && fade->duration() == 350) {
                ++crossFades;
                EXPECT_EQ(fade->easingCurve(), OnboardingMotion::systemDefault());
            }
        }
    }
    EXPECT_EQ(crossFades, 2);
    desktop.returnToWelcome();
    const auto fading = [&] {
        for (QWidget* w : { welcome.data(), static_cast<QWidget*>(&window) }) {
            for (const QVariantAnimation* fade : w ? w->findChildren<QVariantAnimation*>() : QList<QVariantAnimation*>()) {
                if (fade->state() == QAbstractAnimation::Running && fade->duration() == 350)
                    return true;
            }
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(!fading(), 10000);
    ASSERT_EQ(windows.welcomeWindow(), welcome.data());
    EXPECT_TRUE(welcome->isVisible());
    EXPECT_DOUBLE_EQ(welcome->windowOpacity(), 1.0);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(desktop.phase(), OnboardingDesktopController::Phase::welcome);
    windows.removeScrim();
    windows.removeWelcome();
}

// The program from its first launch: welcome, story, titles, the flag once, the guide, the
// sheet; a restart shows neither.
TEST(OnboardingEndToEndTest, AFirstRunReachesTheShellsGuideAndALaterLaunchShowsNeither)
{
    StillMotion still;
    ShellStoreFixture f;
    f.store->userDefaults().remove(QString::fromLatin1(FirstShellGuideStore::completedKey));
    f.store->userDefaults().remove(QString::fromLatin1(OnboardingModel::completedKey));
    auto account = AccountSessionController::unconfigured();
    {
        PallamoApp::Options options;
        options.observesSystemSleep = false;
        options.account = account.get();
        PallamoApp app(*f.store, options);
        app.start();
        settle();
        MainWindow* window = app.mainWindow();
        ASSERT_TRUE(window->isShowingOnboarding());
        EXPECT_FALSE(app.delegate().isRuntimeActive());
        OnboardingDesktopController* controller = app.onboarding();
        ASSERT_NE(controller, nullptr);
        // In the main window (offscreen, Wayland, X11 without a compositor), else in its own.
        OnboardingWelcomeMotionView* welcome = app.onboardingHost()->welcome();
        if (welcome) {
            EXPECT_TRUE(app.onboardingHost()->isShowingWelcome());
            EXPECT_LE(window->width(), 800);
        } else {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (auto* scene = top->findChild<OnboardingWelcomeMotionView*>(); scene && top->isVisible() && top != window)
                    welcome = scene;
            }
        }
        ASSERT_NE(welcome, nullptr);
        settle(300);
        shootScreen(QStringLiteral("e2e-welcome-desktop"));
        app.openSettings();
        EXPECT_FALSE(f.store->isSettingsPresented()) << "Ctrl+, does nothing during the first run";
        QTest::keyClick(welcome, Qt::Key_Return);
        QTest::keyClick(welcome, Qt::Key_Return);
        EXPECT_EQ(controller->phase(), OnboardingDesktopController::Phase::panel);
        settle(500);
        OnboardingView* flow = app.onboardingHost()->flow();
        ASSERT_NE(flow, nullptr);
        // The story's minimum, giving way (frame included) on a screen smaller than it.
        const QSize frame = window->frameGeometry().size() - window->geometry().size();
        const QSize room = window->screen()->availableGeometry().size() - frame;
        EXPECT_EQ(window->minimumSize(), QSize(1120, 620).boundedTo(room));
        shootScreen(QStringLiteral("e2e-story-desktop"));
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(flow->story()->continueButton(), Qt::LeftButton);
        ASSERT_EQ(flow->step(), OnboardingStep::accessibility);
        if (!flow->footerContinue()->isEnabled())
            QTest::mouseClick(flow->footerSkip(), Qt::LeftButton); // a session without a display
        else
            QTest::mouseClick(flow->footerContinue(), Qt::LeftButton);
        settle();
        EXPECT_FALSE(window->isShowingOnboarding());
        EXPECT_EQ(f.store->userDefaults().boolValue(QString::fromLatin1(OnboardingModel::completedKey)), true);
        EXPECT_TRUE(app.delegate().isRuntimeActive());
        AppShellView* shell = window->shell();
        ASSERT_NE(shell->firstShellGuideOverlay(), nullptr);
        QTest::mouseClick(shell->firstShellGuideOverlay()->actionButton(), Qt::LeftButton);
        QTest::mouseClick(shell->firstShellGuideOverlay()->actionButton(), Qt::LeftButton);
        settle();
        GettingStartedModal* sheet = shell->gettingStartedSheet();
        ASSERT_NE(sheet, nullptr);
        sheet->setExpandedTopicID(QStringLiteral("daily-review"));
        settle();
        QTest::mouseClick(sheet->actionButton(QStringLiteral("daily-review")), Qt::LeftButton);
        settle();
        EXPECT_EQ(f.store->selectedSection(), ShellSection::dailyShutdown);
        app.quit();
    }
    PallamoApp::Options options;
    options.observesSystemSleep = false;
    options.account = account.get();
    PallamoApp again(*f.store, options);
    again.start();
    settle();
    EXPECT_FALSE(again.mainWindow()->isShowingOnboarding());
    EXPECT_EQ(again.onboarding(), nullptr);
    EXPECT_EQ(again.mainWindow()->shell()->firstShellGuideOverlay(), nullptr);
    again.quit();
}

} // namespace
