#include "core/planning/WeekPlanPersistenceIssue.h"

QString WeekPlanPersistenceIssue::bannerText() const
{
    switch (operation) {
    case Operation::load:
        return QStringLiteral("这周的内容暂时无法读取");
    case Operation::saveContext:
    case Operation::removeContext:
        return QStringLiteral("这次计划调整还没有保存");
    case Operation::saveJudgment:
        break;
    }
    return QStringLiteral("这次判断还没有保存");
}
