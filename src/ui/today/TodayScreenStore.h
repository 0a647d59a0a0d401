#pragma once

#include "app/store/PendingReviewCompletionState.h"
#include "core/Calendar.h"
#include "core/TodayZedeRiviViewState.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QUuid>

#include <cstdint>
#include <optional>

class AppStore;

// What the Today screen reads from the store and the one operation each of its actions
// calls. `changed` fires after any of the read values may have changed.
class TodayScreenStore : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual const TodayZedeRiviViewState& todayFlow() const = 0;
    // Moves on whenever `todayFlow` may have changed; 0: not known, every change is new.
    virtual std::uint64_t todayFlowRevision() const { return 0; }
    // The later of the presentation clock and the day's now on today, else the day's now.
    virtual QDateTime timelineNow() const = 0;
    virtual bool displaysToday() const = 0;
    virtual QSet<QUuid> selectedTimeBlockIDs() const = 0;
    virtual std::uint64_t timelineSelectionFocusRevision() const = 0;
    virtual std::optional<PendingReviewCompletionState> visiblePendingReviewCompletion() const = 0;
    virtual std::int64_t pendingReviewCount() const = 0;
    virtual QDateTime wallClockNow() const = 0;
    virtual Calendar calendar() const = 0;

    virtual void selectBlockAndGenerateSuggestionIfRecording(const QUuid& id) = 0;
    virtual void toggleTimeBlockSelection(const QUuid& id) = 0;
    virtual void createManualTimeBlock(const QDateTime& from, const QDateTime& to) = 0;
    virtual void updateTimeBlockBoundary(const QUuid& id, const QDateTime& startAt, const QDateTime& endAt)
        = 0;
    virtual void classifyIdleBlock(const QUuid& id, const QString& option) = 0;
    virtual void selectFocusSession(const QUuid& id) = 0;
    virtual void openPendingReviewInbox() = 0;
    virtual void openDailyHandoffFromPendingReviewCompletion(const QDateTime& now, const Calendar& calendar)
        = 0;

Q_SIGNALS:
    void changed();
};

// The Today screen's view of the central store.
class AppStoreTodayScreenStore : public TodayScreenStore {
    Q_OBJECT
public:
    explicit AppStoreTodayScreenStore(AppStore& store, QObject* parent = nullptr);

    const TodayZedeRiviViewState& todayFlow() const override;
    std::uint64_t todayFlowRevision() const override;
    QDateTime timelineNow() const override;
    bool displaysToday() const override;
    QSet<QUuid> selectedTimeBlockIDs() const override;
    std::uint64_t timelineSelectionFocusRevision() const override;
    std::optional<PendingReviewCompletionState> visiblePendingReviewCompletion() const override;
    std::int64_t pendingReviewCount() const override;
    QDateTime wallClockNow() const override;
    Calendar calendar() const override;

    void selectBlockAndGenerateSuggestionIfRecording(const QUuid& id) override;
    void toggleTimeBlockSelection(const QUuid& id) override;
    void createManualTimeBlock(const QDateTime& from, const QDateTime& to) override;
    void updateTimeBlockBoundary(const QUuid& id, const QDateTime& startAt, const QDateTime& endAt) override;
    void classifyIdleBlock(const QUuid& id, const QString& option) override;
    void selectFocusSession(const QUuid& id) override;
    void openPendingReviewInbox() override;
    void openDailyHandoffFromPendingReviewCompletion(const QDateTime& now, const Calendar& calendar) override;

private:
    AppStore& m_store;
};
