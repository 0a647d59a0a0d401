#pragma once

#include "core/ActivityCaptureStatus.h"

#include <ostream>

// Readable failure messages for the records the capture tests compare.
inline void PrintTo(const ActivityCaptureStatus& status, std::ostream* out)
{
    *out << "{running=" << status.isRunning << " access=" << Json::enumName(status.access).toStdString()
         << " last=" << (status.lastCapturedAt ? status.lastCapturedAt->toString(Qt::ISODateWithMs).toStdString() : "-")
         << " error=" << (status.lastError ? status.lastError->toStdString() : "-") << "}";
}

inline void PrintTo(const QDateTime& moment, std::ostream* out)
{
    *out << moment.toString(Qt::ISODateWithMs).toStdString();
}
