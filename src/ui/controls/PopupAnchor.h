#pragma once

class QAction;
class QMenu;
class QWidget;

// What every popup window shares with the control that opens it.
namespace PopupAnchor {

// The press on `anchor` that closes `popup` is not handed on to the anchor afterwards, as Qt
// does with a press outside a popup: a control that toggles its popup closes it and does not
// open it again.
void closingPressStaysOff(QWidget* popup, const QWidget* anchor);

// Puts the keyboard in the shown `popup`, on `chosen` (else its first control), and lets the
// up and down arrows move between its controls, as in a menu.
void takeKeyboard(QWidget* popup, QWidget* chosen = nullptr);

// Each time `menu` opens, its checked entry, or `chosen` where the menu marks its choice another
// way (else its first), is the active one, so Return and Space act on it at once.
void startOnChosenEntry(QMenu* menu, QAction* chosen = nullptr);

} // namespace PopupAnchor
