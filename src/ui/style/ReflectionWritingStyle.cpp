#include "ui/style/ReflectionWritingStyle.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace ReflectionWritingStyle {

QTextBlockFormat paragraphFormat()
{
    QTextBlockFormat format;
    format.setLineHeight(lineSpacing, QTextBlockFormat::LineDistanceHeight);
    return format;
}

QTextCharFormat characterFormat(const QFont& font, const QColor& color)
{
    QTextCharFormat format;
    format.setFont(font);
    format.setForeground(color);
    return format;
}

void apply(QTextEdit* editor, const QFont& font, const QColor& color)
{
    const QTextBlockFormat paragraph = paragraphFormat();
    const QTextCharFormat characters = characterFormat(font, color);
    QTextDocument* document = editor->document();
    document->setDefaultFont(font);

    // New paragraphs copy the format of the one they split from, so giving every existing
    // block (an empty editor has one) the format makes it the default.
    QTextCursor cursor(document);
    cursor.select(QTextCursor::Document);
    cursor.setBlockFormat(paragraph);
    if (!document->isEmpty())
        cursor.setCharFormat(characters);
    editor->setCurrentCharFormat(characters);
}

} // namespace ReflectionWritingStyle
