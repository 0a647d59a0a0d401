#include "app/timeline/RecordingSelectionSuggestionRule.h"

#include "app/timeline/TimeBlockCorrections.h"
#include "timeline/TimeBlockSuggestionApplicator.h"

namespace RecordingSelectionSuggestionRule {

bool shouldGenerate(const TimeBlock& block)
{
    if (TimeBlockSuggestionApplicator::semanticSuggestion(block.suggestion))
        return false;
    return !TimeBlockCorrections::hasUserDescription(block);
}

} // namespace RecordingSelectionSuggestionRule
