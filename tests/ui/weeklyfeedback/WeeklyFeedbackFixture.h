#pragma once

#include "app/preferences/PreferenceSuites.h"
#include "app/dayplan/DayPlanStore.h"
#include "app/store/AppStore.h"
#include "app/weekplan/WeekPlanStore.h"
#include "core/planning/ActionFeedbackRepository.h"
#include "core/planning/WeekPlanRepository.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "ui/weeklyfeedback/WeeklyFeedbackControls.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>

// A store over a database file in a temporary folder on Thursday 5 March 2026, 10:00 UTC,
// in feedback mode on that week (Monday 2 March), without capture; the weekly report client
// comes from `client` (none: no client).
struct WeeklyFeedbackFixture {
    QTemporaryDir folder;
    Calendar utc { QStringLiteral("UTC") };
    QDateTime now = QDateTime(QDate(2026, 3, 5), QTime(10, 0), Qt::UTC);
    std::shared_ptr<PreferenceSuites> preferences = PreferenceSuites::inMemory();
    std::unique_ptr<AppStore> store;

    explicit WeeklyFeedbackFixture(std::function<std::shared_ptr<WeeklyFeedbackReportClient>()> client = {}, bool withStorage = true)
    {
        AppStore::Environment e;
        const QString path = folder.filePath(QStringLiteral("pallamo.sqlite"));
        if (withStorage)
            e.openRepository = [path] { return std::make_shared<SQLiteZedeRiviRepository>(path); };
        else
            e.openRepository = []() -> std::shared_ptr<SQLiteZedeRiviRepository> { throw std::runtime_error("no disk"); };
        e.preferences = preferences;
        e.clock = [this] { return now; };
        e.calendar = [this] { return utc; };
        e.startsCapture = false;
        e.weeklyFeedbackReportClient = client ? client : [] { return std::shared_ptr<WeeklyFeedbackReportClient>(); };
        store = std::make_unique<AppStore>(e);
        store->weekPlan().setWeekPlanMode(WeekPlanMode::feedback);
    }

    QDateTime at(int dayOffset, int hour, int minute = 0) const
    {
        return QDateTime(QDate(2026, 3, 5).addDays(dayOffset), QTime(hour, minute), Qt::UTC);
    }

    QUuid addProject(const QString& name, ThemeColorToken color)
    {
        return *store->projects().addDirection(name, color, DirectionKind::invest);
    }

    // A stored block of the week, on the project when given.
    void addBlock(const QDateTime& start, int minutes, std::optional<QUuid> projectID)
    {
        TodayZedeRiviViewState day = store->timeline().todayFlow();
        TimeBlock block;
        block.id = QUuid::createUuid();
        block.startAt = start;
        block.endAt = start.addSecs(minutes * 60);
        block.title = QStringLiteral("写周报");
        block.state = TimeBlockState::confirmed;
        if (projectID) {
            for (const auto& d : store->projects().direction().directions) {
                if (d.id == *projectID)
                    block.theme = Theme { d.id, d.name, d.colorToken, false };
            }
        }
        day.blocks.push_back(block);
        store->timeline().setTodayFlow(day);
        store->repository()->save(store->timeline().todayFlow());
    }

    void addContext(const QUuid& projectID, std::optional<QString> goal, int order)
    {
        ProjectWeeklyContext context;
        context.localWeekStartKey = QStringLiteral("2026-03-02");
        context.projectID = projectID;
        context.goalText = std::move(goal);
        context.timeReferenceKind = WeeklyTimeReferenceKind::maximum;
        context.durationMinutes = 90;
        context.order = order;
        context.isInDirection = true;
        context.updatedAt = now;
        store->weekPlanRepository()->saveProjectWeeklyContext(context);
    }

    ActionTodo addWeekTodo(const QUuid& projectID, const QString& title, ActionTodoState state = ActionTodoState::open)
    {
        ActionTodo todo;
        todo.id = QUuid::createUuid();
        todo.title = title;
        todo.projectID = projectID;
        todo.address = ActionTodoAddress::week(QStringLiteral("2026-03-02"));
        todo.state = state;
        todo.createdAt = now.addSecs(-3600);
        todo.updatedAt = todo.createdAt;
        todo.stateChangedAt = todo.createdAt;
        store->actionFeedbackRepository()->saveActionTodo(todo);
        store->dayPlan().setActionTodos(store->actionFeedbackRepository()->loadActionTodos());
        return todo;
    }

    void reloadWeek() { store->weekPlan().reloadWeekPlan(now, now, utc); }
};

// Records what the page puts on the clipboard.
struct RecordingClipboard : WeeklyFeedbackClipboard {
    bool setText(const QString& text) override
    {
        texts.push_back(text);
        return succeeds;
    }
    std::vector<QString> texts;
    bool succeeds = true;
};
