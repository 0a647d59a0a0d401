#pragma once

#include <QString>

#include <optional>
#include <vector>

class QWidget;

// Keeps the keyboard where the user works when a part of the inspector is replaced: where the
// focus stood inside the old part, as a path of children that holds for an equivalent part
// built anew (the same control of the next block, a row rebuilt with new values).
namespace InspectorFocus {

struct Step {
    QString className;
    QString objectName;
    int index = 0; // among the siblings of this class and name
    // The list item the control at the path's end is a part of.
    QString item;
};
using Path = std::vector<Step>;

// The window's focus widget, also while a popup has the keyboard: the control it returns to.
QWidget* windowFocus(const QWidget* within);

// Where the window's focus stands under `root` (root itself: an empty path); none when it is
// elsewhere.
std::optional<Path> capture(const QWidget* root);

// Gives the keyboard to the widget at `path` under `root`; if that is gone, to the first
// control that takes Tab under the deepest part of the path still there, other than `root`.
// Never to another item's control that changes it (the next block's 接受): the first control
// there that changes nothing. False when none exists.
bool restore(QWidget* root, const Path& path);

// The first visible, enabled, named control under `root` that takes Tab, in the chain's order.
QWidget* firstControl(const QWidget* root);

// Gives `widget` the keyboard, or marks it the window's focus while a popup has the keyboard.
void give(QWidget* widget);

} // namespace InspectorFocus
