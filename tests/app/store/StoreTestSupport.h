#pragma once

#include "app/preferences/PreferenceSuites.h"
#include "app/store/AppStore.h"
#include "capture/ActivityIdentity.h"
#include "capture/ActivitySnapshot.h"
#include "persistence/LocalSQLiteDatabase.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "platform/linux/LaunchAtLoginService.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Full refreshes, as the store logs them: installed as the message handler, it counts them.
inline int fullRefreshesLogged = 0;
inline void countFullRefreshes(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (QByteArray(context.category) == "Pallamo.CaptureReconciliation"
        && message.startsWith(QLatin1String("full refresh")))
        ++fullRefreshesLogged;
}

// A store over a temporary home: its own database file, preferences in memory, an
// autostart folder of its own, a fixed clock and zone and a sampler that reports one
// application until told otherwise.
class StoreFixture : public ::testing::Test {
public:
    void SetUp() override { ASSERT_TRUE(home.isValid()); }

    QString databasePath() const { return home.filePath(QStringLiteral("data/Pallamo/pallamo.sqlite")); }

    SQLiteZedeRiviRepository::Environment repositoryEnvironment() const
    {
        SQLiteZedeRiviRepository::Environment environment;
        environment.clock = [this] { return clock; };
        environment.calendar = [] { return Calendar(QStringLiteral("UTC")); };
        return environment;
    }

    // Opens the database at its place; `afterOpen` may damage it before the store reads.
    AppStore::Environment environment(std::function<void(SQLiteZedeRiviRepository&)> afterOpen = {})
    {
        AppStore::Environment environment;
        environment.openRepository = [this, afterOpen] {
            auto repository = std::make_shared<SQLiteZedeRiviRepository>(databasePath(), repositoryEnvironment());
            if (afterOpen)
                afterOpen(*repository);
            return repository;
        };
        environment.preferences = preferences;
        environment.sample = [this](const QDateTime& at, double, bool) -> ActivitySample {
            ++sampleCount;
            ActivitySnapshot snapshot;
            snapshot.identity = ActivityIdentity { CapturedActivityEventType::appActive, appName,
                appName + QStringLiteral(".id"), QStringLiteral("Notes"), std::nullopt, std::nullopt };
            snapshot.suggestedStartAt = at;
            snapshot.appName = appName;
            snapshot.bundleId = appName + QStringLiteral(".id");
            snapshot.windowTitle = QStringLiteral("Notes");
            snapshot.access = ActivityCaptureAccess::available;
            return snapshot;
        };
        environment.clock = [this] { return clock; };
        environment.calendar = [] { return Calendar(QStringLiteral("UTC")); };
        environment.launchAtLogin = std::make_shared<XdgAutostartLaunchAtLoginService>(
            home.filePath(QStringLiteral("config/autostart")), QStringLiteral("/usr/bin/pallamo"));
        environment.session = [] { return SettingsPermissions::Session::x11; };
        environment.browserExtensionConnected = [] { return false; };
        environment.notificationServiceAvailable = [] { return true; };
        environment.databasePath = [this] { return std::optional<QString>(databasePath()); };
        environment.homePath = home.path();
        return environment;
    }

    std::unique_ptr<AppStore> makeStore(std::function<void(SQLiteZedeRiviRepository&)> afterOpen = {})
    {
        return std::make_unique<AppStore>(environment(std::move(afterOpen)));
    }

    // Runs raw SQL on the database file with foreign keys off.
    void rawSQL(const QString& script)
    {
        LocalSQLiteDatabase database(databasePath(), SQLiteOpenMode::readWrite, nullptr);
        database.executeBatch(QStringLiteral("PRAGMA foreign_keys = OFF;") + script);
    }

    static QByteArray fileHash(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }

    QTemporaryDir home;
    std::shared_ptr<PreferenceSuites> preferences = PreferenceSuites::inMemory();
    QDateTime clock = QDateTime(QDate(2026, 3, 5), QTime(10, 0), Qt::UTC);
    QString appName = QStringLiteral("Editor");
    int sampleCount = 0;
};
