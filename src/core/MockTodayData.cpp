#include "core/MockTodayData.h"

#include "core/Calendar.h"

namespace MockTodayData {

namespace {

const Calendar& shanghai()
{
    static const Calendar calendar(QStringLiteral("Asia/Shanghai"));
    return calendar;
}

} // namespace

QDateTime date(std::int64_t hour, std::int64_t minute)
{
    // Out-of-range fields roll over the way a calendar adds them, never fail.
    const QDateTime midnight = *shanghai().date(2026, 7, 7);
    return midnight.addSecs(hour * 3600 + minute * 60);
}

QString timeString(const QDateTime& moment)
{
    return shanghai().format(moment, QStringLiteral("HH:mm"));
}

} // namespace MockTodayData
