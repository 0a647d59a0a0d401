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

void append(TimeBlock& block, const QString& title, const QString& detail, const IdentifierSource& newIdentifier)
{
    block.evidence.push_back(line(title, detail, newIdentifier));
}

QString timeRangeText(const QDateTime& start, const QDateTime& end, const Calendar& calendar)
{
    return DefaultTodayData::timeString(start, calendar) + QChar(0x2013) + DefaultTodayData::timeString(end, calendar);
}

void settleAfterMeaningfulCorrection(TimeBlock& block)
{
    block.isUserEdited = true;
    if (block.suggestion && block.suggestion->status == TimeBlockSuggestionStatus::pending)
        block.suggestion->status = TimeBlockSuggestionStatus::accepted;
    if (block.state == TimeBlockState::needsConfirmation) {
        block.state = TimeBlockState::confirmed;
        block.confidence = ConfidenceLevel::high;
        block.statusText = QStringLiteral("已确认");
        block.confirmationOptions.clear();
        block.confirmationResult.reset();
    }
}

bool hasUserDescription(const TimeBlock& block)
{
    for (const Evidence& e : block.evidence) {
        if (e.kind == EvidenceKind::userCorrection
            && (e.title == QStringLiteral("改名") || e.title == QStringLiteral("编辑描述")))
            return true;
    }
    return false;
}

} // namespace TimeBlockCorrections
