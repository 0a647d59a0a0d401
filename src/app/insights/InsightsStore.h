#pragma once

#include "core/DirectionViewState.h"
#include "core/ProjectedFocusSession.h"
#include "core/insights/InsightRangeSnapshot.h"
#include "core/insights/InsightRecords.h"
#include "app/store/StorePublish.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUuid>

#include <concepts>
#include <functional>
#include <optional>
#include <vector>

class Calendar;
class StoreContext;
struct TodayZedeRiviViewState;

// The insights range: the blocks and focus sessions of the day or week the insights page
// shows, and the last load failure.
class InsightsStore : public QObject {
    Q_OBJECT

public:
    // What insights reads from, and opens in, the other features (wired by `AppStore`).
    struct Hooks {
        std::function<const std::vector<DirectionLabel>&()> directionLabels;
        // The time flow's day, read without storage.
        std::function<const TodayZedeRiviViewState&()> todayFlow;
        std::function<std::vector<ProjectedFocusSession>()> projectedFocusSessions;
        std::function<void(const QDateTime& day, const QDateTime& now, const Calendar& calendar)> selectZedeRiviDay;
        std::function<void()> showZedeRivi;
        std::function<void(const QUuid&)> selectBlock;
        std::function<void(const QUuid&)> selectFocusSession;
        // Selects the direction and shows its page.
        std::function<void(const QUuid&)> showDirection;
    };

    InsightsStore(StoreContext& context, Hooks hooks, QObject* parent = nullptr);

    const InsightRangeSnapshot& insightRangeSnapshot() const { return m_insightRangeSnapshot; }
    const std::optional<QString>& insightRangeLoadError() const { return m_insightRangeLoadError; }
    void setInsightRangeSnapshot(InsightRangeSnapshot value) { storePublish(*this, m_insightRangeSnapshot, std::move(value), &InsightsStore::insightRangeSnapshotChanged); }
    void setInsightRangeLoadError(std::optional<QString> value) { storePublish(*this, m_insightRangeLoadError, std::move(value), &InsightsStore::insightRangeLoadErrorChanged); }
    // The start-up snapshot, stored without a notification.
    void restoreInsightRangeSnapshot(InsightRangeSnapshot value) { m_insightRangeSnapshot = std::move(value); }

    void loadInsightsRange(InsightRange kind, const QDateTime& anchorDate, const QDateTime& now, const Calendar& calendar);
    void loadInsightsRange(const InsightRangeSelection& selection);
    // Opens what an insight rests on: its day in the time flow, then the block, session or direction.
    void openInsightSource(const InsightSourceTarget& target, const std::optional<QDateTime>& sourceDay,
        const QDateTime& anchorDay, const QDateTime& now, const Calendar& calendar);

Q_SIGNALS:
    void insightRangeSnapshotChanged();
    void insightRangeLoadErrorChanged();

private:
    StoreContext& m_context;
    Hooks m_hooks;
    InsightRangeSnapshot m_insightRangeSnapshot {};
    std::optional<QString> m_insightRangeLoadError {};
};
