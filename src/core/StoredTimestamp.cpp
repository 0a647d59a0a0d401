#include "core/StoredTimestamp.h"

#include <QTimeZone>

namespace StoredTimestamp {

namespace {

bool digitsAt(const QString& text, qsizetype from, qsizetype count, int& value)
{
    value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
    }
    return true;
}

bool charAt(const QString& text, qsizetype index, char16_t expected)
{
    return text.at(index).unicode() == expected;
}

} // namespace

QString format(const QDateTime& moment)
{
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz'Z'"));
}

std::optional<QDateTime> parse(const QString& text)
{
    if (text.size() != 24)
        return std::nullopt;
    int year, month, day, hour, minute, second, ms;
    if (!digitsAt(text, 0, 4, year) || !charAt(text, 4, u'-') || !digitsAt(text, 5, 2, month)
        || !charAt(text, 7, u'-') || !digitsAt(text, 8, 2, day) || !charAt(text, 10, u'T')
        || !digitsAt(text, 11, 2, hour) || !charAt(text, 13, u':') || !digitsAt(text, 14, 2, minute)
        || !charAt(text, 16, u':') || !digitsAt(text, 17, 2, second) || !charAt(text, 19, u'.')
        || !digitsAt(text, 20, 3, ms) || !charAt(text, 23, u'Z'))
        return std::nullopt;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, ms);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

QDateTime truncatedToMilliseconds(const QDateTime& moment)
{
    // QDateTime already keeps milliseconds; normalising to UTC keeps comparisons exact.
    return QDateTime::fromMSecsSinceEpoch(moment.toMSecsSinceEpoch(), Qt::UTC);
}

} // namespace StoredTimestamp
