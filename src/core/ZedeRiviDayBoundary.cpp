#include "core/ZedeRiviDayBoundary.h"

#include <QtGlobal>

#include <array>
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

// The last answers on this thread, each for one moment in one zone. The answers depend on
// nothing else, and finding one takes several copies of an ICU calendar, which a minute's
// refresh would otherwise make a dozen times over for the same few moments.
template <typename Value>
class LastAnswers {
public:
    template <typename Compute>
    Value get(const QDateTime& moment, const Calendar& calendar, Compute compute)
    {
        if (!moment.isValid())
            return compute();
        const qint64 ms = moment.toMSecsSinceEpoch();
        for (const Kept& kept : m_kept) {
            if (kept.value && kept.ms == ms && kept.zone == calendar.timeZoneId())
                return *kept.value;
        }
        Value value = compute();
        Kept& replaced = m_kept[m_next];
        m_next = (m_next + 1) % m_kept.size();
        replaced = { ms, calendar.timeZoneId(), value };
        return value;
    }

private:
    struct Kept {
        qint64 ms = 0;
        QString zone;
        std::optional<Value> value;
    };
    std::array<Kept, 4> m_kept {};
    size_t m_next = 0;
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
    thread_local LastAnswers<QDateTime> last;
    return last.get(containing, calendar, [&] {
        const QDateTime dayStart = calendar.startOfDay(containing);
        if (containing < boundaryDate(dayStart, calendar))
            return calendar.startOfDay(calendar.addingDays(-1, dayStart));
        return dayStart;
    });
}

ZedeRiviDayRange range(const QDateTime& forDate, const Calendar& calendar)
{
    thread_local LastAnswers<ZedeRiviDayRange> last;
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
