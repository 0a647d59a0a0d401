#pragma once

#include "ReviewFixtures.h"

#include "app/preferences/PreferenceSuites.h"
#include "app/store/AppStore.h"
#include "capture/ActivitySnapshot.h"
#include "core/DefaultTodayData.h"
#include "persistence/LocalSQLiteDatabase.h"
#include "persistence/SQLiteZedeRiviRepository.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A store over a real database in a temporary folder, a fixed clock the test moves and a
// fake sampler that reports whatever activity the test sets.
class StoreOnDisk : public ::testing::Test {
protected:
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("pallamo.sqlite"));
    QDateTime clock = Review::at(9, 0);
    ActivitySnapshot activity = app(QStringLiteral("Code"), QStringLiteral("merge.cpp"));
    bool repositoryOpens = true;
    // Anything a test adds to the store's environment before it is built.
    std::function<void(AppStore::Environment&)> adjustEnvironment;
    std::unique_ptr<AppStore> store;

    static ActivitySnapshot app(const QString& name, const QString& title)
    {
        ActivitySnapshot s;
        s.identity = ActivityIdentity { CapturedActivityEventType::appActive, name, name.toLower(), title,
            std::nullopt, std::nullopt };
        s.appName = name;
        s.bundleId = name.toLower();
        s.windowTitle = title;
        s.access = ActivityCaptureAccess::available;
        return s;
    }

    SQLiteZedeRiviRepository::Environment repositoryEnvironment()
    {
        return { [this] { return clock; }, [] { return Review::shanghai(); }, nullptr };
    }

    std::shared_ptr<SQLiteZedeRiviRepository> openRepository()
    {
        return std::make_shared<SQLiteZedeRiviRepository>(path, repositoryEnvironment());
    }

    // The store started at 09:00 with the default projects on its day.
    void startAtNineWithTheDefaultProjects()
    {
        clock = Review::at(9, 0);
        start();
        auto flow = store->timeline().todayFlow();
        flow.themes = DefaultTodayData::themes();
        store->timeline().setTodayFlow(flow);
    }

    // The same on the finer profile.
    void startFinerDayAtNine()
    {
        startAtNineWithTheDefaultProjects();
        store->timeline().setTimeBlockGranularity(TimeBlockGranularityProfile::finer);
    }

    void start(bool capture = false)
    {
        AppStore::Environment env;
        env.openRepository = [this]() -> std::shared_ptr<SQLiteZedeRiviRepository> {
            if (!repositoryOpens)
                throw std::runtime_error("database is locked by another program");
            return openRepository();
        };
        env.preferences = PreferenceSuites::inMemory();
        env.sample = [this](const QDateTime& now, double, bool) -> ActivitySample {
            ActivitySnapshot s = activity;
            s.suggestedStartAt = now;
            return s;
        };
        env.clock = [this] { return clock; };
        env.calendar = [] { return Review::shanghai(); };
        env.startsCapture = capture;
        // The learning cache and traces stay inside this test's folder.
        env.projectLearningDirectory = folder.filePath(QStringLiteral("learning"));
        if (adjustEnvironment)
            adjustEnvironment(env);
        store = std::make_unique<AppStore>(std::move(env));
    }

    // The start-up load of today.
    void loadToday()
    {
        store->timeline().loadZedeRiviDay(
            ZedeRiviDayBoundary::identifier(clock, Review::shanghai()), clock, Review::shanghai());
    }

    // A full refresh as the capture intake runs it, a minute after the last.
    void fullRefresh(int afterSeconds = 61)
    {
        clock = clock.addSecs(afterSeconds);
        store->timeline().reloadCapturedActivityEvents(clock);
    }

    void appendEvent(const QString& name, const QDateTime& start, const QDateTime& end,
        const QString& appName, const QString& title)
    {
        CapturedActivityEvent e;
        e.id = Review::id(name);
        e.startedAt = start;
        e.endedAt = end;
        e.appName = appName;
        e.bundleId = appName.toLower();
        e.windowTitle = title;
        openRepository()->appendActivityEvent(e);
    }

    // Writes of blocks fail with `message` until healed.
    void breakBlockWrites(const QString& message = QStringLiteral("disk is full"))
    {
        LocalSQLiteDatabase db(path, SQLiteOpenMode::readWrite, nullptr);
        db.executeBatch(
            QStringLiteral(
                "CREATE TRIGGER break_insert BEFORE INSERT ON time_blocks BEGIN SELECT RAISE(ABORT, '")
            + message + QStringLiteral("'); END;"));
    }
    void healBlockWrites()
    {
        LocalSQLiteDatabase db(path, SQLiteOpenMode::readWrite, nullptr);
        db.executeBatch(QStringLiteral("DROP TRIGGER IF EXISTS break_insert;"));
    }

    std::vector<TimeBlock> storedBlocks()
    {
        const auto day = ZedeRiviDayBoundary::rangeContaining(clock, Review::shanghai());
        return openRepository()->loadTimeBlocks(day.start, day.end);
    }

    const TimeBlock* shown(const QUuid& id) const
    {
        for (const TimeBlock& b : store->timeline().todayFlow().blocks) {
            if (b.id == id)
                return &b;
        }
        return nullptr;
    }
};
