#pragma once

#include "ui/controls/OutlinedControl.h"

#include <QString>
#include <QTextEdit>
#include <QWidget>

#include <functional>

class DailyCloseStore;
class QLabel;

// The plain-text editor of a reflection field: the reflection rhythm, 8 px above and below
// the text, undo; a text set from outside is ignored while an input method composes, and
// focus changes are reported one turn of the event loop later.
class DailyReviewWritingTextEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit DailyReviewWritingTextEdit(QWidget* parent = nullptr);

    // Replaces the text unless it is equal or a composition is under way; the selection is
    // pulled inside the new text (or, where the field asks, only a caret is kept, at the old
    // selection's start pulled inside the new text).
    void setBoundText(const QString& text);
    bool isComposing() const { return m_composing; }
    // The space above and below the text (8 px unless set).
    void setVerticalTextMargin(int margin);
    // Pasted text arrives plain, in the reflection style.
    void insertFromMimeData(const QMimeData* source) override;

Q_SIGNALS:
    void textEdited(const QString& text);
    void focusReported(bool focused);

protected:
    // What setBoundText keeps of the selection.
    enum class BoundSelection { clampedSelection, caretAtStart };
    void setBoundSelection(BoundSelection kept) { m_boundSelection = kept; }
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;

private:
    void applyStyle();
    void reportFocus(bool focused);

    bool m_composing = false;
    bool m_settingText = false;
    int m_verticalMargin = 8;
    BoundSelection m_boundSelection = BoundSelection::clampedSelection;
};

// One reflection field: its title over an editor of fixed height with a prompt while empty
// and unfocused. The text is read and written through the two functions it is given.
class DailyReviewTextField : public QWidget {
    Q_OBJECT
public:
    struct Binding {
        std::function<QString()> get;
        std::function<void(const QString&)> set;
    };
    DailyReviewTextField(const QString& title, const QString& prompt, int height, Binding binding, QWidget* parent = nullptr);

    // Reads the bound text again (after the store published).
    void refresh();
    DailyReviewWritingTextEdit* editor() const { return m_editor; }
    QLabel* promptLabel() const { return m_prompt; }

private:
    void updatePrompt();

    Binding m_binding;
    DailyReviewWritingTextEdit* m_editor = nullptr;
    QLabel* m_prompt = nullptr;
    bool m_focused = false;
};

// "留下今天": the progress and signal fields over the close draft.
class DailyHandoffWritingFields : public QWidget, public OutlinedControl {
    Q_OBJECT
public:
    explicit DailyHandoffWritingFields(DailyCloseStore& store, QWidget* parent = nullptr);

    DailyReviewTextField* progressField() const { return m_progress; }
    DailyReviewTextField* signalField() const { return m_signal; }

    // The draft's texts as the fields read them.
    static QString progressText(const DailyCloseStore& store);
    static void setProgressText(DailyCloseStore& store, const QString& text);
    static QString signalText(const DailyCloseStore& store);
    static void setSignalText(DailyCloseStore& store, const QString& text);
    void paintOutlinedShape(QPainter& painter) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DailyCloseStore& m_store;
    DailyReviewTextField* m_progress = nullptr;
    DailyReviewTextField* m_signal = nullptr;
};
