#pragma once

#include "core/summary/DaySummaryProjection.h"

#include <QDateTime>
#include <QObject>

// The moment the timeline presents as the present, and the day summary projection shown
// with it. Main thread only.
class ZedeRiviPresentationClock : public QObject {
    Q_OBJECT
public:
    explicit ZedeRiviPresentationClock(
        QDateTime now, DaySummaryProjection projection = DaySummaryProjection::empty(), QObject* parent = nullptr);

    const QDateTime& now() const { return m_now; }
    const DaySummaryProjection& daySummaryProjection() const { return m_daySummaryProjection; }

    // Publishes `moment` only when it is later than `now`.
    void advance(const QDateTime& moment);
    // Publishes `moment` whenever it differs from `now`.
    void reset(const QDateTime& moment);
    void setDaySummaryProjection(DaySummaryProjection projection);

Q_SIGNALS:
    void nowChanged();
    void daySummaryProjectionChanged();

private:
    QDateTime m_now;
    DaySummaryProjection m_daySummaryProjection;
};
