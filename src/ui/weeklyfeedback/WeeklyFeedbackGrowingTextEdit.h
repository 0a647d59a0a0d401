#pragma once

#include "ui/dailyclose/DailyHandoffWritingFields.h"

#include <QString>

// The height a judgment field needs for a text at a width: the text and one empty line after
// it, laid out in a throw-away document with the field's font and paragraph format, plus 12
// px, never below 72.
namespace WeeklyFeedbackEditorLayout {
inline constexpr int minimumHeight = 72;
inline constexpr int verticalTextInset = 12;
int height(const QString& text, int width);
} // namespace WeeklyFeedbackEditorLayout

// One judgment field's editor: the reflection editor without scroll bars, 2 px above the text,
// its placeholder painted while it is empty and no input method composes. The host sizes it
// (WeeklyFeedbackEditorLayout::height) and sets outside text with setBoundText, which is
// never echoed as an edit.
class WeeklyFeedbackGrowingTextEdit : public DailyReviewWritingTextEdit {
    Q_OBJECT
public:
    explicit WeeklyFeedbackGrowingTextEdit(const QString& placeholder, QWidget* parent = nullptr);
    const QString& placeholder() const { return m_placeholder; }
    void setPlaceholder(const QString& placeholder);
    bool showsPlaceholder() const;
    // WeeklyFeedbackEditorLayout::height(text, width), read from the field's own layout when
    // it shows that text at that width.
    int fittingHeight(const QString& text, int width) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_placeholder;
};
