#include "core/planning/ThoughtDayKey.h"

#include <QStringList>

#include <vector>

namespace ThoughtDayKey {

std::optional<QDateTime> date(const QString& localDateKey, const Calendar& calendar)
{
    std::vector<int> numbers;
    for (const QString& piece : localDateKey.split(QLatin1Char('-'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int value = piece.toInt(&ok, 10);
        if (ok)
            numbers.push_back(value);
    }
    if (numbers.size() != 3)
        return std::nullopt;
    if (auto exact = calendar.date(numbers[0], numbers[1], numbers[2]))
        return exact;
    // Out-of-range months and days roll over from the first of the year.
    const auto january = calendar.date(numbers[0], 1, 1);
    if (!january)
        return std::nullopt;
    return calendar.startOfDay(
        calendar.addingDays(numbers[2] - 1, calendar.addingMonths(numbers[1] - 1, *january)));
}

} // namespace ThoughtDayKey
