#include "StoreTestSupport.h"
#include "app/recommendation/ProjectLearningStore.h"
#include "app/weekplan/WeekPlanStore.h"

#include "app/timeline/TimeBlockEvidenceProjectionClock.h"

#include <QDir>

namespace {

class StoreOperationsTest : public StoreFixture {
public:
    TimeBlock addBlock(AppStore& store, QDateTime start, std::optional<QDateTime> end, TimeBlockState state)
    {
        TimeBlock block;
        block.id = QUuid::createUuid();
        block.startAt = std::move(start);
        block.endAt = std::move(end);
        block.state = state;
        block.title = QStringLiteral("Work");
        auto flow = store.timeline().todayFlow();
        flow.blocks.push_back(block);
        store.timeline().setTodayFlow(flow);
        return block;
    }
};

TEST_F(StoreOperationsTest, QuickNoteIsTrimmedSavedAndAnUnknownBlockChangesNothing)
{
    auto store = makeStore();
    const auto block = addBlock(*store, clock.addSecs(-3600), clock.addSecs(-600), TimeBlockState::confirmed);
    store->repository()->save(store->timeline().todayFlow());

    EXPECT_TRUE(store->timeline().updateTimeBlockUserNote(block.id, QStringLiteral("  looked at logs \n")));
    EXPECT_EQ(store->repository()->loadTimeBlock(block.id)->userNote, QStringLiteral("looked at logs"));
    EXPECT_TRUE(store->timeline().updateTimeBlockUserNote(block.id, QStringLiteral(" \n ")));
    EXPECT_FALSE(store->timeline().todayFlow().blocks.front().userNote);
    EXPECT_FALSE(store->repository()->loadTimeBlock(block.id)->userNote);
    EXPECT_FALSE(store->timeline().updateTimeBlockUserNote(QUuid::createUuid(), QStringLiteral("x")));
}

TEST_F(StoreOperationsTest, QuickCaptureRequestsReplaceAndClearEachOther)
{
    auto store = makeStore();
    store->requestGlobalDayPlanComposer(DayPlanDestination::task, std::nullopt);
    ASSERT_TRUE(store->globalCaptureRequest() && store->globalCaptureRequest()->asTodo());
    store->requestTimeBlockNote(std::nullopt);
    EXPECT_FALSE(store->globalCaptureRequest());

    const auto block = addBlock(*store, clock.addSecs(-1800), std::nullopt, TimeBlockState::recording);
    store->requestCurrentTimeBlockNote(clock);
    ASSERT_TRUE(store->globalCaptureRequest() && store->globalCaptureRequest()->asTimeBlockNote());
    EXPECT_EQ(store->globalCaptureRequest()->asTimeBlockNote()->blockID, block.id);
    EXPECT_EQ(store->globalCaptureRequest()->asTimeBlockNote()->anchor, clock);
    store->requestCurrentTimeBlockNote(clock.addSecs(-7200)); // before every block
    EXPECT_FALSE(store->globalCaptureRequest());
}

TEST_F(StoreOperationsTest, PausingEndsTheEventOnceAndResumingSamplesAtOnce)
{
    auto store = makeStore();
    int statusChanges = 0;
    QObject::connect(&store->timeline(), &TimelineStore::activityCaptureStatusChanged, [&] { ++statusChanges; });
    clock = clock.addSecs(20);
    store->timeline().pauseTracking();
    EXPECT_TRUE(store->timeline().isTrackingPaused());
    EXPECT_FALSE(store->timeline().activityCaptureStatus().isRunning);
    EXPECT_FALSE(store->timeline().activityCaptureService()->currentDraftID());
    const int afterFirstPause = statusChanges;
    store->timeline().pauseTracking();
    EXPECT_EQ(statusChanges, afterFirstPause);
    const auto events = store->repository()->loadActivityEvents(clock.addSecs(-60), clock.addSecs(60));
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(events.front().endedAt, clock);

    const int samplesBefore = sampleCount;
    store->timeline().resumeTracking();
    EXPECT_EQ(sampleCount, samplesBefore + 1);
    store->timeline().resumeTracking(); // not paused: still an immediate sample
    EXPECT_EQ(sampleCount, samplesBefore + 2);
    EXPECT_TRUE(store->timeline().activityCaptureStatus().isRunning);
}

TEST_F(StoreOperationsTest, MenuBarToggleCountsEveryPressAndSwitchesBothWays)
{
    auto store = makeStore();
    store->timeline().toggleTrackingFromMenuBar();
    EXPECT_TRUE(store->timeline().isTrackingPaused());
    store->timeline().toggleTrackingFromMenuBar();
    EXPECT_FALSE(store->timeline().isTrackingPaused());
    EXPECT_EQ(store->timeline().notchMenuBarSignals().menuBarPauseResume, 2);
}

TEST_F(StoreOperationsTest, OpeningTheCurrentBlockSelectsTheRecordingOneOrNothing)
{
    auto store = makeStore();
    store->selectShellSection(ShellSection::weekPlan, clock, store->calendar());
    addBlock(*store, clock.addSecs(-3600), clock.addSecs(-3000), TimeBlockState::skipped);
    store->timeline().openCurrentZedeRiviBlockFromNotch();
    EXPECT_EQ(store->selectedSection(), ShellSection::zedeRivi);
    EXPECT_TRUE(store->timeline().selectedTimeBlockIDs().empty());
    EXPECT_EQ(store->timeline().notchMenuBarSignals().notchOpenCurrentBlock, 1);

    const auto other = addBlock(*store, clock.addSecs(-2900), clock.addSecs(-2000), TimeBlockState::confirmed);
    const auto recording = addBlock(*store, clock.addSecs(-600), std::nullopt, TimeBlockState::recording);
    store->timeline().setPrimaryTimeBlockSelection(other.id);
    store->timeline().openCurrentZedeRiviBlockFromMenuBar();
    EXPECT_EQ(store->timeline().selectedTimeBlockIDs(), (std::set<QUuid> { recording.id }));
    EXPECT_EQ(store->timeline().todayFlow().selectedBlockId, recording.id);
    EXPECT_EQ(store->timeline().notchMenuBarSignals().menuBarOpenZedeRivi, 1);
}

TEST_F(StoreOperationsTest, SettingsOverlayLeavesTheSectionAndRecordsPublishesTheLatestStatus)
{
    auto store = makeStore();
    store->selectShellSection(ShellSection::weekPlan, clock, store->calendar());
    store->selectShellSection(ShellSection::settings, clock, store->calendar());
    EXPECT_EQ(store->selectedSection(), ShellSection::weekPlan);
    EXPECT_TRUE(store->isSettingsPresented());
    EXPECT_EQ(store->weekPlan().weekPlanMode(), WeekPlanMode::plan);

    // The start's next sample drafts today's recording block and publishes the status with it;
    // after that a status that only moves the last capture time waits for the records section.
    clock = clock.addSecs(5);
    store->timeline().activityCaptureService()->captureNow();
    EXPECT_EQ(store->timeline().activityCaptureStatus(), store->timeline().latestActivityCaptureStatus());
    clock = clock.addSecs(5);
    store->timeline().activityCaptureService()->captureNow();
    EXPECT_NE(store->timeline().activityCaptureStatus().lastCapturedAt, store->timeline().latestActivityCaptureStatus().lastCapturedAt);
    store->selectShellSection(ShellSection::records, clock, store->calendar());
    EXPECT_EQ(store->timeline().activityCaptureStatus(), store->timeline().latestActivityCaptureStatus());
    EXPECT_TRUE(store->isSettingsPresented());
}

TEST_F(StoreOperationsTest, VisualContextConsentIsWrittenOnceAndTheSecondRequestOpensSettings)
{
    auto store = makeStore();
    auto& defaults = preferences->standard();
    store->settings().setVisualContextEnabled(false);
    EXPECT_FALSE(defaults.contains(QStringLiteral("pallamo.visual-context.enabled")));

    store->settings().requestVisualContextPermission();
    EXPECT_TRUE(store->settings().requestedVisualContextPermissionThisSession());
    EXPECT_FALSE(store->isSettingsPresented());
    store->settings().requestVisualContextPermission();
    EXPECT_TRUE(store->isSettingsPresented());

    store->settings().setVisualContextEnabled(true);
    EXPECT_EQ(defaults.boolValue(QStringLiteral("pallamo.visual-context.enabled")), true);
    const auto permission = std::find_if(store->settings().settings().permissions.begin(), store->settings().settings().permissions.end(),
        [](const PermissionItem& item) { return item.kind == PermissionKind::screenRecording; });
    ASSERT_NE(permission, store->settings().settings().permissions.end());
    EXPECT_EQ(permission->state, PermissionState::on);
}

TEST_F(StoreOperationsTest, WithoutWindowImagesTheVisualContextRowSaysWhyWhateverTheConsent)
{
    AppStore::Environment wayland = environment();
    wayland.session = [] { return SettingsPermissions::Session::wayland; };
    AppStore store(wayland);
    store.settings().setVisualContextEnabled(true);
    store.settings().recheckPermissions();
    const auto permission = std::find_if(store.settings().settings().permissions.begin(), store.settings().settings().permissions.end(),
        [](const PermissionItem& item) { return item.kind == PermissionKind::screenRecording; });
    ASSERT_NE(permission, store.settings().settings().permissions.end());
    EXPECT_EQ(permission->state, PermissionState::unavailable);
    EXPECT_EQ(permission->detail, QStringLiteral("Wayland 会话不向其他应用提供窗口画面，视觉上下文只能在 X11 会话中使用"));
}

TEST_F(StoreOperationsTest, NotchSettingsClampTheDelayAndWriteOnlyWhatChanged)
{
    auto store = makeStore();
    auto& defaults = preferences->standard();
    store->settings().updateNotchSettings([](NotchSettings& s) { s.hoverEntryDelay = 0.05; });
    EXPECT_DOUBLE_EQ(store->settings().settings().notch.hoverEntryDelay, 0.1);
    EXPECT_EQ(defaults.doubleValue(QStringLiteral("pallamo.notch.hover-entry-delay")), 0.1);
    store->settings().updateNotchSettings([](NotchSettings& s) { s.hoverEntryDelay = 1.5; });
    EXPECT_EQ(defaults.doubleValue(QStringLiteral("pallamo.notch.hover-entry-delay")), 1.0);
    EXPECT_FALSE(defaults.contains(QStringLiteral("pallamo.top-status.presentation")));

    store->settings().updateNotchSettings([](NotchSettings& s) {
        s.topStatusPresentation = TopStatusPresentation::menuBar;
        s.showNotch = false;
    });
    EXPECT_EQ(defaults.stringValue(QStringLiteral("pallamo.top-status.presentation")), QStringLiteral("menuBar"));
    EXPECT_FALSE(defaults.contains(QStringLiteral("pallamo.notch.hover-expand")));
}

TEST_F(StoreOperationsTest, GranularityAlreadyInEffectWritesNothing)
{
    auto store = makeStore();
    auto& defaults = preferences->standard();
    store->timeline().updateTimeBlockGranularity(TimeBlockGranularityProfile::moreContinuous);
    EXPECT_FALSE(defaults.contains(QStringLiteral("pallamo.time-block.granularity")));
    store->timeline().updateTimeBlockGranularity(TimeBlockGranularityProfile::finer);
    EXPECT_EQ(store->timeline().timeBlockGranularity(), TimeBlockGranularityProfile::finer);
    EXPECT_EQ(defaults.stringValue(QStringLiteral("pallamo.time-block.granularity")), QStringLiteral("finer"));
}

TEST_F(StoreOperationsTest, LoginItemIsAnAutostartEntryAndDisablingAlwaysRemovesIt)
{
    auto store = makeStore();
    const QString entry = home.filePath(QStringLiteral("config/autostart/pallamo.desktop"));
    EXPECT_EQ(store->settings().launchAtLoginStatus(), LaunchAtLoginStatus::disabled);
    store->settings().setLaunchAtLoginEnabled(true);
    EXPECT_EQ(store->settings().launchAtLoginStatus(), LaunchAtLoginStatus::enabled);
    EXPECT_FALSE(store->settings().launchAtLoginError());
    ASSERT_TRUE(QFile::exists(entry));

    // A hidden entry reads as disabled; disabling still removes it.
    {
        QFile file(entry);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nExec=/usr/bin/pallamo\nHidden=true\n");
    }
    store->settings().recheckLaunchAtLogin();
    EXPECT_EQ(store->settings().launchAtLoginStatus(), LaunchAtLoginStatus::disabled);
    store->settings().setLaunchAtLoginEnabled(false);
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_EQ(store->settings().launchAtLoginStatus(), LaunchAtLoginStatus::disabled);
}

TEST_F(StoreOperationsTest, AnUnwritableAutostartFolderIsUnavailableAndEnablingReportsTheError)
{
    const QString folder = home.filePath(QStringLiteral("config/autostart"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (QFileInfo(folder).isWritable())
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    auto store = makeStore();
    EXPECT_EQ(store->settings().launchAtLoginStatus(), LaunchAtLoginStatus::unavailable);
    store->settings().setLaunchAtLoginEnabled(true);
    EXPECT_TRUE(store->settings().launchAtLoginError());
    EXPECT_EQ(store->settings().launchAtLoginStatus(), LaunchAtLoginStatus::unavailable);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(StoreOperationsTest, AppCategoryIsSavedReachesTheCatalogAndBadLabelsAreRefused)
{
    auto store = makeStore();
    const AppCategoryIdentity identity { EventLabelRecognitionRuleMatchKind::bundle, QStringLiteral("org.example.tool") };
    const auto revision = store->timeline().evidenceProjectionClock().revision();
    EXPECT_TRUE(store->settings().setAppCategory(TimeBlockLabel::coding, identity));
    EXPECT_GT(store->timeline().evidenceProjectionClock().revision(), revision);
    EXPECT_EQ(store->settings().appCategoryCatalog().assignment(std::nullopt, QStringLiteral("org.example.tool")).label,
        TimeBlockLabel::coding);
    EXPECT_FALSE(store->settings().appCategorySaveError());
    EXPECT_EQ(store->persistenceState(), PersistenceState::active());

    EXPECT_FALSE(store->settings().setAppCategory(TimeBlockLabel::breakTime, identity));
    EXPECT_EQ(store->settings().appCategorySaveError(), QStringLiteral("类别未保存，请重试。"));
    EXPECT_EQ(store->persistenceState(),
        PersistenceState::saveFailed(QStringLiteral("App category must use a selectable Label.")));
    // The stored rule is untouched, and a successful change clears its own failure.
    EXPECT_EQ(store->settings().appCategoryCatalog().assignment(std::nullopt, QStringLiteral("org.example.tool")).label,
        TimeBlockLabel::coding);
    EXPECT_TRUE(store->settings().setAppCategory(std::nullopt, identity));
    EXPECT_EQ(store->persistenceState(), PersistenceState::active());
    EXPECT_FALSE(store->settings().appCategoryCatalog().assignment(std::nullopt, QStringLiteral("org.example.tool")).isPersonal);
}

TEST_F(StoreOperationsTest, AppCategoryWithoutStorageIsRefusedWithItsMessage)
{
    auto env = environment();
    env.openRepository = []() -> std::shared_ptr<SQLiteZedeRiviRepository> { throw std::runtime_error("gone"); };
    AppStore store(env);
    EXPECT_FALSE(store.settings().setAppCategory(TimeBlockLabel::coding,
        AppCategoryIdentity { EventLabelRecognitionRuleMatchKind::app, QStringLiteral("tool") }));
    EXPECT_EQ(store.settings().appCategorySaveError(), QStringLiteral("类别未保存，请重试。"));
}

TEST_F(StoreOperationsTest, ProjectLearningRestartsOnlyWhenTheDaysProjectsChange)
{
    auto store = makeStore();
    const int before = store->projectLearning().projectLearningPreparationCount();
    auto flow = store->timeline().todayFlow();
    flow.now = flow.now.addSecs(5);
    store->timeline().setTodayFlow(flow);
    EXPECT_EQ(store->projectLearning().projectLearningPreparationCount(), before);
    flow.themes.push_back(Theme { QUuid::createUuid(), QStringLiteral("New"), ThemeColorToken::unconfirmed, false });
    store->timeline().setTodayFlow(flow);
    // Learning is off until loaded on (generation -1 on a fresh file is not the case: it loaded).
    EXPECT_EQ(store->projectLearning().projectLearningPreparationCount(), before + (store->projectLearning().projectLearningConfiguration().generation >= 0 ? 1 : 0));
}

} // namespace
