#include "app/online/reports/ReportText.h"

#include <QTextBoundaryFinder>

#include <cmath>

namespace ReportText {

QString cut(const QString& text, int limit)
{
    const QString trimmed = text.trimmed();
    if (trimmed.size() <= limit)
        return trimmed; // never more characters than code units
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, trimmed);
    int count = 0;
    qsizetype position = 0;
    while (count < limit) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return trimmed;
        position = next;
        ++count;
    }
    return trimmed.left(position);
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
