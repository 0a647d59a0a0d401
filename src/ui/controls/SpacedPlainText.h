#pragma once

#include <QString>

class QLabel;

// Shows `text` exactly (never read as markup), with `lineSpacing` pixels between its lines;
// a plain-text label has no line spacing of its own.
void setSpacedPlainText(QLabel* label, const QString& text, int lineSpacing);
