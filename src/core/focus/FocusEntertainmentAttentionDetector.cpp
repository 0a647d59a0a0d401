#include "core/focus/FocusEntertainmentAttentionDetector.h"

#include "core/recognition/AppCategoryIdentity.h"

#include <cmath>

Q_LOGGING_CATEGORY(lcFocusAttentionDetector, "Pallamo.FocusAttentionDetector")

std::optional<std::pair<QString, QString>> FocusEntertainmentAttentionDetector::eligibleItem(
    const CapturedActivityEvent& event, const AppCategoryCatalog& catalog)
{
    const AppCategoryAssignment assignment = catalog.assignment(event.appName, event.bundleId);
    if (assignment.label != TimeBlockLabel::entertainment)
        return std::nullopt;
    // A context-classified application is entertainment only by what it shows.
    if (!assignment.isPersonal && assignment.isContextClassified)
        return std::nullopt;
    const auto identity = AppCategoryIdentity::preferred(event.appName, event.bundleId);
    if (!identity)
        return std::nullopt;
    const QString kind = identity->kind == EventLabelRecognitionRuleMatchKind::bundle
        ? QStringLiteral("bundle")
        : QStringLiteral("app");
    const QString key = kind + QLatin1Char(':') + identity->value;
    const QString name = event.appName ? event.appName->trimmed() : QString();
    return std::pair { key, name.isEmpty() ? QStringLiteral("娱乐内容") : name };
}

std::optional<FocusAttentionReminder> FocusEntertainmentAttentionDetector::observe(
    const CapturedActivityEvent& event, const QDateTime& capturedAt,
    const std::optional<QUuid>& focusSessionID, bool isFocusPaused, const AppCategoryCatalog& catalog,
    const IdentifierSource& makeIdentifier)
{
    if (!focusSessionID) {
        reset(QStringLiteral("no_focus"));
        return std::nullopt;
    }
    if (isFocusPaused) {
        reset(QStringLiteral("focus_paused"));
        return std::nullopt;
    }
    const QString typeName = Json::enumName(event.eventType);
    if (event.eventType != CapturedActivityEventType::appActive
        && event.eventType != CapturedActivityEventType::urlActive) {
        reset(typeName);
        return std::nullopt;
    }
    const auto item = eligibleItem(event, catalog);
    if (!item) {
        reset(typeName);
        return std::nullopt;
    }
    if (m_candidate && m_candidate->focusSessionID == *focusSessionID && m_candidate->eventID == event.id
        && m_candidate->itemKey == item->first) {
        if (m_candidate->didTrigger)
            return std::nullopt;
        const double elapsed = static_cast<double>(m_candidate->firstObservedAt.msecsTo(capturedAt)) / 1000.0;
        if (elapsed < thresholdSeconds)
            return std::nullopt;
        m_candidate->didTrigger = true;
        qCInfo(lcFocusAttentionDetector, "trigger item_key=%s elapsed_s=%ld",
            qUtf8Printable(m_candidate->itemKey), static_cast<long>(std::trunc(elapsed)));
        return FocusAttentionReminder { makeIdentifier(), *focusSessionID, m_candidate->itemKey,
            m_candidate->itemName, QStringLiteral("已持续 %1 秒").arg(static_cast<int>(thresholdSeconds)) };
    }
    m_candidate = Candidate { *focusSessionID, event.id, item->first, item->second, capturedAt, false };
    qCDebug(lcFocusAttentionDetector, "candidate item_key=%s elapsed_s=0", qUtf8Printable(item->first));
    return std::nullopt;
}

void FocusEntertainmentAttentionDetector::reset(const QString& reason)
{
    if (!m_candidate)
        return;
    qCDebug(lcFocusAttentionDetector, "reset item_key=%s reason=%s", qUtf8Printable(m_candidate->itemKey),
        qUtf8Printable(reason));
    m_candidate.reset();
}

void FocusEntertainmentAttentionDetector::recordDelivery(
    const FocusAttentionReminder& reminder, bool delivered) const
{
    qCInfo(lcFocusAttentionDetector, "delivery item_key=%s accepted=%s", qUtf8Printable(reminder.itemKey),
        delivered ? "true" : "false");
}
