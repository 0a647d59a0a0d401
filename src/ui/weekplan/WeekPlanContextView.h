#pragma once

#include "core/planning/WeekPlanContextSource.h"

#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AppStore;
class GlobalRightContextView;
class WeekPlanDrag;

// The panel beside the week board: last week's reference, this week's goals, habits and the
// backlog, over the shell's right context panel. The shown source is the store's.
class WeekPlanContextView : public QWidget {
    Q_OBJECT
public:
    WeekPlanContextView(AppStore& store, std::shared_ptr<WeekPlanDrag> drag, int width,
        std::function<void()> openGoalComposer, QWidget* parent = nullptr);

    void setPanelWidth(int width);
    int panelWidth() const { return m_width; }
    GlobalRightContextView* panel() const { return m_panel; }
    // Asks before removing the project's goal of this week.
    void confirmDelete(const QUuid& projectID);
    QString deleteMessage(const QUuid& projectID) const;

private:
    void rebuild();
    QWidget* goalsSection(QWidget* parent);
    QWidget* previousWeekReference(QWidget* parent);

    AppStore& m_store;
    std::shared_ptr<WeekPlanDrag> m_drag;
    std::function<void()> m_openGoalComposer;
    GlobalRightContextView* m_panel = nullptr;
    std::optional<WeekPlanContextSource> m_builtSource;
    int m_width = 0;
};
