#include "core/ZedeRiviDayBoundary.h"

#include <QtGlobal>

#include <optional>

ClosedDateRange ZedeRiviDayRange::closed() const
{
    if (start > end)
        qFatal("ZedeRiviDayRange: start lies after end");
    return ClosedDateRange { start, end };
}

namespace ZedeRiviDayBoundary {

namespace {

constexpr qint64 boundaryOffsetSeconds = 3 * 3600;

// The last answer on this thread for one moment in one zone. The answers depend on nothing
// else, and finding them takes several copies of an ICU calendar, which a minute's refresh
// would otherwise make a dozen times over for the same few moments.
template <typename Value>
class LastAnswer {
public:
    template <typename Compute>
    Value get(const QDateTime& moment, const Calendar& calendar, Compute compute)
    {
        if (!moment.isValid())
            return compute();
        const qint64 ms = moment.toMSecsSinceEpoch();
        if (m_value && m_ms == ms && m_zone == calendar.timeZoneId())
            return *m_value;
        Value value = compute();
        m_ms = ms;
        m_zone = calendar.timeZoneId();
        m_value = value;
        return value;
    }

private:
    qint64 m_ms = 0;
    QString m_zone;
    std::optional<Value> m_value;
};

} // namespace

QDateTime boundaryDate(const QDateTime& on, const Calendar& calendar)
{
    if (auto boundary = calendar.dateBySettingTime(3, 0, 0, on))
        return *boundary;
    return on.addSecs(boundaryOffsetSeconds);
}

QDateTime identifier(const QDateTime& containing, const Calendar& calendar)
{
    thread_local LastAnswer<QDateTime> last;
    return last.get(containing, calendar, [&] {
        const QDateTime dayStart = calendar.startOfDay(containing);
        if (containing < boundaryDate(dayStart, calendar))
            return calendar.startOfDay(calendar.addingDays(-1, dayStart));
        return dayStart;
    });
}

ZedeRiviDayRange range(const QDateTime& forDate, const Calendar& calendar)
{
    thread_local LastAnswer<ZedeRiviDayRange> last;
    return last.get(forDate, calendar, [&] {
        const QDateTime dayStart = calendar.startOfDay(forDate);
        // The end is 03:00 of the next calendar date, not the start plus one day: where 03:00
        // is skipped the start moves to 04:00, and adding a day to that would overlap the next
        // day by an hour.
        return ZedeRiviDayRange { boundaryDate(dayStart, calendar),
            boundaryDate(calendar.addingDays(1, dayStart), calendar) };
    });
}

ZedeRiviDayRange rangeContaining(const QDateTime& moment, const Calendar& calendar)
{
    return range(identifier(moment, calendar), calendar);
}

} // namespace ZedeRiviDayBoundary
