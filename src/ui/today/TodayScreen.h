#pragma once

#include "core/ActivityEvent.h"
#include "ui/today/ActivityEventDetailModal.h"
#include "ui/today/NativeTimelineSnapshot.h"
#include "ui/today/PendingReviewInbox.h"
#include "ui/today/TodayScreenStore.h"
#include "ui/shell/ClosedWindowDeferral.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class AppStore;
class NativeTimelineScrollView;
class TimelineHeaderView;

// The time-flow page: the column header over the day timeline of whatever day the store
// shows, the pending-review row at the timeline's bottom edge (the lane ends above it), and
// the sheet of one stretch of activity. It never loads a day; each timeline action is one store call.
class TodayScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumPageWidth = 632;

    TodayScreen(AppStore& store, QWidget* parent = nullptr);
    // Over any store view; tests hand in a recording one.
    explicit TodayScreen(std::unique_ptr<TodayScreenStore> store, QWidget* parent = nullptr);
    ~TodayScreen() override;

    NativeTimelineScrollView* timeline() const { return m_timeline; }
    const NativeTimelineSnapshot& snapshot() const { return m_snapshot; }
    QDateTime initialFocusDate() const { return m_initialFocusDate; }
    // The open activity sheet, or null.
    ActivityEventDetailModal* activitySheet() const { return m_sheet; }
    TimelinePendingReviewInbox* inboxRow() const { return m_inbox; }
    TimelinePendingReviewCompletion* completionRow() const { return m_completion; }

    // Rebuilds the snapshot and the bottom row from the store; the store's change signal calls it.
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    NativeTimelineCallbacks makeCallbacks();
    void openActivitySheet(const QUuid& id);
    void closeActivitySheet();
    void applySheetRules(const TodayZedeRiviViewState& flow);
    void updateBottomRow();
    void placeBottomRow();

    std::unique_ptr<TodayScreenStore> m_store;
    TimelineHeaderView* m_header;
    QWidget* m_timelineContainer;
    NativeTimelineScrollView* m_timeline;
    QPointer<TimelinePendingReviewInbox> m_inbox;
    QPointer<TimelinePendingReviewCompletion> m_completion;
    QPointer<ActivityEventDetailModal> m_sheet;
    ClosedWindowDeferral m_closedWindow;
    NativeTimelineSnapshot m_snapshot;
    // What the shown snapshot and bottom row were made from; the same again changes nothing.
    struct Inputs {
        std::uint64_t revision = 0;
        QDateTime timelineNow;
        bool displaysToday = false;
        QSet<QUuid> selected;
        std::uint64_t focusRevision = 0;
        std::optional<PendingReviewCompletionState> completion;
        std::int64_t pendingCount = 0;
        QString zone;
        friend bool operator==(const Inputs&, const Inputs&) = default;
    };
    std::optional<Inputs> m_shownInputs;
    QDateTime m_initialFocusDate;
    std::optional<QDateTime> m_previousDate;
    std::optional<QUuid> m_previousFocusSelection;
};
