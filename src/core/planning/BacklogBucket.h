#pragma once

#include "core/Json.h"

#include <QString>

// The coarse horizon of a backlog entry, chosen by the user; nothing moves an entry
// between buckets when a month ends.
enum class BacklogBucket { thisMonth, nextMonth, someday };

template <>
struct Json::EnumNames<BacklogBucket> {
    static constexpr std::array entries { std::pair { BacklogBucket::thisMonth, "thisMonth" },
        std::pair { BacklogBucket::nextMonth, "nextMonth" }, std::pair { BacklogBucket::someday, "someday" } };
};

// The bucket's section title in the later list: "这个月", "下个月", "某天".
QString sectionTitle(BacklogBucket bucket);
