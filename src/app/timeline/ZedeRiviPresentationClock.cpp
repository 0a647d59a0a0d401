#include "app/timeline/ZedeRiviPresentationClock.h"

ZedeRiviPresentationClock::ZedeRiviPresentationClock(QDateTime now, DaySummaryProjection projection, QObject* parent)
    : QObject(parent)
    , m_now(std::move(now))
    , m_daySummaryProjection(std::move(projection))
{
}

void ZedeRiviPresentationClock::advance(const QDateTime& moment)
{
    if (moment.isValid() && (!m_now.isValid() || moment > m_now)) {
        m_now = moment;
        Q_EMIT nowChanged();
    }
}

void ZedeRiviPresentationClock::reset(const QDateTime& moment)
{
    if (moment != m_now) {
        m_now = moment;
        Q_EMIT nowChanged();
    }
}

void ZedeRiviPresentationClock::setDaySummaryProjection(DaySummaryProjection projection)
{
    if (projection == m_daySummaryProjection)
        return;
    m_daySummaryProjection = std::move(projection);
    Q_EMIT daySummaryProjectionChanged();
}
