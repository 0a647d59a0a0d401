#pragma once

#include "core/DirectionLabel.h"
#include "core/Theme.h"
#include "core/TimeBlock.h"
#include "persistence/CountedWriteNotes.h"
#include "persistence/LocalSQLiteDatabase.h"

#include <QHash>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

// What a generated save left of one row it wrote: its stored values from project_id to
// metadata_json (in blockContent's order) and its rowid, or that it deleted the row; neither
// when it wrote only some of the values.
struct WrittenBlockRow {
    // blockContent's thirteen values; is_user_edited is the eleventh.
    static constexpr size_t contentSize = 13;
    static constexpr size_t isUserEditedAt = 10;

    QUuid id;
    bool deleted = false;
    std::optional<LocalSQLiteDatabase::Bindings> content;
    std::int64_t rowID = 0;

    // Whether the write left the row whole and not edited by the user.
    bool leftWholeUnedited() const
    {
        return content && content->size() == contentSize && (*content)[isUserEditedAt] == SQLiteBinding(false);
    }
};

// The decoded blocks of the last loads of a few ranges (the current day, and what pages
// load between minutes), kept so the next load of one re-reads only the rows this
// repository's generated saves wrote since. Writes
// are told apart by the connection's count of statements naming time_blocks: each
// generated save notes the rows it wrote with the counts around it; any count the notes do
// not account for (a reviewed save, a failed write, any other statement naming the table)
// and any commit of another connection (`dataVersion`) make the next load a whole one. A
// block's project and label come from their own tables, which every load reads: the kept
// blocks serve only while those read the same.
class TimeBlockLoadCache {
public:
    static constexpr size_t noteCapacity = 64;
    // The day and the ranges pages load beside it (the week, the calendar day, ...).
    static constexpr size_t entryCapacity = 4;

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

    // The rows a generated save wrote between the counts `before` and `after`, with what it
    // left of each it knows whole.
    void noteWrite(std::uint64_t before, std::uint64_t after, std::vector<WrittenBlockRow> rows)
    {
        if (before == after)
            return;
        std::vector<QUuid> ids;
        ids.reserve(rows.size());
        for (WrittenBlockRow& row : rows) {
            ids.push_back(row.id);
            if (!row.deleted && !row.content) {
                m_writtenRows.remove(row.id);
                continue;
            }
            if (static_cast<size_t>(m_writtenRows.size()) >= writtenRowCapacity)
                m_writtenRows.clear();
            const QUuid id = row.id;
            m_writtenRows.insert(id, std::move(row));
        }
        m_notes.note(before, after, std::move(ids));
    }

    // What the last noted write of the row left of it, when known whole. Only for a row the
    // notes account for since a load: every write of it since was a noted one, the last of
    // which left this.
    const WrittenBlockRow* writtenRow(const QUuid& id) const
    {
        const auto found = m_writtenRows.constFind(id);
        return found == m_writtenRows.constEnd() ? nullptr : &*found;
    }

    // The rows written between the counts `since` and `now`, or none when the notes do not
    // account for every counted write between them.
    std::optional<std::vector<QUuid>> writtenBetween(std::uint64_t since, std::uint64_t now) const
    {
        return m_notes.writtenBetween(since, now);
    }

    // The kept load of the range, taken out: a load that fails part way leaves nothing of
    // it kept.
    std::optional<Entry> take(const QString& from, const QString& to)
    {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->from == from && it->to == to) {
                Entry entry = std::move(*it);
                m_entries.erase(it);
                return entry;
            }
        }
        return std::nullopt;
    }

    // The least recently kept range goes first beyond `entryCapacity`.
    void keep(Entry entry)
    {
        std::erase_if(m_entries, [&](const Entry& e) { return e.from == entry.from && e.to == entry.to; });
        m_entries.push_back(std::move(entry));
        if (m_entries.size() > entryCapacity)
            m_entries.erase(m_entries.begin());
    }

    size_t size() const { return m_entries.size(); }

private:
    static constexpr size_t writtenRowCapacity = 4096;
    std::vector<Entry> m_entries;
    CountedWriteNotes m_notes { noteCapacity };
    QHash<QUuid, WrittenBlockRow> m_writtenRows;
};
