#include "core/planning/PlanningText.h"

namespace PlanningText {

std::optional<QString> trimmedOrNil(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

bool isBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

} // namespace PlanningText
