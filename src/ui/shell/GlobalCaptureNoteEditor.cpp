#include "ui/shell/GlobalCaptureNoteEditor.h"

#include "ui/controls/OverlayScrollBar.h"
#include "ui/controls/WritingFieldTab.h"
#include "ui/shell/ShellPainting.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppUIFontSize.h"
#include "ui/style/ReflectionWritingLayout.h"
#include "ui/style/ReflectionWritingStyle.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTimer>

#include <cmath>

namespace GlobalCaptureNoteEditorLayout {

QFont font()
{
    return ShellPainting::font(AppUIFontSize::body);
}

double height(const QString& text, double width)
{
    const QString measured = text.isEmpty() ? QStringLiteral(" ") : text + QLatin1Char('\n');
    const QFont f = font();
    const ReflectionWritingLayout rule(f, lineSpacing);
    const double lineWidth = std::max(width, 1.0);
    double used = 0;
    for (const QString& paragraph : measured.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, f);
        layout.beginLayout();
        bool any = false;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            any = true;
            line.setLineWidth(lineWidth);
            QRectF fragment(0, used, lineWidth, line.height());
            QRectF usedRect = fragment;
            qreal baseline = line.ascent();
            rule.adjustLine(fragment, usedRect, baseline);
            used += fragment.height();
        }
        layout.endLayout();
        if (!any)
            used += rule.fixedLineHeight();
    }
    return std::min(maximumHeight, std::max(minimumHeight, std::ceil(used) + 28));
}

} // namespace GlobalCaptureNoteEditorLayout

GlobalCaptureNoteTextEdit::GlobalCaptureNoteTextEdit(QWidget* parent)
    : QTextEdit(parent)
{
    setAcceptRichText(false);
    setTabChangesFocus(true);
    WritingFieldTab::letControlTabLeave(this);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The box's height is measured at the text's full width: the scroller lies over the text,
    // shown only where there is something to scroll, so no bar narrows and re-wraps it.
    new OverlayScrollBar(this);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setAccessibleName(QStringLiteral("随手记内容"));
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QTextEdit { background: transparent; border: none; }"));
    document()->setDocumentMargin(0);
    setViewportMargins(5, 1, 5, 1);
    QPalette p = palette();
    p.setColor(QPalette::Text, AppColor::textPrimary());
    p.setColor(QPalette::Highlight, AppColor::temporalSignalMuted());
    p.setColor(QPalette::HighlightedText, AppColor::textPrimary());
    setPalette(p);
    applyStyle();
    connect(this, &QTextEdit::textChanged, this, [this] { Q_EMIT noteTextChanged(toPlainText()); });
}

void GlobalCaptureNoteTextEdit::applyStyle()
{
    const bool blocked = blockSignals(true);
    ReflectionWritingStyle::apply(this, GlobalCaptureNoteEditorLayout::font(), AppColor::textPrimary());
    // The note editor keeps its own, slightly tighter rhythm.
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format = ReflectionWritingStyle::paragraphFormat();
    format.setLineHeight(GlobalCaptureNoteEditorLayout::lineSpacing, QTextBlockFormat::LineDistanceHeight);
    cursor.setBlockFormat(format);
    blockSignals(blocked);
}

void GlobalCaptureNoteTextEdit::setNoteText(const QString& text)
{
    if (m_composing || text == toPlainText())
        return;
    QTextCursor cursor = textCursor();
    const int location = cursor.selectionStart();
    const int length = cursor.selectionEnd() - cursor.selectionStart();
    const bool blocked = blockSignals(true);
    setPlainText(text);
    blockSignals(blocked);
    applyStyle();
    const int n = int(text.size());
    const int start = std::min(location, n);
    const int end = start + std::min(n - start, length);
    cursor = textCursor();
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void GlobalCaptureNoteTextEdit::setEditingEnabled(bool enabled)
{
    m_enabled = enabled;
    setReadOnly(!enabled);
    setFocusPolicy(enabled ? Qt::StrongFocus : Qt::NoFocus);
    if (!enabled && hasFocus())
        clearFocus();
    requestFocusIfNeeded();
}

void GlobalCaptureNoteTextEdit::setWantsFocus(bool wants)
{
    m_wantsFocus = wants;
    requestFocusIfNeeded();
}

void GlobalCaptureNoteTextEdit::requestFocusIfNeeded()
{
    if (!m_wantsFocus || !m_enabled || !window() || !isVisible() || hasFocus())
        return;
    QPointer<GlobalCaptureNoteTextEdit> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_wantsFocus && self->m_enabled && self->isVisible())
            self->setFocus(Qt::OtherFocusReason);
    });
}

void GlobalCaptureNoteTextEdit::showEvent(QShowEvent* event)
{
    QTextEdit::showEvent(event);
    requestFocusIfNeeded();
}

void GlobalCaptureNoteTextEdit::focusInEvent(QFocusEvent* event)
{
    // The ask is met: a later refresh must not pull the keyboard back from where Tab took it.
    m_wantsFocus = false;
    QTextEdit::focusInEvent(event);
    QPointer<GlobalCaptureNoteTextEdit> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            Q_EMIT self->focusChanged(true);
    });
}

void GlobalCaptureNoteTextEdit::focusOutEvent(QFocusEvent* event)
{
    QTextEdit::focusOutEvent(event);
    QPointer<GlobalCaptureNoteTextEdit> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            Q_EMIT self->focusChanged(false);
    });
}

void GlobalCaptureNoteTextEdit::inputMethodEvent(QInputMethodEvent* event)
{
    m_composing = !event->preeditString().isEmpty();
    QTextEdit::inputMethodEvent(event);
}

void GlobalCaptureNoteTextEdit::keyPressEvent(QKeyEvent* event)
{
    // Return writes a line break; only Ctrl+Return saves.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (event->modifiers() & Qt::ControlModifier)) {
        Q_EMIT saveRequested();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

bool GlobalCaptureNoteTextEdit::canInsertFromMimeData(const QMimeData* source) const
{
    return source->hasText();
}

void GlobalCaptureNoteTextEdit::insertFromMimeData(const QMimeData* source)
{
    if (source->hasText())
        textCursor().insertText(source->text());
}
