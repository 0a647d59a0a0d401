#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>

// The fixed sample day of the built-in focus data: 7 July 2026 in Asia/Shanghai, whatever
// the machine's zone.
namespace MockTodayData {

QDateTime date(std::int64_t hour, std::int64_t minute);
// "HH:mm" in Asia/Shanghai.
QString timeString(const QDateTime& moment);

} // namespace MockTodayData
