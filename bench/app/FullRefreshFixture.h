#pragma once

#include "app/preferences/PreferenceSuites.h"
#include "app/store/AppStore.h"
#include "core/DefaultThemes.h"
#include "core/StableID.h"
#include "core/ZedeRiviDayBoundary.h"
#include "persistence/LocalSQLiteDatabase.h"
#include "persistence/SQLiteZedeRiviRepository.h"

#include "../timeline/RealisticDay.h"
#include "../timeline/SyntheticDay.h"
#include "../support/CapturedBenchDay.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <optional>
#include <random>
#include <stdexcept>

namespace FullRefreshFixture {

// The benchmarks' working day with the applications' Linux window classes.
inline std::vector<CapturedActivityEvent> syntheticDay(int count, const QDateTime& dayStart)
{
    return BenchDay::syntheticDay(count, dayStart, BenchDay::linuxTasks());
}

using CapturedDay = CapturedBenchDay::Named;

inline std::optional<CapturedDay> capturedDay() { return CapturedBenchDay::named(); }

// The benches' calendar: Shanghai, or the captured day's zone.
inline const Calendar& shanghai() { return CapturedBenchDay::calendar(); }

// A database holding the day's events, written once per size (one write per event is slow).
inline QString eventsDatabase(int count, bool realistic, const std::vector<CapturedActivityEvent>& events,
    const SQLiteZedeRiviRepository::Environment& environment)
{
    static QTemporaryDir templates;
    const QString path = templates.filePath(QStringLiteral("events-%1-%2.sqlite").arg(count).arg(realistic));
    if (!QFile::exists(path)) {
        SQLiteZedeRiviRepository repository(path, environment);
        for (const CapturedActivityEvent& e : events)
            repository.appendActivityEvent(e);
        LocalSQLiteDatabase(path, SQLiteOpenMode::readWrite, nullptr)
            .executeBatch(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);"));
    }
    return path;
}

// A store over a temporary database that holds one day of `count` events (the benches' own
// day, or the realistic one with the previous night's tail), with today loaded once and
// every tenth block reviewed by the user.
struct HeavyDay {
    QTemporaryDir folder;
    QDateTime clock;
    std::unique_ptr<AppStore> store;
    std::vector<CapturedActivityEvent> templates; // the day's last two events
    std::optional<CapturedActivityEvent> open; // the event appendNextEvent left open
    quint32 appended = 0;

    // `reusesWork` off: the repository reads and writes whole, as before it kept anything.
    // `adjust` may change the store's environment before it is made. `captured`: that day's
    // file instead of a generated day (`count` and `realistic` are then not used).
    explicit HeavyDay(int count, bool realistic = false, bool reusesWork = true,
        const std::function<void(AppStore::Environment&)>& adjust = {},
        const std::optional<CapturedDay>& captured = std::nullopt)
    {
        const QString path = folder.filePath(QStringLiteral("pallamo.sqlite"));
        const SQLiteZedeRiviRepository::Environment environment { [this] { return clock; },
            [] { return shanghai(); }, nullptr, reusesWork };
        if (captured) {
            LocalSQLiteDatabase(captured->file, SQLiteOpenMode::readOnlyUntouched, nullptr).backup(path);
            const auto range = CapturedBenchDay::range(*captured);
            const auto events = CapturedBenchDay::events(path, *captured, environment);
            clock = std::min(events.back().endedAt.value_or(events.back().startedAt).addSecs(30),
                range.end.addSecs(-3600));
            templates = { events.back(), events.size() > 1 ? events[events.size() - 2] : events.back() };
        } else {
            const QDateTime dayStart(QDate(2025, 3, 4), QTime(23, 0), Qt::UTC); // 07:00 in Shanghai
            const QDateTime midnight(QDate(2025, 3, 4), QTime(16, 0), Qt::UTC); // 00:00 in Shanghai
            const auto events
                = realistic ? BenchDay::realisticDay(count, 20250306, midnight) : syntheticDay(count, dayStart);
            clock = events.back().startedAt.addSecs(30);
            templates = { events.back(), events[events.size() - 2] };
            QFile::copy(eventsDatabase(count, realistic, events, environment), path);
        }
        AppStore::Environment env;
        env.openRepository
            = [path, environment] { return std::make_shared<SQLiteZedeRiviRepository>(path, environment); };
        env.preferences = PreferenceSuites::inMemory();
        env.clock = [this] { return clock; };
        env.calendar = [] { return shanghai(); };
        env.startsCapture = false;
        if (adjust)
            adjust(env);
        store = std::make_unique<AppStore>(std::move(env));
        auto flow = store->timeline().todayFlow();
        flow.themes = DefaultTodayData::themes();
        store->timeline().setTodayFlow(std::move(flow));
        refresh();
        const auto blocks = store->timeline().todayFlow().blocks;
        for (size_t i = 0; i < blocks.size(); i += 10)
            store->timeline().confirmBlock(blocks[i].id);
    }

    // The activity of the last minute as capture writes it: the open event closed and a new
    // one of another application (the day's last two take turns) written; then the minute's
    // refresh follows.
    void appendNextEvent()
    {
        const auto& repository = store->repository();
        CapturedActivityEvent closing = open ? *open : templates[0];
        if (!open)
            closing.startedAt = clock.addSecs(-60);
        closing.endedAt = clock;
        repository->appendActivityEvent(closing);
        CapturedActivityEvent next = templates[(++appended) % 2];
        next.id = QUuid(0x5E000000u, 0, 0, 0, 0, 0, 0, static_cast<uchar>(appended >> 24),
            static_cast<uchar>(appended >> 16), static_cast<uchar>(appended >> 8), static_cast<uchar>(appended));
        next.startedAt = clock;
        next.endedAt.reset();
        repository->appendActivityEvent(next);
        open = next;
    }

    // The full refresh itself, called directly: the intake's focus feed, refresh policy and
    // status publishing around it are left out.
    void refresh()
    {
        clock = clock.addSecs(61);
        store->timeline().reloadCapturedActivityEvents(clock);
    }

    // A finished block with a finished neighbour after it.
    std::optional<QUuid> blockWithNextNeighbour() const
    {
        for (const TimeBlock& b : store->timeline().todayFlow().blocks) {
            if (store->timeline().mergeableNextBlock(b.id))
                return b.id;
        }
        return std::nullopt;
    }
};

} // namespace FullRefreshFixture
