#include "ui/inspector/InspectorTextEditor.h"

#include "ui/controls/OverlayScrollBar.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/inspector/InspectorWidgets.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"

#include <QKeyEvent>
#include <QPainter>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace {

QString rgba(const QColor& c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

} // namespace

InspectorTextEditor::InspectorTextEditor(
    int pixelSize, QFont::Weight weight, const QColor& background, int height, qreal lineSpacing, QWidget* parent)
    : QTextEdit(parent)
    , m_lineSpacing(lineSpacing)
    , m_background(background)
{
    setAcceptRichText(false);
    setFont(InspectorWidgets::font(pixelSize, weight));
    setFixedHeight(height);
    setTabChangesFocus(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A text longer than the fixed field scrolls under an overlay scroller: the text keeps its width.
    new OverlayScrollBar(this);
    // A plain field: its outline stays the border colour, focused or not; the caret shows the
    // keyboard. The field paints its shape itself: a style sheet's border could only lie inside.
    setStyleSheet(QStringLiteral("QTextEdit { background: transparent; border: none;"
                                 " padding: %1px; color: %2; selection-background-color: %3; }")
                      .arg(AppSpacing::x2 - 4)
                      .arg(rgba(AppColor::textPrimary()), rgba(AppColor::controlFocus())));
    QPalette p = palette();
    p.setColor(QPalette::PlaceholderText, AppColor::textFaint());
    setPalette(p);
    applyLineSpacing();
}

void InspectorTextEditor::paintOutlinedShape(QPainter& painter) const
{
    DrawerPainting::roundedRect(painter, QRectF(rect()), AppRadius::small, m_background, AppColor::border());
}

bool InspectorTextEditor::event(QEvent* event)
{
    // The frame's own paint (the viewport's goes to paintEvent): the shape under the text.
    if (event->type() == QEvent::Paint) {
        keepOutlineBehind(this);
        QPainter painter(this);
        paintOutlinedShape(painter);
        return true;
    }
    return QTextEdit::event(event);
}

void InspectorTextEditor::applyLineSpacing()
{
    // Typed and pasted lines take the format of the line they split from.
    const bool blocked = blockSignals(true);
    const bool undoable = document()->isUndoRedoEnabled();
    document()->setUndoRedoEnabled(false); // a step of its own would undo only the spacing
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(m_lineSpacing, QTextBlockFormat::LineDistanceHeight);
    cursor.mergeBlockFormat(format);
    document()->setUndoRedoEnabled(undoable);
    blockSignals(blocked);
}

void InspectorTextEditor::setPlainText(const QString& text)
{
    QTextEdit::setPlainText(text);
    applyLineSpacing();
}

void InspectorTextEditor::setTextKeepingCursor(const QString& text)
{
    if (toPlainText() == text)
        return;
    setPlainText(text);
    moveCursor(QTextCursor::End);
}

void InspectorTextEditor::keyPressEvent(QKeyEvent* event)
{
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (isReturn && (event->modifiers() & Qt::ControlModifier)) {
        event->accept();
        Q_EMIT commandReturn();
        return;
    }
    QTextEdit::keyPressEvent(event);
}
