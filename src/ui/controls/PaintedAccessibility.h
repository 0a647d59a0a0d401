#pragma once

#include <QAccessible>

class QWidget;

// What assistive tools read of a widget that draws itself: the role it plays, or that it is
// a decoration they skip. Set once, when the widget is made (tools keep what they first read).
namespace PaintedAccessibility {

void setRole(QWidget* widget, QAccessible::Role role);
// Hidden from assistive tools: a colour bar, a dot, an empty drop slot.
void hide(QWidget* widget);

} // namespace PaintedAccessibility
