#pragma once

#include "core/TimeBlock.h"

#include <QUuid>

#include <optional>

// What deleting a project does to one block: a block of the project moves to its
// secondary project (none when there is none or it is the deleted project too), without
// a secondary; a block with the project only as secondary loses that secondary.
namespace ProjectDeletion {

// The rewritten block, or none when the block does not name the project.
std::optional<TimeBlock> blockAfterDeleting(const TimeBlock& block, const QUuid& projectID);

} // namespace ProjectDeletion
