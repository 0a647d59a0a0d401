#pragma once

#include "core/planning/ThoughtSourceID.h"

#include <QDateTime>
#include <QString>

#include <optional>

// One thought as shown: a view of its source, never a copy.
struct ThoughtItem {
    ThoughtSourceID id;
    ThoughtSourceKind kind = ThoughtSourceKind::morning;
    QString localDateKey;
    std::optional<QDateTime> timestamp; // a block's start, a todo's creation; none for the morning
    QString sourceTitle;
    QString primaryText; // trimmed
    std::optional<QString> secondaryText;

    friend bool operator==(const ThoughtItem&, const ThoughtItem&) = default;
};
