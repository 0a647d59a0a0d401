#include "core/planning/CalendarSteps.h"

#include <limits>
#include <stdexcept>

namespace CalendarSteps {

std::optional<QDateTime> addingDays(const Calendar& calendar, std::int64_t days, const QDateTime& moment)
{
    if (days < std::numeric_limits<int>::min() || days > std::numeric_limits<int>::max())
        return std::nullopt;
    try {
        QDateTime result = calendar.addingDays(static_cast<int>(days), moment);
        if (!result.isValid())
            return std::nullopt;
        return result;
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

std::optional<QDateTime> startOfDay(const Calendar& calendar, const QDateTime& moment)
{
    try {
        QDateTime result = calendar.startOfDay(moment);
        if (!result.isValid())
            return std::nullopt;
        return result;
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

} // namespace CalendarSteps
