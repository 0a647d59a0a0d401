#pragma once

#include "ui/style/ReflectionWritingLayout.h"

#include <QPlainTextEdit>
#include <QSyntaxHighlighter>
#include <QTextEdit>

#include <functional>

class QScrollArea;
class QTextDocument;

// The live look of the reminder's Markdown source: markers stay visible but muted;
// headings, lists, quotes, bold, italic, code and links take their look. Links are never
// made clickable.
class DayPlanReminderHighlighter : public QSyntaxHighlighter {
public:
    explicit DayPlanReminderHighlighter(QTextDocument* document);

    // The editor's base character format: the body font in the secondary text colour.
    static QTextCharFormat typingFormat();
    // The hanging indents of list items (18) and quotes (10), line spacing 2 on headings,
    // lists and quotes; none for other lines.
    static QTextBlockFormat blockFormat(const QString& line);

protected:
    void highlightBlock(const QString& text) override;
};

// The Markdown source editor of the reminder panel. Restyles while the user types; block
// formats are merged into the user's own edit, so undo keeps one step per edit, and nothing
// restyles while an input method is composing.
class DayPlanReminderMarkdownTextEditor : public QTextEdit {
    Q_OBJECT
public:
    explicit DayPlanReminderMarkdownTextEditor(QWidget* parent = nullptr);

    // A value from outside: never reported back as an edit; the caret stays within the text.
    void setValue(const QString& text);
    QString value() const { return toPlainText(); }
    DayPlanReminderHighlighter* highlighter() const { return m_highlighter; }
    // Sets the block formats of every line whose format differs.
    void applyBlockFormats();

Q_SIGNALS:
    void edited(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    bool isComposing() const;
    // Runs one user edit and the block formats it calls for as a single undo step.
    void asOneEdit(const std::function<void()>& edit);

    DayPlanReminderHighlighter* m_highlighter = nullptr;
    bool m_applyingExternalValue = false;
    bool m_composing = false;
};

// The morning writing field: plain text in the reflection writing style, every line (an empty
// one too) laid out by the reflection line rule, no scrollbars of its own; it keeps its caret
// 12 inside the page's scroll area. Loaded values never count as edits. It counts as focused
// from its first edit after taking the keyboard (a click alone does not count), or when the
// page focuses it on purpose, until it loses the keyboard.
class DayPlanMorningClearTextEditor : public QTextEdit {
    Q_OBJECT
public:
    explicit DayPlanMorningClearTextEditor(QWidget* parent = nullptr);

    void setValue(const QString& text);
    // The page area whose view follows the caret; none: the nearest scroll area above.
    void setPageScrollArea(QScrollArea* area) { m_page = area; }
    // Reveals asked for in one turn of the event loop scroll once, after the last.
    void scheduleCaretReveal();
    int caretRevealGeneration() const { return m_generation; }
    int caretRevealCount() const { return m_reveals; }
    void revealInsertionPoint();
    bool isFocused() const { return m_isFocused; }
    // Takes the keyboard and counts as focused at once.
    void focusOnPurpose();

Q_SIGNALS:
    void edited(const QString& text);
    void focusChanged(bool focused);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    QScrollArea* pageScrollArea() const;
    void applyLineRule();
    void setFocused(bool focused);

    QScrollArea* m_page = nullptr;
    bool m_applyingExternalValue = false;
    bool m_isFocused = false;
    int m_generation = 0;
    int m_reveals = 0;
};

namespace DayPlanMorningClearEditorLayout {
// The field's font and line rule.
QFont font();
ReflectionWritingLayout lineRule();
inline constexpr int minimumHeight = 128;
inline constexpr int horizontalTextInset = 0;
inline constexpr int verticalTextInset = 12;
// The field's height for `text` at `width`, measured with one more empty line on a scratch document.
int height(const QString& text, double width);
} // namespace DayPlanMorningClearEditorLayout
