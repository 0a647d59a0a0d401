#pragma once

#include "core/TimeBlock.h"

#include <optional>
#include <vector>

// What the batch panel shows about the ticked blocks.
namespace TimeBlockMultiSelectionFacts {

// Progress of a description regeneration batch, as far as the texts need it.
struct BatchProgress {
    int blockCount = 0;
    int completedCount = 0;
    int successCount = 0;
    int failureCount = 0;

    bool isRunning() const { return completedCount < blockCount; }
};

// The blocks a regeneration sends: finished, with evidence, not skipped, idle or recording,
// and not named or described by the user.
int regenerationCount(const std::vector<TimeBlock>& selectedBlocks);

// "正在重新生成 2/5" while a batch runs, else "重新生成描述 <count>".
QString regenerationActionText(const std::optional<BatchProgress>& batch, int regenerationCount);

// The line under a finished batch; none without one or while it runs.
std::optional<QString> regenerationResultText(const std::optional<BatchProgress>& batch);

} // namespace TimeBlockMultiSelectionFacts
