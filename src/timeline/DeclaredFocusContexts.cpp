#include "timeline/DeclaredFocusContexts.h"

#include <QSet>

#include <algorithm>

DisplayCorrectionProjection DisplayCorrectionProjection::make(const std::vector<TimeBlockCorrectionSignal>& signals)
{
    DisplayCorrectionProjection projection;
    for (const TimeBlockCorrectionSignal& signal : signals) {
        if (signal.kind != TimeBlockCorrectionKind::rename || !signal.beforeValue || !signal.afterValue)
            continue;
        const QString before = signal.beforeValue->trimmed();
        const QString after = signal.afterValue->trimmed();
        if (before.isEmpty() || after.isEmpty())
            continue;
        projection.retitledTitles[before] = after;
    }
    return projection;
}

QString DisplayCorrectionProjection::title(const QString& recognizedTitle) const
{
    if (retitledTitles.empty())
        return recognizedTitle;
    const auto it = retitledTitles.find(recognizedTitle);
    return it == retitledTitles.end() ? recognizedTitle : it->second;
}

namespace TimeBlockDraftGenerator {

namespace {

bool takesDeclaredContext(const TimeBlock& block)
{
    return block.state != TimeBlockState::skipped && block.state != TimeBlockState::idle
        && block.label != TimeBlockLabel::entertainment && block.label != TimeBlockLabel::breakTime;
}

} // namespace

void applyDeclaredFocusContexts(const std::vector<FocusSession>& manualFocusSessions,
    std::vector<TimeBlock>& blocks, const QDateTime& now, const IdentifierSource& newIdentifier)
{
    std::vector<const FocusSession*> sessions;
    sessions.reserve(manualFocusSessions.size());
    for (const FocusSession& session : manualFocusSessions)
        sessions.push_back(&session);
    std::stable_sort(sessions.begin(), sessions.end(),
        [](const FocusSession* a, const FocusSession* b) { return a->startedAt < b->startedAt; });

    QSet<QUuid> claimed;
    for (const FocusSession* session : sessions) {
        // The intention is shown as the user wrote it; only an empty one says nothing.
        if (!session->intention || session->intention->isEmpty())
            continue;
        const QDateTime end = std::min(session->endedAt.value_or(now), now);
        if (!(end > session->startedAt))
            continue;
        for (TimeBlock& block : blocks) {
            if (claimed.contains(block.id) || !takesDeclaredContext(block))
                continue;
            if (!(block.endAt.value_or(now) > session->startedAt && block.startAt < end))
                continue;
            block.title = *session->intention;
            block.evidence.push_back({ newIdentifier(), EvidenceKind::declaredFocusContext,
                QStringLiteral("Focus 主题"), *session->intention, std::nullopt });
            claimed.insert(block.id);
            break;
        }
    }
}

} // namespace TimeBlockDraftGenerator
