#pragma once

#include "core/CapturedActivityEvent.h"

#include <QDateTime>

// A captured event with the part of it that lies inside a block. Refers to the caller's
// event, which outlives the work the overlap is used in.
struct CapturedActivityOverlap {
    const CapturedActivityEvent* event = nullptr;
    QDateTime start;
    QDateTime end;

    double seconds() const { return static_cast<double>(start.msecsTo(end)) / 1000.0; }
};
