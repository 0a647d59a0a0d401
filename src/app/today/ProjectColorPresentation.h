#pragma once

#include "core/Direction.h"
#include "core/Theme.h"

#include <QHash>
#include <QUuid>

#include <optional>
#include <vector>

// Which colour token a project is drawn with. A record carries its own copy of a project;
// the list a screen shows wins over that copy, so a stale copy takes the current colour.
namespace ProjectColorPresentation {

using ResolvedTokens = QHash<QUuid, ThemeColorToken>;

// One entry per distinct identifier; the first occurrence wins.
ResolvedTokens resolvedTokens(const std::vector<Theme>& themes);
ResolvedTokens resolvedTokens(const std::vector<Direction>& directions);

// `unconfirmed` without a record, the list's token when the list has it, else the record's own.
ThemeColorToken token(const std::optional<Theme>& theme, const ResolvedTokens& resolved);
ThemeColorToken token(const std::optional<Direction>& direction, const ResolvedTokens& resolved);

} // namespace ProjectColorPresentation
