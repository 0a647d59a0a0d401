#pragma once

#include <QString>

#include <optional>

// Text rules of the report requests: trimmed of white space and new lines, then cut to a
// number of user-perceived characters.
namespace ReportText {
QString cut(const QString& text, int limit);
// Absent stays absent; an empty result becomes absent.
std::optional<QString> optionalBounded(const std::optional<QString>& text, int limit);
// Seconds rounded to whole seconds, halves away from zero.
long long roundedSeconds(double seconds);
} // namespace ReportText
