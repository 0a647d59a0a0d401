#pragma once

class QWidget;

// In a writing field whose Tab moves focus, Ctrl+Tab and Ctrl+Shift+Tab move it too: Qt keeps
// Tab with Ctrl out of the focus chain and hands it to the field, which then does nothing.
namespace WritingFieldTab {
void letControlTabLeave(QWidget* field);
}
