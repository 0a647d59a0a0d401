#pragma once

#include <QDateTime>

#include <cmath>
#include <cstdint>

// Moments of the focus rules as milliseconds since 1970; stored moments keep milliseconds.
namespace FocusTime {

inline std::int64_t ms(const QDateTime& moment) { return moment.toMSecsSinceEpoch(); }

inline QDateTime fromMs(std::int64_t value) { return QDateTime::fromMSecsSinceEpoch(value, Qt::UTC); }

// Fractional seconds rounded to the nearest millisecond.
inline QDateTime fromSeconds(double seconds)
{
    return fromMs(static_cast<std::int64_t>(std::llround(seconds * 1000.0)));
}

inline double seconds(const QDateTime& moment) { return static_cast<double>(ms(moment)) / 1000.0; }

// The same text as StableID::secondsText ("%.3f" of the seconds) for a whole number of
// milliseconds, without going through printf.
inline QString secondsText(std::int64_t value)
{
    char buffer[32];
    char* end = buffer + sizeof buffer;
    char* p = end;
    const bool negative = value < 0;
    std::uint64_t magnitude
        = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    for (int i = 0; i < 3; ++i) {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    }
    *--p = '.';
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (negative)
        *--p = '-';
    return QString::fromLatin1(p, static_cast<qsizetype>(end - p));
}

} // namespace FocusTime
