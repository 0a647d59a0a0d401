#pragma once

#include "core/DirectionLabel.h"
#include "core/Theme.h"
#include "core/TimeBlock.h"
#include "persistence/CountedWriteNotes.h"

#include <QString>
#include <QUuid>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

// The decoded blocks of the last load of one range (the current day), kept so the next
// load of it re-reads only the rows this repository's generated saves wrote since. Writes
// are told apart by the connection's count of statements naming time_blocks: each
// generated save notes the rows it wrote with the counts around it; any count the notes do
// not account for (a reviewed save, a failed write, any other statement naming the table)
// and any commit of another connection (`dataVersion`) make the next load a whole one. A
// block's project and label come from their own tables, which every load reads: the kept
// blocks serve only while those read the same.
class TimeBlockLoadCache {
public:
    static constexpr size_t noteCapacity = 64;

    struct Row {
        TimeBlock block;
        QString start; // stored start_at: with the rowid, the order of the load
        std::int64_t rowID = 0;
    };

    struct Entry {
        QString from; // stored texts of the range
        QString to;
        std::int64_t dataVersion = 0;
        std::uint64_t writes = 0; // the connection's count when the rows were current
        std::map<QUuid, Theme> projects;
        std::map<QUuid, DirectionLabel> labels;
        std::vector<Row> rows; // in load order
    };

    // The rows `ids` written between the counts `before` and `after`.
    void noteWrite(std::uint64_t before, std::uint64_t after, std::vector<QUuid> ids)
    {
        m_notes.note(before, after, std::move(ids));
    }

    // The rows written between the counts `since` and `now`, or none when the notes do not
    // account for every counted write between them.
    std::optional<std::vector<QUuid>> writtenBetween(std::uint64_t since, std::uint64_t now) const
    {
        return m_notes.writtenBetween(since, now);
    }

    std::optional<Entry> entry;

private:
    CountedWriteNotes m_notes { noteCapacity };
};
