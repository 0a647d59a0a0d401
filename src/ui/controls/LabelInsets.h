#pragma once

#include <QMargins>

class QLabel;

// A label's insets around its text. A label is a frame: when it is polished, moved to another
// parent or restyled while its insets do not fit its current size (a new label is 100 x 30),
// it drops them. The insets set here are kept and set again after each of those.
namespace LabelInsets {

void set(QLabel* label, const QMargins& insets);

} // namespace LabelInsets
