#include "app/diagnostics/DiagnosticBundleExporter.h"
#include "core/Json.h"
#include "core/StoredTimestamp.h"
#include "persistence/LocalSQLiteDatabase.h"
#include "persistence/SQLiteZedeRiviRepository.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// The diagnostic package over a year of capture: 100,000 events (one every ~5 minutes),
// packaged whole, and one day of it.
namespace {

constexpr int yearEvents = 100000;
const QDateTime yearStart = QDateTime(QDate(2024, 3, 3), QTime(0, 0), Qt::UTC);

struct YearDatabase {
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("pallamo.sqlite"));

    YearDatabase()
    {
        {
            SQLiteZedeRiviRepository schema(path);
        }
        LocalSQLiteDatabase db(path, SQLiteOpenMode::readWrite, nullptr);
        const int spacing = 365 * 86400 / yearEvents;
        db.transaction([&] {
            db.execute(
                "INSERT OR IGNORE INTO profiles VALUES ('local-profile', 'Local Profile', 'Asia/Shanghai',"
                " '2024-01-01T00:00:00.000Z', '2024-01-01T00:00:00.000Z')");
            for (int n = 0; n < yearEvents; ++n) {
                const QDateTime start = yearStart.addSecs(qint64(n) * spacing);
                db.execute(
                    "INSERT INTO activity_events (id, profile_id, event_type, started_at, ended_at, app_name,"
                    " bundle_id, window_title, metadata_json, created_at)"
                    " VALUES (?, 'local-profile', 'appActive', ?, ?, 'Code', 'code', ?, '{}', ?)",
                    { Json::uuidText(QUuid::createUuid()), StoredTimestamp::format(start),
                        StoredTimestamp::format(start.addSecs(spacing)),
                        QString::fromUtf8("周报 %1 - 飞书文档 - 项目复盘与下周计划").arg(n % 400),
                        StoredTimestamp::format(start) });
            }
        });
    }
};

void exportOnce(benchmark::State& state, const DiagnosticPackageScope& scope)
{
    YearDatabase year;
    QTemporaryDir out;
    DiagnosticBundleExporter exporter(year.path, scope, DiagnosticBundleExporter::Facts::current(), nullptr,
        QDateTime::currentDateTimeUtc(), out.filePath(QStringLiteral("staging")));
    int n = 0;
    for (auto _ : state) {
        const QString destination = out.filePath(QStringLiteral("package-%1.zip").arg(n++));
        if (exporter.exportTo(destination) != DiagnosticDatabaseStatus::included)
            state.SkipWithError("the database was not packaged");
        state.PauseTiming();
        QFile::remove(destination);
        state.ResumeTiming();
    }
}

} // namespace

static void BM_DiagnosticExportCompleteYear(benchmark::State& state)
{
    exportOnce(state, DiagnosticPackageScope::complete());
}
BENCHMARK(BM_DiagnosticExportCompleteYear)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

static void BM_DiagnosticExportOneDayOfAYear(benchmark::State& state)
{
    const QDateTime day = yearStart.addDays(200).addSecs(3 * 3600);
    exportOnce(state, DiagnosticPackageScope::selectedDay(day, day.addDays(1)));
}
BENCHMARK(BM_DiagnosticExportOneDayOfAYear)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The two database steps alone: the online backup of the year, and its reduction to a day.
static void BM_DiagnosticSnapshotSteps(benchmark::State& state)
{
    YearDatabase year;
    QTemporaryDir out;
    const bool reduce = state.range(0) == 1;
    const QDateTime day = yearStart.addDays(200).addSecs(3 * 3600);
    int n = 0;
    for (auto _ : state) {
        const QString copy = out.filePath(QStringLiteral("copy-%1.sqlite").arg(n++));
        if (reduce) {
            state.PauseTiming();
            DiagnosticBundleExporter::backupDatabase(year.path, copy);
            state.ResumeTiming();
            DiagnosticBundleExporter::limitSnapshot(copy, day, day.addDays(1));
        } else {
            DiagnosticBundleExporter::backupDatabase(year.path, copy);
        }
        state.PauseTiming();
        QFile::remove(copy);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DiagnosticSnapshotSteps)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({ "reduce" })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
