#include "ui/shell/TopToolbarPresentation.h"

#include "core/ZedeRiviDayBoundary.h"

#include <QStringList>

namespace TopToolbarPresentation {

QString displayDateTitle(const QString& dateTitle)
{
    QStringList pieces = dateTitle.split(QStringLiteral(" · "));
    if (!pieces.isEmpty() && (pieces.front() == QStringLiteral("今天") || pieces.front() == QStringLiteral("昨天")))
        pieces.removeFirst();
    return pieces.join(QStringLiteral("  "));
}

DateChoice choose(const QDateTime& chosen, const QDateTime& now, const Calendar& calendar)
{
    const QDateTime day = calendar.startOfDay(chosen);
    return { day, calendar.isSameDay(day, ZedeRiviDayBoundary::identifier(now, calendar)) };
}

} // namespace TopToolbarPresentation
