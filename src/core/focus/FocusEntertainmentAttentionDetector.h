#pragma once

#include "core/CapturedActivityEvent.h"
#include "core/IdentifierSource.h"
#include "core/focus/FocusAttentionReminder.h"
#include "core/recognition/AppCategoryCatalog.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QString>
#include <QUuid>

#include <optional>
#include <utility>

Q_DECLARE_LOGGING_CATEGORY(lcFocusAttentionDetector)

// Decides when entertainment in front during a running focus session deserves one
// reminder: the same captured event of an entertainment application held for 20 seconds.
// Time advances only through the capture times it is given.
class FocusEntertainmentAttentionDetector {
public:
    static constexpr double thresholdSeconds = 20;

    std::optional<FocusAttentionReminder> observe(const CapturedActivityEvent& event,
        const QDateTime& capturedAt, const std::optional<QUuid>& focusSessionID, bool isFocusPaused,
        const AppCategoryCatalog& catalog, const IdentifierSource& makeIdentifier);
    void reset(const QString& reason);
    void recordDelivery(const FocusAttentionReminder& reminder, bool delivered) const;

    // The (key, name) of an entertainment item, by the application alone.
    static std::optional<std::pair<QString, QString>> eligibleItem(
        const CapturedActivityEvent& event, const AppCategoryCatalog& catalog);

    bool hasCandidate() const { return m_candidate.has_value(); }

private:
    struct Candidate {
        QUuid focusSessionID;
        QUuid eventID;
        QString itemKey;
        QString itemName;
        QDateTime firstObservedAt;
        bool didTrigger = false;
        friend bool operator==(const Candidate&, const Candidate&) = default;
    };
    std::optional<Candidate> m_candidate;
};
