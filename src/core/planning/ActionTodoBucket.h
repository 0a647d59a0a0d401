#pragma once

#include "core/Json.h"

#include <QString>

// The two lists a new todo can be filed into: the day key or the week key of now.
enum class ActionTodoBucket { today, thisWeek };

template <>
struct Json::EnumNames<ActionTodoBucket> {
    static constexpr std::array entries { std::pair { ActionTodoBucket::today, "today" },
        std::pair { ActionTodoBucket::thisWeek, "thisWeek" } };
};

// The todo panel's section title: "今天" or "本周".
inline QString sectionTitle(ActionTodoBucket bucket)
{
    return bucket == ActionTodoBucket::today ? QStringLiteral("今天") : QStringLiteral("本周");
}
