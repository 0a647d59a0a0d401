#include "app/focus/FocusSoundOutput.h"
#include "app/focus/FocusStore.h"
#include "app/preferences/PreferenceSuites.h"
#include "app/store/AppStore.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/ShellPages.h"
#include "ui/today/NativeTimelineScrollView.h"
#include "ui/today/NativeTimelineSnapshot.h"
#include "ui/today/TodayScreen.h"

#include <QApplication>
#include <QDir>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include "ui/drawer/DrawerScreenshotSupport.h"

#include <gtest/gtest.h>

namespace {

class SilentSound : public FocusSoundOutput {
public:
    void play(SoundMode) override { }
    void stop() override { }
    void setControl(float, float) override { }
};

QDateTime at(int h, int m) { return QDateTime(QDate(2026, 3, 5), QTime(h, m), Qt::UTC); }

void append(SQLiteZedeRiviRepository& repository, CapturedActivityEventType type, const QDateTime& from,
    const QDateTime& to, const QString& app)
{
    CapturedActivityEvent e;
    e.id = QUuid::createUuid();
    e.eventType = type;
    e.startedAt = from;
    e.endedAt = to;
    e.appName = app;
    e.bundleId = app == QLatin1String("Visual Studio Code") ? QStringLiteral("code") : app.toLower();
    e.windowTitle = QStringLiteral("focus.cpp");
    repository.appendActivityEvent(e);
}

} // namespace

// Renders the day with a manual session, an inferred one and breaks, the status bar with a
// paused session and the drawer's focus detail, over the real store and database, and checks
// what each picture shows; with PALLAMO_SCREENSHOT_DIR set (scripts/screenshot-focus) the
// images are written there.
TEST(FocusScreenshots, TimelineStatusBarAndDrawer)
{
    DrawerScreenshotSupport::prepareApplication();

    QTemporaryDir home;
    const QString path = home.filePath(QStringLiteral("pallamo.sqlite"));
    QDateTime clock = at(9, 0);
    const Calendar utc(QStringLiteral("UTC"));
    {
        SQLiteZedeRiviRepository repository(path);
        append(repository, CapturedActivityEventType::appActive, at(9, 0), at(10, 0),
            QStringLiteral("Visual Studio Code"));
        append(repository, CapturedActivityEventType::idle, at(10, 0), at(10, 20), QStringLiteral("Idle"));
        append(repository, CapturedActivityEventType::appActive, at(10, 20), at(10, 40),
            QStringLiteral("Visual Studio Code"));
        append(repository, CapturedActivityEventType::appActive, at(10, 40), at(10, 50),
            QStringLiteral("Firefox"));
        append(repository, CapturedActivityEventType::appActive, at(10, 50), at(11, 30),
            QStringLiteral("Visual Studio Code"));
    }
    AppStore::Environment e;
    e.openRepository = [path] { return std::make_shared<SQLiteZedeRiviRepository>(path); };
    e.preferences = PreferenceSuites::inMemory();
    e.clock = [&clock] { return clock; };
    e.calendar = [utc] { return utc; };
    e.startsCapture = false;
    e.focusSound = std::make_shared<SilentSound>();
    AppStore store(e);

    clock = at(10, 20);
    store.focus().selectFocusDuration(FocusDuration::m45);
    store.focus().startFocus(clock, FocusLaunchContext { QStringLiteral("重构专注计时"), std::nullopt });
    clock = at(10, 50);
    store.focus().endFocus(clock);
    const QUuid manualID = store.focus().focus().lastEndedSession->id;
    clock = at(10, 55);
    store.focus().startManualBreak(clock);
    clock = at(11, 0);
    store.focus().endManualBreak(clock);
    clock = at(11, 5);
    store.focus().selectFocusDuration(FocusDuration::m25);
    store.focus().startFocus(clock, std::nullopt);
    clock = at(11, 20);
    store.focus().pauseFocus(clock);
    clock = at(11, 30);
    store.timeline().reloadCapturedActivityEvents(clock);
    store.timeline().selectFocusSession(manualID);

    // The first shell's guide is behind this user, so its dim layer does not cover the day.
    store.userDefaults().setValue(QStringLiteral("gettingStarted.firstShellGuide.v1.completed"), true);
    AppShellView shell(store, ShellPages::standard());
    shell.resize(1440, 900);
    shell.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shell));
    DrawerScreenshotSupport::finishMotion(&shell);
    if (auto* today = shell.findChild<TodayScreen*>()) {
        today->timeline()->verticalScrollBar()->setValue(static_cast<int>(NativeTimelineGeometry::y(
            at(8, 40), today->snapshot().dayStart, today->timeline()->pixelsPerHour())));
    }
    DrawerScreenshotSupport::finishMotion(&shell);
    DrawerScreenshotSupport::expectScreen(
        &shell, QStringLiteral("focus-day-manual-selected.png"), { QStringLiteral("手动开始") }, false);

    for (const auto& session : store.timeline().todayFlow().focusSessions) {
        if (session.inferredSession()) {
            store.timeline().selectFocusSession(session.id());
            break;
        }
    }
    DrawerScreenshotSupport::finishMotion(&shell);
    DrawerScreenshotSupport::expectScreen(
        &shell, QStringLiteral("focus-day-inferred-selected.png"), { QStringLiteral("Visual Studio Code") }, false);
}
