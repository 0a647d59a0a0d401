#pragma once

#include "core/notch/NotchSurfaceRules.h"
#include "ui/controls/OutlinedControl.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>

#include <functional>

struct NotchTodoItem;

namespace NotchFonts {
QFont system(double pixels, QFont::Weight weight);
QFont mono(double pixels, QFont::Weight weight);
} // namespace NotchFonts

QColor notchToneColor(NotchTone tone);

class QKeyEvent;
class QPainter;

// The panel's self-drawn buttons under the keyboard: Return and Enter press them as Space
// does, and the one with the keyboard wears the shared ring.
namespace NotchKeyboard {
bool presses(const QKeyEvent* event);
} // namespace NotchKeyboard

class QPixmap;
class QRectF;

namespace NotchPainting {
// `pixmap` drawn into `box`, turned clockwise about the box's centre by `degrees`.
void drawSymbol(QPainter& p, const QPixmap& pixmap, const QRectF& box, double degrees);
// An up-or-down chevron on its way: "chevron.down" turned by half a turn times `openness`,
// standing as "chevron.up" once open.
struct Chevron {
    QString symbol;
    double turn = 0;
};
Chevron openingChevron(double openness);
} // namespace NotchPainting

// One button of the top panel's surfaces, drawn by its style: the panels' action buttons,
// the attention reminder's, the recording footer's, the agent panel's open button, plain
// (text or symbol only) and segments of the completion review's judgment row.
class NotchButton : public QAbstractButton, public OutlinedControl {
    Q_OBJECT
public:
    enum class Style { action, reminder, footer, codexOpen, plain, segment };
    NotchButton(Style style, const QString& title, const QString& symbol = {}, QWidget* parent = nullptr);

    Style style() const { return m_style; }
    void setPrimary(bool primary);
    bool isPrimary() const { return m_primary; }
    void setFillsWidth(bool fills);
    bool fillsWidth() const { return m_fillsWidth; }
    // A symbol drawn after the title instead of before it.
    void setTrailingSymbol(bool trailing) { m_trailingSymbol = trailing; }
    void setKeyCap(const QString& text);
    void setFont(const QFont& font) { m_font = font; updateGeometry(); }
    void setSymbolSize(double pixels) { m_symbolPixels = pixels; updateGeometry(); }
    // Between the symbol and the title.
    void setSymbolGap(double gap) { m_symbolGap = gap; updateGeometry(); }
    void setSymbol(const QString& symbol) { m_symbol = symbol; update(); }
    const QString& symbol() const { return m_symbol; }
    // The symbol turned clockwise about its centre (an indicator on its way between two states).
    void setSymbolTurn(double degrees) { m_symbolTurn = degrees; update(); }
    double symbolTurn() const { return m_symbolTurn; }
    void setForeground(const QColor& colour) { m_foreground = colour; update(); }
    void setFixedLabelHeight(double h) { m_height = h; updateGeometry(); }
    // The colours of the current look (tests read them).
    QColor fillColour() const;
    QColor borderColour() const;
    QColor textColour() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // What fits at the current width: the key cap is cut (then dropped) before the title is.
    struct Content {
        QString title;
        double titleWidth = 0;
        QString keyCap;
        double keyCapWidth = 0; // with its padding; 0: no cap
    };
    Content fittedContent() const;
    void paintOutlinedShape(QPainter& p) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRectF shapeRect() const;
    Style m_style;
    QString m_symbol;
    QString m_keyCap;
    QFont m_font;
    double m_symbolPixels = 12;
    double m_symbolGap = 6;
    double m_symbolTurn = 0;
    double m_height = 30;
    QColor m_foreground;
    bool m_primary = false;
    bool m_fillsWidth = false;
    bool m_trailingSymbol = false;
    bool m_hovering = false;
};

// The keyboard's and the screen reader's face of a part the row paints itself: it takes Tab,
// acts on Space and Return, draws only its focus ring and lets the pointer through to the row.
class NotchRowAction : public QAbstractButton {
    Q_OBJECT
public:
    explicit NotchRowAction(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

// One row of today's todos: colour bar, title, "CORE", the completion ring and, while
// hovered over an open todo, the start-focus button before it.
class NotchTodoRow : public QWidget {
    Q_OBJECT
public:
    NotchTodoRow(const NotchTodoItem& item, std::function<void()> toggle, std::function<void()> startFocus,
        QWidget* parent = nullptr);

    QRect completionRect() const;
    QRect focusActionRect() const;
    bool isHovered() const { return m_hovered; }
    bool isFocusActionVisible() const;
    QColor completionStrokeColour() const;
    QColor titleColour() const;
    QFont::Weight titleWeight() const;
    QString completionToolTip() const;
    QSize sizeHint() const override;
    // The checkbox and the start-focus button as the keyboard and assistive tools reach them;
    // the second is none for a todo that is not open.
    NotchRowAction* completionAction() const { return m_completionAction; }
    NotchRowAction* focusAction() const { return m_focusAction; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void track(const QPoint& at);

    bool m_isCore;
    bool m_completed;
    bool m_open;
    QString m_title;
    QColor m_projectColour;
    std::function<void()> m_toggle;
    std::function<void()> m_startFocus;
    bool m_hovered = false;
    bool m_completionHovered = false;
    NotchRowAction* m_completionAction = nullptr;
    NotchRowAction* m_focusAction = nullptr;
};

// A small widget that paints with a function (bars, separators, facts).
class NotchPaintedWidget : public QWidget {
public:
    NotchPaintedWidget(std::function<void(QPainter&, const QRect&)> paint, QSize hint, QWidget* parent = nullptr);
    QSize sizeHint() const override { return m_hint; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void(QPainter&, const QRect&)> m_paint;
    QSize m_hint;
};
