#pragma once

#include <QRectF>

class QColor;
class QString;
class QPainter;
class QWidget;

// The one ring a self-painting control draws while it holds the keyboard: a 2-point stroke
// of the signal blue, which reads on every surface of the dark palette (the control border
// grey did not). Every control paints it through here, so the rings stay alike.
//
// The ring shows the keyboard, not the pointer, as Linux desktops do: a control the mouse
// pressed shows none, and the ring comes back once the keyboard is used (a key pressed, or
// focus brought by Tab, Backtab or a shortcut). Focus moved by the program keeps what the last
// input was, so the keyboard rule's move after a key shows it and after a click does not.
namespace FocusRing {

inline constexpr qreal width = 2;
const QColor& color();

// Strokes the ring along the inside of `bounds`, so no part of it is clipped.
void stroke(QPainter& painter, const QRectF& bounds, qreal radius);
// Strokes it when `widget` shows keyboard focus (`shows`).
void paint(QPainter& painter, const QWidget* widget, const QRectF& bounds, qreal radius);
// `widget` has the keyboard focus, takes focus at all, and the keyboard shows focus now.
bool shows(const QWidget* widget);
// Whether the last input was the keyboard's (true until the pointer is first pressed).
bool keyboardShowsFocus();
// The same ring for a control drawn by a style sheet: the rule to append for `type` (e.g.
// "QToolButton"). Its border is kept, transparent, while the ring is not shown, so focus
// moves nothing.
QString styleSheet(const char* type, int radius);

} // namespace FocusRing
