#include "ui/dayplan/DayPlanReminderEditing.h"

#include "app/dayplan/DayPlanBoardRules.h"
#include "ui/controls/OverlayScrollBar.h"
#include "ui/controls/WritingFieldTab.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppUIFontSize.h"
#include "ui/style/ReflectionWritingStyle.h"

#include <QAbstractTextDocumentLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMimeData>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTimer>

#include <cmath>

namespace {

// The text stands 2 below the top and above the bottom, at the very leading edge: no inset at the sides.
void setTextInsets(QTextDocument* document)
{
    QTextFrameFormat format = document->rootFrame()->frameFormat();
    format.setLeftMargin(0);
    format.setRightMargin(0);
    format.setTopMargin(2);
    format.setBottomMargin(2);
    document->rootFrame()->setFrameFormat(format);
}

QRegularExpression pattern(const char* text)
{
    return QRegularExpression(QString::fromUtf8(text), QRegularExpression::UseUnicodePropertiesOption);
}

struct Patterns {
    QRegularExpression heading = pattern(R"((?m)^(#{1,6})(?:[ \t]+)(.+?)\s*$)");
    QRegularExpression unordered = pattern(R"((?m)^([*+-])(?:[ \t]+))");
    QRegularExpression ordered = pattern(R"((?m)^(\d+\.)(?:[ \t]+))");
    QRegularExpression quote = pattern(R"((?m)^(>)(?:[ \t]+))");
    QRegularExpression strong = pattern(R"((?<!\*)\*\*([^*\n]+)\*\*(?!\*))");
    QRegularExpression emphasis = pattern(R"((?<!\*)\*([^*\n]+)\*(?!\*))");
    QRegularExpression code = pattern("`([^`\\n]+)`");
    QRegularExpression link = pattern(R"(\[([^\]\n]+)\]\((https?://[^\s)]+)\))");
};

const Patterns& patterns()
{
    static const Patterns built;
    return built;
}

QTextCharFormat colored(const QColor& color)
{
    QTextCharFormat format;
    format.setForeground(color);
    return format;
}

} // namespace

// --- highlighter ---

DayPlanReminderHighlighter::DayPlanReminderHighlighter(QTextDocument* document)
    : QSyntaxHighlighter(document)
{
}

QTextCharFormat DayPlanReminderHighlighter::typingFormat()
{
    QTextCharFormat format;
    format.setFont(DrawerPainting::font(AppUIFontSize::body, QFont::Normal));
    format.setForeground(AppColor::textSecondary());
    return format;
}

QTextBlockFormat DayPlanReminderHighlighter::blockFormat(const QString& line)
{
    const Patterns& p = patterns();
    QTextBlockFormat format;
    int indent = 0;
    bool spaced = false;
    if (p.heading.match(line).hasMatch())
        spaced = true;
    if (p.unordered.match(line).hasMatch() || p.ordered.match(line).hasMatch()) {
        indent = 18;
        spaced = true;
    } else if (p.quote.match(line).hasMatch()) {
        indent = 10;
        spaced = true;
    }
    format.setLeftMargin(indent);
    format.setTextIndent(-indent);
    format.setLineHeight(spaced ? 2 : 0, spaced ? int(QTextBlockFormat::LineDistanceHeight)
                                                  : int(QTextBlockFormat::SingleHeight));
    return format;
}

void DayPlanReminderHighlighter::highlightBlock(const QString& text)
{
    const Patterns& p = patterns();
    const QTextCharFormat base = typingFormat();
    setFormat(0, int(text.size()), base);
    // Layers a format over what the range already has.
    const auto layer = [&](qsizetype start, qsizetype length, const QTextCharFormat& add) {
        qsizetype at = start;
        while (at < start + length) {
            const QTextCharFormat current = format(int(at));
            qsizetype end = at + 1;
            while (end < start + length && format(int(end)) == current)
                ++end;
            QTextCharFormat merged = current;
            merged.merge(add);
            setFormat(int(at), int(end - at), merged);
            at = end;
        }
    };
    const auto fontAt = [&](qsizetype at) {
        QFont font = format(int(at)).font();
        return font;
    };
    const auto delimiters = [&](const QRegularExpressionMatch& m) {
        const QTextCharFormat muted = colored(AppColor::textMuted());
        layer(m.capturedStart(0), m.capturedStart(1) - m.capturedStart(0), muted);
        layer(m.capturedEnd(1), m.capturedEnd(0) - m.capturedEnd(1), muted);
    };

    for (auto it = p.heading.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const qsizetype hashes = m.capturedLength(1);
        QTextCharFormat heading;
        heading.setFont(DrawerPainting::font(
            hashes == 1 ? AppUIFontSize::heading : (hashes == 2 ? AppUIFontSize::title : AppUIFontSize::body),
            QFont::DemiBold));
        heading.setForeground(AppColor::textPrimary());
        layer(m.capturedStart(0), m.capturedLength(0), heading);
        layer(m.capturedStart(1), hashes, colored(AppColor::textMuted()));
    }
    for (const auto* list : { &p.unordered, &p.ordered })
        for (auto it = list->globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            layer(m.capturedStart(1), m.capturedLength(1), colored(AppColor::textMuted()));
        }
    for (auto it = p.quote.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        layer(m.capturedStart(1), m.capturedLength(1), colored(AppColor::temporalSignalMuted()));
    }
    // Bold, then italic over what may already be bold or a heading.
    for (const auto& [expression, bold] : { std::pair { &p.strong, true }, std::pair { &p.emphasis, false } })
        for (auto it = expression->globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            delimiters(m);
            QFont font = fontAt(m.capturedStart(1));
            if (bold)
                font.setWeight(QFont::Bold);
            else
                font.setItalic(true);
            QTextCharFormat trait;
            trait.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
            if (bold)
                trait.setFontWeight(QFont::Bold);
            else
                trait.setFontItalic(true);
            layer(m.capturedStart(1), m.capturedLength(1), trait);
        }
    for (auto it = p.code.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        delimiters(m);
        QTextCharFormat code;
        code.setFont(DrawerPainting::font(AppUIFontSize::body, QFont::Normal, true));
        code.setForeground(AppColor::textPrimary());
        code.setBackground(AppColor::raisedSurface());
        layer(m.capturedStart(1), m.capturedLength(1), code);
    }
    for (auto it = p.link.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        QTextCharFormat link = colored(AppColor::temporalSignal());
        link.setFontUnderline(true);
        layer(m.capturedStart(1), m.capturedLength(1), link);
    }
}

// --- reminder editor ---

DayPlanReminderMarkdownTextEditor::DayPlanReminderMarkdownTextEditor(QWidget* parent)
    : QTextEdit(parent)
{
    setObjectName(QStringLiteral("dayPlanReminderEditor"));
    setAcceptRichText(false);
    setTabChangesFocus(true);
    WritingFieldTab::letControlTabLeave(this);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Its vertical scroller shows only while it is used, over the text: the text keeps its width.
    new OverlayScrollBar(this);
    setUndoRedoEnabled(true);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
    setTextInsets(document());
    document()->setDefaultFont(DrawerPainting::font(AppUIFontSize::body, QFont::Normal));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Text, AppColor::textSecondary());
    setPalette(palette);
    setCurrentCharFormat(DayPlanReminderHighlighter::typingFormat());
    m_highlighter = new DayPlanReminderHighlighter(document());
    connect(this, &QTextEdit::textChanged, this, [this] {
        if (m_applyingExternalValue)
            return;
        Q_EMIT edited(toPlainText());
    });
}

bool DayPlanReminderMarkdownTextEditor::isComposing() const
{
    if (m_composing)
        return true;
    const QTextBlock block = textCursor().block();
    return block.layout() && !block.layout()->preeditAreaText().isEmpty();
}

void DayPlanReminderMarkdownTextEditor::asOneEdit(const std::function<void()>& edit)
{
    QTextCursor group(document());
    group.beginEditBlock();
    edit();
    if (!isComposing())
        applyBlockFormats();
    group.endEditBlock();
}

void DayPlanReminderMarkdownTextEditor::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        QTextEdit::keyPressEvent(event); // the formats come back with their own step
        return;
    }
    asOneEdit([&] { QTextEdit::keyPressEvent(event); });
}

void DayPlanReminderMarkdownTextEditor::insertFromMimeData(const QMimeData* source)
{
    asOneEdit([&] { QTextEdit::insertFromMimeData(source); });
}

void DayPlanReminderMarkdownTextEditor::inputMethodEvent(QInputMethodEvent* event)
{
    m_composing = !event->preeditString().isEmpty();
    // Nothing restyles while a composition is open; its commit is one edit.
    if (m_composing) {
        QTextEdit::inputMethodEvent(event);
        return;
    }
    asOneEdit([&] { QTextEdit::inputMethodEvent(event); });
}

void DayPlanReminderMarkdownTextEditor::applyBlockFormats()
{
    QTextCursor cursor(document());
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat wanted = DayPlanReminderHighlighter::blockFormat(block.text());
        const QTextBlockFormat current = block.blockFormat();
        if (current.leftMargin() == wanted.leftMargin() && current.textIndent() == wanted.textIndent()
            && current.lineHeight() == wanted.lineHeight()
            && current.lineHeightType() == wanted.lineHeightType())
            continue;
        cursor.setPosition(block.position());
        const QSignalBlocker quiet(this);
        cursor.mergeBlockFormat(wanted);
    }
}

void DayPlanReminderMarkdownTextEditor::setValue(const QString& text)
{
    if (toPlainText() == text)
        return;
    const int start = textCursor().selectionStart();
    m_applyingExternalValue = true;
    {
        const QSignalBlocker quiet(this);
        setPlainText(text);
        setTextInsets(document());
        applyBlockFormats();
        document()->clearUndoRedoStacks();
    }
    QTextCursor cursor = textCursor();
    cursor.setPosition(std::min<int>(start, int(document()->characterCount()) - 1));
    setTextCursor(cursor);
    setCurrentCharFormat(DayPlanReminderHighlighter::typingFormat());
    m_applyingExternalValue = false;
}

// --- morning field ---

DayPlanMorningClearTextEditor::DayPlanMorningClearTextEditor(QWidget* parent)
    : QTextEdit(parent)
{
    setObjectName(QStringLiteral("dayPlanMorningEditor"));
    setAcceptRichText(false);
    setTabChangesFocus(true);
    WritingFieldTab::letControlTabLeave(this);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
    setTextInsets(document());
    const QFont font = DayPlanMorningClearEditorLayout::font();
    setFont(font);
    document()->setDefaultFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Text, AppColor::textSecondary());
    setPalette(palette);
    applyLineRule();
    connect(this, &QTextEdit::textChanged, this, [this] {
        if (m_applyingExternalValue)
            return;
        applyLineRule();
        if (hasFocus())
            setFocused(true);
        Q_EMIT edited(toPlainText());
        scheduleCaretReveal();
    });
    connect(this, &QTextEdit::cursorPositionChanged, this, [this] { scheduleCaretReveal(); });
}

void DayPlanMorningClearTextEditor::applyLineRule()
{
    // Every paragraph, a typed or pasted one too, takes the rule; the change joins the edit
    // that made the paragraph, so undo takes both back together.
    const QTextBlockFormat rule = DayPlanMorningClearEditorLayout::lineRule().blockFormat();
    const bool applying = m_applyingExternalValue;
    m_applyingExternalValue = true;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        if (format.lineHeightType() == rule.lineHeightType() && format.lineHeight() == rule.lineHeight()
            && format.bottomMargin() == rule.bottomMargin())
            continue;
        QTextCursor cursor(block);
        cursor.joinPreviousEditBlock();
        cursor.mergeBlockFormat(rule);
        cursor.endEditBlock();
    }
    m_applyingExternalValue = applying;
}

void DayPlanMorningClearTextEditor::setValue(const QString& text)
{
    if (toPlainText() == text)
        return;
    const int start = textCursor().selectionStart();
    m_applyingExternalValue = true;
    {
        const QSignalBlocker quiet(this);
        setPlainText(text);
        setTextInsets(document());
        applyLineRule();
        // A loaded value is not an edit to undo.
        document()->clearUndoRedoStacks();
        QTextCursor caret = textCursor();
        caret.setPosition(std::min<int>(start, int(document()->characterCount()) - 1));
        setTextCursor(caret);
    }
    m_applyingExternalValue = false;
}

bool DayPlanMorningClearTextEditor::canInsertFromMimeData(const QMimeData* source) const
{
    return source->hasText();
}

void DayPlanMorningClearTextEditor::insertFromMimeData(const QMimeData* source)
{
    // Pasted text is plain and takes the field's line rule, never the source's formats.
    if (source->hasText())
        textCursor().insertText(source->text());
}

void DayPlanMorningClearTextEditor::focusInEvent(QFocusEvent* event)
{
    QTextEdit::focusInEvent(event);
    scheduleCaretReveal();
}

void DayPlanMorningClearTextEditor::focusOutEvent(QFocusEvent* event)
{
    QTextEdit::focusOutEvent(event);
    setFocused(false);
}

void DayPlanMorningClearTextEditor::setFocused(bool focused)
{
    if (m_isFocused == focused)
        return;
    m_isFocused = focused;
    Q_EMIT focusChanged(focused);
}

void DayPlanMorningClearTextEditor::focusOnPurpose()
{
    setFocus(Qt::OtherFocusReason);
    setFocused(true);
    scheduleCaretReveal();
}

QScrollArea* DayPlanMorningClearTextEditor::pageScrollArea() const
{
    if (m_page)
        return m_page;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w))
            return area;
    return nullptr;
}

void DayPlanMorningClearTextEditor::scheduleCaretReveal()
{
    const int generation = ++m_generation;
    QTimer::singleShot(0, this, [this, generation, guard = QPointer(this)] {
        if (!guard || generation != m_generation || !m_isFocused)
            return;
        revealInsertionPoint();
    });
}

void DayPlanMorningClearTextEditor::revealInsertionPoint()
{
    if (textCursor().hasSelection() || !hasFocus())
        return;
    QScrollArea* area = pageScrollArea();
    if (!area || !area->widget())
        return;
    QWidget* page = area->widget();
    if (page->layout())
        page->layout()->activate();
    const QRect caret = cursorRect();
    const QPoint topLeft = viewport()->mapTo(page, caret.topLeft());
    const QRectF caretRect(topLeft, caret.size());
    const int offset = area->verticalScrollBar()->value();
    const QRectF visible(0, offset, area->viewport()->width(), area->viewport()->height());
    const auto target = DayPlanMorningCaretRevealPolicy::targetOriginY(
        caretRect, visible, QRectF(page->rect()), DayPlanMorningCaretRevealPolicy::verticalPadding);
    ++m_reveals;
    if (target)
        area->verticalScrollBar()->setValue(int(std::lround(*target)));
}

namespace DayPlanMorningClearEditorLayout {

QFont font() { return DrawerPainting::font(AppUIFontSize::body, QFont::Normal); }

ReflectionWritingLayout lineRule() { return ReflectionWritingLayout(font(), ReflectionWritingStyle::lineSpacing); }

int height(const QString& text, double width)
{
    QTextDocument scratch;
    scratch.setDocumentMargin(0);
    scratch.setDefaultFont(font());
    scratch.setTextWidth(std::max(width - horizontalTextInset, 1.0));
    scratch.setPlainText((text.isEmpty() ? QStringLiteral(" ") : text) + u'\n');
    QTextCursor all(&scratch);
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(lineRule().blockFormat());
    const double used = scratch.documentLayout()->documentSize().height();
    return std::max(minimumHeight, int(std::ceil(used)) + verticalTextInset);
}

} // namespace DayPlanMorningClearEditorLayout
