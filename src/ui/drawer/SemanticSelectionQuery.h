#pragma once

#include <QString>

#include <optional>
#include <vector>

// How the drawer's project lists match a search text and which name they offer to create.
namespace SemanticSelectionQuery {

// Case- and accent-blind containment. The query is used as typed (never trimmed); an empty
// folded query matches every text.
bool matches(const QString& text, const QString& query);

// The query trimmed of white space and new lines; none when that is empty or when some
// existing name (untrimmed) equals it up to case and accents.
std::optional<QString> creationName(const QString& query, const std::vector<QString>& existingNames);

} // namespace SemanticSelectionQuery
