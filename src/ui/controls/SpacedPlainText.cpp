#include "ui/controls/SpacedPlainText.h"

#include <QLabel>

void setSpacedPlainText(QLabel* label, const QString& text, int lineSpacing)
{
    label->setTextFormat(Qt::RichText);
    label->setText(QStringLiteral("<div style=\"white-space:pre-wrap; -qt-line-height-type:line-distance; "
                                  "line-height:%1px\">%2</div>")
                       .arg(lineSpacing)
                       .arg(text.toHtmlEscaped()));
}
