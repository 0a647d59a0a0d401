#include "core/planning/WeekPlanCalendar.h"

#include "core/planning/ActionFeedbackCalendar.h"
#include "core/planning/CalendarSteps.h"

#include <QStringList>

#include <cstdint>
#include <limits>
#include <vector>

namespace WeekPlanCalendar {

namespace {

// A signed decimal integer with an optional leading "+"; anything else does not read.
std::optional<std::int64_t> readInteger(const QString& piece)
{
    qsizetype i = 0;
    if (piece.startsWith(QLatin1Char('+')))
        i = 1;
    if (i == piece.size())
        return std::nullopt;
    std::int64_t value = 0;
    for (; i < piece.size(); ++i) {
        const char16_t c = piece.at(i).unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

bool fitsInt(std::int64_t value)
{
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

} // namespace

std::optional<QDateTime> startDate(const QString& key, const Calendar& calendar)
{
    std::vector<std::int64_t> numbers;
    for (const QString& piece : key.split(QLatin1Char('-'), Qt::SkipEmptyParts)) {
        if (const auto number = readInteger(piece))
            numbers.push_back(*number);
    }
    if (numbers.size() != 3 || !fitsInt(numbers[0]) || !fitsInt(numbers[1]) || !fitsInt(numbers[2]))
        return std::nullopt;
    const auto moment
        = calendar.date(static_cast<int>(numbers[0]), static_cast<int>(numbers[1]), static_cast<int>(numbers[2]));
    if (!moment)
        return std::nullopt;
    return CalendarSteps::startOfDay(calendar, *moment);
}

std::optional<DateInterval> interval(const QString& key, const Calendar& calendar)
{
    const auto start = startDate(key, calendar);
    if (!start)
        return std::nullopt;
    const auto end = CalendarSteps::addingDays(calendar, 7, *start);
    if (!end)
        return std::nullopt;
    return DateInterval { *start, *end };
}

std::optional<QString> shifting(const QString& localWeekStartKey, int weeks, const Calendar& calendar)
{
    const auto start = startDate(localWeekStartKey, calendar);
    if (!start)
        return std::nullopt;
    // Seven calendar days per week of the year; a step the calendar cannot take gives none.
    const auto shifted = CalendarSteps::addingDays(calendar, 7 * static_cast<std::int64_t>(weeks), *start);
    if (!shifted)
        return std::nullopt;
    return ActionFeedbackCalendar::weekKey(*shifted, calendar);
}

} // namespace WeekPlanCalendar
