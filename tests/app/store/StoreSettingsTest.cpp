#include "StoreTestSupport.h"

#include "app/onboarding/OnboardingTitleAccess.h"
#include "app/onboarding/OnboardingTitleAccessSource.h"
#include "app/preferences/PreferenceStore.h"
#include "app/store/SettingsDefaults.h"

#include <QDir>
#include <QSignalSpy>

namespace {

SettingsViewState build(const PreferenceStore& userDefaults, const PreferenceStore& standard,
    SettingsDefaults::DataPlace place
    = { QStringLiteral("/home/ada/.local/share/Pallamo/pallamo.sqlite"), QStringLiteral("/home/ada") })
{
    SettingsPermissions::Probe probe;
    probe.session = SettingsPermissions::Session::x11;
    return SettingsDefaults::make(userDefaults, standard, probe, place, randomIdentifier);
}

TEST(SettingsDefaults, EmptyPreferencesGiveTheDefaults)
{
    PreferenceStore empty;
    const auto s = build(empty, empty);
    EXPECT_EQ(s.notch.topStatusPresentation, TopStatusPresentation::notch);
    EXPECT_TRUE(s.notch.showNotch);
    EXPECT_EQ(s.notch.menuBarDisplayStyle, MenuBarDisplayStyle::iconAndStatus);
    EXPECT_TRUE(s.notch.hoverExpand);
    EXPECT_DOUBLE_EQ(s.notch.hoverEntryDelay, 0.15);
    EXPECT_FALSE(s.notch.compactAlwaysOnTop);
    EXPECT_FALSE(s.visualContext.enabled);
    EXPECT_TRUE(s.ai.includeWindowTitleClues);
    EXPECT_EQ(s.permissions[1].state, PermissionState::off); // no consent yet
    EXPECT_EQ(s.dataStorage.dataLocation, QStringLiteral("本地 · ~/.local/share/Pallamo"));
    EXPECT_EQ(s.about.dbPath, QStringLiteral("~/.local/share/Pallamo/pallamo.sqlite"));
    EXPECT_EQ(s.rules.size(), 6U);
    EXPECT_EQ(s.shortcuts.size(), 5U);
    EXPECT_EQ(s.menuBar.size(), 5U);
}

TEST(SettingsDefaults, StoredValuesAreReadStrictly)
{
    const struct {
        const char* key;
        PreferenceValue value;
        std::function<bool(const SettingsViewState&)> holds;
        const char* what;
    } cases[] = {
        { "pallamo.notch.hover-entry-delay", 0.05,
            [](const auto& s) { return s.notch.hoverEntryDelay == 0.1; }, "0.05 -> 0.1" },
        { "pallamo.notch.hover-entry-delay", 0.1,
            [](const auto& s) { return s.notch.hoverEntryDelay == 0.1; }, "0.1 stays" },
        { "pallamo.notch.hover-entry-delay", 2.5,
            [](const auto& s) { return s.notch.hoverEntryDelay == 1.0; }, "2.5 -> 1.0" },
        { "pallamo.notch.hover-entry-delay", std::int64_t(1),
            [](const auto& s) { return s.notch.hoverEntryDelay == 1.0; }, "whole 1" },
        { "pallamo.notch.hover-entry-delay", QStringLiteral("0.3"),
            [](const auto& s) { return s.notch.hoverEntryDelay == 0.15; }, "digits as text" },
        { "pallamo.top-status.presentation", QStringLiteral("hidden"),
            [](const auto& s) {
                return s.notch.topStatusPresentation == TopStatusPresentation::hidden && !s.notch.showNotch;
            },
            "hidden" },
        { "pallamo.top-status.presentation", QStringLiteral("menubar"),
            [](const auto& s) {
                return s.notch.topStatusPresentation == TopStatusPresentation::notch && s.notch.showNotch;
            },
            "menubar in lower case" },
        { "pallamo.top-status.menu-bar-style", QStringLiteral("icononly"),
            [](const auto& s) { return s.notch.menuBarDisplayStyle == MenuBarDisplayStyle::iconAndStatus; },
            "icononly in lower case" },
        { "pallamo.top-status.menu-bar-style", QStringLiteral("iconOnly"),
            [](const auto& s) { return s.notch.menuBarDisplayStyle == MenuBarDisplayStyle::iconOnly; },
            "iconOnly" },
        { "pallamo.notch.hover-expand", QStringLiteral("false"),
            [](const auto& s) { return s.notch.hoverExpand; }, "flag as text" },
        { "pallamo.notch.hover-expand", false, [](const auto& s) { return !s.notch.hoverExpand; }, "false" },
        { "pallamo.notch.compact-always-on-top", std::int64_t(1),
            [](const auto& s) { return s.notch.compactAlwaysOnTop; }, "loose flag" },
        { "pallamo.visual-context.enabled", QStringLiteral("true"),
            [](const auto& s) { return !s.visualContext.enabled; }, "consent as text" },
        { "pallamo.visual-context.enabled", true,
            [](const auto& s) {
                return s.visualContext.enabled && s.permissions[1].state == PermissionState::on;
            },
            "consent" },
        { "pallamo.ai.window-title-clues.allowed", QStringLiteral("no"),
            [](const auto& s) { return s.ai.includeWindowTitleClues; }, "clues as text" },
        { "pallamo.ai.window-title-clues.allowed", false,
            [](const auto& s) { return !s.ai.includeWindowTitleClues; }, "clues refused" },
    };
    for (const auto& c : cases) {
        PreferenceStore store;
        store.setValue(QString::fromLatin1(c.key), c.value);
        EXPECT_TRUE(c.holds(build(store, store))) << c.what;
    }
}

TEST(SettingsDefaults, TheArgumentSuiteCarriesTopStatusAndTheStandardOneTheConsents)
{
    PreferenceStore argument;
    PreferenceStore standard;
    argument.setValue(QStringLiteral("pallamo.top-status.presentation"), QStringLiteral("hidden"));
    argument.setValue(QStringLiteral("pallamo.visual-context.enabled"), true);
    argument.setValue(QStringLiteral("pallamo.ai.window-title-clues.allowed"), false);
    standard.setValue(QStringLiteral("pallamo.top-status.presentation"), QStringLiteral("menuBar"));
    const auto s = build(argument, standard);
    EXPECT_EQ(s.notch.topStatusPresentation, TopStatusPresentation::hidden);
    EXPECT_FALSE(s.visualContext.enabled);
    EXPECT_TRUE(s.ai.includeWindowTitleClues);
}

TEST(SettingsDefaults, TwoBuildsDifferOnlyInIdentifiersAndPlacesAreWrittenWithTilde)
{
    PreferenceStore empty;
    auto first = build(empty, empty);
    auto second = build(empty, empty);
    EXPECT_NE(first.permissions[0].id, second.permissions[0].id);
    EXPECT_NE(first.rules[0].id, second.rules[0].id);
    for (auto* s : { &first, &second }) {
        for (auto& row : s->permissions)
            row.id = {};
        for (auto& row : s->ignoreItems)
            row.id = {};
        for (auto& row : s->rules)
            row.id = {};
        for (auto& row : s->suggestions)
            row.id = {};
        for (auto& row : s->shortcuts)
            row.id = {};
        for (auto& row : s->menuBar)
            row.id = {};
    }
    EXPECT_EQ(first, second);

    EXPECT_EQ(build(empty, empty, { std::nullopt, QStringLiteral("/home/ada") }).dataStorage.dataLocation,
        QStringLiteral("本地 · 不可用"));
    // A place outside home keeps its path; a home that is only a prefix is not home.
    EXPECT_EQ(build(empty, empty, { QStringLiteral("/srv/p/pallamo.sqlite"), QStringLiteral("/home/ada") })
                  .dataStorage.dataLocation,
        QStringLiteral("本地 · /srv/p"));
    EXPECT_EQ(SettingsDefaults::homeRelative(QStringLiteral("/home/adam/x"), QStringLiteral("/home/ada")),
        QStringLiteral("/home/adam/x"));
}

class StoreSettingsTest : public StoreFixture { };

TEST_F(StoreSettingsTest, PermissionRowsFollowEachCaptureStatusChange)
{
    auto store = makeStore();
    const auto titles = [&] { return store->settings().settings().permissions[0]; };
    EXPECT_EQ(titles().state, PermissionState::on);

    ActivityCaptureStatus status;
    status.access = ActivityCaptureAccess::limited;
    status.sessionProblem = CaptureSessionProblem::gnomeExtensionNotEnabled;
    store->timeline().applyActivityCaptureStatusUpdate(status);
    EXPECT_EQ(titles().state, PermissionState::off);
    EXPECT_TRUE(titles().detail.contains(QStringLiteral("注销并重新登录后生效")));
    EXPECT_EQ(store->timeline().activityCaptureStatus().sessionProblem, CaptureSessionProblem::gnomeExtensionNotEnabled);

    status.sessionProblem = CaptureSessionProblem::waylandWindowUnreadable;
    store->timeline().applyActivityCaptureStatusUpdate(status);
    EXPECT_EQ(titles().state, PermissionState::unavailable);

    status.sessionProblem.reset();
    store->timeline().applyActivityCaptureStatusUpdate(status);
    EXPECT_EQ(titles().state, PermissionState::on);
}

TEST_F(StoreSettingsTest, CaptureServiceReportsItsProblemKind)
{
    AppStore::Environment e = environment();
    bool hidden = true;
    e.sample = [&](const QDateTime& at, double, bool) -> ActivitySample {
        if (hidden)
            return CaptureSessionProblem::kwinScriptUnavailable;
        ActivitySnapshot snapshot;
        snapshot.identity = ActivityIdentity { CapturedActivityEventType::appActive, appName, appName,
            QString(), std::nullopt, std::nullopt };
        snapshot.suggestedStartAt = at;
        snapshot.appName = appName;
        snapshot.access = ActivityCaptureAccess::available;
        return snapshot;
    };
    AppStore store(e);
    EXPECT_EQ(store.timeline().activityCaptureStatus().sessionProblem, CaptureSessionProblem::kwinScriptUnavailable);
    EXPECT_EQ(store.settings().settings().permissions[0].state, PermissionState::off);
    hidden = false;
    store.settings().recheckPermissions();
    EXPECT_EQ(store.settings().settings().permissions[0].state, PermissionState::on);
}

// The first run's title step, waiting for titles, re-reads at each capture status change and
// notices the grant at capture's next sample without sampling or writing itself.
TEST_F(StoreSettingsTest, TheTitleStepFollowsCapturesOwnSamples)
{
    AppStore::Environment e = environment();
    bool hidden = true;
    int samples = 0;
    const auto sampleOf = e.sample;
    e.sample = [&](const QDateTime& at, double idle, bool visual) -> ActivitySample {
        ++samples;
        if (hidden)
            return CaptureSessionProblem::kwinScriptUnavailable;
        return sampleOf(at, idle, visual);
    };
    e.session = [] { return SettingsPermissions::Session::wayland; };
    AppStore store(e);
    OnboardingTitleAccess titles(OnboardingTitleAccessSource::forStore(store));
    ASSERT_EQ(titles.state(), OnboardingTitleAccess::State::notGranted);
    QSignalSpy changes(&titles, &OnboardingTitleAccess::changed);
    const int before = samples;

    clock = clock.addSecs(5);
    store.timeline().activityCaptureService()->captureNow(); // still hidden: nothing to say
    EXPECT_EQ(changes.count(), 0);
    hidden = false;
    clock = clock.addSecs(5);
    store.timeline().activityCaptureService()->captureNow();
    EXPECT_EQ(titles.state(), OnboardingTitleAccess::State::granted);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(samples - before, 2) << "only capture's own samples";

    hidden = true;
    clock = clock.addSecs(5);
    store.timeline().activityCaptureService()->captureNow();
    EXPECT_EQ(titles.state(), OnboardingTitleAccess::State::notGranted) << "a lost source is said too";
}

TEST_F(StoreSettingsTest, TopStatusSettersWriteOnlyTheirKeys)
{
    auto store = makeStore();
    auto& defaults = preferences->standard();
    store->settings().updateTopStatusPresentation(TopStatusPresentation::notch); // already so
    EXPECT_FALSE(defaults.contains(QStringLiteral("pallamo.top-status.presentation")));
    store->settings().updateTopStatusPresentation(TopStatusPresentation::menuBar);
    EXPECT_FALSE(store->settings().settings().notch.showNotch);
    EXPECT_EQ(
        defaults.stringValue(QStringLiteral("pallamo.top-status.presentation")), QStringLiteral("menuBar"));
    store->settings().updateMenuBarDisplayStyle(MenuBarDisplayStyle::iconOnly);
    EXPECT_EQ(defaults.stringValue(QStringLiteral("pallamo.top-status.menu-bar-style")),
        QStringLiteral("iconOnly"));
    EXPECT_FALSE(defaults.contains(QStringLiteral("pallamo.notch.hover-expand")));
    store->settings().updateTopStatusPresentation(TopStatusPresentation::notch);
    EXPECT_TRUE(store->settings().settings().notch.showNotch);
    EXPECT_EQ(store->settings().settings().notch.menuBarDisplayStyle, MenuBarDisplayStyle::iconOnly);
}

TEST_F(StoreSettingsTest, ClearingTodaySaysWhetherItWorked)
{
    auto store = makeStore();
    clock = clock.addSecs(30);
    store->timeline().activityCaptureService()->captureNow();
    EXPECT_TRUE(store->timeline().clearTodayCapturedEvents());
    // What was captured before is gone; capture samples again at once.
    for (const auto& event :
        store->repository()->loadActivityEvents(clock.addSecs(-3600), clock.addSecs(3600)))
        EXPECT_GE(event.startedAt, clock);
    rawSQL(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON activity_events BEGIN SELECT RAISE(ABORT, "
                          "'disk says no'); END;"));
    clock = clock.addSecs(30);
    store->timeline().activityCaptureService()->captureNow();
    EXPECT_FALSE(store->timeline().clearTodayCapturedEvents());
    EXPECT_TRUE(store->persistenceState().isSaveFailed());
}

TEST_F(StoreSettingsTest, OpeningAChapterPresentsTheSettingsAndNamesIt)
{
    auto store = makeStore();
    const ShellSection before = store->selectedSection();
    int requests = 0;
    QObject::connect(&store->settings(), &SettingsStore::requestedSettingsCategoryChanged, [&] {
        if (store->settings().requestedSettingsCategory())
            ++requests;
    });
    store->settings().openSettings(SettingsCategory::recordingPrivacy);
    store->settings().openSettings(SettingsCategory::recordingPrivacy);
    EXPECT_TRUE(store->isSettingsPresented());
    EXPECT_EQ(store->selectedSection(), before);
    EXPECT_EQ(requests, 2);
}

} // namespace
