#pragma once

#include <QFont>
#include <QString>
#include <QTextEdit>

// The measuring rules of the quick-capture note editor.
namespace GlobalCaptureNoteEditorLayout {

inline constexpr double minimumHeight = 94;
inline constexpr double maximumHeight = 190;
inline constexpr double measuredTextWidth = 500;
inline constexpr double lineSpacing = 3;

// 13 pixels, the interface font.
QFont font();
// The editor box's height for `text` laid out `width` wide: a single space when empty,
// else the text and one more line feed, in the writing rhythm; 94...190.
double height(const QString& text, double width = measuredTextWidth);

} // namespace GlobalCaptureNoteEditorLayout

// The plain-text editor of the note card, in the reflection writing style. It takes the
// keyboard when asked (one turn of the event loop later, once it is in a window; once, so
// Tab can take it on), reports
// gaining and losing it, and accepts only plain text.
class GlobalCaptureNoteTextEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit GlobalCaptureNoteTextEdit(QWidget* parent = nullptr);

    // Sets the text from outside unless an input method is composing; the selection is
    // pulled inside the new text.
    void setNoteText(const QString& text);
    QString noteText() const { return toPlainText(); }

    // Editable and allowed to take the keyboard.
    void setEditingEnabled(bool enabled);
    bool isEditingEnabled() const { return m_enabled; }
    void setWantsFocus(bool wants);
    bool isComposing() const { return m_composing; }

Q_SIGNALS:
    void noteTextChanged(const QString& text);
    void focusChanged(bool focused);
    void saveRequested();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void applyStyle();
    void requestFocusIfNeeded();

    bool m_enabled = true;
    bool m_wantsFocus = false;
    bool m_composing = false;
};
