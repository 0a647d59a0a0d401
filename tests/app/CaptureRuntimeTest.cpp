#include "app/CaptureRuntime.h"

#include "capture/ActivityCaptureService.h"
#include "persistence/SQLiteZedeRiviRepository.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Without a display the runtime still opens the database and runs the service, whose
// status names the missing session; nothing invented is stored.
TEST(CaptureRuntimeTest, StartsCaptureOnTheDatabaseAndStoresNothingWithoutADisplay)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("Pallamo/pallamo.sqlite"));
    {
        const QString socket = folder.filePath(QStringLiteral("pallamo/browser-tabs.sock"));
        CaptureRuntime runtime({ path, X11WindowSystem::Environment { QString(), false }, socket });
        ASSERT_TRUE(runtime.start());
        // The browser extension's host can reach the running capture.
        QLocalSocket host;
        host.connectToServer(socket);
        EXPECT_TRUE(host.waitForConnected(2000));
        EXPECT_FALSE(runtime.unavailableReason());
        ASSERT_NE(runtime.service(), nullptr);
        EXPECT_TRUE(runtime.service()->isStarted());
        EXPECT_TRUE(runtime.start()); // a second start keeps the running service
        EXPECT_FALSE(runtime.service()->status().isRunning);
        EXPECT_TRUE(runtime.service()->status().lastError.has_value());
        runtime.stop();
    }
    ASSERT_TRUE(QFile::exists(path));
    SQLiteZedeRiviRepository repository(path);
    EXPECT_TRUE(repository
            .loadActivityEvents(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC),
                QDateTime::currentDateTimeUtc().addDays(1))
            .empty());
}

TEST(CaptureRuntimeTest, ADatabaseThatCannotOpenIsReportedAndNothingRuns)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("pallamo.sqlite"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x')); // not a database
    file.close();

    CaptureRuntime runtime({ path, X11WindowSystem::Environment { QString(), false }, std::nullopt });
    EXPECT_FALSE(runtime.start());
    ASSERT_TRUE(runtime.unavailableReason());
    EXPECT_FALSE(runtime.unavailableReason()->isEmpty());
    EXPECT_EQ(runtime.service(), nullptr);
    runtime.stop(); // safe without a service
}

} // namespace
