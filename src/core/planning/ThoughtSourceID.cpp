#include "core/planning/ThoughtSourceID.h"

QString ThoughtSourceID::text() const
{
    if (kind == ThoughtSourceKind::morning)
        return QStringLiteral("morning(localDateKey: \"%1\")").arg(localDateKey);
    return QStringLiteral("%1(%2)").arg(Json::enumName(kind), Json::uuidText(id));
}
