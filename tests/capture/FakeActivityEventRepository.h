#pragma once

#include "core/CapturedActivityEvent.h"
#include "core/repositories/ActivityEventRepository.h"
#include "persistence/PersistenceError.h"

#include <functional>
#include <map>
#include <optional>
#include <vector>

// Keeps events in memory; can be told to fail its next writes or every write until healed.
class FakeActivityEventRepository final : public ActivityEventRepository {
public:
    static inline const QString failure = QStringLiteral("database is locked");

    bool failing = false;
    int failuresLeft = 0;
    std::optional<int> allowedWrites; // when set, writes fail once this many have passed
    bool deleteFails = false;
    bool loadFails = false;
    bool mergeFails = false;
    // When set, a failing write throws this instead of the store's own error.
    std::function<void()> thrown;
    std::map<QUuid, CapturedActivityEvent> rows;
    std::vector<CapturedActivityEvent> writes; // every successful write, in order
    int attempts = 0;

    void appendActivityEvent(const CapturedActivityEvent& event) override
    {
        ++attempts;
        if (failing || failuresLeft > 0 || allowedWrites == 0) {
            if (failuresLeft > 0)
                --failuresLeft;
            if (thrown)
                thrown();
            throw PersistenceError::sqlite(failure);
        }
        if (allowedWrites)
            --*allowedWrites;
        rows[event.id] = event;
        writes.push_back(event);
    }

    bool mergeActivityEventMetadata(const QUuid& eventID, const std::map<QString, QString>& metadata) override
    {
        if (mergeFails)
            throw PersistenceError::sqlite(failure);
        const auto it = rows.find(eventID);
        if (it == rows.end())
            return false;
        for (const auto& [key, value] : metadata)
            it->second.metadata[key] = value;
        return true;
    }

    std::vector<CapturedActivityEvent> loadActivityEvents(const QDateTime& from, const QDateTime& to) override
    {
        if (loadFails)
            throw PersistenceError::sqlite(failure);
        std::vector<CapturedActivityEvent> events;
        for (const auto& [id, event] : rows) {
            if (event.startedAt >= from && event.startedAt < to)
                events.push_back(event);
        }
        return events;
    }

    std::vector<CapturedActivityEvent> loadActivityEventsOverlapping(const QDateTime& from, const QDateTime& to) override
    {
        std::vector<CapturedActivityEvent> events;
        for (const auto& [id, event] : rows) {
            if (event.startedAt < to && (!event.endedAt || *event.endedAt > from))
                events.push_back(event);
        }
        return events;
    }

    void deleteActivityEvents(const QDateTime& from, const QDateTime& to) override
    {
        if (deleteFails)
            throw PersistenceError::sqlite(QStringLiteral("SQLite database is closed."));
        std::erase_if(rows, [&](const auto& row) { return row.second.startedAt >= from && row.second.startedAt < to; });
    }

    void deleteActivityEvent(const QUuid& id) override
    {
        if (deleteFails)
            throw PersistenceError::sqlite(QStringLiteral("SQLite database is closed."));
        rows.erase(id);
    }
};
