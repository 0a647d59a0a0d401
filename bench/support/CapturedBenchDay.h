#pragma once

#include "core/Calendar.h"
#include "core/CapturedActivityEvent.h"
#include "core/ZedeRiviDayBoundary.h"
#include "persistence/SQLiteZedeRiviRepository.h"

#include <QDate>
#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

// A day captured on a desktop, measured instead of a generated one:
//   PALLAMO_BENCH_DAY=<database file> PALLAMO_BENCH_DAY_DATE=<yyyy-mm-dd>
//   [PALLAMO_BENCH_DAY_ZONE=<IANA zone of the capture, Asia/Shanghai when unset>]
// The day is the 03:00 day that begins on that date.
namespace CapturedBenchDay {

struct Named {
    QString file;
    QDate date;
};

inline std::optional<Named> named()
{
    const QString file = qEnvironmentVariable("PALLAMO_BENCH_DAY");
    const QDate date = QDate::fromString(qEnvironmentVariable("PALLAMO_BENCH_DAY_DATE"), Qt::ISODate);
    if (file.isEmpty() || !date.isValid())
        return std::nullopt;
    return Named { file, date };
}

// The benches' calendar: Shanghai, or the captured day's zone.
inline const Calendar& calendar()
{
    static const Calendar zone(qEnvironmentVariableIsEmpty("PALLAMO_BENCH_DAY_ZONE")
            ? QStringLiteral("Asia/Shanghai")
            : qEnvironmentVariable("PALLAMO_BENCH_DAY_ZONE"));
    return zone;
}

inline ZedeRiviDayRange range(const Named& day)
{
    const auto noon = calendar().date(day.date.year(), day.date.month(), day.date.day(), 12);
    if (!noon)
        throw std::runtime_error("PALLAMO_BENCH_DAY_DATE names no date");
    return ZedeRiviDayBoundary::range(*noon, calendar());
}

// The day's events, read from `path` (a copy of the named file, or the file itself: it is
// only read).
inline std::vector<CapturedActivityEvent> events(const QString& path, const Named& day,
    const SQLiteZedeRiviRepository::Environment& environment)
{
    const auto dayRange = range(day);
    SQLiteZedeRiviRepository reader(SQLiteZedeRiviRepository::ReadOnly { path }, environment);
    auto events = reader.loadActivityEventsOverlapping(dayRange.start, dayRange.end);
    if (events.empty())
        throw std::runtime_error("PALLAMO_BENCH_DAY holds no event on PALLAMO_BENCH_DAY_DATE");
    return events;
}

} // namespace CapturedBenchDay
