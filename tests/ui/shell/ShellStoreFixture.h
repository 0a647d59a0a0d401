#pragma once

#include "app/preferences/PreferenceSuites.h"
#include "app/store/AppStore.h"
#include "persistence/SQLiteZedeRiviRepository.h"

#include <QTemporaryDir>

#include <memory>

// A store over a database in a temporary folder, in-memory preferences, a fixed clock
// (5 March 2025, 10:42 in Shanghai) and no capture; the first run and the first shell's guide
// are behind the user (tests of them remove their flags).
struct ShellStoreFixture {
    QTemporaryDir folder;
    Calendar calendar { QStringLiteral("Asia/Shanghai") };
    QDateTime now = *calendar.date(2025, 3, 5, 10, 42, 0);
    std::shared_ptr<PreferenceSuites> preferences = PreferenceSuites::inMemory();
    // Each reading of the clock moves it on by this much (0: a still clock).
    int clockStepMs = 0;
    std::unique_ptr<AppStore> store;

    // Capture samples through `sample` when one is given (the test takes each sample).
    ActivityCaptureService::SampleFunction sample;

    explicit ShellStoreFixture(ActivityCaptureService::SampleFunction sampler = {})
        : sample(std::move(sampler))
    {
        store = std::make_unique<AppStore>(environment());
        store->userDefaults().setValue(QStringLiteral("gettingStarted.firstShellGuide.v1.completed"), true);
        store->userDefaults().setValue(QStringLiteral("pallamo.onboarding.completed"), true);
    }

    // The program started again on the same file and preferences.
    void restart()
    {
        store.reset();
        store = std::make_unique<AppStore>(environment());
    }

    AppStore::Environment environment()
    {
        AppStore::Environment e;
        const QString path = folder.filePath(QStringLiteral("pallamo.sqlite"));
        // The file's day ranges in the store's zone, as the program's share the system's.
        e.openRepository = [this, path] {
            SQLiteZedeRiviRepository::Environment environment;
            environment.calendar = [this] { return calendar; };
            return std::make_shared<SQLiteZedeRiviRepository>(path, environment);
        };
        e.preferences = preferences;
        e.clock = [this] { return now = now.addMSecs(clockStepMs); };
        e.calendar = [this] { return calendar; };
        e.startsCapture = static_cast<bool>(sample);
        if (sample)
            e.sample = sample;
        return e;
    }

    QDateTime local(int y, int m, int d, int h = 0, int mi = 0) const { return *calendar.date(y, m, d, h, mi); }

    // Adds a block to the shown day and stores it.
    TimeBlock addBlock(const QDateTime& start, std::optional<QDateTime> end, TimeBlockState state)
    {
        TimeBlock block;
        block.id = QUuid::createUuid();
        block.startAt = start;
        block.endAt = end;
        block.title = QStringLiteral("写周报");
        block.state = state;
        TodayZedeRiviViewState day = store->timeline().todayFlow();
        day.blocks.push_back(block);
        store->timeline().setTodayFlow(day);
        store->repository()->save(store->timeline().todayFlow());
        return block;
    }
};
