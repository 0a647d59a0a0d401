#pragma once

#include <QDateTime>

// A span of time that includes both ends. The lower bound never lies after the upper.
struct ClosedDateRange {
    QDateTime lowerBound;
    QDateTime upperBound;

    bool contains(const QDateTime& moment) const { return lowerBound <= moment && moment <= upperBound; }

    friend bool operator==(const ClosedDateRange&, const ClosedDateRange&) = default;
};
