#pragma once

#include "app/online/ReportStates.h"
#include "app/online/reports/ReportFields.h"
#include "app/online/reports/ThreePartReport.h"
#include "core/Calendar.h"
#include "core/Direction.h"
#include "core/TimeBlock.h"
#include "core/planning/ActionTodo.h"
#include "core/planning/DailyReview.h"
#include "core/planning/DateInterval.h"
#include "core/planning/ProjectWeeklyContext.h"
#include "core/planning/WeekActualAllocation.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <map>
#include <optional>
#include <utility>
#include <vector>

// One reviewed week as the weekly report service reads it: the week's first blocks cut to
// the week and to now, the projects with their goals and actual time, the week's todos and
// its saved daily reviews. Entries carry positional source identifiers ("b1", "p1", "t1",
// "r1"); the local identifiers stay here, unsent.
struct WeeklyFeedbackReportRequest : ReportIdentity<WeeklyFeedbackReportComponent> {
    using Client = ReportClientInfo;
    struct Block {
        QString sourceId;
        QString day;
        QString timeRange;
        long long durationSeconds = 1;
        QString description;
        std::optional<QString> project;
        std::optional<QString> label;
        QString certainty;
        QUuid localBlockID;
        QDateTime localStartAt;
        friend bool operator==(const Block&, const Block&) = default;
    };
    struct Project {
        QString sourceId;
        QString name;
        long long durationSeconds = 0;
        std::optional<QString> goalText;
        std::optional<QString> timeReferenceKind;
        std::optional<long long> durationMinutes;
        bool planned = false;
        QUuid localProjectID;
        friend bool operator==(const Project&, const Project&) = default;
    };
    struct Todo {
        QString sourceId;
        QString title;
        std::optional<QString> note;
        QString project;
        QString state;
        QString addressKind;
        QString addressKey;
        QString stateChangedDay;
        QUuid localTodoID;
        friend bool operator==(const Todo&, const Todo&) = default;
    };
    struct Review {
        QString sourceId;
        QString day;
        std::optional<QString> progressDecision;
        std::optional<QString> signalText;
        QUuid localReviewID;
        friend bool operator==(const Review&, const Review&) = default;
    };
    struct Inputs {
        QUuid requestId;
        std::vector<TimeBlock> blocks;
        WeekActualAllocation allocation;
        std::vector<ProjectWeeklyContext> contexts;
        std::optional<QString> previousAdjustment;
        std::vector<Direction> directions;
        std::vector<ActionTodo> todos;
        std::vector<DailyReview> reviews;
        DateInterval interval;
        QDateTime now;
        Client client;
    };

    static constexpr std::size_t blockLimit = 60;
    static constexpr std::size_t projectLimit = 30;
    static constexpr std::size_t todoLimit = 60;
    static constexpr std::size_t reviewLimit = 7;

    QString weekStart;
    QString weekEnd;
    long long totalRecordedSeconds = 0;
    long long unassignedDurationSeconds = 0;
    long long blockCount = 0;
    long long pendingCount = 0;
    long long todoCount = 0;
    long long reviewCount = 0;
    std::optional<QString> previousAdjustment;
    Client client;
    std::vector<Block> blocks;
    std::vector<Project> projects;
    std::vector<Todo> todos;
    std::vector<Review> reviews;

    // Never fails: a missing name becomes "已移除的 Project", an empty title "未命名时间块".
    static WeeklyFeedbackReportRequest make(const Inputs& inputs, const Calendar& calendar);
    // The snapshot as one component's request: a fresh request id, the run's batch, the component.
    WeeklyFeedbackReportRequest forComponent(
        const QUuid& requestId, const QUuid& generationBatchId, WeeklyFeedbackReportComponent component) const;
    // Compact JSON with sorted keys; absent fields and local identifiers left out.
    std::optional<QByteArray> encoded() const;

    std::map<QUuid, QDateTime> sourceDates() const;
    std::map<QString, QUuid> sourceBlockIDs() const;
    std::map<QString, QUuid> sourceTodoIDs() const;
    std::map<QString, QUuid> sourceReviewIDs() const;

    // Seconds covered by the (start, end) pairs, overlaps and touching pairs counted once,
    // rounded halves away from zero.
    static long long unionDuration(std::vector<std::pair<QDateTime, QDateTime>> pairs);

    friend bool operator==(const WeeklyFeedbackReportRequest&, const WeeklyFeedbackReportRequest&) = default;
};

QString weeklyReportComponentName(WeeklyFeedbackReportComponent component);
std::optional<WeeklyFeedbackReportComponent> weeklyReportComponent(const QString& name);
