#pragma once

#include "core/planning/ThoughtItem.h"

#include <QString>

#include <vector>

// One day's thoughts in display order.
struct ThoughtDay {
    QString localDateKey;
    std::vector<ThoughtItem> items;

    friend bool operator==(const ThoughtDay&, const ThoughtDay&) = default;
};
