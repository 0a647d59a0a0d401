#include "app/timeline/TimeBlockMultiSelectionFacts.h"

#include "timeline/TimeBlockOnlineSuggestionPolicy.h"

#include <algorithm>

namespace TimeBlockMultiSelectionFacts {

int regenerationCount(const std::vector<TimeBlock>& selectedBlocks)
{
    return static_cast<int>(
        std::count_if(selectedBlocks.begin(), selectedBlocks.end(), TimeBlockOnlineSuggestionPolicy::isDescribableBlock));
}

QString regenerationActionText(const std::optional<BatchProgress>& batch, int count)
{
    if (batch && batch->isRunning())
        return QStringLiteral("正在重新生成 %1/%2").arg(batch->completedCount).arg(batch->blockCount);
    return QStringLiteral("重新生成描述 %1").arg(count);
}

std::optional<QString> regenerationResultText(const std::optional<BatchProgress>& batch)
{
    if (!batch || batch->isRunning())
        return std::nullopt;
    if (batch->failureCount > 0)
        return QStringLiteral("已生成 %1 条，%2 条失败。").arg(batch->successCount).arg(batch->failureCount);
    return QStringLiteral("已重新生成 %1 条描述。").arg(batch->successCount);
}

} // namespace TimeBlockMultiSelectionFacts
