#pragma once

#include "app/inspector/TimeBlockVisualEvidencePresentation.h"
#include "core/Calendar.h"
#include "core/Evidence.h"
#include "timeline/evidence/TimeBlockEvidenceProjection.h"

#include <QWidget>

// The rows of the evidence tabs. Each holds one value, draws it and has no actions; each
// draws a 1-pixel separator along its top edge (the title row along its bottom edge).
class EvidenceRowFrame : public QWidget {
    Q_OBJECT
public:
    explicit EvidenceRowFrame(bool lineAtBottom = false, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_lineAtBottom;
};

class QLabel;
class ShareBar;

// The duration, bar and percentage of a usage row, which a growing block updates in place.
class UsageEvidenceRow : public EvidenceRowFrame {
    Q_OBJECT
public:
    using EvidenceRowFrame::EvidenceRowFrame;
    void setUsage(double duration, double totalDuration);

protected:
    QWidget* shareLine(double duration, double totalDuration);
    QLabel* durationLabel(double seconds);

private:
    QLabel* m_duration = nullptr;
    QLabel* m_percent = nullptr;
    ShareBar* m_bar = nullptr;
};

// One application with its share of the tab's total.
class AppEvidenceRow : public UsageEvidenceRow {
    Q_OBJECT
public:
    AppEvidenceRow(const AppUsage& app, double totalDuration, QWidget* parent = nullptr);
};

// One window or video title with its share; the title takes at most two lines.
class TitleEvidenceRow : public UsageEvidenceRow {
    Q_OBJECT
public:
    TitleEvidenceRow(const TitleUsage& item, double totalDuration, QWidget* parent = nullptr);
};

// One event of the event log, with the start time on the right.
class EventLogSummaryRow : public EvidenceRowFrame {
    Q_OBJECT
public:
    EventLogSummaryRow(const EventLogItem& event, const Calendar& calendar, QWidget* parent = nullptr);
    static QString iconName(EventLogItem::Kind kind);
};

// One evidence line stored with the block.
class EvidenceRow : public EvidenceRowFrame {
    Q_OBJECT
public:
    explicit EvidenceRow(const Evidence& evidence, QWidget* parent = nullptr);
};

// One product or topic recognised on screen; title and summary wrap in full.
class VisualEvidenceTextRow : public EvidenceRowFrame {
    Q_OBJECT
public:
    explicit VisualEvidenceTextRow(const TimeBlockVisualEvidencePresentation::Item& item, QWidget* parent = nullptr);
};
