#pragma once

#include "core/Calendar.h"
#include "core/Theme.h"
#include "core/TimeBlock.h"
#include "core/TimeBlockState.h"
#include "core/TimeBlockSuggestion.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// The words the inspector shows for a block, as pure functions of their arguments.
namespace TimeBlockDetailPresentation {

// Every run of white space becomes one space and both ends go; none when nothing is left.
std::optional<QString> normalized(const QString& text);

// The block's Description as the inspector shows it, none when there is nothing to show: a
// usable semantic suggestion's description (no fallback to the title), else, except while
// recording, the block's primary text unless that is a placeholder title ("记录中", "待确认", "未描述").
std::optional<QString> description(
    const QString& blockTitle, TimeBlockState state, const std::optional<TimeBlockSuggestion>& suggestion);

// The projects a user may assign: not archived, with a trimmed name that is neither empty
// nor "未归类", the first of several with one trimmed name.
std::vector<Theme> editableThemes(const std::vector<Theme>& themes);

// "HH:mm – HH:mm", or "HH:mm – 现在" for an open block; the zone is the calendar's.
QString timeSpanText(const TimeBlock& block, const Calendar& calendar);
// Whole minutes to the end, or to `now` for an open block.
QString durationText(const TimeBlock& block, const QDateTime& now);

} // namespace TimeBlockDetailPresentation
