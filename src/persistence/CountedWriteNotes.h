#pragma once

#include <QUuid>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

// The rows a connection wrote, each write noted with the connection's count of statements
// naming its table before and after it, so a later load can tell whether the notes account
// for every counted write since it ran. The oldest notes go first beyond `capacity`.
class CountedWriteNotes {
public:
    explicit CountedWriteNotes(std::size_t capacity)
        : m_capacity(capacity)
    {
    }

    // The rows `ids` written between the counts `before` and `after`.
    void note(std::uint64_t before, std::uint64_t after, std::vector<QUuid> ids)
    {
        if (before == after)
            return;
        m_notes.push_back({ before, after, std::move(ids) });
        if (m_notes.size() > m_capacity)
            m_notes.pop_front();
    }

    // The rows written between the counts `since` and `now`, or none when the notes do not
    // account for every counted write between them.
    std::optional<std::vector<QUuid>> writtenBetween(std::uint64_t since, std::uint64_t now) const
    {
        std::vector<QUuid> ids;
        std::uint64_t reached = since;
        for (const Note& note : m_notes) {
            if (reached == now)
                break;
            if (note.after <= reached)
                continue;
            if (note.before != reached)
                return std::nullopt;
            ids.insert(ids.end(), note.ids.begin(), note.ids.end());
            reached = note.after;
        }
        if (reached != now)
            return std::nullopt;
        return ids;
    }

private:
    struct Note {
        std::uint64_t before;
        std::uint64_t after;
        std::vector<QUuid> ids;
    };
    std::size_t m_capacity;
    std::deque<Note> m_notes;
};
