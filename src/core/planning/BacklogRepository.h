#pragma once

#include "core/planning/ActionTodo.h"
#include "core/planning/BacklogItem.h"

#include <QUuid>

#include <vector>

// Storage of backlog entries.
class BacklogRepository {
public:
    virtual ~BacklogRepository() = default;

    // Every entry of the profile, oldest first; unreadable rows are skipped.
    virtual std::vector<BacklogItem> loadBacklogItems() = 0;
    // Inserts, or replaces everything but the creation time; the title is written
    // trimmed (a blank one is refused) and the note normalized.
    virtual void saveBacklogItem(const BacklogItem& item) = 0;
    // Deleting an entry that does not exist succeeds.
    virtual void deleteBacklogItem(const QUuid& id) = 0;
    // One transaction: saves the todo an entry became and deletes the entry; both or
    // neither. Fails when the entry is not stored, so nothing is promoted twice.
    virtual void promoteBacklogItem(const QUuid& id, const ActionTodo& todo) = 0;
};
