#pragma once

#include <vector>

class QLayout;
class QWidget;

// Tab in the order a layout shows its widgets. Qt chains widgets in the order they were made,
// so a card made or moved later, or a row rebuilt, would otherwise be reached at the end of
// the window's chain instead of where it stands.
namespace LayoutTabOrder {

// The widgets under `layout` that take Tab, in the layout's order; a widget without a layout
// of its own gives its descendants in the order they were made.
std::vector<QWidget*> widgets(const QLayout* layout);

// Tab goes from `after` through `chain` in order (a null `after` starts at the first).
void follow(QWidget* after, const std::vector<QWidget*>& chain);

// The last widget before `widget` in its window's chain that takes Tab and is not inside it:
// where Tab stands before the part of the window `widget` was made in (null when none).
QWidget* stopBefore(QWidget* widget);

// Moves the keyboard to the next (or previous) stop inside `area` in the window's chain, going
// round at its end, so Tab never leaves it. False when `area` holds no stop.
bool cycleWithin(QWidget* area, bool next);

// Marks `area` (an editor over its own scrim) as holding Tab while it is shown: a window that
// asks `heldAreaOf` cycles Tab inside it instead of letting it reach what lies beside the scrim.
// While it is shown, the rest of its window (the sidebar, the toolbar, what lies beside the
// scrim) takes neither clicks nor keys nor its shortcuts: only the area, its `scrim` (a click
// there is the page's way out) and what is drawn over the area do.
void holdTab(QWidget* area, QWidget* scrim = nullptr);
// The shown area marked by `holdTab` that holds `widget`, else null.
QWidget* heldAreaOf(const QWidget* widget);
// The shown area marked by `holdTab` in `window`, else null.
QWidget* heldAreaIn(const QWidget* window);

} // namespace LayoutTabOrder
