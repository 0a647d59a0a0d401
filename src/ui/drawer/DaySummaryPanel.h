#pragma once

#include "core/planning/DailyHandoffReturnProjection.h"
#include "core/summary/DaySummaryProjection.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class ZedeRiviPresentationClock;

// The day overview of the drawer: yesterday's handoff trace and the saved close (when the
// drawer gives them), recorded time with the line about time waiting for review, the project
// ring and legend, the main applications and sites, and the entry into the daily close fixed
// below. It draws the presentation clock's projection and never calls the store: each input
// carries its own action.
class DaySummaryPanel : public QWidget {
    Q_OBJECT
public:
    struct HandoffEntry {
        QString title;
        std::function<void()> action;
    };
    struct ReturnTrace {
        QString summaryText;
        QString progressText;
        std::function<void()> reopen;
    };
    struct SavedReview {
        DailyHandoffReturnProjection projection;
        QString saveTimeText;
        std::function<void()> openSources;
    };

    explicit DaySummaryPanel(ZedeRiviPresentationClock& clock, QWidget* parent = nullptr);

    void setInputs(std::optional<HandoffEntry> handoffEntry, std::optional<ReturnTrace> returnTrace,
        std::optional<SavedReview> savedReview);
    // Draws the clock's projection again.
    void refresh();

    // What the panel shows now, for tests and accessibility checks.
    QString recordedText() const;
    QString pendingText() const;
    QStringList legendAccessibleNames() const;
    QStringList evidenceTexts() const;
    QStringList emptyTexts() const;
    QAbstractButton* handoffButton() const { return m_handoffButton; }
    QWidget* returnTraceRow() const { return m_returnTraceRow; }
    QWidget* savedReviewSection() const { return m_savedReviewSection; }
    QWidget* ring() const { return m_ring; }

private:
    void rebuildSections();

    ZedeRiviPresentationClock& m_clock;
    std::optional<DaySummaryProjection> m_shownProjection;
    QStringList m_shownInputs;
    std::optional<HandoffEntry> m_handoffEntry;
    std::optional<ReturnTrace> m_returnTrace;
    std::optional<SavedReview> m_savedReview;

    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_lookBack = nullptr;
    QWidget* m_returnTraceRow = nullptr;
    QWidget* m_savedReviewSection = nullptr;
    QLabel* m_recorded = nullptr;
    QLabel* m_pending = nullptr;
    QLabel* m_projectsEmpty = nullptr;
    QWidget* m_distributionRow = nullptr;
    QWidget* m_ring = nullptr;
    QVBoxLayout* m_legend = nullptr;
    QLabel* m_evidenceEmpty = nullptr;
    QVBoxLayout* m_evidenceRows = nullptr;
    QWidget* m_handoffHost = nullptr;
    QAbstractButton* m_handoffButton = nullptr;
};
