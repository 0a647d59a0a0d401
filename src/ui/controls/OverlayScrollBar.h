#pragma once

#include <QPointer>
#include <QScrollBar>

class QAbstractScrollArea;
class QGraphicsOpacityEffect;
class QTimer;
class QVariantAnimation;

// A vertical scroll bar laid over the right edge of a scroll area's viewport, as an overlay
// scroller is: the viewport keeps its whole width, the bar shows while the user scrolls, while
// the pointer is at the edge or on the bar and while it is dragged, and fades out a moment
// after; a scroll made by the program alone shows nothing unless it flashes the bar. The
// area's own bar stays the model (hidden); this one mirrors it both ways.
class OverlayScrollBar final : public QScrollBar {
    Q_OBJECT

public:
    static constexpr int width = 10;
    static constexpr int hideDelayMs = 900;
    static constexpr int fadeMs = 240;

    explicit OverlayScrollBar(QAbstractScrollArea* area);

    // Shows the bar now (where there is something to scroll) and hides it after the delay.
    void flash();
    bool isShown() const;
    // Where Ctrl+wheel zooms (the pinch of a mouse), it shows nothing, as the pinch does not.
    void setControlWheelZooms(bool zooms) { m_controlWheelZooms = zooms; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void place();
    void mirrorRange();
    void hold();
    void hideLater();
    void fadeOut();
    bool isKept() const;

    QAbstractScrollArea* m_area;
    QPointer<QScrollBar> m_model;
    QGraphicsOpacityEffect* m_opacity;
    QTimer* m_hideTimer;
    QVariantAnimation* m_fade = nullptr;
    bool m_pointerAtEdge = false;
    bool m_pointerOnBar = false;
    bool m_controlWheelZooms = false;
};
