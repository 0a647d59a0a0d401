#pragma once

#include "core/TimeBlock.h"
#include "core/planning/MorningThought.h"

#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <vector>

// Storage of morning thoughts, and the reads of noted blocks the thoughts need.
class ThoughtsRepository {
public:
    virtual ~ThoughtsRepository() = default;

    // None also when the stored time does not read; carries the key asked for.
    virtual std::optional<MorningThought> loadMorningThought(const QString& localDateKey) = 0;
    // At most `limit` (negative counts as 0), latest day key first.
    virtual std::vector<MorningThought> loadMorningThoughts(int limit) = 0;
    // Inserts or replaces the text and time of its day key.
    virtual void saveMorningThought(const MorningThought& thought) = 0;
    // Removing a thought that does not exist succeeds.
    virtual void deleteMorningThought(const QString& localDateKey) = 0;
    // At most `limit` blocks whose user note is not blank, latest start first.
    virtual std::vector<TimeBlock> loadTimeBlocksWithUserNotes(std::int64_t limit) = 0;
    virtual std::optional<TimeBlock> loadTimeBlock(const QUuid& id) = 0;
};
