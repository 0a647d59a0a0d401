#include "core/planning/ActionFeedbackCalendar.h"

namespace ActionFeedbackCalendar {

QString dayKey(const QDateTime& moment, const Calendar& calendar)
{
    const Calendar::Fields f = calendar.fields(moment);
    return QString::asprintf("%04d-%02d-%02d", f.year, f.month, f.day);
}

QString weekKey(const QDateTime& moment, const Calendar& calendar)
{
    // The calendar's weeks always begin on Monday, whatever the user's region prefers.
    return dayKey(calendar.startOfWeek(moment), calendar);
}

bool isWellFormedKey(const QString& key)
{
    if (key.size() != 10)
        return false;
    for (qsizetype i = 0; i < key.size(); ++i) {
        const char16_t c = key.at(i).unicode();
        const bool wanted = (i == 4 || i == 7) ? c == u'-' : (c >= u'0' && c <= u'9');
        if (!wanted)
            return false;
    }
    return true;
}

} // namespace ActionFeedbackCalendar
