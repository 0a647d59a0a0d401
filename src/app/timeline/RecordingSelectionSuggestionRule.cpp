#include "app/timeline/RecordingSelectionSuggestionRule.h"

#include "timeline/TimeBlockOnlineSuggestionPolicy.h"
#include "timeline/TimeBlockSuggestionApplicator.h"

namespace RecordingSelectionSuggestionRule {

bool shouldGenerate(const TimeBlock& block, const AISettings& ai)
{
    if (ai.confirmBeforeSend || TimeBlockSuggestionApplicator::semanticSuggestion(block.suggestion))
        return false;
    return !TimeBlockOnlineSuggestionPolicy::hasUserAuthoredDescription(block);
}

} // namespace RecordingSelectionSuggestionRule
