#include "ui/drawer/SemanticSelectionQuery.h"

#include "core/text/LocalizedTextOrder.h"

namespace SemanticSelectionQuery {

bool matches(const QString& text, const QString& query)
{
    const QString foldedQuery = foldedForComparison(query);
    if (foldedQuery.isEmpty())
        return true;
    return foldedForComparison(text).contains(foldedQuery);
}

std::optional<QString> creationName(const QString& query, const std::vector<QString>& existingNames)
{
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QString folded = foldedForComparison(trimmed);
    for (const QString& name : existingNames) {
        if (foldedForComparison(name) == folded)
            return std::nullopt;
    }
    return trimmed;
}

} // namespace SemanticSelectionQuery
