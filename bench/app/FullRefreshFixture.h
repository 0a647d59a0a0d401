#pragma once

#include "app/preferences/PreferenceSuites.h"
#include "app/store/AppStore.h"
#include "capture/BrowserURLCapturePolicy.h"
#include "capture/BrowserURLResult.h"
#include "capture/CapturedEventMetadata.h"
#include "core/DefaultThemes.h"
#include "core/StableID.h"
#include "core/StoredTimestamp.h"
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

#include <sqlite3.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <optional>
#include <random>
#include <stdexcept>

namespace FullRefreshFixture {

// The benchmarks' working day with the applications' Linux window classes.
inline std::vector<CapturedActivityEvent> syntheticDay(int count, const QDateTime& dayStart)
{
    return BenchDay::syntheticDay(count, dayStart, BenchDay::linuxTasks());
}

// The metadata capture writes with each event on an X11 desktop, made by capture's own
// builders: a front application's sample (its process, a title from the window list, both
// permissions granted), a supported browser's tab address kept as its domain, an idle
// stretch at the program's threshold; every event but the open one was closed by the next.
inline void giveCaptureMetadata(std::vector<CapturedActivityEvent>& events)
{
    std::map<QString, qint32> processes;
    for (CapturedActivityEvent& e : events) {
        if (e.eventType == CapturedActivityEventType::idle) {
            e.metadata = CapturedEventMetadata::idleSample(120.0);
        } else {
            const QString app = e.appName.value_or(QString());
            // Each application keeps one process all day.
            const qint32 pid = processes.try_emplace(app, 1873 + 611 * static_cast<qint32>(processes.size()))
                                   .first->second;
            e.metadata = CapturedEventMetadata::activeSample(pid, QStringLiteral("core_graphics"), true, true);
            if (BrowserURLCapturePolicy::supportedBrowser(app, e.bundleId)) {
                BrowserTabAnswer answer;
                if (e.url)
                    answer.text = e.url->toString();
                else
                    answer.extensionNotConnected = true;
                const BrowserURLResult result = BrowserURLResult::fromAnswer(answer);
                e.metadata[CapturedEventMetadata::browserURLStatus] = result.status;
                if (result.url)
                    e.metadata[CapturedEventMetadata::urlPolicy] = QStringLiteral("domain_only");
            }
        }
        if (e.endedAt)
            e.metadata[CapturedEventMetadata::closedByTransition] = QStringLiteral("true");
    }
}

// The benches' realistic day as capture writes it.
inline std::vector<CapturedActivityEvent> realisticDay(int count, const QDateTime& midnight)
{
    auto events = BenchDay::realisticDay(count, 20250306, midnight);
    giveCaptureMetadata(events);
    return events;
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
            const auto events = realistic ? realisticDay(count, midnight) : syntheticDay(count, dayStart);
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
        // A day with capture's metadata marks the closing write as capture does.
        if (!closing.metadata.empty())
            closing.metadata[CapturedEventMetadata::closedByTransition] = QStringLiteral("true");
        repository->appendActivityEvent(closing);
        CapturedActivityEvent next = templates[(++appended) % 2];
        next.metadata.erase(CapturedEventMetadata::closedByTransition);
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

// The floor the minute's refresh is held to: the day's events read whole, every column of
// every row, through the sqlite3 C API on a connection kept open, as the repository's own
// query selects them. Nothing is decoded into events.
class DayEventsReader {
public:
    explicit DayEventsReader(const HeavyDay& day)
    {
        const QString path = day.folder.filePath(QStringLiteral("pallamo.sqlite"));
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw std::runtime_error("the day's file did not open");
        const auto range = ZedeRiviDayBoundary::rangeContaining(day.clock, shanghai());
        m_from = StoredTimestamp::format(range.start).toUtf8();
        m_to = StoredTimestamp::format(range.end).toUtf8();
    }
    ~DayEventsReader() { sqlite3_close_v2(m_db); }
    DayEventsReader(const DayEventsReader&) = delete;
    DayEventsReader& operator=(const DayEventsReader&) = delete;

    // Returns the bytes read, so that nothing is left out.
    std::size_t read()
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(m_db,
            "SELECT * FROM activity_events WHERE profile_id = 'local-profile' AND started_at < ?"
            " AND (ended_at IS NULL OR ended_at > ?) ORDER BY started_at ASC, rowid ASC",
            -1, &statement, nullptr);
        sqlite3_bind_text(statement, 1, m_to.constData(), static_cast<int>(m_to.size()), SQLITE_STATIC);
        sqlite3_bind_text(statement, 2, m_from.constData(), static_cast<int>(m_from.size()), SQLITE_STATIC);
        std::size_t bytes = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const int columns = sqlite3_column_count(statement);
            for (int c = 0; c < columns; ++c) {
                if (sqlite3_column_type(statement, c) == SQLITE_FLOAT) {
                    benchmark::DoNotOptimize(sqlite3_column_double(statement, c));
                    bytes += sizeof(double);
                    continue;
                }
                benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
                bytes += static_cast<std::size_t>(sqlite3_column_bytes(statement, c));
            }
        }
        sqlite3_finalize(statement);
        return bytes;
    }

private:
    sqlite3* m_db = nullptr;
    QByteArray m_from;
    QByteArray m_to;
};

inline double cpuSeconds(clockid_t clock)
{
    timespec t {};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The calling thread's CPU time; every thread's of the process.
inline double threadCpuSeconds() { return cpuSeconds(CLOCK_THREAD_CPUTIME_ID); }
inline double processCpuSeconds() { return cpuSeconds(CLOCK_PROCESS_CPUTIME_ID); }

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

} // namespace FullRefreshFixture
