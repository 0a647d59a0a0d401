#pragma once

#include "app/dayplan/DayPlanBoardRules.h"
#include "app/dayplan/DayPlanTexts.h"
#include "core/planning/ActionTodo.h"
#include "ui/dayplan/DayPlanControls.h"
#include "ui/controls/OutlinedControl.h"
#include "ui/dayplan/DayPlanSourceCard.h"

#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QVariantAnimation>

#include <functional>
#include <optional>
#include <vector>

class QLabel;

// How a queue card reports its own vertical drag: each movement, then the release.
struct DayPlanSelectedCardDragBehavior {
    std::function<void(double verticalTranslation)> changed;
    std::function<void()> ended;
};

// One todo of the core slot or the task queue, of the day plan or of tomorrow's queue in the
// daily close: colour bar, checkbox (the day plan's only), title over details, remove. A
// click on the title edits it; pulled 4 px or more a queue card moves by its own vertical
// drag, and any other card with a drag source starts a system drag carrying the todo's
// upper-case UUID.
class DayPlanTaskCard : public DayPlanCard {
    Q_OBJECT
public:
    // The day plan's card completes its todo and takes it off the day; tomorrow's queue
    // card only takes it out of tomorrow.
    enum class Place { dayPlan, tomorrowQueue };
    struct Inputs {
        Place place = Place::dayPlan;
        ActionTodo todo;
        DayPlanCardRole role = DayPlanCardRole::task;
        DayPlanProjectPresentation project;
        bool isFromHandoff = false;
        bool isEditable = true;
        bool canMutateTodoState = true;
        DayPlanBeginDrag beginDrag;
        std::optional<DayPlanSelectedCardDragBehavior> dragBehavior;
        QObject* dragOwner = nullptr; // owns the system drag, so a rebuilt card cannot take it along
        std::function<void()> edit, complete, remove;
        // Alt+Up / Alt+Down while the card holds the focus: one place up (-1) or down (+1).
        std::function<void(int step)> moveInQueue;
    };

    DayPlanTaskCard(Inputs inputs, QWidget* parent = nullptr);

    const Inputs& inputs() const { return m_inputs; }
    void setDragging(bool dragging);
    void setFlashed(bool flashed);
    void setInsertionEdge(std::optional<DayPlanQueueRules::Edge> edge);
    bool isDragging() const { return m_isDragging; }
    bool isFlashed() const { return m_isFlashed; }
    static constexpr int flashFadeMs = 160;
    // How much of the highlight shows (it fades in and out); its running fade, if any.
    double flashOpacity() const { return m_flashOpacity; }
    QVariantAnimation* flashAnimation() const { return m_flashAnimation; }
    std::optional<DayPlanQueueRules::Edge> insertionEdge() const { return m_edge; }
    bool isDirectDragActive() const { return m_directDragging; }
    bool isHovered() const { return m_hovered; }
    // Whether a card with `inputs` would show what this one shows.
    bool shows(const Inputs& inputs) const;

    QAbstractButton* checkbox() const { return m_checkbox; }
    QAbstractButton* editButton() const { return m_edit; }
    QAbstractButton* removeButton() const { return m_remove; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* detailLabel() const { return m_detail; }

    // The detail line: project, note, habit and handoff marks; the note and the habit each
    // after their symbol.
    struct DetailPart {
        QString symbol; // empty: none
        QString text;
        friend bool operator==(const DetailPart&, const DetailPart&) = default;
    };
    static std::vector<DetailPart> detailParts(
        const ActionTodo& todo, const DayPlanProjectPresentation& project, bool isFromHandoff);
    static QString joinedDetail(const std::vector<DetailPart>& parts);
    static QString detailText(const ActionTodo& todo, const DayPlanProjectPresentation& project, bool isFromHandoff);
    // One-line labels that keep their whole text and paint it cut at the tail; the detail
    // line draws each part after its symbol.
    static QLabel* elidedLabel(const QString& text, int pixelSize, QFont::Weight weight, const QColor& color, QWidget* parent);
    static QLabel* detailLine(std::vector<DetailPart> parts, int pixelSize, const QColor& color, QWidget* parent);
    // The 340 × 68 image under the pointer of a system drag.
    static QPixmap dragPreview(const ActionTodo& todo, const DayPlanProjectPresentation& project);

    // The card and, while it is highlighted, the highlight's line over its edge.
    void paintOutlinedShape(QPainter& painter) const override;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void press(const QPointF& global);
    bool move(const QPointF& global); // true once a drag has taken the gesture
    bool release(const QPointF& global);
    bool moveByKeys(QEvent* event);
    void startSystemDrag();
    void applyOpacity();

    Inputs m_inputs;
    QAbstractButton* m_checkbox = nullptr;
    QAbstractButton* m_edit = nullptr;
    QAbstractButton* m_remove = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_detail = nullptr;
    bool m_isDragging = false;
    bool m_castsUnderlay = false;
    bool m_isFlashed = false;
    double m_flashOpacity = 0;
    QPointer<QVariantAnimation> m_flashAnimation;
    std::optional<DayPlanQueueRules::Edge> m_edge;
    bool m_pressed = false;
    bool m_hovered = false;
    bool m_directDragging = false;
    QPointF m_pressAt;
};

// The empty slot where a dragged todo will land. It enters and leaves with a fade and a
// scale from 0.985 about its centre over an ease-out of 0.14 s (at once under reduced
// motion); one slot serves every refresh of a drag, so a refresh at the same place keeps it.
class DayPlanDropPlaceholder : public QWidget, public OutlinedControl {
    Q_OBJECT
public:
    static constexpr int transitionMs = 140;
    static constexpr double hiddenScale = 0.985;

    DayPlanDropPlaceholder(int height, QWidget* parent = nullptr);

    // Shows the slot and fades it in from where it stands; `restart` enters from nothing, as a
    // slot for a new place does.
    void enter(bool restart = false);
    // Fades it out where it stands, then hides it and says `left`. Its owner has taken it out
    // of the layout, unless the slot opens room.
    void leave();
    // Its height follows its presence, so the rows around it glide apart as it enters and
    // together as it leaves; it stays in its owner's layout until it has left.
    void setOpensRoom(bool opens);
    bool isLeaving() const { return m_leaving; }
    bool isPresent() const { return isVisibleTo(parentWidget()) && !m_leaving; }
    // 0 gone, 1 in place: the opacity, and the scale from `hiddenScale` to 1.
    double presence() const { return m_presence; }
    double scale() const { return hiddenScale + (1 - hiddenScale) * m_presence; }
    QVariantAnimation* transition() const { return m_transition; }
    void paintOutlinedShape(QPainter& painter) const override;

Q_SIGNALS:
    void left();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void animateTo(double target);
    void setPresence(double presence);

    int m_fullHeight;
    double m_presence = 0;
    bool m_leaving = false;
    bool m_opensRoom = false;
    QPointer<QVariantAnimation> m_transition;
};
