#pragma once

#include "app/preferences/PreferenceSuites.h"
#include "app/store/AppStore.h"
#include "persistence/SQLiteZedeRiviRepository.h"

#include <QTemporaryDir>

#include <memory>

// A store over a database file in a temporary folder, at a fixed moment in Shanghai, with
// capture off. A second store over the same folder reads what the first one wrote.
class DrawerStoreFixture {
public:
    DrawerStoreFixture()
        : m_preferences(PreferenceSuites::inMemory())
    {
    }

    QString databasePath() const { return m_dir.filePath(QStringLiteral("pallamo.sqlite")); }
    QDateTime now = QDateTime::fromString(QStringLiteral("2026-03-05T02:00:00.000Z"), Qt::ISODateWithMs); // 10:00 local

    std::unique_ptr<AppStore> makeStore()
    {
        AppStore::Environment environment;
        const QString path = databasePath();
        environment.openRepository = [path] { return std::make_shared<SQLiteZedeRiviRepository>(path); };
        environment.preferences = m_preferences;
        environment.sample = [](const QDateTime&, double, bool) { return ActivitySample {}; };
        environment.clock = [this] { return now; };
        environment.calendar = [] { return Calendar(QStringLiteral("Asia/Shanghai")); };
        environment.startsCapture = false;
        return std::make_unique<AppStore>(std::move(environment));
    }

private:
    QTemporaryDir m_dir;
    std::shared_ptr<PreferenceSuites> m_preferences;
};
