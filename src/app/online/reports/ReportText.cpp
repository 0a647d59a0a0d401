#include "app/online/reports/ReportText.h"

#include "core/text/PerceivedCharacters.h"

#include <cmath>

namespace ReportText {

QString cut(const QString& text, int limit)
{
    return PerceivedCharacters::prefix(text.trimmed(), limit);
}

std::optional<QString> optionalBounded(const std::optional<QString>& text, int limit)
{
    if (!text)
        return std::nullopt;
    QString result = cut(*text, limit);
    if (result.isEmpty())
        return std::nullopt;
    return result;
}

long long roundedSeconds(double seconds)
{
    return static_cast<long long>(std::round(seconds)); // std::round takes halves away from zero
}

} // namespace ReportText
