#include "ui/controls/ShownTextFit.h"

#include "core/text/ShownText.h"

#include <algorithm>
#include <cmath>

namespace ShownTextFit {

qsizetype characters(const QFontMetricsF& metrics, double width, int lines)
{
    const double narrowest = std::max(0.5, metrics.height() / 10.0);
    const double room = std::max(0.0, width) * std::max(1, lines);
    // Capped where the count stops meaning anything, as a window of any size is.
    return std::clamp<qsizetype>(qsizetype(std::ceil(room / narrowest)) + 1, 1, 4 * ShownText::lineLimit);
}

QString bounded(const QFontMetricsF& metrics, QStringView text, double width, int lines, Qt::TextElideMode mode)
{
    const qsizetype limit = characters(metrics, width, lines);
    return mode == Qt::ElideMiddle ? ShownText::boundedMiddle(text, limit) : ShownText::bounded(text, limit);
}

QString cut(const QFontMetricsF& metrics, QStringView text, double width, int lines)
{
    return ShownText::cut(text, characters(metrics, width, lines));
}

QString elided(const QFontMetricsF& metrics, QStringView text, Qt::TextElideMode mode, double width)
{
    return metrics.elidedText(bounded(metrics, text, width, 1, mode), mode, width);
}

QString elided(const QFontMetrics& metrics, QStringView text, Qt::TextElideMode mode, int width)
{
    const QFontMetricsF exact(metrics);
    return metrics.elidedText(bounded(exact, text, width, 1, mode), mode, width);
}

} // namespace ShownTextFit
