#pragma once

class QMenu;

// The window's dark look for a pop-up menu (Qt's default is a light one).
namespace AppMenuStyle {

void apply(QMenu& menu);

// The application's palette (every role in the tokens, `AppPalette`), and its tooltips, menus and
// drop-down lists in the same tokens: Qt shows them, its dialogs and calendar pop-ups as windows
// of their own, which take the application's palette and style, not the window's.
void applyToApplication();

} // namespace AppMenuStyle
