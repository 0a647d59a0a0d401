#include "core/StoredTimestamp.h"

#include <QTimeZone>

namespace StoredTimestamp {

namespace {

constexpr qsizetype storedLength = 24;

// Reads the one accepted form straight into milliseconds since the epoch, without building
// a QDate and a QTime: day loads parse two of these per stored event.
template <typename Text>
std::optional<QDateTime> parseFixed(const Text& text)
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
    const qint64 msecs = ((days * 24 + hour) * 60 + minute) * 60000 + qint64(second) * 1000 + ms;
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

} // namespace

QString format(const QDateTime& moment)
{
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz'Z'"));
}

std::optional<QDateTime> parse(const QString& text)
{
    return parseFixed(QStringView(text));
}

std::optional<QDateTime> parse(QLatin1StringView text)
{
    return parseFixed(text);
}

QDateTime truncatedToMilliseconds(const QDateTime& moment)
{
    // QDateTime already keeps milliseconds; normalising to UTC keeps comparisons exact.
    return QDateTime::fromMSecsSinceEpoch(moment.toMSecsSinceEpoch(), Qt::UTC);
}

} // namespace StoredTimestamp
