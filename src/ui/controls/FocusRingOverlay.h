#pragma once

#include <QPointer>
#include <QWidget>

// The keyboard-focus ring of a control whose content reaches its edges or that does not paint
// itself (the story's stage rows, the guide's topic headers and check boxes, a reading area):
// drawn around the control, outside it, by a sibling that takes no input, so the ring never
// covers or cuts the control's text.
class FocusRingOverlay final : public QWidget {
    Q_OBJECT
public:
    // Follows `control` for as long as both live; `control` must have a parent. The ring lies
    // `outset` beyond each edge (a negative side lies inside the control). It is drawn in `host`,
    // an ancestor of the control (its parent when none is given), so a parent without room
    // around the control does not cut it.
    static FocusRingOverlay* attach(
        QWidget* control, QMargins outset = { 6, 6, 6, 6 }, qreal radius = 6, QWidget* host = nullptr);
    QWidget* control() const { return m_control; }
    // Shows the ring around the control while it shows keyboard focus, else hides.
    void follow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    FocusRingOverlay(QWidget* control, QWidget* host, QMargins outset, qreal radius);

    QPointer<QWidget> m_control;
    QMargins m_outset;
    qreal m_radius;
};
