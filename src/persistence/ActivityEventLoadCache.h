#pragma once

#include "core/CapturedActivityEvent.h"
#include "persistence/CountedWriteNotes.h"

#include <QDateTime>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <vector>

// The decoded events of a repository's last range loads, kept so the next load of the same
// range re-reads only the rows this repository wrote since. Writes are told apart by the
// connection's count of statements naming the events table: each write the repository
// makes to one event is noted with the counts around it; any count the notes do not
// account for (a delete, a failed write, a write no note names) and any commit of another
// connection (`dataVersion`) make the next load a whole one.
class ActivityEventLoadCache {
public:
    static constexpr size_t noteCapacity = 512;
    static constexpr size_t entryCapacity = 2;

    struct Entry {
        QDateTime from;
        QDateTime to;
        bool overlapping = false;
        std::int64_t dataVersion = 0;
        std::uint64_t writes = 0; // the connection's count when the events were current
        std::vector<CapturedActivityEvent> events; // in load order
        std::vector<std::int64_t> rowIDs; // one per event: the order of equal start times
    };

    // One event written between the counts `before` and `after`.
    void noteEventWrite(std::uint64_t before, std::uint64_t after, const QUuid& id)
    {
        m_notes.note(before, after, { id });
    }

    Entry* find(const QDateTime& from, const QDateTime& to, bool overlapping, std::int64_t dataVersion)
    {
        for (Entry& entry : m_entries) {
            if (entry.from == from && entry.to == to && entry.overlapping == overlapping)
                return entry.dataVersion == dataVersion ? &entry : nullptr;
        }
        return nullptr;
    }

    void store(Entry entry)
    {
        std::erase_if(m_entries, [&](const Entry& e) {
            return e.from == entry.from && e.to == entry.to && e.overlapping == entry.overlapping;
        });
        m_entries.push_back(std::move(entry));
        if (m_entries.size() > entryCapacity)
            m_entries.erase(m_entries.begin());
    }

    // The events written between the counts `since` and `now`, or none when the notes do
    // not account for every counted write between them.
    std::optional<std::vector<QUuid>> writtenBetween(std::uint64_t since, std::uint64_t now) const
    {
        return m_notes.writtenBetween(since, now);
    }

private:
    CountedWriteNotes m_notes { noteCapacity };
    std::vector<Entry> m_entries;
};
