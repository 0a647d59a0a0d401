#pragma once

#include "app/preferences/PreferenceSuites.h"
#include "app/store/AppStore.h"
#include "core/ZedeRiviDayBoundary.h"
#include "persistence/SQLiteZedeRiviRepository.h"

#include <QTemporaryDir>

#include <memory>

// A store over a database file in a temporary folder, at a moment the test sets, in
// Shanghai, with capture off. A second store over the same folder reads what the first wrote.
class DrawerStoreFixture {
public:
    static Calendar calendar() { return Calendar(QStringLiteral("Asia/Shanghai")); }
    // A local time on 5 March 2026 in Shanghai (UTC+8).
    static QDateTime at(int hour, int minute)
    {
        return QDateTime::fromString(QStringLiteral("2026-03-05T00:00:00.000Z"), Qt::ISODateWithMs)
            .addSecs((hour - 8) * 3600 + minute * 60);
    }

    QDateTime now = at(10, 0);

    QString databasePath() const { return m_dir.filePath(QStringLiteral("pallamo.sqlite")); }

    std::shared_ptr<SQLiteZedeRiviRepository> openRepository()
    {
        return std::make_shared<SQLiteZedeRiviRepository>(
            databasePath(), SQLiteZedeRiviRepository::Environment { [this] { return now; }, &calendar, nullptr });
    }

    std::unique_ptr<AppStore> makeStore()
    {
        AppStore::Environment environment;
        environment.openRepository = [this] { return openRepository(); };
        environment.preferences = m_preferences;
        environment.sample = [](const QDateTime&, double, bool) { return ActivitySample {}; };
        environment.clock = [this] { return now; };
        environment.calendar = &calendar;
        environment.startsCapture = false;
        return std::make_unique<AppStore>(std::move(environment));
    }

    void loadToday(AppStore& store)
    {
        store.timeline().loadZedeRiviDay(ZedeRiviDayBoundary::identifier(now, calendar()), now, calendar());
    }

private:
    QTemporaryDir m_dir;
    std::shared_ptr<PreferenceSuites> m_preferences = PreferenceSuites::inMemory();
};
