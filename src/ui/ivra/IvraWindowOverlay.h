#pragma once

#include "ui/ivra/IvraDropShadow.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>

class QVariantAnimation;

// The small tab at the window's leading edge that brings Ivra back: a glowing signal line
// and a sliver of the figure, 26 × 78, widening to 42 × 78 under the pointer. The button
// takes the whole 42 × 78 box; the caller places it flush with the window's edge.
class IvraEdgeRecallButton : public QAbstractButton {
    Q_OBJECT
public:
    IvraEdgeRecallButton(QString helpText, std::function<void()> action, QWidget* parent = nullptr);

    static constexpr int boxWidth = 42;
    static constexpr int boxHeight = 78;

    bool isHovered() const { return m_hovered; }
    // What is drawn at this moment (animated between the two hover states).
    qreal visibleTabWidth() const { return 26 + 16 * m_progress; }
    qreal signalLineHeight() const { return 44 + 6 * m_progress; }
    QSize sizeHint() const override { return { boxWidth, boxHeight }; }
    // The tab's outline for a width: square on the window's side, rounded on the other.
    static QPainterPath tabShape(qreal width);
    // The shadow under the visible tab, in this widget's coordinates; its host paints it,
    // so the click area stays the box.
    IvraDropShadow dropShadow() const;

Q_SIGNALS:
    // The visible tab changed width.
    void shapeChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHovered(bool hovered);

    std::function<void()> m_action;
    bool m_hovered = false;
    qreal m_progress = 0;
    QVariantAnimation* m_animation = nullptr;
};

// The rounded card Ivra speaks in: 244 wide, at least 88 high, with the tail pointing at
// the figure on its left and a soft shadow. The widget is larger than the card by `margin`
// on each side, room for the tail and the shadow.
class IvraSpeechBubble : public QWidget {
    Q_OBJECT
public:
    static constexpr int margin = 12;
    static constexpr int cardWidth = 244;
    static constexpr int minimumCardHeight = 88;

    IvraSpeechBubble(QWidget* content, const QString& accessibilityLabel, QWidget* parent = nullptr);
    QRect cardRect() const;
    QWidget* content() const { return m_content; }
    // The card and its tail as one outline, in this widget's coordinates.
    QPainterPath outline() const;
    IvraDropShadow dropShadow() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_content;
};

// The frame of every companion bubble: expanded, the figure in a 108 × 120 box with the
// speech bubble beside it, raised 40 above the figure's foot; collapsed, the recall tab.
// The switch between the two fades them over each other, the row rising from (sinking to)
// the bottom edge. The figure is painted, not a child: it is artwork, no element for a
// screen reader.
class IvraWindowOverlay : public QWidget {
    Q_OBJECT
public:
    IvraWindowOverlay(bool isExpanded, QString recallHelpText, std::function<void()> recall,
        QString accessibilityLabel, QWidget* content, QWidget* parent = nullptr);

    bool isExpanded() const { return m_isExpanded; }
    void setExpanded(bool expanded);
    // The bubble of the expanded form, the tab of the collapsed one (null in the other form).
    IvraSpeechBubble* bubble() const { return m_isExpanded ? m_bubble : nullptr; }
    IvraEdgeRecallButton* recallButton() const { return m_isExpanded ? nullptr : m_recallButton; }
    // How far the switch has gone: 0 collapsed, 1 expanded.
    qreal expansion() const { return m_expansion; }
    // The figure's fixed box at the foot of the row (empty when collapsed).
    QRect figureRect() const;
    // The drawn shapes in this widget's coordinates; clicks elsewhere belong to the page.
    QRegion shapes() const;
    // The shadows of the bubble or of the tab, in this widget's coordinates.
    std::vector<IvraDropShadow> dropShadows() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr QSize figureSize { 108, 120 };
    // The figure bottom-aligned and centred in `box`; nothing when there is none.
    static void paintFigure(QPainter& painter, const QRect& box);

Q_SIGNALS:
    // The drawn shapes moved, faded or changed form.
    void shapeChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyExpansion(qreal expansion);
    void arrange();
    int rowOffset() const;

    bool m_isExpanded;
    qreal m_expansion;
    QWidget* m_row = nullptr;
    IvraSpeechBubble* m_bubble = nullptr;
    IvraEdgeRecallButton* m_recallButton = nullptr;
    QVariantAnimation* m_animation = nullptr;
};
