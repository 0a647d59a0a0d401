#pragma once

#include "app/online/ReportStates.h"
#include "app/online/reports/ReportFields.h"
#include "app/online/reports/ThreePartReport.h"
#include "core/Calendar.h"
#include "core/Direction.h"
#include "core/TimeBlock.h"
#include "core/planning/ActionTodo.h"
#include "core/planning/DailyCloseDraft.h"
#include "core/planning/DailyReview.h"
#include "core/planning/ProjectWeeklyContext.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <map>
#include <optional>
#include <set>
#include <vector>

// One reviewed day as the daily report service reads it: blocks cut to the 03:00 day, the
// day's todos, the week's project goals, the previous close and the draft. Blocks and todos
// carry positional source identifiers ("b1", "t1"); the local identifiers stay here, unsent.
struct DailyHandoffReportRequest : ReportIdentity<DailyHandoffReportComponent> {
    using Client = ReportClientInfo;
    struct Block {
        QString sourceId;
        QString timeRange;
        QString dayRelation;
        long long durationSeconds = 1;
        QString description;
        std::optional<QString> userNote;
        std::optional<QString> project;
        std::optional<QString> label;
        QString certainty;
        QUuid localBlockID;
        friend bool operator==(const Block&, const Block&) = default;
    };
    struct Todo {
        QString sourceId;
        QString title;
        std::optional<QString> note;
        std::optional<QString> project;
        QString state;
        QString role;
        QUuid localTodoID;
        friend bool operator==(const Todo&, const Todo&) = default;
    };
    struct ProjectContext {
        QString name;
        std::optional<QString> goalText;
        std::optional<QString> timeReferenceKind;
        std::optional<long long> durationMinutes;
        friend bool operator==(const ProjectContext&, const ProjectContext&) = default;
    };
    struct PriorHandoff {
        std::optional<QString> judgment;
        std::optional<QString> signal;
        std::optional<QString> continuation;
        friend bool operator==(const PriorHandoff&, const PriorHandoff&) = default;
    };
    struct DraftContext {
        std::optional<QString> judgment;
        std::optional<QString> signal;
        friend bool operator==(const DraftContext&, const DraftContext&) = default;
    };
    struct Inputs {
        QUuid requestId;
        std::optional<QUuid> generationBatchId;
        std::optional<DailyHandoffReportComponent> component;
        std::vector<TimeBlock> blocks;
        std::vector<ActionTodo> todos;
        std::vector<Direction> directions;
        std::optional<QUuid> coreTodoID;
        std::set<QUuid> selectedTodoIDs;
        std::vector<ProjectWeeklyContext> contexts;
        std::optional<DailyReview> previousReview;
        std::optional<DailyCloseDraft> draft;
        QDateTime date;
        QDateTime now;
        Client client;
    };

    static constexpr std::size_t blockLimit = 40;
    static constexpr std::size_t todoLimit = 40;
    static constexpr std::size_t contextLimit = 20;

    QString date;
    long long totalDurationSeconds = 0;
    long long blockCount = 0;
    long long pendingCount = 0;
    Client client;
    std::vector<Block> blocks;
    std::vector<Todo> todos;
    std::vector<ProjectContext> projectContexts;
    std::optional<PriorHandoff> priorHandoff;
    std::optional<DraftContext> draftContext;

    static DailyHandoffReportRequest make(const Inputs& inputs, const Calendar& calendar);
    // Compact JSON with sorted keys; absent fields and local identifiers left out.
    std::optional<QByteArray> encoded() const;
    std::map<QString, QUuid> sourceBlockIDs() const;
    std::map<QString, QUuid> sourceTodoIDs() const;

    // "09:00-10:30", "23:40-次日 00:35", "次日 01:10-02:30".
    static QString timeRange(const QString& start, const QString& end, const QString& relation);
    friend bool operator==(const DailyHandoffReportRequest&, const DailyHandoffReportRequest&) = default;
};

QString reportComponentName(DailyHandoffReportComponent component);
