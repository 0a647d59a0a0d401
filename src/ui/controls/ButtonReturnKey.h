#pragma once

class QAbstractButton;
class QWidget;

// Return and Enter press the button that has the keyboard, as Space does: Qt gives them to a
// button only inside a dialog, so every painted button of the program let them fall through.
// Installed once for the application, for every button of every window.
//
// A panel whose Return means something else keeps the key: with `defaultButton`, Return on
// any of the panel's buttons presses that one (the panel's default action, whatever has the
// keyboard); without, the key goes on to the panel as before (a sheet that saves on Return,
// or one whose Return belongs to its text field alone).
namespace ButtonReturnKey {

void install();
void keepFor(QWidget* panel, QAbstractButton* defaultButton = nullptr);

} // namespace ButtonReturnKey
