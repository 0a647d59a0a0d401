#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

// A popover window for an anchor control: the rounded body with its arrow on the anchor's
// bottom edge, opening below it (or above it, the arrow on its top edge, when the screen has no
// room below), on `fill`. The content is inset by `inset` inside the body. A press on the
// anchor while the popover is open only closes it, so the anchor's toggle does not reopen it.
class ArrowPopup : public QWidget {
public:
    static constexpr int arrow = 7;
    ArrowPopup(QWidget* anchor, QWidget* content, int inset, const QColor& fill);

    // Sizes the popover to its content, places it `gap` below the anchor (the arrow's tip on the
    // anchor's edge by default), shows it and puts the keyboard on `chosen` (else its first control).
    void open(int gap = 0, QWidget* chosen = nullptr);
    bool arrowOnTop() const { return m_arrowOnTop; }
    // The arrow's tip, in the popover, kept clear of the body's corners.
    qreal tipX() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void setArrow(bool onTop, qreal tipX);
    void reshape();

    QPointer<QWidget> m_anchor;
    int m_inset;
    QColor m_fill;
    bool m_arrowOnTop = true;
    qreal m_tipX = 0;
};
