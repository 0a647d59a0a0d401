#pragma once

#include <QRectF>

class QColor;
class QPainter;
class QWidget;

// The one ring a control shows while it holds the keyboard: a 2-point stroke of the signal
// blue, which reads on every surface of the dark palette (the control border grey did not).
// Every ring lies around the control's content, `outset` beyond it, never across its text or
// symbol: where the control has no room of its own around the content, it is drawn outside the
// control by a `FocusRingOverlay`. Every control draws it through here, so the rings stay alike.
//
// The ring shows the keyboard, not the pointer, as Linux desktops do: a control the mouse
// pressed shows none, and the ring comes back once the keyboard is used (a key pressed, or
// focus brought by Tab, Backtab or a shortcut). Focus moved by the program keeps what the last
// input was, so the keyboard rule's move after a key shows it and after a click does not.
namespace FocusRing {

inline constexpr qreal width = 2;
// How far the ring's outer edge lies beyond the content: a pixel of room, then the stroke.
inline constexpr int outset = 3;
const QColor& color();

// The ring's outer bounds around `shape`.
QRectF around(const QRectF& shape);
// Strokes the ring around `shape` (of corner `radius`), `outset` beyond it, concentric.
void stroke(QPainter& painter, const QRectF& shape, qreal radius);
// The ring of `widget` around `shape` (in its coordinates) while it shows keyboard focus: here
// when the widget has the room around the shape, else drawn outside the widget.
void paint(QPainter& painter, const QWidget* widget, const QRectF& shape, qreal radius);
// `widget` has the keyboard focus, takes focus at all, and the keyboard shows focus now.
bool shows(const QWidget* widget);
// Whether the last input was the keyboard's (true until the pointer is first pressed).
bool keyboardShowsFocus();
// A command reached the program from a key press it never saw (an entry of a menu another
// program draws, as the tray host's): the keyboard counts as used, so where the command puts
// the keyboard shows the ring.
void keyboardUsedElsewhere();

} // namespace FocusRing
