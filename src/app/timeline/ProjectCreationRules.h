#pragma once

#include "core/Theme.h"

#include <optional>
#include <vector>

// A project typed during review: reuse one of the same name, or propose the colour of a
// new one.
namespace ProjectCreationRules {

// The palette colour used least among `catalogColors`; ties go to the earlier colour.
ThemeColorToken suggestedColor(const std::vector<ThemeColorToken>& catalogColors);

// Names equal without regard to case and diacritics (canonical forms only: full-width letters
// stay distinct), the requested name trimmed, the existing one taken as it is.
bool sameName(const QString& existingName, const QString& requestedName);

// The first unarchived project with that name.
std::optional<Theme> existing(const std::vector<Theme>& themes, const QString& name);

} // namespace ProjectCreationRules
