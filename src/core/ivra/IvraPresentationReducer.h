#pragma once

#include "core/ivra/IvraPresentation.h"
#include "core/ivra/IvraRuntimeEvent.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// Which invitation the companion offers and what the user did with each, as a plain value:
// one event at a time changes its fields; no clock, no storage, nothing published. Maps are
// keyed by the event key's text.
struct IvraPresentationReducer {
    using Disposition = IvraInvitationReceiptDisposition;

    struct PendingReviewState {
        std::int64_t count = 0;
        std::int64_t generation = 0;
        friend bool operator==(const PendingReviewState&, const PendingReviewState&) = default;
    };

    IvraPresentationReducer(bool suppressNextDailyReviewInvitation, const QHash<QString, Disposition>& initialReceipts);

    IvraSurfaceContext surface;
    QHash<QString, Disposition> receipts;
    QHash<QString, IvraInvitation> invitations;
    QHash<QString, PendingReviewState> pendingReviewByDay;
    QHash<QString, QString> pendingReviewKeyByDay;
    QHash<QString, std::int64_t> pendingReviewCompletionGenerationByDay;
    QHash<QString, QString> pendingReviewCompletionKeyByDay;
    QHash<QString, QString> dailyReviewKeyByDay;
    QHash<QString, QString> weeklyFeedbackKeyByWeek;
    std::optional<QString> activeSurfaceKey;
    std::optional<QString> activeResultKey;
    std::optional<QString> pendingReviewEntryDayKey;
    std::optional<QString> dailyReviewEntryDayKey;
    std::optional<QString> weeklyFeedbackEntryWeekKey;
    bool suppressNextDailyReviewInvitation = false;

    IvraProjection projection() const;
    std::optional<QString> relevantInvitationKey() const;
    void reduce(const IvraRuntimeEvent& event);

    // Keys whose receipt was set since the last call, each once; the runtime writes them.
    std::vector<QString> takeTouchedReceipts();
    // What `clearAllIvraData` forgets.
    void forgetReceipts();

    static QString pendingReviewKey(const QString& dayKey, std::int64_t generation);
    static QString pendingReviewCompletionKey(const QString& dayKey, std::int64_t generation);
    static QString turnReadyKey(const QUuid& sessionID, const QUuid& turnID);
    static QHash<QString, std::int64_t> pendingReviewGenerations(const QHash<QString, Disposition>& receipts);
    static QHash<QString, std::int64_t> pendingReviewCompletionGenerations(const QHash<QString, Disposition>& receipts);
    // The receipt's kind column: the key's first colon-separated piece, or "unknown".
    static QString invitationKind(const QString& key);
    static bool isClosing(Disposition disposition);

private:
    void setReceipt(const QString& key, Disposition disposition);
    void present(const QString& key);
    void takeOffActiveKeys(const QString& key);
    void reopenUnfinishedPendingReview(const QString& dayKey);
    void updatePendingReview(const QString& dayKey, std::int64_t count);
    void presentPendingReviewOnEntry(const QString& dayKey);
    void presentPendingReviewCompletion(const QString& dayKey, bool isEvening);
    void updateDailyReview(const QString& dayKey, bool isAvailable);
    void updateWeeklyFeedback(const QString& weekKey, bool isAvailable);
    void finishCurrentInvitation(Disposition disposition);
    std::optional<QString> shownInvitationKey() const;

    std::vector<QString> m_touched;
    QHash<QString, bool> m_touchedSet;
};
