#pragma once

#include "core/TimeBlock.h"
#include "core/TimeBlockState.h"
#include "core/TimeBlockSuggestion.h"

#include <QString>

#include <optional>

// The words a block is shown by, the same on every screen.
namespace TimeBlockPresentation {

// A usable suggestion's description, else "记录中" while recording, else the normalized
// title ("待确认" or "未描述" when there is none, "待确认" for "切换较多"). Never empty.
QString primaryText(const QString& blockTitle, TimeBlockState state,
    const std::optional<TimeBlockSuggestion>& suggestion);

// As primaryText, except that a block to confirm with no title of its own draws no title line.
std::optional<QString> timelinePrimaryText(const QString& blockTitle, TimeBlockState state,
    const std::optional<TimeBlockSuggestion>& suggestion);

// White-space runs of any kind become one ASCII space; both ends trimmed.
QString normalizedText(const QString& text);

} // namespace TimeBlockPresentation

namespace TimeBlockLabelPresentation {

// The trimmed custom label, else the label's English name; nothing for `unclear`.
std::optional<QString> timelineText(const TimeBlock& block);

} // namespace TimeBlockLabelPresentation
