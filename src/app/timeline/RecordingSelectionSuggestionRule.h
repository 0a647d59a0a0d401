#pragma once

#include "core/TimeBlock.h"

// Whether selecting the open recording block should ask for a suggestion at once: only
// when it carries no suggestion of its own and the user neither renamed nor described it.
namespace RecordingSelectionSuggestionRule {

bool shouldGenerate(const TimeBlock& block);

} // namespace RecordingSelectionSuggestionRule
