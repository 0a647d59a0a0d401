#pragma once

#include <QDateTime>

// A span of time from `start` up to `end`; `end` belongs to what follows.
struct DateInterval {
    QDateTime start;
    QDateTime end;

    double durationSeconds() const { return static_cast<double>(start.msecsTo(end)) / 1000.0; }
    bool contains(const QDateTime& moment) const { return start <= moment && moment < end; }

    friend bool operator==(const DateInterval&, const DateInterval&) = default;
};
