#pragma once

class QMenu;

// The window's dark look for a pop-up menu (Qt's default is a light one).
namespace AppMenuStyle {

void apply(QMenu& menu);

} // namespace AppMenuStyle
