#pragma once

#include <QColor>
#include <QFont>
#include <QTextBlockFormat>
#include <QTextCharFormat>

class QTextEdit;

// The calm text rhythm of the multi-line reflection fields: every line gets extra space
// below it and the same font and colour.
namespace ReflectionWritingStyle {

inline constexpr qreal lineSpacing = 4;

// The paragraph format: the line spacing above, everything else at Qt's defaults.
QTextBlockFormat paragraphFormat();
// The typing attributes: exactly the font and the colour.
QTextCharFormat characterFormat(const QFont& font, const QColor& color);

// Makes `font`, `color` and the paragraph format the editor's defaults and typing format.
// Text already in the editor is restyled whole, dropping every format it carried.
void apply(QTextEdit* editor, const QFont& font, const QColor& color);

} // namespace ReflectionWritingStyle
