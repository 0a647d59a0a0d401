#pragma once

#include "core/planning/ActionTodo.h"
#include "core/planning/ProjectWeeklyContext.h"

#include <QAbstractButton>
#include <QColor>
#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QUuid>
#include <QVariantAnimation>

#include <functional>
#include <map>
#include <vector>

// One project's plan and actual of the week: a header button (colour bar, name and goal,
// recorded time, chevron) over the details (goal, time reference against the actual time and
// the week's actions, each completed or reopened in place). Folding runs 0.16 s ease-out,
// at once under reduced motion.
class WeeklyFeedbackProjectReview : public QWidget {
    Q_OBJECT
public:
    struct Content {
        ProjectWeeklyContext context;
        QString name;
        QColor color;
        double actualSeconds = 0;
        std::vector<ActionTodo> actions;
    };
    WeeklyFeedbackProjectReview(Content content, bool expanded, std::function<void()> toggle,
        std::function<void(const QUuid&, ActionTodoState)> setState, QWidget* parent = nullptr);

    void setExpanded(bool expanded, bool animated);
    bool isExpanded() const { return m_expanded; }
    QAbstractButton* header() const { return m_header; }
    QWidget* details() const { return m_details; }
    // The completion button of an action (null for a dropped one).
    QAbstractButton* todoButton(const QUuid& todoID) const;
    QVariantAnimation* foldAnimation() const { return m_animation; }
    qreal chevronAngle() const { return m_angle; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyProgress(qreal progress);
    void updateAccessibility();

    Content m_content;
    bool m_expanded = true;
    qreal m_angle = 90;
    QAbstractButton* m_header = nullptr;
    QWidget* m_details = nullptr;
    QWidget* m_slot = nullptr; // where the details unfold
    QPointer<QGraphicsOpacityEffect> m_fade;
    std::map<QUuid, QAbstractButton*> m_todoButtons;
    QPointer<QVariantAnimation> m_animation;
};
