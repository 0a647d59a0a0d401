#pragma once

#include "core/Theme.h"

#include <optional>
#include <vector>

// A project typed during review: reuse one of the same name, or propose the colour of a
// new one.
namespace ProjectCreationRules {

// The palette colour used least among `catalogColors`; ties go to the earlier colour.
ThemeColorToken suggestedColor(const std::vector<ThemeColorToken>& catalogColors);

// Names equal once trimmed, case-folded and stripped of diacritics.
bool sameName(const QString& a, const QString& b);

// The first unarchived project with that name.
std::optional<Theme> existing(const std::vector<Theme>& themes, const QString& name);

} // namespace ProjectCreationRules
