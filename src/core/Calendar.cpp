#include "core/Calendar.h"

#include <QElapsedTimer>
#include <QTimeZone>
#include <QtGlobal>

#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <optional>
#include <stdexcept>
#include <utility>

namespace {

constexpr qint64 zoneRereadMilliseconds = 1000;

icu::UnicodeString toUnicode(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), static_cast<int32_t>(text.size()));
}

QString fromUnicode(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

UDate toUDate(const QDateTime& moment)
{
    return static_cast<UDate>(moment.toMSecsSinceEpoch());
}

QDateTime fromUDate(UDate date)
{
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(date), Qt::UTC);
}

void check(UErrorCode status, const char* what)
{
    if (U_FAILURE(status))
        throw std::runtime_error(std::string("Calendar: ") + what + " failed: " + u_errorName(status));
}

} // namespace

Calendar::Calendar(const QString& timeZoneId)
    : m_timeZoneId(timeZoneId)
{
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(toUnicode(timeZoneId)));
    icu::UnicodeString resolved;
    zone->getID(resolved);
    if (*zone == icu::TimeZone::getUnknown() || resolved == icu::UnicodeString(u"Etc/Unknown"))
        throw std::invalid_argument("Unknown time zone: " + timeZoneId.toStdString());
    UErrorCode status = U_ZERO_ERROR;
    auto calendar = std::make_unique<icu::GregorianCalendar>(zone.release(), status);
    check(status, "creating the calendar");
    // Gregorian for all dates, not Julian before 1582.
    calendar->setGregorianChange(-std::numeric_limits<double>::max(), status);
    status = U_ZERO_ERROR;
    calendar->setFirstDayOfWeek(UCAL_MONDAY);
    calendar->setMinimalDaysInFirstWeek(4);
    // Skipped and repeated wall times are only resolved by the options in lenient mode;
    // date() checks the fields itself instead.
    calendar->setLenient(true);
    calendar->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    m_prototype = std::move(calendar);
}

Calendar Calendar::current()
{
    // Building the ICU calendar costs far more than the call that asks for it, many times a
    // minute; it is built again only when the zone changed. Reading the zone without TZ
    // examines three files, and one refresh asks dozens of times: within a second and an
    // unchanged TZ the last answer stands.
    thread_local std::optional<std::pair<QString, Calendar>> last;
    thread_local QByteArray lastTZ;
    thread_local QElapsedTimer sinceRead;
    const QByteArray tz = qgetenv("TZ");
    if (last && tz == lastTZ && tz.isNull() == lastTZ.isNull() && sinceRead.isValid()
        && sinceRead.elapsed() < zoneRereadMilliseconds)
        return last->second;
    lastTZ = tz;
    sinceRead.start();
    const QString id = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    if (last && last->first == id)
        return last->second;
    Calendar calendar = [&] {
        try {
            return Calendar(id.isEmpty() ? QStringLiteral("UTC") : id);
        } catch (const std::invalid_argument&) {
            return Calendar(QStringLiteral("UTC"));
        }
    }();
    last.emplace(id, calendar);
    return calendar;
}

std::unique_ptr<icu::Calendar> Calendar::makeCalendar() const
{
    return std::unique_ptr<icu::Calendar>(m_prototype->clone());
}

std::unique_ptr<icu::Calendar> Calendar::calendarAt(const QDateTime& moment) const
{
    auto calendar = makeCalendar();
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(toUDate(moment), status);
    check(status, "setting the time");
    return calendar;
}

Calendar::Fields Calendar::fields(const QDateTime& moment) const
{
    auto calendar = calendarAt(moment);
    UErrorCode status = U_ZERO_ERROR;
    Fields f;
    f.year = calendar->get(UCAL_EXTENDED_YEAR, status);
    f.month = calendar->get(UCAL_MONTH, status) + 1;
    f.day = calendar->get(UCAL_DATE, status);
    f.hour = calendar->get(UCAL_HOUR_OF_DAY, status);
    f.minute = calendar->get(UCAL_MINUTE, status);
    f.second = calendar->get(UCAL_SECOND, status);
    f.millisecond = calendar->get(UCAL_MILLISECOND, status);
    f.weekday = calendar->get(UCAL_DAY_OF_WEEK, status);
    check(status, "reading fields");
    return f;
}

int Calendar::secondsFromUTC(const QDateTime& moment) const
{
    auto calendar = calendarAt(moment);
    UErrorCode status = U_ZERO_ERROR;
    const int offset = calendar->get(UCAL_ZONE_OFFSET, status) + calendar->get(UCAL_DST_OFFSET, status);
    check(status, "reading the offset");
    return offset / 1000;
}

std::optional<QDateTime> Calendar::date(
    int year, int month, int day, int hour, int minute, int second, int millisecond) const
{
    if (!QDate(year, month, day).isValid() || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0
        || second > 59 || millisecond < 0 || millisecond > 999)
        return std::nullopt;
    auto calendar = makeCalendar();
    calendar->clear();
    calendar->set(UCAL_EXTENDED_YEAR, year);
    calendar->set(UCAL_MONTH, month - 1);
    calendar->set(UCAL_DATE, day);
    calendar->set(UCAL_HOUR_OF_DAY, hour);
    calendar->set(UCAL_MINUTE, minute);
    calendar->set(UCAL_SECOND, second);
    calendar->set(UCAL_MILLISECOND, millisecond);
    UErrorCode status = U_ZERO_ERROR;
    const UDate result = calendar->getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return fromUDate(result);
}

std::optional<QDateTime> Calendar::dateBySettingTime(int hour, int minute, int second, const QDateTime& moment) const
{
    const Fields f = fields(moment);
    return date(f.year, f.month, f.day, hour, minute, second);
}

QDateTime Calendar::startOfDay(const QDateTime& moment) const
{
    const Fields f = fields(moment);
    if (auto midnight = date(f.year, f.month, f.day))
        return *midnight;
    return moment;
}

QDateTime Calendar::addingDays(int days, const QDateTime& moment) const
{
    auto calendar = calendarAt(moment);
    UErrorCode status = U_ZERO_ERROR;
    calendar->add(UCAL_DATE, days, status);
    check(status, "adding days");
    const UDate result = calendar->getTime(status);
    check(status, "adding days");
    return fromUDate(result);
}

QDateTime Calendar::addingMonths(int months, const QDateTime& moment) const
{
    auto calendar = calendarAt(moment);
    UErrorCode status = U_ZERO_ERROR;
    calendar->add(UCAL_MONTH, months, status);
    check(status, "adding months");
    const UDate result = calendar->getTime(status);
    check(status, "adding months");
    return fromUDate(result);
}

bool Calendar::isSameDay(const QDateTime& a, const QDateTime& b) const
{
    const Fields fa = fields(a);
    const Fields fb = fields(b);
    return fa.year == fb.year && fa.month == fb.month && fa.day == fb.day;
}

bool Calendar::isYesterday(const QDateTime& moment, const QDateTime& now) const
{
    return daysBetween(moment, now) == 1;
}

int Calendar::daysBetween(const QDateTime& from, const QDateTime& to) const
{
    const Fields a = fields(from);
    const Fields b = fields(to);
    return static_cast<int>(QDate(a.year, a.month, a.day).daysTo(QDate(b.year, b.month, b.day)));
}

QDateTime Calendar::startOfWeek(const QDateTime& moment) const
{
    const Fields f = fields(moment);
    // weekday 1 = Sunday; days back to Monday: Monday 0 ... Sunday 6.
    const int back = (f.weekday + 5) % 7;
    const QDate monday = QDate(f.year, f.month, f.day).addDays(-back);
    if (auto start = date(monday.year(), monday.month(), monday.day()))
        return *start;
    return startOfDay(moment);
}

int Calendar::weekOfYear(const QDateTime& moment) const
{
    auto calendar = calendarAt(moment);
    UErrorCode status = U_ZERO_ERROR;
    const int week = calendar->get(UCAL_WEEK_OF_YEAR, status);
    check(status, "reading the week");
    return week;
}

int Calendar::yearForWeekOfYear(const QDateTime& moment) const
{
    auto calendar = calendarAt(moment);
    UErrorCode status = U_ZERO_ERROR;
    const int year = calendar->get(UCAL_YEAR_WOY, status);
    check(status, "reading the week's year");
    return year;
}

std::optional<QDateTime> Calendar::parse(const QString& text, const QString& pattern, const char* locale) const
{
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat formatter(toUnicode(pattern), icu::Locale(locale), status);
    check(status, "creating a date formatter");
    formatter.adoptCalendar(makeCalendar().release());
    formatter.setLenient(false);
    const icu::UnicodeString input = toUnicode(text);
    icu::ParsePosition position(0);
    const UDate date = formatter.parse(input, position);
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length())
        return std::nullopt;
    return fromUDate(date);
}

QString Calendar::format(const QDateTime& moment, const QString& pattern, const char* locale) const
{
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat formatter(toUnicode(pattern), icu::Locale(locale), status);
    check(status, "creating a date formatter");
    formatter.adoptCalendar(makeCalendar().release());
    icu::UnicodeString text;
    formatter.format(toUDate(moment), text);
    return fromUnicode(text);
}
