#pragma once

#include "core/FocusTimelineSession.h"
#include "core/InferredFocusSession.h"
#include "core/TimeBlock.h"
#include "persistence/LocalSQLiteDatabase.h"

#include <QHash>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <vector>

// What one day's time_blocks rows (start_at in the day) hold, as this connection last wrote
// or read them, so the next generated save neither reads them back nor encodes a block it
// wrote unchanged. Current while no other connection committed (`dataVersion`) and no
// statement of this connection named the table since (`writes`); else it is read again.
struct StoredDayBlockRows {
    struct Unedited {
        LocalSQLiteDatabase::Bindings content; // project_id .. metadata_json, as written
        std::optional<TimeBlock> block; // the block `content` was encoded from, when known
        std::int64_t rowID = 0;
    };

    QString dayStart; // stored texts of the day's bounds
    QString dayEnd;
    std::int64_t dataVersion = 0;
    std::uint64_t writes = 0;
    QHash<QUuid, QString> starts; // every row of the day, edited or not
    QHash<QUuid, Unedited> unedited;
    // Each edited row's start_at, end_at, block_type, status, confidence and metadata_json:
    // what a generated save may move of it.
    struct Edited {
        LocalSQLiteDatabase::Bindings boundary;
        std::optional<TimeBlock> block; // a block that encodes to `boundary`, when known
    };
    QHash<QUuid, Edited> editedBoundaries;

    bool holds(const QString& start) const { return start >= dayStart && start < dayEnd; }
};

// The focus sessions this connection last read over a range, current while no connection
// committed (`dataVersion`) and this one wrote no statement naming focus_sessions (`writes`).
struct LoadedFocusSessions {
    QString from;
    QString to;
    std::int64_t dataVersion = 0;
    std::uint64_t writes = 0;
    std::vector<FocusTimelineSession> sessions;
};

// The inferred focus sessions this connection last wrote over a range, current on the same
// terms (`writes` counts statements naming focus_sessions).
struct WrittenInferredFocusSessions {
    QString from;
    QString to;
    std::int64_t dataVersion = 0;
    std::uint64_t writes = 0;
    std::vector<InferredFocusSession> sessions;
};
