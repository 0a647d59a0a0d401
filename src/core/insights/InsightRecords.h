#pragma once

#include "core/Json.h"
#include "core/Theme.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

// How far a range's data carries conclusions.
enum class InsightDataState { insufficient, materialUncertainty, ready };

template <>
struct Json::EnumNames<InsightDataState> {
    static constexpr std::array entries {
        std::pair { InsightDataState::insufficient, "insufficient" },
        std::pair { InsightDataState::materialUncertainty, "materialUncertainty" },
        std::pair { InsightDataState::ready, "ready" },
    };
};

// What a figure points at: a day, one or several blocks, a focus session, or a direction
// with the blocks that count toward it.
struct InsightSourceTarget {
    enum class Kind { day, timeBlock, timeBlocks, focusSession, direction };
    Kind kind = Kind::timeBlocks;
    QDateTime day; // day
    QUuid id; // timeBlock, focusSession, direction
    std::vector<QUuid> blockIDs; // timeBlocks, direction

    static InsightSourceTarget ofDay(QDateTime day) { return { Kind::day, std::move(day), {}, {} }; }
    static InsightSourceTarget ofBlock(QUuid id) { return { Kind::timeBlock, {}, id, {} }; }
    static InsightSourceTarget ofBlocks(std::vector<QUuid> ids) { return { Kind::timeBlocks, {}, {}, std::move(ids) }; }
    static InsightSourceTarget ofFocusSession(QUuid id) { return { Kind::focusSession, {}, id, {} }; }
    static InsightSourceTarget ofDirection(QUuid id, std::vector<QUuid> ids)
    {
        return { Kind::direction, {}, id, std::move(ids) };
    }

    // One identifier for a block, the list for blocks and a direction, none otherwise.
    std::vector<QUuid> contributingBlockIDs() const;
    friend bool operator==(const InsightSourceTarget&, const InsightSourceTarget&) = default;
};

struct InsightSource {
    InsightSourceTarget target;
    QString label;
    friend bool operator==(const InsightSource&, const InsightSource&) = default;
};

struct InsightDistributionItem {
    QString id;
    QString title;
    QString detail;
    ThemeColorToken colorToken = ThemeColorToken::unconfirmed;
    double progress = 0;
    int durationSeconds = 1;
    int blockCount = 0;
    std::optional<QUuid> projectID;
    InsightSourceTarget sourceTarget;
    QString sourceLabel;
    QString sourceRangeText;
    InsightDataState uncertaintyState = InsightDataState::insufficient;
    friend bool operator==(const InsightDistributionItem&, const InsightDistributionItem&) = default;
};

struct InsightFact {
    QString id;
    QString title;
    QString source;
    ThemeColorToken colorToken = ThemeColorToken::unconfirmed;
    InsightSourceTarget sourceTarget;
    QString sourceLabel;
    QString sourceRangeText;
    InsightDataState uncertaintyState = InsightDataState::insufficient;
    friend bool operator==(const InsightFact&, const InsightFact&) = default;
};

enum class InsightAnalysisDimension { coverage, allocation, continuity, rhythm, intention, uncertainty };

template <>
struct Json::EnumNames<InsightAnalysisDimension> {
    static constexpr std::array entries {
        std::pair { InsightAnalysisDimension::coverage, "coverage" },
        std::pair { InsightAnalysisDimension::allocation, "allocation" },
        std::pair { InsightAnalysisDimension::continuity, "continuity" },
        std::pair { InsightAnalysisDimension::rhythm, "rhythm" },
        std::pair { InsightAnalysisDimension::intention, "intention" },
        std::pair { InsightAnalysisDimension::uncertainty, "uncertainty" },
    };
};

enum class InsightComparisonBasis { selectedRange, withinWeek, expectation, sourceCoverage };

template <>
struct Json::EnumNames<InsightComparisonBasis> {
    static constexpr std::array entries {
        std::pair { InsightComparisonBasis::selectedRange, "selectedRange" },
        std::pair { InsightComparisonBasis::withinWeek, "withinWeek" },
        std::pair { InsightComparisonBasis::expectation, "expectation" },
        std::pair { InsightComparisonBasis::sourceCoverage, "sourceCoverage" },
    };
};

struct InsightAnalysisFact {
    QString id;
    InsightAnalysisDimension dimension = InsightAnalysisDimension::coverage;
    QString text;
    std::optional<qint64> value;
    std::optional<QString> unit;
    InsightComparisonBasis comparisonBasis = InsightComparisonBasis::selectedRange;
    QString sourceRange;
    InsightSourceTarget sourceTarget;
    QString sourceLabel;
    InsightDataState uncertaintyState = InsightDataState::insufficient;
    friend bool operator==(const InsightAnalysisFact&, const InsightAnalysisFact&) = default;
};

struct InsightFinding {
    QString id;
    InsightAnalysisDimension dimension = InsightAnalysisDimension::coverage;
    QString title;
    QString detail;
    QString basis;
    ThemeColorToken colorToken = ThemeColorToken::unconfirmed;
    InsightSourceTarget sourceTarget;
    QString sourceLabel;
    friend bool operator==(const InsightFinding&, const InsightFinding&) = default;
};

enum class OnlineInsightQuestionType { summary, primaryFlow, patterns, stable, intention, pending, focus, explore };

template <>
struct Json::EnumNames<OnlineInsightQuestionType> {
    static constexpr std::array entries {
        std::pair { OnlineInsightQuestionType::summary, "summary" },
        std::pair { OnlineInsightQuestionType::primaryFlow, "primaryFlow" },
        std::pair { OnlineInsightQuestionType::patterns, "patterns" },
        std::pair { OnlineInsightQuestionType::stable, "stable" },
        std::pair { OnlineInsightQuestionType::intention, "intention" },
        std::pair { OnlineInsightQuestionType::pending, "pending" },
        std::pair { OnlineInsightQuestionType::focus, "focus" },
        std::pair { OnlineInsightQuestionType::explore, "explore" },
    };
};

enum class OnlineInsightExpectationPeriod { daily, weekly };

template <>
struct Json::EnumNames<OnlineInsightExpectationPeriod> {
    static constexpr std::array entries {
        std::pair { OnlineInsightExpectationPeriod::daily, "daily" },
        std::pair { OnlineInsightExpectationPeriod::weekly, "weekly" },
    };
};

// Which design colour a verdict is written in; the screen maps it to its token.
enum class InsightDeltaTone { muted, secondary, warning };

// Actual time of one direction (or project) against its expectation.
struct InsightIntentRow {
    QString id;
    QString title;
    QString meta;
    QString delta;
    ThemeColorToken colorToken = ThemeColorToken::unconfirmed;
    double progress = 0;
    int actualSeconds = 0;
    std::optional<OnlineInsightExpectationPeriod> expectationPeriod;
    std::optional<QString> expectationText;
    InsightDeltaTone deltaTone = InsightDeltaTone::muted;
    InsightSourceTarget sourceTarget;
    QString sourceLabel;
    QString sourceRangeText;
    InsightDataState uncertaintyState = InsightDataState::insufficient;

    std::vector<QUuid> contributingBlockIDs() const { return sourceTarget.contributingBlockIDs(); }
    friend bool operator==(const InsightIntentRow&, const InsightIntentRow&) = default;
};

enum class InsightFocusSource { manual, inferred };

// The range's most stable stretch: its longest focus session, else its longest settled block.
struct InsightStableObservation {
    enum class Kind { focusSession, continuousTimeBlock };
    Kind kind = Kind::continuousTimeBlock;
    QString heading;
    QString detail;
    int durationSeconds = 1;
    QString timeRangeText;
    QString evidence;
    std::vector<QString> evidenceItems;
    InsightSourceTarget sourceTarget;
    QString sourceLabel;
    InsightDataState uncertaintyState = InsightDataState::insufficient;
    std::optional<InsightFocusSource> focusSource;
    friend bool operator==(const InsightStableObservation&, const InsightStableObservation&) = default;
};

struct InsightAnalysisMetric {
    QString id;
    QString label;
    QString value;
    std::optional<QString> detail;
    InsightAnalysisDimension dimension = InsightAnalysisDimension::coverage;
    friend bool operator==(const InsightAnalysisMetric&, const InsightAnalysisMetric&) = default;
};

struct InsightDailySummary {
    QString id;
    QDateTime date;
    QString dateLabel;
    int durationSeconds = 0;
    QString durationText;
    int blockCount = 0;
    int pendingCount = 0;
    std::optional<QString> primaryProject;
    std::optional<QString> primaryLabel;
    std::optional<QString> evidenceSpan;
    std::optional<QString> longestInterval;
    InsightSourceTarget sourceTarget;
    QString sourceLabel;
    friend bool operator==(const InsightDailySummary&, const InsightDailySummary&) = default;
};

struct InsightAnalysisReport {
    std::vector<InsightAnalysisMetric> metrics;
    std::vector<InsightDailySummary> dailySummaries;
    std::vector<InsightFinding> findings;
    std::vector<InsightAnalysisFact> facts;
    int totalRecordedSeconds = 0;
    int overlappingSeconds = 0;
    int pendingSeconds = 0;
    int activeDayCount = 0;
    int includedDayCount = 1;
    int maximumDailySeconds = 0;
    friend bool operator==(const InsightAnalysisReport&, const InsightAnalysisReport&) = default;
};
