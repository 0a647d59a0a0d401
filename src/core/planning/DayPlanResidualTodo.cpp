#include "core/planning/DayPlanResidualTodo.h"

QString DayPlanResidualTodo::originText() const
{
    if (daysAgo == 1)
        return QStringLiteral("昨天");
    if (daysAgo == 2)
        return QStringLiteral("前天");
    return QString::number(daysAgo) + QStringLiteral("天前");
}
