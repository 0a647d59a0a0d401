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

} // namespace FocusTime
