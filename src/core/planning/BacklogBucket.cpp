#include "core/planning/BacklogBucket.h"

QString sectionTitle(BacklogBucket bucket)
{
    switch (bucket) {
    case BacklogBucket::thisMonth:
        return QStringLiteral("这个月");
    case BacklogBucket::nextMonth:
        return QStringLiteral("下个月");
    case BacklogBucket::someday:
        break;
    }
    return QStringLiteral("某天");
}
