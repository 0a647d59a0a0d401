#pragma once

#include "app/preferences/PreferenceSuites.h"
#include "app/store/AppStore.h"
#include "app/weekplan/WeekPlanStore.h"
#include "core/TodayZedeRiviViewState.h"
#include "core/planning/ActionFeedbackCalendar.h"
#include "core/planning/ActionFeedbackRepository.h"
#include "persistence/SQLiteZedeRiviRepository.h"

#include <QTemporaryDir>

// A store over the week of Monday 2 March 2026 with 600 recorded blocks, 5,000 todos (a fifth
// of them addressed to the week) and 20 project contexts, each a goal card, at `clock`; the
// week plan and the week page benches measure the same week.
struct PlannedWeek {
    static Calendar shanghai() { return Calendar(QStringLiteral("Asia/Shanghai")); }

    QTemporaryDir folder;
    QDateTime clock;
    const QString week = QStringLiteral("2026-03-02");
    std::unique_ptr<AppStore> store;
    std::vector<QUuid> projects;

    explicit PlannedWeek(QDateTime at)
        : clock(std::move(at))
    {
        const QString path = folder.filePath(QStringLiteral("pallamo.sqlite"));
        const SQLiteZedeRiviRepository::Environment environment { [this] { return clock; }, [] { return shanghai(); },
            nullptr };
        AppStore::Environment env;
        env.openRepository = [path, environment] { return std::make_shared<SQLiteZedeRiviRepository>(path, environment); };
        env.preferences = PreferenceSuites::inMemory();
        env.clock = [this] { return clock; };
        env.calendar = [] { return shanghai(); };
        env.startsCapture = false;
        store = std::make_unique<AppStore>(std::move(env));
        for (int p = 0; p < 20; ++p)
            projects.push_back(*store->timeline().addProject(QStringLiteral("project %1").arg(p), ThemeColorToken::focus));
        std::vector<Theme> themes;
        for (const Direction& direction : store->projects().direction().directions)
            themes.push_back(Theme { direction.id, direction.name, direction.colorToken, false });
        const QDateTime monday = QDateTime(QDate(2026, 3, 2), QTime(1, 0), Qt::UTC); // 09:00 in Shanghai
        for (int day = 0; day < 7; ++day) {
            TodayZedeRiviViewState state;
            state.date = monday.addDays(day).addSecs(3600);
            state.now = state.date;
            state.themes = themes;
            for (int n = day * 86; n < std::min(600, (day + 1) * 86); ++n) {
                TimeBlock block;
                block.id = QUuid::createUuid();
                block.startAt = monday.addDays(day).addSecs((n - day * 86) * 420);
                block.endAt = block.startAt.addSecs(400);
                block.title = QStringLiteral("block %1").arg(n);
                block.theme = themes[static_cast<size_t>(n) % themes.size()];
                state.blocks.push_back(block);
            }
            store->repository()->save(state);
        }
        for (int i = 0; i < 5000; ++i) {
            ActionTodo todo;
            todo.id = QUuid::createUuid();
            todo.title = QStringLiteral("todo %1").arg(i);
            todo.projectID = projects[static_cast<size_t>(i) % projects.size()];
            todo.address = i % 5 == 0 ? ActionTodoAddress::week(week)
                                      : ActionTodoAddress::day(ActionFeedbackCalendar::dayKey(clock.addDays(-(i % 40)), shanghai()));
            todo.createdAt = todo.updatedAt = todo.stateChangedAt = clock.addSecs(-i * 60);
            store->actionFeedbackRepository()->saveActionTodo(todo);
        }
        store->weekPlan().reloadWeekPlan(week, clock, shanghai());
        for (const QUuid& project : projects)
            store->weekPlan().createWeekPlanGoal(QStringLiteral("goal"), project, WeeklyTimeReferenceKind::desired, 240, clock);
    }
};
