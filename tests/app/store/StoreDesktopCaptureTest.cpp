#include "StoreTestSupport.h"

#include "capture/ActivityCaptureService.h"

#include <QLocalSocket>

namespace {

// With the desktop's own sampler the store opens the browser extension's socket and wires
// the visual context; without a display nothing invented is stored.
class StoreDesktopCaptureTest : public StoreFixture {};

TEST_F(StoreDesktopCaptureTest, TheDesktopSamplerListensForTheBrowserHostAndStoresNothingWithoutADisplay)
{
    const QByteArray display = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    const QString socket = home.filePath(QStringLiteral("pallamo/browser-tabs.sock"));
    AppStore::Environment env = environment();
    env.sample = {};
    env.browserSocketPath = socket;
    {
        AppStore store(env);
        ASSERT_NE(store.timeline().activityCaptureService(), nullptr);
        EXPECT_TRUE(store.timeline().activityCaptureService()->isStarted());
        QLocalSocket host;
        host.connectToServer(socket);
        EXPECT_TRUE(host.waitForConnected(2000));
        EXPECT_FALSE(store.timeline().activityCaptureService()->status().isRunning);
        EXPECT_TRUE(store.timeline().activityCaptureService()->status().lastError.has_value());
    }
    if (!display.isEmpty())
        qputenv("DISPLAY", display);
    SQLiteZedeRiviRepository repository(databasePath(), repositoryEnvironment());
    EXPECT_TRUE(repository
                    .loadActivityEvents(
                        QDateTime::fromMSecsSinceEpoch(0, Qt::UTC), QDateTime::currentDateTimeUtc().addYears(5))
                    .empty());
}

} // namespace
