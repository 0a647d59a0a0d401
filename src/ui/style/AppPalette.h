#pragma once

#include <QColor>
#include <QPalette>

// The tokens in every role of a palette, so that whatever Qt draws from the palette alone
// (dialogs, calendars, scroll bars, list rows, the disabled look) is in the dark scheme.
namespace AppPalette {

// The application's palette: canvas windows, track-coloured fields, primary text, the muted
// time signal as the highlight (a selection, a drop-down's current row), faint disabled text.
QPalette application();

// The same on `surface` in every surface role, for a pop-up (menu, tooltip, a list's frame),
// whose highlight is the hovered row's selected control colour.
QPalette popup(const QColor& surface);

} // namespace AppPalette
