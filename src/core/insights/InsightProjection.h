#pragma once

#include "core/DirectionViewState.h"
#include "core/insights/InsightRangeSnapshot.h"
#include "core/insights/InsightRecords.h"

#include <map>
#include <optional>
#include <vector>

// Everything the insights page shows about one range, built in one pass from the store's
// range snapshot and the directions; rebuilt on every render, never cached.
struct InsightProjection {
    InsightRangeSelection selection;
    InsightRange range = InsightRange::day;
    QDateTime date;
    QString dateTitle;
    int blockCount = 0;
    int pendingCount = 0;
    double pendingRatio = 0;
    int expectationCount = 0;
    int focusSessionCount = 0;
    InsightDataState dataState = InsightDataState::insufficient;
    bool hasSemanticUncertainty = false;
    int incompleteSemanticCount = 0;
    bool isDayEndEnhanced = false;
    std::vector<InsightDistributionItem> directionItems;
    std::vector<InsightDistributionItem> labelItems;
    std::vector<InsightIntentRow> intentRows;
    std::optional<InsightStableObservation> stableObservation;
    InsightAnalysisReport analysis;
    std::vector<InsightFact> rhythmFacts;
    std::vector<QString> summaryFacts;
    std::vector<QString> pendingFacts;
    InsightSourceTarget allBlocksSourceTarget;
    InsightSourceTarget pendingSourceTarget;
    std::map<QUuid, QDateTime> sourceDatesByID;

    static InsightProjection make(
        const InsightRangeSnapshot& snapshot, const DirectionViewState& direction, const Calendar& calendar);

    bool isToday() const;
    QString rangeLabel() const;
    QString sourceSummaryLabel() const;
    QString todaySentence() const;
    QString todayCaveat() const;
    // The day the page opens for a source; none when no listed identifier is known.
    std::optional<QDateTime> sourceDate(const InsightSourceTarget& target) const;
    // The source an online answer cites by its fact identifier ("direction:0", "stable").
    std::optional<InsightSource> source(const QString& onlineFactID) const;

    // Builders, exposed for their own tests.
    static std::vector<InsightIntentRow> makeIntentRows(const std::vector<TimeBlock>& blocks,
        const std::vector<Direction>& directions, const std::vector<InsightDistributionItem>& directionItems,
        const QDateTime& now, const InsightRangeSelection& selection, InsightDataState dataState,
        const Calendar& calendar);
    static InsightIntentRow weakenedIntentRow(const InsightIntentRow& row);
    static std::optional<InsightStableObservation> makeStableObservation(const std::vector<TimeBlock>& blocks,
        const std::vector<ProjectedFocusSession>& focusSessions, const QDateTime& now,
        const InsightRangeSelection& selection, InsightDataState dataState, const Calendar& calendar);
    // Runs of white space become one space; "切换较多" reads "待确认".
    static QString shownTitle(const QString& title);
};
