#pragma once

#include <QAccessible>

class QAbstractButton;
class QWidget;

// What assistive tools read of a widget that draws itself: the role it plays, or that it is
// a decoration they skip. Set once, when the widget is made (tools keep what they first read).
namespace PaintedAccessibility {

void setRole(QWidget* widget, QAccessible::Role role);
// Hidden from assistive tools: a colour bar, a dot, an empty drop slot.
void hide(QWidget* widget);
// One of a set of exclusive choices (a segment of a switch): a radio button, checked while it
// is the chosen one, pressed by the tool's action. Qt would present a checkable button as a
// check box, and a button that only looks chosen as not chosen at all; `button` is made
// checkable and its owner keeps it checked while it is the choice.
void setExclusiveChoice(QAbstractButton* button);
// What a factory answers for a checkable button tools should read as `role` (Qt would say
// check box): checked while the button is, its text as name when it has none, pressed by the
// tool's action.
// A button that shows and hides `body`: tools read it as expandable, expanded while `body`
// shows; its owner calls disclosureChanged after each toggle.
void setDisclosure(QAbstractButton* button, QWidget* body);
void disclosureChanged(QAbstractButton* button);
QAccessibleInterface* checkedButtonInterface(QAbstractButton* button, QAccessible::Role role);

} // namespace PaintedAccessibility
