#pragma once

#include <QString>

#include <optional>

// The one trimming rule of user-entered planning texts: white space and new lines go
// from both ends, and nothing left counts as absent.
namespace PlanningText {

std::optional<QString> trimmedOrNil(const std::optional<QString>& text);
bool isBlank(const QString& text);

} // namespace PlanningText
