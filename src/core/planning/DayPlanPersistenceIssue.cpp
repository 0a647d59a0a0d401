#include "core/planning/DayPlanPersistenceIssue.h"

QString DayPlanPersistenceIssue::title() const
{
    return operation == Operation::load ? QStringLiteral("今天的选择暂时无法读取") : QStringLiteral("这次调整还没有保存");
}

QString DayPlanPersistenceIssue::caption() const
{
    const QString word = operation == Operation::load ? QStringLiteral("读取") : QStringLiteral("保存");
    return word + QStringLiteral(" · ") + localDateKey;
}
