#pragma once

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Calendar;
U_NAMESPACE_END

// A Gregorian calendar in one explicit time zone, with weeks that start on Monday and a
// first week of the year that has at least four days. Every operation that needs local
// days, weekdays or weeks takes one of these as an argument; nothing inside decision code
// reads the system time zone.
//
// Local times that a clock change skips resolve to the next time that exists; local
// times that occur twice resolve to their first occurrence.
class Calendar {
public:
    struct Fields {
        int year = 0;
        int month = 0; // 1...12
        int day = 0; // 1...31
        int hour = 0;
        int minute = 0;
        int second = 0;
        int millisecond = 0;
        int weekday = 0; // 1 Sunday ... 7 Saturday, whatever the first day of the week
        friend bool operator==(const Fields&, const Fields&) = default;
    };

    // An IANA zone identifier such as "Asia/Shanghai"; an unknown one throws
    // std::invalid_argument.
    explicit Calendar(const QString& timeZoneId);
    // The system's zone. Only the application's edge calls this.
    static Calendar current();

    const QString& timeZoneId() const { return m_timeZoneId; }
    friend bool operator==(const Calendar& a, const Calendar& b) { return a.m_timeZoneId == b.m_timeZoneId; }

    Fields fields(const QDateTime& moment) const;
    int weekday(const QDateTime& moment) const { return fields(moment).weekday; }
    // Offset from UTC at that moment, in seconds.
    int secondsFromUTC(const QDateTime& moment) const;

    // The moment of a local date and time; nullopt when the fields name no date
    // (month 13, 31 February, hour 25).
    std::optional<QDateTime> date(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
        int millisecond = 0) const;
    // The same day as `moment` at the given local time.
    std::optional<QDateTime> dateBySettingTime(int hour, int minute, int second, const QDateTime& moment) const;

    // The first moment of the local day (midnight, or the first existing time after it).
    QDateTime startOfDay(const QDateTime& moment) const;
    // The same local time `days` days later; across a clock change the day is 23 or 25 hours.
    QDateTime addingDays(int days, const QDateTime& moment) const;
    QDateTime addingMonths(int months, const QDateTime& moment) const;
    bool isSameDay(const QDateTime& a, const QDateTime& b) const;
    bool isToday(const QDateTime& moment, const QDateTime& now) const { return isSameDay(moment, now); }
    bool isYesterday(const QDateTime& moment, const QDateTime& now) const;
    // Whole local days from the day of `from` to the day of `to` (negative when earlier).
    int daysBetween(const QDateTime& from, const QDateTime& to) const;

    // Monday 00:00 of the week that holds `moment`.
    QDateTime startOfWeek(const QDateTime& moment) const;
    int weekOfYear(const QDateTime& moment) const;
    int yearForWeekOfYear(const QDateTime& moment) const;

    // A fixed ICU pattern ("M月d日", "HH:mm", "yyyy-MM-dd") in this zone. The locale is
    // en_US_POSIX unless given, so digits and names never follow the user's settings.
    QString format(const QDateTime& moment, const QString& pattern, const char* locale = "en_US_POSIX") const;
    // The moment `text` names in that pattern, read strictly (ICU, not lenient) and whole; none
    // when it does not parse, names no such date, or the clock skips it in this zone.
    std::optional<QDateTime> parse(const QString& text, const QString& pattern, const char* locale = "en_US_POSIX") const;

private:
    std::unique_ptr<icu::Calendar> makeCalendar() const;
    std::unique_ptr<icu::Calendar> calendarAt(const QDateTime& moment) const;

    QString m_timeZoneId;
    std::shared_ptr<const icu::Calendar> m_prototype;
};
