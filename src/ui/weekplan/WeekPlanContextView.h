#pragma once

#include "core/planning/WeekPlanContextSource.h"

#include <QColor>
#include <QHash>
#include <QUuid>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class AppStore;
class QScrollArea;
class GlobalRightContextView;
class QVBoxLayout;
class ShellButton;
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
    // What one goal row shows; a row is made anew only when this changes.
    struct GoalRowContent {
        QUuid projectID;
        QString goal;
        QString name;
        QColor color;
        bool isInDirection = false;
        bool operator==(const GoalRowContent&) const = default;
    };
    struct GoalRow {
        GoalRowContent content;
        QWidget* row = nullptr;
        QWidget* rule = nullptr; // the hairline under it
        QWidget* direction = nullptr;
        QWidget* remove = nullptr;
    };

    void rebuild();
    QWidget* goalsSection(QWidget* parent);
    QWidget* goalsEmptyState(QWidget* parent);
    void refreshGoals();
    GoalRow goalRow(const GoalRowContent& content, QWidget* section);
    QWidget* previousWeekReference(QWidget* parent);
    QWidget* previousWeekContent();
    // Gives the keyboard to the row's same todo, else its first todo, else its 带入本周, else the
    // reference's first control; never to a widget inside `leaving`.
    void refocusPreviousRow(const QString& todo, const QString& project, const QSet<QWidget*>& leaving);
    // What last week's reference shows: made anew only when more than its rows' buttons and
    // open todos changed, so the keyboard stays where it was.
    struct PreviousTodo {
        QUuid id;
        QString title;
        bool operator==(const PreviousTodo&) const = default;
    };
    struct PreviousRowContent {
        QUuid projectID;
        QString goal;
        QString name;
        QColor color;
        bool isKept = false;
        std::vector<PreviousTodo> open;
    };
    struct PreviousRow {
        PreviousRowContent content;
        QPointer<ShellButton> keep;
        QPointer<QWidget> todoBox;
        QVBoxLayout* rowColumn = nullptr;
        std::vector<std::pair<QUuid, QPointer<QWidget>>> todos;
    };
    using PreviousJudgment = std::array<std::optional<QString>, 3>;
    PreviousJudgment previousJudgment() const;
    std::vector<PreviousRowContent> previousRowContents() const;
    // Updates the shown rows to `rows` where only their buttons and open todos changed; false
    // where they must be made anew.
    bool updatePreviousRowsInPlace(const std::vector<PreviousRowContent>& rows);

    AppStore& m_store;
    std::shared_ptr<WeekPlanDrag> m_drag;
    std::function<void()> m_openGoalComposer;
    GlobalRightContextView* m_panel = nullptr;
    std::optional<WeekPlanContextSource> m_builtSource;
    int m_width = 0;
    // The goals section while it is the content, with its rows by project.
    QWidget* m_goals = nullptr;
    QVBoxLayout* m_goalList = nullptr;
    QWidget* m_goalsTopRule = nullptr;
    QWidget* m_goalsEmpty = nullptr;
    QHash<QUuid, GoalRow> m_goalRows;
    // Last week's reference while it is the content; kept so its scroll position survives.
    QPointer<QScrollArea> m_previousScroll;
    PreviousJudgment m_previousJudgment;
    std::vector<PreviousRow> m_previousRows;
};
