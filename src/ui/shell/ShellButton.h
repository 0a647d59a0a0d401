#pragma once

#include "ui/controls/OutlinedControl.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>

// The window's one custom-painted button: an optional symbol and a title on a rounded
// fill. A plain (borderless) button is the default: nothing changes under the pointer or
// while pressed; only a look that sets `fillHover` / `fillPressed` / `foregroundPressed`
// (a button whose own style gives that feedback) changes. Keyboard focus always shows its ring.
// A 1-point border lies on the frame's edge (an ancestor paints its outer half).
class ShellButton : public QAbstractButton, public OutlinedControl {
    Q_OBJECT
public:
    struct Look {
        QColor foreground;
        QColor foregroundPressed; // invalid: `foreground`
        QColor symbolColor; // invalid: the label's colour
        QColor fill; // invalid or clear: none
        QColor fillHover;
        QColor fillPressed;
        QColor border; // invalid: none
        qreal borderWidth = 1;
        qreal radius = 6;
        QFont font;
        int iconSize = 0; // 0: no symbol
        int iconBox = 0; // width reserved for the symbol; 0: iconSize
        int spacing = 8;
        int paddingLeft = 12;
        int paddingRight = 12;
        int fixedHeight = 28; // 0: from the content
        int paddingVertical = 0;
        Qt::Alignment alignment = Qt::AlignCenter;
        Qt::TextElideMode elide = Qt::ElideRight;
        bool iconAfterText = false;
        // With iconAfterText: the symbol sits at the trailing edge, flexible space before it.
        bool iconAtTrailingEdge = false;
        // A 2 x 16 bar at the leading edge (the selected sidebar row).
        QColor leadingBar;
        int leadingBarHeight = 16;
        qreal disabledOpacity = 0.35;

        friend bool operator==(const Look&, const Look&) = default;
    };

    // The plain look: the label in `foreground`, on `fill` when given, and no feedback of
    // its own under the pointer or the press. Plain and borderless buttons start from it.
    static Look plainLook(const QColor& foreground, const QFont& font = QFont(), const QColor& fill = QColor());

    explicit ShellButton(QWidget* parent = nullptr);
    ShellButton(const QString& text, const QString& symbol, const Look& look, QWidget* parent = nullptr);

    void setLook(const Look& look);
    const Look& look() const { return m_look; }
    void setSymbol(const QString& symbol);
    const QString& symbol() const { return m_symbol; }
    // The symbol turned clockwise about its centre by `degrees` (a disclosure's chevron on its way).
    void setSymbolTurn(qreal degrees);
    qreal symbolTurn() const { return m_symbolTurn; }
    bool isHovered() const { return m_hovered; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void paintOutlinedShape(QPainter& painter) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    // The fill of the current state and the border over it; a subclass's own paint calls it first.
    void paintFrame(QPainter& painter);
    // The border of the current state (invalid: none).
    virtual QColor shownBorder() const { return m_look.border; }

private:
    Look m_look;
    bool m_lookSet = false;
    QString m_symbol;
    qreal m_symbolTurn = 0;
    bool m_hovered = false;
};
