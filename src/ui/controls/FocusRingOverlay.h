#pragma once

#include <QPointer>
#include <QWidget>

// The keyboard-focus ring of a control drawn outside it: by a widget that takes no input, laid
// over the nearest ancestor with room for the whole ring (never beyond a scrolled viewport), so
// the ring never covers or cuts the control's text and its parent's edge does not cut the ring.
// Controls that paint themselves get one through `FocusRing::paint`; others (the story's stage
// rows, the guide's topic headers and check boxes, a reading area) attach one here.
class FocusRingOverlay final : public QWidget {
    Q_OBJECT
public:
    // The ring around `control`'s whole rect, with the control's corner `radius`; follows the
    // control for as long as it lives. A control without a parent yet gets it on taking focus.
    static void attach(QWidget* control, qreal radius = 6);
    // The ring of a scrolled area whose content reaches its edges: along the inside of its edge
    // (outside, it would lie over what frames the area).
    static void attachInside(QWidget* area, qreal radius = 6);
    // The ring around `shape`, made once the control takes the keyboard.
    static void remember(QWidget* control, const QRectF& shape, qreal radius);
    // The control's ring: the one it has, else one made from what was remembered (or none).
    static FocusRingOverlay* of(QWidget* control);
    // The ring the control has now, without making one.
    static FocusRingOverlay* existing(const QWidget* control);
    ~FocusRingOverlay() override;
    // The ring around `shape` (in the control's coordinates) instead of its whole rect.
    void setShape(const QRectF& shape, qreal radius);
    // Shows the ring around the control while it shows keyboard focus, else hides.
    void follow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    FocusRingOverlay(QWidget* control, qreal radius);
    QWidget* roomyHost() const;
    void watchBetween(bool on);
    QRectF shape() const;

    QPointer<QWidget> m_control;
    QRectF m_shape; // empty: the control's rect
    bool m_inside = false;
    qreal m_radius;
};
