#pragma once

#include "core/Json.h"

#include <QString>
#include <QUuid>

enum class ThoughtSourceKind { morning, timeBlock, todo };

template <>
struct Json::EnumNames<ThoughtSourceKind> {
    static constexpr std::array entries { std::pair { ThoughtSourceKind::morning, "morning" },
        std::pair { ThoughtSourceKind::timeBlock, "timeBlock" }, std::pair { ThoughtSourceKind::todo, "todo" } };
};

// Where a thought is written: a day's morning note, a block's user note or a todo's note.
// Editing a thought writes back to its source.
struct ThoughtSourceID {
    ThoughtSourceKind kind = ThoughtSourceKind::morning;
    QString localDateKey; // `morning`
    QUuid id; // `timeBlock` and `todo`

    static ThoughtSourceID morning(const QString& localDateKey) { return { ThoughtSourceKind::morning, localDateKey, {} }; }
    static ThoughtSourceID timeBlock(const QUuid& id) { return { ThoughtSourceKind::timeBlock, {}, id }; }
    static ThoughtSourceID todo(const QUuid& id) { return { ThoughtSourceKind::todo, {}, id }; }

    // morning(localDateKey: "2025-03-05"), timeBlock(<UUID>), todo(<UUID>); also the row
    // identifier the expanded reading scrolls to.
    QString text() const;

    friend bool operator==(const ThoughtSourceID&, const ThoughtSourceID&) = default;
};
