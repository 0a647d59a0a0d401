#include "core/StoredTimestamp.h"

#include <QTimeZone>

namespace StoredTimestamp {

namespace {

constexpr qsizetype storedLength = 24;

// Reads the one accepted form straight into milliseconds since the epoch, without building
// a QDate and a QTime: day loads parse two of these per stored event.
template <typename Text>
std::optional<qint64> parseFixed(const Text& text)
{
    if (text.size() != storedLength)
        return std::nullopt;
    const auto at = [&](qsizetype i) { return static_cast<char32_t>(text[i].unicode()); };
    bool ok = true;
    const auto digits = [&](qsizetype from, qsizetype count) {
        int value = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            const char32_t c = at(i);
            if (c < U'0' || c > U'9')
                ok = false;
            value = value * 10 + static_cast<int>(c - U'0');
        }
        return value;
    };
    const int year = digits(0, 4);
    const int month = digits(5, 2);
    const int day = digits(8, 2);
    const int hour = digits(11, 2);
    const int minute = digits(14, 2);
    const int second = digits(17, 2);
    const int ms = digits(20, 3);
    if (!ok || at(4) != U'-' || at(7) != U'-' || at(10) != U'T' || at(13) != U':' || at(16) != U':'
        || at(19) != U'.' || at(23) != U'Z')
        return std::nullopt;

    // The same days QDate accepts: proleptic Gregorian, no year 0.
    static constexpr int daysInMonth[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (year == 0 || month < 1 || month > 12 || day < 1
        || day > daysInMonth[month - 1] + (month == 2 && leap ? 1 : 0) || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;

    // Days since 1970-01-01 of a civil date (years here are 1...9999, so never negative).
    const int y = year - (month <= 2 ? 1 : 0);
    const int era = y / 400;
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const qint64 days = qint64(era) * 146097 + dayOfEra - 719468;
    return ((days * 24 + hour) * 60 + minute) * 60000 + qint64(second) * 1000 + ms;
}

} // namespace

QString format(const QDateTime& moment)
{
    // Written digit by digit: QDateTime::toString goes through the locale's calendar
    // formatting, and a save writes several of these per block.
    if (moment.isValid()) {
        const qint64 msecs = moment.toMSecsSinceEpoch();
        // Floor division: moments before 1970 count down from the day after.
        qint64 days = msecs / 86400000;
        qint64 inDay = msecs % 86400000;
        if (inDay < 0) {
            inDay += 86400000;
            --days;
        }
        // The civil date of a day count (proleptic Gregorian).
        const qint64 z = days + 719468;
        const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
        const qint64 dayOfEra = z - era * 146097;
        const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
        const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
        const qint64 mp = (5 * dayOfYear + 2) / 153;
        const qint64 day = dayOfYear - (153 * mp + 2) / 5 + 1;
        const qint64 month = mp < 10 ? mp + 3 : mp - 9;
        const qint64 year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
        // Other years take Qt's own form (signs, padding).
        if (year >= 1000 && year <= 9999) {
            char16_t text[storedLength];
            const auto put = [&](qsizetype at, qint64 value, int width) {
                for (int i = width - 1; i >= 0; --i) {
                    text[at + i] = static_cast<char16_t>(u'0' + value % 10);
                    value /= 10;
                }
            };
            put(0, year, 4);
            text[4] = u'-';
            put(5, month, 2);
            text[7] = u'-';
            put(8, day, 2);
            text[10] = u'T';
            put(11, inDay / 3600000, 2);
            text[13] = u':';
            put(14, inDay / 60000 % 60, 2);
            text[16] = u':';
            put(17, inDay / 1000 % 60, 2);
            text[19] = u'.';
            put(20, inDay % 1000, 3);
            text[23] = u'Z';
            return QString(reinterpret_cast<const QChar*>(text), storedLength);
        }
    }
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz'Z'"));
}

std::optional<QDateTime> parse(const QString& text)
{
    if (const auto msecs = parseFixed(QStringView(text)))
        return QDateTime::fromMSecsSinceEpoch(*msecs, Qt::UTC);
    return std::nullopt;
}

std::optional<QDateTime> parse(QLatin1StringView text)
{
    if (const auto msecs = parseFixed(text))
        return QDateTime::fromMSecsSinceEpoch(*msecs, Qt::UTC);
    return std::nullopt;
}

std::optional<qint64> parseMilliseconds(QLatin1StringView text)
{
    return parseFixed(text);
}

QDateTime truncatedToMilliseconds(const QDateTime& moment)
{
    // QDateTime already keeps milliseconds; normalising to UTC keeps comparisons exact.
    return QDateTime::fromMSecsSinceEpoch(moment.toMSecsSinceEpoch(), Qt::UTC);
}

} // namespace StoredTimestamp
