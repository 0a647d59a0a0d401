#pragma once

#include "core/planning/ActionTodo.h"
#include "ui/dayplan/DayPlanControls.h"

#include <QPoint>

#include <functional>
#include <optional>

class AppStore;
class QMimeData;

// How the planning views start a drag of a todo: the host records it and hands out the
// payload (the todo's upper-case UUID text), or null when it allows no drag.
using DayPlanBeginDrag = std::function<QMimeData*(const QUuid& todoID)>;

// Whether the planning views read the selected day's plan or the plan the daily close
// prepares for tomorrow.
enum class DayPlanContextMode { dayPlan, dailyReview };

// One todo in the planning context: title, project, note and origin; edit, add to or take
// out of today's plan (or tomorrow's, in the daily close), give up, or drag it onto the board.
class DayPlanSourceCard : public DayPlanCard {
    Q_OBJECT
public:
    enum class Actions { standard, handoffConfirmation };
    struct Inputs {
        ActionTodo todo;
        bool isDragging = false;
        std::optional<QString> originText;
        Actions actions = Actions::standard;
        DayPlanContextMode mode = DayPlanContextMode::dayPlan;
        bool isEditable = true;
        std::function<void(const ActionTodo&)> edit;
        DayPlanBeginDrag beginDrag;
    };

    DayPlanSourceCard(AppStore& store, Inputs inputs, QWidget* parent = nullptr);

    const Inputs& inputs() const { return m_inputs; }
    ShellButton* planButton() const { return m_plan; }
    ShellButton* dropButton() const { return m_drop; }
    QAbstractButton* summaryButton() const { return m_summary; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startDrag();
    void showHovered(bool hovered);

    AppStore& m_store;
    Inputs m_inputs;
    QAbstractButton* m_summary = nullptr;
    ShellButton* m_plan = nullptr;
    ShellButton* m_drop = nullptr;
    QPoint m_pressAt;
    bool m_pressed = false;
    bool m_hovered = false;
};
