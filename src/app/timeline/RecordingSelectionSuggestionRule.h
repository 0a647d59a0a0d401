#pragma once

#include "core/TimeBlock.h"
#include "core/settings/SettingsViewState.h"

// Whether selecting the open recording block should ask for a suggestion at once: only
// when it carries no suggestion of its own, the user neither renamed nor described it, and
// the user does not want to confirm before anything is sent.
namespace RecordingSelectionSuggestionRule {

bool shouldGenerate(const TimeBlock& block, const AISettings& ai);

} // namespace RecordingSelectionSuggestionRule
