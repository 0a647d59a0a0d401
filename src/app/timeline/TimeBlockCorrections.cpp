#include "app/timeline/TimeBlockCorrections.h"

#include "core/DefaultTodayData.h"

namespace TimeBlockCorrections {

Evidence line(const QString& title, const QString& detail, const IdentifierSource& newIdentifier)
{
    Evidence e;
    e.id = newIdentifier ? newIdentifier() : randomIdentifier();
    e.kind = EvidenceKind::userCorrection;
    e.title = title;
    e.detail = detail;
    return e;
}

void append(
    TimeBlock& block, const QString& title, const QString& detail, const IdentifierSource& newIdentifier)
{
    block.evidence.push_back(line(title, detail, newIdentifier));
}

QString timeRangeText(const QDateTime& start, const QDateTime& end, const Calendar& calendar)
{
    return DefaultTodayData::timeString(start, calendar) + QChar(0x2013)
        + DefaultTodayData::timeString(end, calendar);
}

} // namespace TimeBlockCorrections
