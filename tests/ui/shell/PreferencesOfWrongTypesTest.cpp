// The program started over a preferences file it wrote back with entries of the wrong types and
// an earlier run's database, with capture recording: the top panel's pill says the store
// unavailable only when it is. Through the application object, the real store and a real file.
#include "ShellSettle.h"
#include "ShellStoreFixture.h"

#include "app/account/AccountSessionController.h"
#include "app/onboarding/OnboardingDesktopController.h"
#include "capture/ActivitySnapshot.h"
#include "core/StorageProblem.h"
#include "persistence/LocalSQLiteDatabase.h"
#include "persistence/SQLiteRow.h"
#include "platform/linux/desktop/ReducedMotion.h"
#include "support/DatabaseLogSyncs.h"
#include "ui/notch/NotchSurfaceWidget.h"
#include "ui/onboarding/OnboardingButton.h"
#include "ui/onboarding/OnboardingStoryView.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/onboarding/OnboardingWelcomeScene.h"
#include "ui/onboarding/OnboardingWindowHost.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/PallamoApp.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

namespace {

ActivitySample editorSample(const QDateTime& at, double, bool)
{
    ActivitySnapshot s;
    s.access = ActivityCaptureAccess::available;
    s.appName = QStringLiteral("Editor");
    s.bundleId = QStringLiteral("editor");
    s.windowTitle = QStringLiteral("notes.md");
    s.identity = ActivityIdentity { CapturedActivityEventType::appActive, *s.appName, *s.bundleId, *s.windowTitle,
        std::nullopt, std::nullopt };
    s.suggestedStartAt = at;
    return s;
}

// Every key the program reads.
const char* const readKeys[] = {
    "pallamo.onboarding.completed",
    "gettingStarted.firstShellGuide.v1.completed",
    "gettingStarted.completedTopicIDs",
    "pallamo.startup.last-opened-at",
    "pallamo.time-block.granularity",
    "pallamo.visual-context.enabled",
    "pallamo.ai.window-title-clues.allowed",
    "pallamo.notch.compact-always-on-top",
    "pallamo.notch.hover-expand",
    "pallamo.notch.hover-entry-delay",
    "pallamo.top-status.presentation",
    "pallamo.top-status.menu-bar-style",
    "pallamo.focus.sound-enabled",
    "pallamo.focus.selected-duration",
    "pallamo.focus.selected-sound",
    "focus.currentIntention",
    "pallamo.globalShortcutDefaultsVersion",
    "pallamo.shortcut.newTodo",
    "pallamo.shortcut.quickTimeBlockNote",
    "pallamo.dayPlan.calendarSources",
    "pallamo.dayPlan.morningClear",
    "pallamo.dayPlan.morningClearDay",
    "pallamo.dayPlan.selfReminder",
    "pallamo.dayPlan.selfReminder.collapsed",
    "GlobalCapturePanel.quickNoteTopLeftX",
    "GlobalCapturePanel.quickNoteTopLeftY",
    "codex.completionReminders.enabled",
    "codex.desktopApplicationID",
    "globalRightContextRailCollapsed",
    "globalRightContextRailHasManualPreference",
    "globalRightContextRailDiscoveryLaunchCount",
    "globalRightContextRailDiscoveryProcessID",
    "pallamo.ivra.wiring",
};

// The top panel's pill, as drawn.
QString pill()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* surface = qobject_cast<NotchSurfaceWidget*>(top);
        if (!surface)
            surface = top->findChild<NotchSurfaceWidget*>();
        if (surface)
            return surface->compactTitle();
    }
    return {};
}

// An earlier run's day in the fixture's file, then a preferences file in `config` where every key
// the program reads (but the first-run flag, for a welcome) holds `form`, and the store over both.
void startOver(ShellStoreFixture& f, const QTemporaryDir& config, const QByteArray& form, bool welcome)
{
    if (auto* capture = f.store->timeline().activityCaptureService())
        takeSamples(f, *capture, 3, 5);
    f.store.reset();
    QByteArray text = "{";
    for (const char* key : readKeys) {
        if (welcome && QByteArray(key) == "pallamo.onboarding.completed")
            continue;
        text += (text.size() == 1 ? "\n    \"" : ",\n    \"") + QByteArray(key) + "\": " + form;
    }
    text += "\n}\n";
    QFile out(config.filePath(QStringLiteral("preferences.json")));
    if (out.open(QIODevice::WriteOnly))
        out.write(text);
    out.close();
    f.preferences = std::make_shared<PreferenceSuites>(config.path());
    f.now = f.now.addSecs(600);
    f.store = std::make_unique<AppStore>(f.environment());
}

// Where the file's recorded activity ends (stored times sort as they read).
QString recordedUntil(const ShellStoreFixture& f)
{
    LocalSQLiteDatabase file(f.folder.filePath(QStringLiteral("pallamo.sqlite")), SQLiteOpenMode::readOnly, nullptr);
    QString latest;
    file.query(QStringLiteral("SELECT MAX(ended_at) FROM activity_events"), {},
        [&](const SQLiteRow& row) { latest = row.text(0).value_or(QString()); });
    return latest;
}

// Through the welcome to the shell, as a new user goes.
void walkThroughWelcome(PallamoApp& app)
{
    ASSERT_NE(app.onboarding(), nullptr);
    OnboardingWelcomeMotionView* scene = app.onboardingHost()->welcome();
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* found = top->findChild<OnboardingWelcomeMotionView*>(); !scene && found && top->isVisible())
            scene = found;
    }
    ASSERT_NE(scene, nullptr);
    QTest::keyClick(scene, Qt::Key_Return);
    QTest::keyClick(scene, Qt::Key_Return);
    settleShell();
    OnboardingView* flow = app.onboardingHost()->flow();
    ASSERT_NE(flow, nullptr);
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(flow->story()->continueButton(), Qt::LeftButton);
    QTest::mouseClick(flow->footerContinue()->isEnabled() ? flow->footerContinue() : flow->footerSkip(), Qt::LeftButton);
    settleShell();
    ASSERT_TRUE(app.delegate().isRuntimeActive());
}

struct StillMotion {
    StillMotion() { ReducedMotion::setOverride(true); }
    ~StillMotion() { ReducedMotion::setOverride(std::nullopt); }
};

// Each entry of the wrong type reads as its default and is written back as it was; the events
// reach the file, and nothing says they are not saved, before the welcome, in it or after.
TEST(PreferencesOfWrongTypes, NeverTellTheStoreUnavailableWhileTheFileIsWritten)
{
    StillMotion still;
    const QByteArray forms[] = {
        R"({"type": "string", "value": 15})",
        R"({"type": "bool", "value": "true"})",
        R"({"type": "integer", "value": 1.5})",
        R"({"type": "double", "value": [1]})",
        R"({"type": "date", "value": "yesterday"})",
        R"({"type": "strings", "value": [1, null]})",
        R"({"type": "bool"})",
        R"({"value": true})",
        R"("text")",
        R"(12)",
        R"(true)",
        R"([])",
        R"({})",
        R"(null)",
    };
    for (const bool welcome : { false, true }) {
        for (const QByteArray& form : forms) {
            SCOPED_TRACE(form.toStdString() + (welcome ? ", without the first-run flag" : ""));
            ShellStoreFixture f(editorSample);
            QTemporaryDir config;
            startOver(f, config, form, welcome);
            ASSERT_TRUE(f.store->userDefaults().isOpen());
            const QString before = recordedUntil(f);
            const auto saysNothingUnsaved = [&] {
                const ActivityCaptureStatus& status = f.store->timeline().activityCaptureStatus();
                EXPECT_FALSE(status.lastError.has_value()) << status.lastError.value_or(QString()).toStdString();
                EXPECT_FALSE(pill().startsWith(QStringLiteral("未保存"))) << pill().toStdString();
            };

            auto account = AccountSessionController::unconfigured();
            PallamoApp::Options options;
            options.observesSystemSleep = false;
            options.account = account.get();
            PallamoApp app(*f.store, options);
            app.start();
            settleShell();
            saysNothingUnsaved();
            if (welcome)
                walkThroughWelcome(app);
            auto* capture = f.store->timeline().activityCaptureService();
            ASSERT_NE(capture, nullptr);
            for (int sample = 0; sample < 4; ++sample) {
                SCOPED_TRACE(sample);
                takeSamples(f, *capture, 1, 5);
                saysNothingUnsaved();
            }
            EXPECT_FALSE(pill().isEmpty()) << "the top panel runs";
            EXPECT_GT(recordedUntil(f), before) << "capture's events reach the file";
            app.quit();

            QFile written(config.filePath(QStringLiteral("preferences.json")));
            ASSERT_TRUE(written.open(QIODevice::ReadOnly));
            const QByteArray text = written.readAll();
            EXPECT_TRUE(text.contains("\"pallamo.time-block.granularity\": " + form)) << text.toStdString();
            EXPECT_TRUE(text.contains("\"pallamo.ivra.wiring\": " + form)) << text.toStdString();
        }
    }
}

// What the pill says where events are not saved: a failed write is no unavailable store, and a
// store that never opened still says so.
TEST(PreferencesOfWrongTypes, ThePillSaysTheStoreUnavailableOnlyWhenItIs)
{
    const QByteArray form = R"({"type": "string", "value": 15})";
    auto account = AccountSessionController::unconfigured();
    PallamoApp::Options options;
    options.observesSystemSleep = false;
    options.account = account.get();

    {
        SCOPED_TRACE("the disk fails the log's syncs while the commits go through");
        ShellStoreFixture f(editorSample);
        QTemporaryDir config;
        startOver(f, config, form, false);
        PallamoApp app(*f.store, options);
        app.start();
        settleShell();
        auto* capture = f.store->timeline().activityCaptureService();
        ASSERT_NE(capture, nullptr);
        takeSamples(f, *capture, 2, 5);
        const QString before = recordedUntil(f);

        const int failedBefore = failedSyncs.load();
        failApartSyncs = true;
        // A sync fails on the log's thread; the sample after it tells it.
        const ActivityCaptureStatus& failing = f.store->timeline().activityCaptureStatus();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                takeSamples(f, *capture, 1, 5);
                return failing.lastError.has_value();
            },
            20000));
        EXPECT_GT(failedSyncs.load(), failedBefore);
        EXPECT_EQ(StorageProblems::causeOf(failing), StorageProblemCause::writeFailed)
            << failing.lastError.value_or(QString()).toStdString();
        EXPECT_EQ(pill().toStdString(), "未保存：写入数据库出错");
        EXPECT_FALSE(f.store->persistenceState().isUnavailable());
        EXPECT_GT(recordedUntil(f), before) << "the commits still reach the file";

        failApartSyncs = false;
        // Once a sync covers the writes made again, the words go.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                f.store->repository()->syncAppendedEvents();
                takeSamples(f, *capture, 1, 5);
                return !failing.lastError.has_value();
            },
            20000))
            << failing.lastError.value_or(QString()).toStdString();
        EXPECT_FALSE(pill().startsWith(QStringLiteral("未保存"))) << pill().toStdString();
        app.quit();
    }
    {
        SCOPED_TRACE("the file cannot be opened");
        ShellStoreFixture f(editorSample);
        QTemporaryDir config;
        startOver(f, config, form, false);
        f.store.reset();
        const QString database = f.folder.filePath(QStringLiteral("pallamo.sqlite"));
        for (const QString& name : { database, database + QStringLiteral("-wal"), database + QStringLiteral("-shm") })
            QFile::remove(name);
        ASSERT_TRUE(QDir().mkdir(database));
        // No earlier profile is found without the file: the flag says the first run is over.
        f.preferences->standard().setValue(QStringLiteral("pallamo.onboarding.completed"), true);
        f.store = std::make_unique<AppStore>(f.environment());
        ASSERT_TRUE(f.store->persistenceState().isUnavailable());
        PallamoApp app(*f.store, options);
        app.start();
        settleShell();
        EXPECT_EQ(f.store->timeline().activityCaptureStatus().lastError, QStringLiteral("活动没有保存：本地数据库不可用"));
        EXPECT_EQ(pill().toStdString(), "未保存：本地数据库不可用");
        app.quit();
    }
}

} // namespace
